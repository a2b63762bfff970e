/*
 * Wraps SQLite for the attendance database and its conversions. Database opens an existing file,
 * creates a new one or makes an in-memory one, and registers Year() and Month() on each
 * connection; it hands out Statement objects that bind values and read the current row. Driver
 * failures become DatabaseError carrying the connection's message and the statement's text. Moving
 * a Statement or Database passes its handle on and nulls the source, so only one object finalizes
 * or closes it. Transaction begins on construction and rolls back in its destructor unless
 * commit() succeeded.
 */
#include "db/Database.h"

#include "db/AccessFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace quilvarte::db {
namespace {

// Each byte goes through unsigned char because std::tolower on a negative char is undefined; bytes
// of a multi-byte character are lowered one by one.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A null handle means there is no connection to ask for a message, so a fixed one is used instead.
std::string describe(sqlite3* db) {
    return db ? std::string(sqlite3_errmsg(db)) : std::string("memoria esaurita");
}

// Reads exactly `count` decimal digits starting at `pos`; a short string or any non-digit gives
// nullopt. For example "x042" with pos 1 and count 3 gives 42.
std::optional<int> digitsAt(std::string_view s, std::size_t pos, std::size_t count) {
    if (s.size() < pos + count)
        return std::nullopt;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// Checks only the NNNN-NN-NN shape of the first ten characters, not whether month or day are in
// range. Trailing text is allowed. The size test comes first so that s[4] and s[7] are always in
// bounds.
bool looksLikeIsoDate(std::string_view s) {
    return s.size() >= 10 && s[4] == '-' && s[7] == '-' && digitsAt(s, 0, 4) && digitsAt(s, 5, 2) &&
           digitsAt(s, 8, 2);
}

// SQL NULL stays NULL. Any other value is read as text, so an integer argument such as 12345
// becomes "12345", fails the shape test and gives NULL.
void dateFunction(sqlite3_context* ctx, int, sqlite3_value** argv, bool year) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char* raw = sqlite3_value_text(argv[0]);
    // The byte count is taken after sqlite3_value_text so that it measures the UTF-8 form just
    // produced.
    std::string_view text(reinterpret_cast<const char*>(raw),
                          static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    auto v = year ? isoYear(text) : isoMonth(text);
    if (v)
        sqlite3_result_int(ctx, *v);
    else
        sqlite3_result_null(ctx);
}

void yearFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    dateFunction(ctx, argc, argv, true);
}
void monthFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    dateFunction(ctx, argc, argv, false);
}

// The size is the number just after the first '(' (0 when there is none), so "varchar(50)" gives
// Text with size 50. "smallint" is tested before "int" because it also contains "int". "integer"
// and "bigint" give Int32, "double precision" gives Real, and anything else, even an empty type,
// gives Text.
FieldType typeOfDeclared(std::string_view declared, int& size) {
    std::string d = lower(declared);
    size = 0;
    auto open = d.find('(');
    if (open != std::string::npos) {
        size = std::atoi(d.c_str() + open + 1);
    }
    if (d.rfind("smallint", 0) == 0)
        return FieldType::Int16;
    if (d.find("int") != std::string::npos)
        return FieldType::Int32;
    if (d.find("real") != std::string::npos || d.find("doub") != std::string::npos ||
        d.find("floa") != std::string::npos)
        return FieldType::Real;
    return FieldType::Text;
}

} // namespace

// Only the shape is checked, so the four leading digits come back whatever they are.
std::optional<int> isoYear(std::string_view date) {
    if (!looksLikeIsoDate(date))
        return std::nullopt;
    return digitsAt(date, 0, 4);
}

// Any two digits in the month position come back, with no range check.
std::optional<int> isoMonth(std::string_view date) {
    if (!looksLikeIsoDate(date))
        return std::nullopt;
    return digitsAt(date, 5, 2);
}

// Lengths are compared first. After that the comparison is byte by byte and ignores case.
bool sameIdentifier(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns 0 when the field is absent, is not text, or was declared without a width. Each call
// reads the table's whole column list.
int textFieldWidth(const Database& db, std::string_view table, std::string_view field) {
    for (const auto& f : db.fields(table))
        if (sameIdentifier(f.name, field))
            return f.type == FieldType::Text ? f.size : 0;
    return 0;
}

// Doubles each embedded quote, so a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Writes declarations that typeOfDeclared maps back to the same FieldType, and for text the same
// size. A size on a non-text field is dropped.
std::string fieldSql(const FieldDef& field) {
    std::string sql = quoteIdentifier(field.name) + " ";
    switch (field.type) {
    case FieldType::Text:
        sql += field.size > 0 ? "TEXT(" + std::to_string(field.size) + ")" : std::string("TEXT");
        break;
    case FieldType::Int16:
        sql += "SMALLINT";
        break;
    case FieldType::Int32:
        sql += "INTEGER";
        break;
    case FieldType::Real:
        sql += "REAL";
        break;
    }
    if (field.required)
        sql += " NOT NULL";
    return sql;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, std::string sql)
    : db_(db), stmt_(stmt), sql_(std::move(sql)) {}

// The source's handle is nulled so that its destructor's finalize does nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), sql_(std::move(other.sql_)) {
    other.stmt_ = nullptr;
}

