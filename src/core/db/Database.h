#pragma once
// The only code that speaks SQL to a driver. Every value goes in as a bound
// parameter; table and field names are quoted identifiers chosen by the caller.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quilvarte::db {

/// A failure of the attendance database: opening, a statement, a constraint.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A value bound to a statement parameter.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
using Values = std::vector<Value>;

inline Value null() {
    return std::monostate{};
}

/// Field types of the tables the converter creates. The 16-bit type is kept apart
/// from the 32-bit one only so that a schema reads like the original definitions;
/// neither limits the stored value.
enum class FieldType { Text, Int16, Int32, Real };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0; // characters, for text fields
    bool required = false;
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<std::string> primaryKey; // index "PrimaryKey"; empty for none
    /// Store the rows in the order of the primary key, with no separate key index.
    bool clusteredOnKey = false;
};

/// A field as the database holds it.
struct FieldInfo {
    std::string name;
    std::string declaredType;
    FieldType type = FieldType::Text;
    int size = 0; // characters for text fields declared with a size, else 0
};

class Database;

/// A prepared statement and, after step() returned true, its current row.
/// Move-only; the statement is finalised when the object goes.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    /// Binds the values to parameters 1..n, after clearing earlier bindings.
    Statement& bindAll(const Values& values);
    Statement& bind(int index, const Value& value);
    /// Binds text without copying it: the text must outlive the next step().
    /// For hot loops that bind, run and rebind thousands of rows.
    Statement& bindTextView(int index, std::string_view text);
    Statement& bindInteger(int index, std::int64_t value);
    /// Binds bytes as a blob without copying them: they must outlive the next step().
    Statement& bindBlobView(int index, std::string_view bytes);
    /// Resets the statement for a new row, keeping nothing of the last one's values.
    void clearBindings();

    /// Advances to the next row; false when there is none (or the statement ran).
    bool step();
    /// Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    std::string columnName(int column) const;
    /// Index of a column by name, compared case-insensitively as SQL does; -1 when absent.
    int columnIndex(std::string_view name) const;

    bool isNull(int column) const;
    /// Text of the column; a null value is the empty text.
    std::string text(int column) const;
    /// The same text without a copy: valid until the next step(), reset() or
    /// another access to the column. For loops that read many rows.
    std::string_view textView(int column) const;
    /// The column's bytes as a blob (a text gives its bytes); valid as textView().
    std::string_view blobView(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    Value value(int column) const;

    bool isNull(std::string_view column) const { return isNull(requireColumn(column)); }
    std::string text(std::string_view column) const { return text(requireColumn(column)); }
    std::int64_t integer(std::string_view column) const { return integer(requireColumn(column)); }
    double real(std::string_view column) const { return real(requireColumn(column)); }

    const std::string& sql() const { return sql_; }

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql);
    int requireColumn(std::string_view name) const;
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
};

/// An open attendance database. Move-only; closed when the object goes.
class Database {
public:
    /// Opens an existing database file. Refuses a missing file, an Access (Jet/ACE)
    /// file and a file that is not an SQLite database, with a message that says which.
    static Database open(const std::filesystem::path& path);
    /// Creates a new, empty database file (the file must not exist).
    static Database create(const std::filesystem::path& path);
    /// A private database in memory, for tests and scratch work.
    static Database openInMemory();

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    const std::filesystem::path& path() const { return path_; }

    /// True when a table of exactly this name exists (case-sensitive).
    bool hasTable(std::string_view name) const;
    /// True when the table has a field of exactly this name (case-sensitive).
    bool hasField(std::string_view table, std::string_view field) const;
    std::vector<std::string> tableNames() const;
    std::vector<FieldInfo> fields(std::string_view table) const;
    std::optional<FieldInfo> field(std::string_view table, std::string_view field) const;

    /// Creates the table in `schema`, an attached database, or in the main one.
    void createTable(const TableDef& def, std::string_view schema = {});
    void addField(std::string_view table, const FieldDef& field);
    void dropTable(std::string_view name);
    void createIndex(std::string_view name, std::string_view table,
                     const std::vector<std::string>& fields);

    Statement prepare(std::string_view sql) const;
    /// Runs one statement with bound values; returns the number of rows it changed.
    int execute(std::string_view sql, const Values& values = {});
    /// Runs one or more statements that take no values (schema scripts).
    void executeScript(std::string_view sql);
    /// Prepares a query and binds its values; walk it with step().
    Statement query(std::string_view sql, const Values& values = {}) const;
    /// The first column of the first row, or nothing when there is no row or it is null.
    std::optional<std::string> scalarText(std::string_view sql, const Values& values = {}) const;
    std::optional<std::int64_t> scalarInteger(std::string_view sql,
                                              const Values& values = {}) const;

    /// How a transaction takes the database: at its first read (deferred), or for
    /// writing at once (immediate), so that a writer elsewhere is waited for up to
    /// the busy timeout rather than refused when the first write comes.
    enum class Begin { Deferred, Immediate };
    void begin(Begin how = Begin::Deferred);
    void commit();
    void rollback();
    bool inTransaction() const;

    sqlite3* handle() const { return db_; }

private:
    Database(sqlite3* db, std::filesystem::path path);
    void installFunctions();

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
};

/// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db, Database::Begin how = Database::Begin::Deferred);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

/// True when two table or field names name the same thing to SQL (letter case aside).
bool sameIdentifier(std::string_view a, std::string_view b);

/// The declared width of a text field, whatever the letter case of its name; 0
/// when the field has none or is not text or does not exist.
int textFieldWidth(const Database& db, std::string_view table, std::string_view field);

/// Quotes a table or field name for SQL text.
std::string quoteIdentifier(std::string_view name);

/// The SQL text of a field definition, e.g. "Codice" SMALLINT.
std::string fieldSql(const FieldDef& field);

/// The year and month of an ISO date text ("AAAA-MM-GG", a time may follow);
/// nothing when the text is not such a date. Backs the Year() and Month() functions.
std::optional<int> isoYear(std::string_view date);
std::optional<int> isoMonth(std::string_view date);

} // namespace quilvarte::db
