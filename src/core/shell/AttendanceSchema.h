#pragma once
// The attendance product's own tables, as the converter reads them: the contract
// every attendance database meets. Tests and the demo installation create them
// from here.

#include <string_view>

namespace quilvarte::db {
class Database;
}

namespace quilvarte::shell {

/// The SQL script that creates the attendance product's tables and stored query.
std::string_view attendanceSchemaSql();

/// Creates the attendance product's tables in an empty database, in one
/// transaction. Throws db::DatabaseError when a table already exists.
void createAttendanceSchema(db::Database& db);

} // namespace quilvarte::shell