// The statement already held is finalized before the other one is taken.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        sql_ = std::move(other.sql_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// The code is ignored: the message is the connection's latest error, which is why this reads db_.
void Statement::fail(int rc) const {
    (void)rc;
    throw DatabaseError("Errore del database: " + describe(db_) + " (istruzione: " + sql_ + ")");
}

// Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the string, so `value` may go
// away right after the call.
Statement& Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (auto i = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else {
        const auto& s = std::get<std::string>(value);
        rc =
            sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

// SQLITE_STATIC does not copy. The bytes must stay alive and unchanged until this parameter is
// bound again, the bindings are cleared, or the statement is finalized.
Statement& Statement::bindTextView(int index, std::string_view text) {
    int rc =
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

// The length is passed as 64 bits here, unlike the int used for text.
Statement& Statement::bindBlobView(int index, std::string_view bytes) {
    int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindInteger(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

// A reset rewinds the statement but keeps its bindings, so both calls are needed to start afresh.
void Statement::clearBindings() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// The number of values must equal the statement's parameter count exactly; an empty list fits only
// a statement with no parameters. values[i] is bound to parameter i+1.
Statement& Statement::bindAll(const Values& values) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    int expected = sqlite3_bind_parameter_count(stmt_);
    if (static_cast<int>(values.size()) != expected)
        throw DatabaseError("Errore del database: l'istruzione attende " +
                            std::to_string(expected) + " valori, ne ha ricevuti " +
                            std::to_string(values.size()) + " (istruzione: " + sql_ + ")");
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

// Returns true on a row and false when done. On an error the statement is reset before throwing,
// so it can be bound and stepped again.
bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    int code = rc;
    sqlite3_reset(stmt_);
    fail(code);
}

// Steps to the end and throws away any rows.
void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

// A null name comes back as an empty string.
std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

// Returns the first column whose name matches ignoring case, or -1 when none does.
int Statement::columnIndex(std::string_view name) const {
    std::string wanted = lower(name);
    for (int i = 0; i < columnCount(); ++i)
        if (lower(columnName(i)) == wanted)
            return i;
    return -1;
}

int Statement::requireColumn(std::string_view name) const {
    int i = columnIndex(name);
    if (i < 0)
        throw DatabaseError("Errore del database: il campo " + std::string(name) +
                            " manca nel risultato di: " + sql_);
    return i;
}

// The type is that of the current row. It must be read before any text or number accessor converts
// the column.
bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// SQL NULL comes back as an empty string, just like '', so use isNull() to tell the two apart.
std::string Statement::text(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    if (!t)
        return {};
    return std::string(reinterpret_cast<const char*>(t),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

// The view points into SQLite's memory. It stays valid only until the next step, reset or
// finalize, or a different conversion of the same column.
std::string_view Statement::textView(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    if (!t)
        return {};
    return {reinterpret_cast<const char*>(t),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

// A zero-length blob also gives a null pointer, so it comes back as an empty view.
std::string_view Statement::blobView(int column) const {
    const void* b = sqlite3_column_blob(stmt_, column);
    if (!b)
        return {};
    return {static_cast<const char*>(b),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

// SQL NULL reads as 0.
std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

// Anything that is not NULL, integer or float, blobs included, is returned as text.
Value Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return std::monostate{};
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return real(column);
    default:
        return text(column);
    }
}

// ---------------------------------------------------------------- Database

// A connection is used by one thread at a time (a Database is neither copied nor
// shared between threads): the driver's lock around every call is pure cost,
// paid on each bound value and each column read.
constexpr int kOneThread = SQLITE_OPEN_NOMUTEX;

// Every connection, in-memory ones too, gets the same functions and settings.
Database::Database(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {
    installFunctions();
}

Database::Database(Database&& other) noexcept : db_(other.db_), path_(std::move(other.path_)) {
    other.db_ = nullptr;
}

// Any connection already held is closed before the other one is taken.
Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = other.db_;
        path_ = std::move(other.path_);
        other.db_ = nullptr;
    }
    return *this;
}

// Closing a null handle, as after a move, does nothing.
Database::~Database() {
    sqlite3_close_v2(db_);
}

void Database::installFunctions() {
    // The original statements were written for Jet, which has Year() and Month().
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // SQLITE_DETERMINISTIC lets SQLite treat Year() and Month() as pure. Failures of these setup
    // calls are not checked.
    sqlite3_create_function(db_, "Year", 1, flags, nullptr, yearFunction, nullptr, nullptr);
    sqlite3_create_function(db_, "Month", 1, flags, nullptr, monthFunction, nullptr, nullptr);
    // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // A conversion reads and writes hundreds of thousands of rows: a page cache
    // of 32 MB (the default is 2 MB) keeps the work table and the sorts of its
    // indexes out of the file system's way, at a bounded cost in memory.
    sqlite3_exec(db_, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    // Some builds zero every freed page, which makes dropping the previous run's
    // work table write the whole table again. "FAST" still clears what is
    // rewritten anyway; the freed pages are taken back by the next import.
    sqlite3_exec(db_, "PRAGMA secure_delete = FAST", nullptr, nullptr, nullptr);
}

// Checks run in order: not found, folder, not a regular file, Access file. The error_code is
// ignored, so a path whose status cannot be read is reported as not found.
Database Database::open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        throw DatabaseError("Database presenze non trovato: " + path.string());
    if (std::filesystem::is_directory(path, ec))
        throw DatabaseError("Il percorso del database presenze è una cartella: " + path.string());
    // A pipe or a device in place of a database would keep SQLite waiting for ever.
    if (!std::filesystem::is_regular_file(path, ec))
        throw DatabaseError("Il database " + path.string() + " non è un file normale.");
    // An Access file is read through its companion copy, never opened as SQLite.
    if (auto format = accessSignature(path))
        throw DatabaseError("Il file " + path.string() + " è un database Access (" +
                            std::string(accessFormatName(*format)) +
                            "): si legge attraverso la sua copia, non direttamente.");
    // sqlite3_open_v2 can hand back a handle even when it fails. It is closed only after its
    // message has been copied.
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.string().c_str(), &raw, SQLITE_OPEN_READWRITE | kOneThread, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = describe(raw);
        sqlite3_close_v2(raw);
        throw DatabaseError("Impossibile aprire il database presenze " + path.string() + ": " +
                            why);
    }
    // The handle is wrapped before the schema check so that a throw below still closes it.
    Database db(raw, path);
    // SQLite reads the file lazily: touch the schema now so that a file which is
    // not a database is refused here rather than at the first query.
    char* err = nullptr;
    rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string why = err ? err : describe(raw);
        sqlite3_free(err);
        throw DatabaseError("Il file " + path.string() +
                            " non è un database presenze leggibile: " + why);
    }
    return db;
}

// Refuses a path that already exists, so an existing database is never opened as new.
Database Database::create(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        throw DatabaseError("Il database esiste già: " + path.string());
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.string().c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOneThread, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = describe(raw);
        sqlite3_close_v2(raw);
        throw DatabaseError("Impossibile creare il database " + path.string() + ": " + why);
    }
    return Database(raw, path);
}

// Each call gets a separate, private database that ends when the connection closes.
Database Database::openInMemory() {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOneThread,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        throw DatabaseError("Impossibile creare un database in memoria");
    }
    return Database(raw, ":memory:");
}

// The length is passed, so `sql` need not end in a terminator. `tail` is where SQLite stopped
// parsing.
Statement Database::prepare(std::string_view sql) const {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        throw DatabaseError("Errore del database: " + describe(db_) +
                            " (istruzione: " + std::string(sql) + ")");
    Statement statement(db_, stmt, std::string(sql));
    // A second statement after the first would be silently left out: refuse it.
    std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos)
        throw DatabaseError("Errore del database: una sola istruzione alla volta (istruzione: " +
                            std::string(sql) + ")");
    return statement;
}

// sqlite3_changes counts rows of the latest INSERT, UPDATE or DELETE on the connection. After any
// other kind of statement it still holds the count from an earlier one.
int Database::execute(std::string_view sql, const Values& values) {
    Statement stmt = prepare(sql);
    stmt.bindAll(values);
    stmt.run();
    return sqlite3_changes(db_);
}

// Runs several statements with no parameters. It stops at the first error, and statements before
// it stay applied unless a transaction is rolled back.
void Database::executeScript(std::string_view sql) {
    char* err = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : describe(db_);
        sqlite3_free(err);
        throw DatabaseError("Errore del database: " + why);
    }
}

// The statement comes back bound and not yet stepped.
Statement Database::query(std::string_view sql, const Values& values) const {
    Statement stmt = prepare(sql);
    stmt.bindAll(values);
    return stmt;
}

// Reads column 0 of the first row only. No row or NULL gives nullopt.
std::optional<std::string> Database::scalarText(std::string_view sql, const Values& values) const {
    Statement stmt = query(sql, values);
    if (!stmt.step() || stmt.isNull(0))
        return std::nullopt;
    return stmt.text(0);
}

std::optional<std::int64_t> Database::scalarInteger(std::string_view sql,
                                                    const Values& values) const {
    Statement stmt = query(sql, values);
    if (!stmt.step() || stmt.isNull(0))
        return std::nullopt;
    return stmt.integer(0);
}

// Internal tables are left out, and the names come back sorted.
std::vector<std::string> Database::tableNames() const {
    std::vector<std::string> names;
    Statement stmt =
        query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
              "ORDER BY name");
    while (stmt.step())
        names.push_back(stmt.text(0));
    return names;
}

