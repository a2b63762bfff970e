#pragma once
// The converter's own tables inside the attendance database, and the start-up
// step that brings them up to date and loads the variable codes.

#include <array>
#include <string>

#include "db/Database.h"
#include "shell/WorkTable.h"

namespace quilvarte::shell {

/// Highest attendance variable number the code cache can hold.
inline constexpr int kMaxVariable = 200;

/// The base codes of one attendance variable as loaded at start-up.
struct VariableCodes {
    std::string description;
    std::string codicePaghe;              // payroll code 1
    std::string codiceNumericoSecondario; // secondary numeric code, as decimal text
    std::string codicePaghe3;
    std::string codicePaghe4;
    std::string codicePaghe5;
};

/// The variable-code cache: variables 0 to 200, filled once at start-up.
class VariableCodeCache {
public:
    /// The codes of a variable; empty codes for a number outside 0..200.
    const VariableCodes& operator[](int variable) const;
    VariableCodes& at(int variable) { return codes_.at(static_cast<std::size_t>(variable)); }

private:
    std::array<VariableCodes, kMaxVariable + 1> codes_{};
};

// Table definitions of the converter's tables.
db::TableDef pagheTable();
db::TableDef tracciatoTable();
db::TableDef matriceTracciatoVariabileTable();
db::TableDef caratteristicaTable();
db::TableDef matriceDipendenteCaratteristicaTable();
db::TableDef matriceTracciatoCaratteristicaTable();
db::TableDef pagheConfigurazioneTable();

/// Columns added to MATRICE_TRACCIATO_VARIABILE and to LISTA_VARIABILI when
/// missing, in the order they are added.
const std::vector<db::FieldDef>& matriceTracciatoVariabileAddedFields();
const std::vector<db::FieldDef>& listaVariabiliAddedFields();

/// The schema of the scratch database that holds the work table PAGHE.
inline constexpr std::string_view kWorkSchema = "lavoro";

/// Adds the field unless the table has it. A field that exists under another
/// letter case is the same field to the database and is left alone.
/// Returns true when the field was added.
bool ensureField(db::Database& db, std::string_view table, const db::FieldDef& field);

/// Brings the work schema up to date and loads the variable codes: creates the
/// mapping and characteristic tables when missing, drops the work table that
/// older versions kept in the attendance database, adds the missing code columns, deletes variables
/// above 200. The schema changes run in one transaction, so a failure leaves the database as it
/// was. Throws db::DatabaseError naming what failed.
VariableCodeCache CaricaCodici(db::Database& db);

/// Loads the variable-code cache from LISTA_VARIABILI.
VariableCodeCache loadVariableCodes(const db::Database& db);

} // namespace quilvarte::shell