// The match is exact and case-sensitive, unlike sameIdentifier.
bool Database::hasTable(std::string_view name) const {
    Statement stmt = query("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (stmt.step())
        if (stmt.text(0) == name)
            return true;
    return false;
}

std::vector<FieldInfo> Database::fields(std::string_view table) const {
    std::vector<FieldInfo> out;
    Statement stmt = query("SELECT name, type FROM pragma_table_info(?)", {std::string(table)});
    while (stmt.step()) {
        FieldInfo f;
        f.name = stmt.text(0);
        f.declaredType = stmt.text(1);
        f.type = typeOfDeclared(f.declaredType, f.size);
        out.push_back(std::move(f));
    }
    return out;
}

// The name must match exactly, including case.
std::optional<FieldInfo> Database::field(std::string_view table, std::string_view name) const {
    for (auto& f : fields(table))
        if (f.name == name)
            return f;
    return std::nullopt;
}

bool Database::hasField(std::string_view table, std::string_view field) const {
    return this->field(table, field).has_value();
}

// For example, a table T with a required TEXT(10) field a and key a gives: CREATE TABLE "T" ("a"
// TEXT(10) NOT NULL, CONSTRAINT "PrimaryKey" PRIMARY KEY ("a")). A non-empty `schema` prefixes the
// quoted schema name.
void Database::createTable(const TableDef& def, std::string_view schema) {
    std::string sql = "CREATE TABLE " +
                      (schema.empty() ? std::string() : quoteIdentifier(schema) + ".") +
                      quoteIdentifier(def.name) + " (";
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        if (i)
            sql += ", ";
        sql += fieldSql(def.fields[i]);
    }
    if (!def.primaryKey.empty()) {
        sql += ", CONSTRAINT \"PrimaryKey\" PRIMARY KEY (";
        for (std::size_t i = 0; i < def.primaryKey.size(); ++i) {
            if (i)
                sql += ", ";
            sql += quoteIdentifier(def.primaryKey[i]);
        }
        sql += ")";
    }
    sql += ")";
    // WITHOUT ROWID needs a primary key, so clusteredOnKey is ignored without one.
    if (def.clusteredOnKey && !def.primaryKey.empty())
        sql += " WITHOUT ROWID";
    execute(sql);
}

void Database::addField(std::string_view table, const FieldDef& field) {
    execute("ALTER TABLE " + quoteIdentifier(table) + " ADD COLUMN " + fieldSql(field));
}

void Database::dropTable(std::string_view name) {
    execute("DROP TABLE " + quoteIdentifier(name));
}

// IF NOT EXISTS keeps an existing index of that name even if its columns differ.
void Database::createIndex(std::string_view name, std::string_view table,
                           const std::vector<std::string>& fields) {
    std::string sql = "CREATE INDEX IF NOT EXISTS " + quoteIdentifier(name) + " ON " +
                      quoteIdentifier(table) + " (";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            sql += ", ";
        sql += quoteIdentifier(fields[i]);
    }
    execute(sql + ")");
}

// IMMEDIATE takes the write lock at once, so a later write in the transaction cannot fail for a
// lock. Plain BEGIN takes locks only on first access.
void Database::begin(Begin how) {
    execute(how == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}
void Database::commit() {
    execute("COMMIT");
}
// Does nothing when no transaction is open, so a second call or a call after SQLite has already
// rolled back does not throw.
void Database::rollback() {
    if (inTransaction())
        execute("ROLLBACK");
}
// SQLite leaves autocommit mode exactly while a transaction is open.
bool Database::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, Database::Begin how) : db_(db) {
    // If begin throws, no Transaction exists and its destructor never runs.
    db_.begin(how);
}

// Exceptions are swallowed because this may run while another exception is unwinding the stack.
Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.rollback();
        } catch (...) {
            // A failed rollback leaves nothing more to undo here.
        }
    }
}

// done_ is set only after COMMIT succeeds. If COMMIT throws, the destructor still tries a
// rollback.
void Transaction::commit() {
    db_.commit();
    done_ = true;
}

} // namespace quilvarte::db
