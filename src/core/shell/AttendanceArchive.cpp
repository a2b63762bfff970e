#include "shell/AttendanceArchive.h"

#include "db/AccessFile.h"
#include "db/AccessReadProcess.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"
#include "text/Numbers.h"
#include "text/TextFile.h"

#include <csignal>
#include <limits>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace quilvarte::shell {
namespace {

using db::Value;

// The record of the last copy, kept in the companion itself so that it changes
// in the same transaction as the rows it describes.
constexpr std::string_view kCopyTable = "COPIA_ARCHIVIO_ACCESS";

// The data pages each large table was copied from, with their fingerprints and
// rows: a later copy reads again only the pages that changed. One row a table,
// its shape and its pages packed in one value (kPageMarkBytes a page), so that
// the tens of thousands of pages of a large archive are read at once. A row
// copied from page P, as its Nth, has rowid P * 65536 + N, so that the rows keep
// the order of the Access table and a page's rows are found by rowid.
constexpr std::string_view kPagesTable = "COPIA_ARCHIVIO_IMPRONTE";
// Where earlier versions kept a row per page: dropped, the next copy reads the
// tables by page whole once and records them anew. (An earlier version run
// again after this one finds its table gone and does the same; its triggers
// then watch that table, not this one.)
constexpr std::string_view kRowPerPageTable = "COPIA_ARCHIVIO_PAGINE";
constexpr int kRowsPerPageBits = 16;
// Page number and rows (4 bytes each), the fingerprint's two halves (8 bytes
// each), all least significant byte first.
constexpr std::size_t kPageMarkBytes = 24;

// Tables of the attendance schema that hold the converter's own data: taken over
// from the Access file on the first copy, then the companion's are kept.
const std::set<std::string>& characteristicTables() {
    static const std::set<std::string> names = {
        "CARATTERISTICA", "MATRICE_DIPENDENTE_CARATTERISTICA", "MATRICE_TRACCIATO_CARATTERISTICA"};
    return names;
}

// The attendance schema in a scratch database: the tables and columns every
// copy must find in the Access file, and the statements that create them.
const db::Database& expectedSchema() {
    static const db::Database schema = [] {
        db::Database db = db::Database::openInMemory();
        createAttendanceSchema(db);
        return db;
    }();
    return schema;
}

std::vector<std::string> expectedColumns(std::string_view table) {
    std::vector<std::string> names;
    for (const auto& f : expectedSchema().fields(table))
        names.push_back(f.name);
    return names;
}

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::filesystem::path& file) {
    std::error_code ec;
    FileStamp s;
    s.size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
    if (ec)
        throw db::DatabaseError("Il database presenze " + file.string() +
                                " non si può leggere: " + ec.message());
    s.modified = static_cast<std::int64_t>(
        std::filesystem::last_write_time(file, ec).time_since_epoch().count());
    if (ec)
        throw db::DatabaseError("Il database presenze " + file.string() +
                                " non si può leggere: " + ec.message());
    return s;
}

std::string localTimeNow(const char* format = "%d/%m/%Y %H:%M:%S") {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

std::string joinedPlaceholders(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += i ? ", ?" : "?";
    return s;
}

std::string joinedColumns(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i)
        s += (i ? ", " : "") + db::quoteIdentifier(names[i]);
    return s;
}

// Creates in the companion whatever of its schema is missing: the attendance
// tables and stored query, the converter's layout tables and code columns, the
// record of the copy. Rows are not touched.
void ensureCompanionSchema(db::Database& db) {
    auto statements = expectedSchema().query(
        "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY rowid");
    while (statements.step()) {
        std::string name = statements.text(0);
        auto exists = db.scalarInteger("SELECT count(*) FROM sqlite_master WHERE name = ?", {name});
        if (exists.value_or(0) == 0)
            db.execute(statements.text(1));
    }
    for (const auto& def : {tracciatoTable(), matriceTracciatoVariabileTable()})
        if (!db.hasTable(def.name))
            db.createTable(def);
    for (const auto& f : listaVariabiliAddedFields())
        ensureField(db, "LISTA_VARIABILI", f);
    if (!db.hasTable(kCopyTable))
        db.createTable({std::string(kCopyTable),
                        {{"Formato", db::FieldType::Text, 10},
                         {"Dimensione", db::FieldType::Int32},
                         {"Modificato", db::FieldType::Int32},
                         {"CopiatoIl", db::FieldType::Text, 20},
                         {"Tabelle", db::FieldType::Int32},
                         {"Righe", db::FieldType::Int32}},
                        {}});
    if (db.hasTable(kRowPerPageTable)) {
        db.dropTable(kRowPerPageTable);
        // An earlier version that copied meanwhile kept its marks there, not here:
        // the ones here may no longer tell the companion's rows.
        if (db.hasTable(kPagesTable))
            db.execute("DELETE FROM " + db::quoteIdentifier(kPagesTable));
    }
    if (!db.hasTable(kPagesTable))
        db.execute("CREATE TABLE " + db::quoteIdentifier(kPagesTable) +
                   " (Tabella TEXT(64) PRIMARY KEY, Forma1 INTEGER, Forma2 INTEGER, Pagine BLOB)");
}

template <typename Int> void appendLittleEndian(std::string& out, Int v) {
    for (std::size_t i = 0; i < sizeof v; ++i)
        out += static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
}

template <typename Int> Int readLittleEndian(const char* bytes) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(Int); ++i)
        v |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return static_cast<Int>(v);
}

void appendPageMark(std::string& out, std::uint32_t page, const db::AccessPageMark& mark) {
    appendLittleEndian(out, page);
    appendLittleEndian(out, mark.rows);
    appendLittleEndian(out, mark.fingerprint.first);
    appendLittleEndian(out, mark.fingerprint.second);
}

// The marks a copy leaves of a table, in page order: the pages it read again,
// and the pages of the earlier marks that it found as they were (`seen`, by
// page number, and not read again).
std::string packedPages(const db::AccessKnownPages& earlier, const std::vector<bool>& seen,
                        db::AccessKnownPages readAgain) {
    std::sort(readAgain.begin(), readAgain.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    out.reserve((earlier.size() + readAgain.size()) * kPageMarkBytes);
    auto again = readAgain.begin();
    for (const auto& [number, mark] : earlier) {
        for (; again != readAgain.end() && again->first <= number; ++again)
            appendPageMark(out, again->first, again->second);
        const bool replaced = again != readAgain.begin() && std::prev(again)->first == number;
        if (!replaced && number < seen.size() && seen[number])
            appendPageMark(out, number, mark);
    }
    for (; again != readAgain.end(); ++again)
        appendPageMark(out, again->first, again->second);
    return out;
}

// The pages as packedPages() wrote them; nothing when the value is not such
// (changed by hand): the table is then copied whole.
std::optional<db::AccessKnownPages> unpackedPages(std::string_view packed) {
    if (packed.size() % kPageMarkBytes != 0)
        return std::nullopt;
    db::AccessKnownPages pages;
    pages.reserve(packed.size() / kPageMarkBytes);
    for (std::size_t at = 0; at < packed.size(); at += kPageMarkBytes) {
        const char* mark = packed.data() + at;
        const auto number = readLittleEndian<std::uint32_t>(mark);
        // Sorted, each page once: looked up by binary search.
        if (!pages.empty() && number <= pages.back().first)
            return std::nullopt;
        pages.push_back({number,
                         {{readLittleEndian<std::uint64_t>(mark + 8),
                           readLittleEndian<std::uint64_t>(mark + 16)},
                          readLittleEndian<std::uint32_t>(mark + 4)}});
    }
    return pages;
}

struct LastCopy {
    FileStamp stamp;
    std::string copiedAt;
    int tables = 0;
    std::int64_t rows = 0;
};

std::optional<LastCopy> lastCopy(const db::Database& db) {
    if (!db.hasTable(kCopyTable))
        return std::nullopt;
    auto row = db.query("SELECT Dimensione, Modificato, CopiatoIl, Tabelle, Righe FROM " +
                        db::quoteIdentifier(kCopyTable));
    if (!row.step())
        return std::nullopt;
    return LastCopy{{row.integer(0), row.integer(1)},
                    row.text(2),
                    static_cast<int>(row.integer(3)),
                    row.integer(4)};
}

// Checks, before anything changes, that the Access file has every table and
// column the converter reads, in a type it can read; names all that is missing.
void checkExpectedTables(const db::AccessFile& access) {
    std::vector<std::string> missing;
    for (const auto& table : attendanceProductTables()) {
        if (!access.findTable(table)) {
            missing.push_back("la tabella " + table);
            continue;
        }
        db::AccessTable t = access.table(table);
        for (const auto& column : expectedColumns(table)) {
            int i = t.columnIndex(column);
            if (i < 0)
                missing.push_back("il campo " + table + "." + column);
            else if (t.columns()[static_cast<std::size_t>(i)].kind == db::AccessKind::Unreadable)
                missing.push_back("il campo " + table + "." + column +
                                  " in un tipo leggibile (testo, numero, data o sì/no)");
        }
    }
    if (missing.empty())
        return;
    std::string text = "Nel database Access " + access.path().string() + " manca ";
    for (std::size_t i = 0; i < missing.size(); ++i)
        text += (i ? ", " : "") + missing[i];
    // Not one table of the archive: a file cut short or damaged reads like this,
    // as does another program's Access file.
    const bool noneFound =
        std::none_of(attendanceProductTables().begin(), attendanceProductTables().end(),
                     [&](const std::string& table) { return access.findTable(table).has_value(); });
    if (noneFound)
        text += " (non c'è nessuna tabella dell'archivio presenze: il file è danneggiato o "
                "incompleto, oppure non è l'archivio di Zelto; ripristinarlo da una copia)";
    throw db::DatabaseError(text + ": l'archivio non è stato copiato.");
}

// A change made in the companion to a table copied by page (the SQL console)
// makes the next copy take the whole table again: rows kept by page must be
// the Access file's. The copy itself drops these before writing and puts them
// back after, in its transaction.
void dropChangeWatch(db::Database& db, const std::string& table) {
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        db.execute("DROP TRIGGER IF EXISTS " +
                   db::quoteIdentifier("copia_pagine_" + table + "_" + event));
}

void watchChanges(db::Database& db, const std::string& table) {
    // A trigger's body takes no parameters: the name, one of the attendance
    // schema's own tables, is written as an SQL text literal.
    std::string literal = "'";
    for (char c : table)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    literal += "'";
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        db.execute("CREATE TRIGGER " + db::quoteIdentifier("copia_pagine_" + table + "_" + event) +
                   " AFTER " + event + " ON " + db::quoteIdentifier(table) + " BEGIN DELETE FROM " +
                   db::quoteIdentifier(kPagesTable) + " WHERE Tabella = " + literal + "; END");
}

// Copies the rows of one table, as the reading child sends them, into the
// companion table of the same name: the requested columns the Access table has.
// `extra` gives values for further companion columns, from the values of the row
// already read (the payroll codes that stay with a variable).
using ExtraValues = std::function<std::vector<Value>(const std::vector<Value>& row)>;

// Tells the caller's progress report of each table and every few thousand rows.
class ProgressReporter {
public:
    ProgressReporter(const CopyProgressReport& report, int tables)
        : report_(report), tables_(tables) {}

    void tableStarts(std::string_view table) {
        ++number_;
        table_ = table;
        tell();
    }
    void rowCopied() {
        if (++rows_ % 4096 == 0)
            tell();
    }
    void rowsKept(std::int64_t rows) { rows_ += rows; }
    void storing() {
        table_ = {};
        tell();
    }

private:
    void tell() const {
        if (report_)
            report_({table_, number_, tables_, rows_});
    }
    const CopyProgressReport& report_;
    int tables_;
    int number_ = 0;
    std::string table_;
    std::int64_t rows_ = 0;
};

std::int64_t copyRows(db::Database& db, db::AccessReadProcess& source, ProgressReporter& progress,
                      const db::AccessReadProcess::Table& table, const std::string& target,
                      const std::vector<std::string>& columns,
                      const std::vector<std::string>& extraColumns = {},
                      const ExtraValues& extra = {}) {
    progress.tableStarts(table.name);
    std::vector<std::size_t> present;
    std::vector<std::string> all;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (table.hasColumn[i]) {
            present.push_back(i);
            all.push_back(columns[i]);
        }
    all.insert(all.end(), extraColumns.begin(), extraColumns.end());
    // Without triggers on it, a table is emptied at once, not row by row.
    dropChangeWatch(db, target);
    db.execute("DELETE FROM " + db::quoteIdentifier(target));
    db.execute("DELETE FROM " + db::quoteIdentifier(kPagesTable) + " WHERE Tabella = ?", {target});
    db::Statement insert =
        db.prepare("INSERT INTO " + db::quoteIdentifier(target) + " (" + joinedColumns(all) +
                   ") VALUES (" + joinedPlaceholders(all.size()) + ")");
    std::int64_t rows = 0;
    while (source.nextRow()) {
        ++rows;
        const std::vector<Value>& row = source.row();
        insert.clearBindings();
        int p = 1;
        for (std::size_t i : present)
            insert.bind(p++, row[i]);
        if (extra)
            for (const auto& v : extra(row))
                insert.bind(p++, v);
        try {
            insert.run();
        } catch (const db::DatabaseError& e) {
            throw db::DatabaseError("Database Access " + table.name + ", riga " +
                                    std::to_string(rows) + ": " + e.what());
        }
        progress.rowCopied();
    }
    return rows;
}

std::int64_t asInteger(std::uint64_t v) {
    return static_cast<std::int64_t>(v);
}

// Copies a table read page by page. Over the copy of the same table in the same
// shape, the rows of the pages that are as they were stay, those of a changed
// page are replaced, those of a page the table no longer has go; otherwise the
// table is copied whole.
// Rows of a table in the companion after a copy, and how many of them were read.
struct TableCopy {
    std::int64_t rows = 0;
    std::int64_t read = 0;
};

TableCopy copyPages(db::Database& db, db::AccessReadProcess& source, ProgressReporter& progress,
                    const db::AccessReadProcess::Table& table, const std::string& target,
                    const std::vector<std::string>& columns, const db::AccessTableRequest& known,
                    bool shapeRecorded) {
    progress.tableStarts(table.name);
    dropChangeWatch(db, target);
    const std::string pages = db::quoteIdentifier(kPagesTable);
    const bool incremental = shapeRecorded && known.knownShape == table.shape;
    if (!incremental)
        db.execute("DELETE FROM " + db::quoteIdentifier(target));
    db::AccessKnownPages readAgain; // marks of the pages this copy read

    std::vector<std::size_t> present;
    std::vector<std::string> all = {"rowid"};
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (table.hasColumn[i]) {
            present.push_back(i);
            all.push_back(columns[i]);
        }
    db::Statement insert =
        db.prepare("INSERT INTO " + db::quoteIdentifier(target) + " (" + joinedColumns(all) +
                   ") VALUES (" + joinedPlaceholders(all.size()) + ")");
    db::Statement dropRows =
        db.prepare("DELETE FROM " + db::quoteIdentifier(target) + " WHERE rowid BETWEEN ? AND ?");
    auto drop = [&](std::uint32_t page) {
        const std::int64_t first = std::int64_t{page} << kRowsPerPageBits;
        dropRows.bindAll({first, first + (std::int64_t{1} << kRowsPerPageBits) - 1});
        dropRows.run();
    };
    auto broken = [&](const std::string& what) {
        return db::DatabaseError("Database Access " + table.name + ": " + what);
    };

    db::KnownPageFinder knownPages(known.knownPages);
    std::vector<bool> seen; // by page number
    std::int64_t page = -1; // the page whose rows come, none before the first
    db::Fingerprint fingerprint;
    std::int64_t onPage = 0;
    TableCopy copied;
    auto closePage = [&] {
        if (page >= 0)
            readAgain.push_back({static_cast<std::uint32_t>(page),
                                 {fingerprint, static_cast<std::uint32_t>(onPage)}});
        page = -1;
    };
    for (;;) {
        const auto item = source.next();
        if (item == db::AccessReadProcess::Item::End)
            break;
        if (item == db::AccessReadProcess::Item::Row) {
            if (page < 0 || onPage >= (std::int64_t{1} << kRowsPerPageBits))
                throw broken("righe fuori pagina");
            insert.clearBindings();
            insert.bind(1, (page << kRowsPerPageBits) + onPage++);
            int p = 2;
            for (std::size_t i : present)
                insert.bind(p++, source.row()[i]);
            ++copied.rows;
            ++copied.read;
            try {
                insert.run();
            } catch (const db::DatabaseError& e) {
                throw db::DatabaseError("Database Access " + table.name + ", riga " +
                                        std::to_string(copied.rows) + ": " + e.what());
            }
            progress.rowCopied();
            continue;
        }
        closePage();
        const std::uint32_t number = source.page();
        if (number >= seen.size())
            seen.resize(std::max<std::size_t>(number + 1, 2 * seen.size()));
        if (seen[number])
            throw broken("la pagina " + std::to_string(number) + " torna due volte");
        seen[number] = true;
        const db::AccessPageMark* before = knownPages.find(number);
        const bool wasCopied = incremental && before;
        if (item == db::AccessReadProcess::Item::KeptPage) {
            if (!wasCopied)
                throw broken("pagina " + std::to_string(number) + " mai copiata");
            copied.rows += before->rows;
            progress.rowsKept(before->rows);
            continue;
        }
        if (wasCopied)
            drop(number);
        page = number;
        fingerprint = source.pageFingerprint();
        onPage = 0;
    }
    closePage();
    // Most copies after a change find most tables as they were: their record stays.
    bool unchanged = incremental && readAgain.empty();
    if (incremental)
        for (const auto& [number, mark] : known.knownPages)
            if (number >= seen.size() || !seen[number]) {
                drop(number);
                unchanged = false;
            }
    if (!unchanged) {
        db::Statement record = db.prepare("INSERT OR REPLACE INTO " + pages +
                                          " (Tabella, Forma1, Forma2, Pagine) VALUES (?, ?, ?, ?)");
        const std::string packed = packedPages(
            incremental ? known.knownPages : db::AccessKnownPages{}, seen, std::move(readAgain));
        record.bind(1, target);
        record.bindInteger(2, asInteger(table.shape.first));
        record.bindInteger(3, asInteger(table.shape.second));
        record.bindBlobView(4, packed);
        record.run();
    }
    watchChanges(db, target);
    return copied;
}

// What the last copy recorded of the tables it read by page: each one's shape,
// and the pages it found, sorted.
struct RecordedPages {
    db::Fingerprint shape;
    db::AccessKnownPages pages;
};

std::map<std::string, RecordedPages> recordedPages(const db::Database& db) {
    std::map<std::string, RecordedPages> tables;
    auto rows =
        db.query("SELECT Tabella, Forma1, Forma2, Pagine FROM " + db::quoteIdentifier(kPagesTable));
    while (rows.step())
        if (auto pages = unpackedPages(rows.blobView(3)))
            tables[rows.text(0)] = {{static_cast<std::uint64_t>(rows.integer(1)),
                                     static_cast<std::uint64_t>(rows.integer(2))},
                                    std::move(*pages)};
    return tables;
}

// A table the companion keys by its own rowid, free to be copied page by page.
bool withoutKey(const std::string& table) {
    return expectedSchema()
               .scalarInteger("SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0", {table})
               .value_or(0) == 0;
}

// The payroll codes of each variable as the companion holds them, to put back on
// the same variables after the variable list is copied again.
std::map<std::int64_t, std::vector<Value>> codesByVariable(const db::Database& db,
                                                           const std::vector<std::string>& codes) {
    std::map<std::int64_t, std::vector<Value>> out;
    auto rows = db.query("SELECT VARIABILE, " + joinedColumns(codes) + " FROM LISTA_VARIABILI");
    while (rows.step()) {
        if (rows.isNull(0))
            continue;
        std::vector<Value> values;
        for (std::size_t i = 0; i < codes.size(); ++i)
            values.push_back(rows.value(static_cast<int>(i + 1)));
        out[rows.integer(0)] = std::move(values);
    }
    return out;
}

std::optional<std::int64_t> integerOf(const Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v))
        return *i;
    if (auto s = std::get_if<std::string>(&v)) {
        try {
            std::size_t used = 0;
            long long n = std::stoll(*s, &used);
            if (used == s->size())
                return n;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// What one copy reads of the Access file: the attendance tables with the columns
// the converter reads, and on the first copy the converter's own tables that
// an earlier converter kept there.
struct CopyPlan {
    std::vector<std::string> variableProduct; // LISTA_VARIABILI as the product has it
    std::vector<std::string> variableCodes;   // the payroll-code columns beside them
    std::vector<db::TableDef> takenOver;
    std::vector<db::AccessTableRequest> requests;
    std::vector<bool> shapeRecorded; // per request: the last copy read the table by page
};

// `keepPages`: the pages of the last copy that are as they were need not be read again.
CopyPlan copyPlan(const db::Database& db, bool firstCopy, bool keepPages) {
    CopyPlan plan;
    plan.variableProduct = expectedColumns("LISTA_VARIABILI");
    for (const auto& f : db.fields("LISTA_VARIABILI")) {
        bool isProduct = false;
        for (const auto& p : plan.variableProduct)
            isProduct = isProduct || db::sameIdentifier(p, f.name);
        if (!isProduct)
            plan.variableCodes.push_back(f.name);
    }
    std::optional<std::map<std::string, RecordedPages>> recorded;
    for (const auto& table : attendanceProductTables()) {
        std::vector<std::string> columns = expectedColumns(table);
        // On the first copy the codes come from the Access file, where an earlier
        // converter kept them; afterwards the companion's stay.
        if (table == "LISTA_VARIABILI" && firstCopy)
            columns.insert(columns.end(), plan.variableCodes.begin(), plan.variableCodes.end());
        db::AccessTableRequest request(table, std::move(columns));
        request.byPage = withoutKey(table);
        bool shapeRecorded = false;
        if (request.byPage && keepPages) {
            if (!recorded)
                recorded = recordedPages(db);
            if (auto found = recorded->find(table); found != recorded->end()) {
                shapeRecorded = true;
                request.knownShape = found->second.shape;
                request.knownPages = std::move(found->second.pages);
            }
        }
        plan.requests.push_back(std::move(request));
        plan.shapeRecorded.push_back(shapeRecorded);
    }
    if (!firstCopy)
        return plan;
    plan.takenOver = {tracciatoTable(), matriceTracciatoVariabileTable(),
                      pagheConfigurazioneTable()};
    for (const auto& name : characteristicTables())
        plan.takenOver.push_back({name, {}, {}});
    for (auto& def : plan.takenOver) {
        if (db.hasTable(def.name)) {
            def.fields.clear();
            for (const auto& f : db.fields(def.name))
                def.fields.push_back({f.name, f.type, f.size});
        }
        std::vector<std::string> columns;
        for (const auto& f : def.fields)
            columns.push_back(f.name);
        plan.requests.emplace_back(def.name, std::move(columns), true);
        plan.shapeRecorded.push_back(false);
    }
    return plan;
}

// LISTA_VARIABILI follows the Access file (numbers, descriptions); the payroll
// codes stay with their variable: on the first copy they come from the Access
// file (the mapping of an earlier converter), afterwards from the companion.
std::int64_t copyVariableList(db::Database& db, db::AccessReadProcess& source,
                              ProgressReporter& progress, const CopyPlan& plan, bool firstCopy) {
    const auto table = source.nextTable();
    if (firstCopy) {
        std::vector<std::string> columns = plan.variableProduct;
        columns.insert(columns.end(), plan.variableCodes.begin(), plan.variableCodes.end());
        return copyRows(db, source, progress, table, "LISTA_VARIABILI", columns);
    }
    const auto& codes = plan.variableCodes;
    auto kept = codesByVariable(db, codes);
    int variable = -1;
    for (std::size_t i = 0; i < plan.variableProduct.size(); ++i)
        if (db::sameIdentifier(plan.variableProduct[i], "VARIABILE"))
            variable = static_cast<int>(i);
    return copyRows(db, source, progress, table, "LISTA_VARIABILI", plan.variableProduct, codes,
                    [&](const std::vector<Value>& row) {
                        auto v = integerOf(row[static_cast<std::size_t>(variable)]);
                        auto it = v ? kept.find(*v) : kept.end();
                        if (it == kept.end())
                            return std::vector<Value>(codes.size(), db::null());
                        return it->second;
                    });
}

// The converter's own tables, taken over from the Access file on the first copy
// when it has them (an office coming from the earlier converter kept them there).
void takeOverConverterTables(db::Database& db, db::AccessReadProcess& source,
                             ProgressReporter& progress, const CopyPlan& plan) {
    for (const auto& def : plan.takenOver) {
        const auto table = source.nextTable();
        if (!table.found)
            continue;
        if (!db.hasTable(def.name))
            db.createTable(def);
        std::vector<std::string> columns;
        for (const auto& f : def.fields)
            columns.push_back(f.name);
        copyRows(db, source, progress, table, def.name, columns);
    }
}

// One copy attempt inside one transaction of the companion. The Access file is
// read by a child process (a damaged file cannot hang or swell this one); what it
// sends goes into the companion as it comes, and is kept only when all of it came.
ArchiveCopy copyOnce(db::Database& db, const std::filesystem::path& archive, const FileStamp& stamp,
                     bool keepPages, const CopyProgressReport& report) {
    ArchiveCopy copy;
    copy.copied = true;
    copy.format = std::string(
        db::accessFormatName(db::accessSignature(archive).value_or(db::AccessFormat::Jet4)));
    db::Transaction tx(db, db::Database::Begin::Immediate);
    ensureCompanionSchema(db);
    copy.firstCopy = !lastCopy(db).has_value();
    const CopyPlan plan = copyPlan(db, copy.firstCopy, keepPages);
    db::AccessReadProcess source(archive, plan.requests, checkExpectedTables);
    ProgressReporter progress(report, static_cast<int>(plan.requests.size()));
    for (std::size_t i = 0; i < attendanceProductTables().size(); ++i) {
        const std::string& table = attendanceProductTables()[i];
        TableCopy copied;
        if (table == "LISTA_VARIABILI") {
            copied.rows = copied.read =
                copyVariableList(db, source, progress, plan, copy.firstCopy);
        } else {
            const auto read = source.nextTable();
            if (read.byPage)
                copied = copyPages(db, source, progress, read, table, plan.requests[i].columns,
                                   plan.requests[i], plan.shapeRecorded[i]);
            else
                copied.rows = copied.read =
                    copyRows(db, source, progress, read, table, plan.requests[i].columns);
        }
        const std::int64_t rows = copied.rows;
        copy.rowsRead += copied.read;
        copy.rowsPerTable.emplace_back(table, rows);
        copy.rows += rows;
        ++copy.tables;
    }
    if (copy.firstCopy)
        takeOverConverterTables(db, source, progress, plan);
    source.finish();
    progress.storing();

    // The attendance product may have written the file while it was read: such a
    // copy could mix two states of the archive, so it is not kept.
    if (!(stampOf(archive) == stamp))
        return ArchiveCopy{}; // rolled back; the caller tries again

    copy.copiedAt = localTimeNow();
    db.execute("DELETE FROM " + db::quoteIdentifier(kCopyTable));
    db.execute("INSERT INTO " + db::quoteIdentifier(kCopyTable) +
                   " (Formato, Dimensione, Modificato, CopiatoIl, Tabelle, Righe) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
               {copy.format, stamp.size, stamp.modified, copy.copiedAt, std::int64_t{copy.tables},
                copy.rows});
    tx.commit();
    return copy;
}

ArchiveCopy copyWithRetries(db::Database& db, const std::filesystem::path& archive, bool keepPages,
                            const CopyProgressReport& progress) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        FileStamp stamp = stampOf(archive);
        ArchiveCopy copy = copyOnce(db, archive, stamp, keepPages, progress);
        if (copy.copied)
            return copy;
    }
    throw db::DatabaseError("Il database Access " + archive.string() +
                            " è cambiato mentre veniva letto: riprovare quando il programma "
                            "presenze non lo sta aggiornando.");
}

// The first copy is built in a file of its own and put in place whole, so that a
// failure never leaves a half-built companion behind.
ArchiveCopy firstCopyIntoNewCompanion(const std::filesystem::path& archive,
                                      const std::filesystem::path& companion,
                                      const CopyProgressReport& progress) {
    std::filesystem::path building = companion;
    building += ".nuova-" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::remove(building, ec);
    ArchiveCopy copy;
    try {
        db::Database db = db::Database::create(building);
        text::shareWithFolderGroup(building);
        copy = copyWithRetries(db, archive, false, progress);
    } catch (...) {
        std::filesystem::remove(building, ec);
        throw;
    }
    // link() refuses to replace a companion another start-up has just put there.
    if (::link(building.c_str(), companion.c_str()) != 0 && errno != EEXIST) {
        std::filesystem::rename(building, companion, ec);
        if (ec) {
            std::filesystem::remove(building, ec);
            throw db::DatabaseError("Impossibile creare la copia " + companion.string() + ": " +
                                    ec.message());
        }
        return copy;
    }
    std::filesystem::remove(building, ec);
    return copy;
}

} // namespace

const std::vector<std::string>& attendanceProductTables() {
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> names;
        auto rows = expectedSchema().query(
            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        while (rows.step())
            if (!characteristicTables().count(rows.text(0)))
                names.push_back(rows.text(0));
        return names;
    }();
    return tables;
}

std::filesystem::path companionPath(const std::filesystem::path& archive) {
    std::filesystem::path p = archive;
    p += ".quilvarte";
    return p;
}

namespace {

// A first copy killed before it was put in place leaves its file behind
// ("ZELTO.MDB.quilvarte.nuova-PID"); the file of a process that still runs is
// another start-up's copy in progress, and stays.
void removeAbandonedCopies(const std::filesystem::path& companion) {
    const std::string prefix = companion.filename().string() + ".nuova-";
    std::error_code ec;
    std::filesystem::path folder = companion.parent_path();
    if (folder.empty())
        folder = ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        // "PID", or "PID-journal" for the copy's journal.
        std::string digits = name.substr(prefix.size());
        digits = digits.substr(0, digits.find_first_not_of("0123456789"));
        const auto pid = text::parseInteger(digits);
        if (!pid || *pid <= 0 || *pid > std::numeric_limits<pid_t>::max())
            continue;
        if (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH) {
            std::error_code removing;
            std::filesystem::remove(entry.path(), removing);
        }
    }
}

constexpr std::string_view kMarkerDateLabel = "Copia presente dal: ";

// The date the note gives for the companion, empty when it gives none;
// nothing when there is no note (the archive never had a companion here).
std::optional<std::string> markerDate(const std::filesystem::path& archive) {
    const auto marker = companionMarkerPath(archive);
    std::error_code ec;
    if (!std::filesystem::exists(marker, ec))
        return std::nullopt;
    try {
        for (const auto& line : text::readLines(marker))
            if (line.starts_with(kMarkerDateLabel))
                return line.substr(kMarkerDateLabel.size());
    } catch (const std::exception&) {
    }
    return std::string();
}

// The note is a safeguard, not the data: a folder where it cannot be written
// leaves the companion as usable as before.
void writeMarker(const std::filesystem::path& archive, const std::string& copiedAt) {
    try {
        text::writeLines(
            companionMarkerPath(archive),
            {"Quilvarte: l'archivio " + archive.filename().string() + " ha la sua copia " +
                 companionPath(archive).filename().string() +
                 ", che tiene i codici paghe, i tracciati e le caratteristiche dell'ufficio.",
             std::string(kMarkerDateLabel) + copiedAt,
             "Se la copia manca, Quilvarte non la rifà dall'archivio senza chiederlo: "
             "conservare questo file accanto all'archivio."},
            text::FileEncoding::Utf8);
    } catch (const std::exception&) {
    }
}

std::string withoutCopyRecord(const std::filesystem::path& companion) {
    std::error_code ec;
    if (std::filesystem::file_size(companion, ec) == 0)
        return "è vuota";
    return "ha perso la registrazione della sua copia (tabella " + std::string(kCopyTable) + ")";
}

std::string lostMessage(const std::filesystem::path& archive, std::string_view what,
                        std::string_view since) {
    std::string text = "La copia " + companionPath(archive).string() + " dell'archivio Access " +
                       std::string(what) +
                       ": lì stanno i codici paghe, i tracciati e le caratteristiche dell'ufficio";
    if (!since.empty())
        text += " (c'era dal " + std::string(since) + ")";
    return text + ". Ripristinarla dalla copia di sicurezza, nella cartella di " +
           archive.filename().string() +
           ", e ripartire. Per riprendere invece quanto ne ha l'archivio Access (i codici del "
           "convertitore precedente, o nessuno): quilvarte-cli db sync --take-over --home "
           "<cartella dell'installazione>, o rispondere Sì alla domanda della finestra "
           "all'avvio.";
}

// A take-over keeps the companion it replaces, with its journal, under a name of
// its own beside it: "ZELTO.MDB.quilvarte.sostituita-AAAAMMGG-HHMMSS".
std::filesystem::path setCompanionAside(const std::filesystem::path& companion) {
    const std::string stamp = localTimeNow("%Y%m%d-%H%M%S");
    std::filesystem::path aside = companion;
    aside += ".sostituita-" + stamp;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = companion;
        aside += ".sostituita-" + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(companion, aside, ec);
    if (ec)
        throw db::DatabaseError("Impossibile mettere da parte la copia " + companion.string() +
                                ": " + ec.message());
    std::filesystem::path journal = companion, asideJournal = aside;
    journal += "-journal";
    asideJournal += "-journal";
    if (std::filesystem::exists(journal, ec))
        std::filesystem::rename(journal, asideJournal, ec);
    return aside;
}

} // namespace

std::filesystem::path companionMarkerPath(const std::filesystem::path& archive) {
    std::filesystem::path p = companionPath(archive);
    p += ".contrassegno";
    return p;
}

ArchiveCopy syncCompanion(const std::filesystem::path& archive, bool force, bool takeOver,
                          const CopyProgressReport& progress) {
    const std::filesystem::path companion = companionPath(archive);
    removeAbandonedCopies(companion);
    std::error_code ec;
    std::filesystem::path setAside;
    if (takeOver && std::filesystem::exists(companion, ec))
        setAside = setCompanionAside(companion);
    if (!std::filesystem::exists(companion, ec)) {
        if (!takeOver)
            if (auto since = markerDate(archive))
                throw CompanionLost(lostMessage(archive, "non c'è più", *since));
        ArchiveCopy copy = firstCopyIntoNewCompanion(archive, companion, progress);
        copy.setAside = setAside;
        writeMarker(archive, copy.copiedAt);
        if (std::filesystem::exists(companion, ec))
            return copy;
    }
    db::Database db = db::Database::open(companion);
    auto last = lastCopy(db);
    if (!last)
        throw CompanionLost(
            lostMessage(archive, withoutCopyRecord(companion), markerDate(archive).value_or("")));
    // A companion made before the note existed gets it now.
    if (!markerDate(archive))
        writeMarker(archive, last->copiedAt);
    if (!force && last->stamp == stampOf(archive)) {
        ArchiveCopy current;
        current.format = std::string(
            db::accessFormatName(db::accessSignature(archive).value_or(db::AccessFormat::Jet4)));
        current.tables = last->tables;
        current.rows = last->rows;
        current.copiedAt = last->copiedAt;
        return current;
    }
    // A copy asked for reads everything again; one at start-up only what changed.
    return copyWithRetries(db, archive, !force, progress);
}

std::string describeCopy(const ArchiveCopy& copy, const std::filesystem::path& archive) {
    if (copy.copied)
        return "Archivio Access letto: " + std::to_string(copy.tables) + " tabelle, " +
               text::italianCount(copy.rows) + " righe, da " + archive.string();
    return "Archivio Access invariato: si usa la copia del " + copy.copiedAt + " (" +
           std::to_string(copy.tables) + " tabelle, " + text::italianCount(copy.rows) + " righe)";
}

namespace {

// "ZELTO.MDB" is the attendance product's Access file, read through its companion.
bool isAccessArchive(const std::filesystem::path& archive) {
    std::error_code ec;
    return std::filesystem::is_regular_file(archive, ec) && db::accessSignature(archive);
}

} // namespace

OpenedArchive openAttendanceArchive(const std::filesystem::path& archive,
                                    const CopyProgressReport& progress) {
    if (isAccessArchive(archive)) {
        ArchiveCopy copy = syncCompanion(archive, false, false, progress);
        return {db::Database::open(companionPath(archive)), describeCopy(copy, archive)};
    }
    return {db::Database::open(archive), {}};
}

bool refreshCompanion(const std::filesystem::path& archive) {
    if (!isAccessArchive(archive))
        return false;
    return syncCompanion(archive).copied;
}

ArchiveStatus archiveStatus(const std::filesystem::path& archive) {
    ArchiveStatus status;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(archive, ec))
        throw db::DatabaseError("Database presenze non trovato: " + archive.string());
    if (auto format = db::accessSignature(archive)) {
        status.access = true;
        status.format = "Access (" + std::string(db::accessFormatName(*format)) + ")";
    } else {
        db::Database::open(archive); // refuses, naming the file, what is not SQLite either
        status.format = "SQLite";
        return status;
    }
    const auto companion = companionPath(archive);
    status.companionExists = std::filesystem::exists(companion, ec);
    if (!status.companionExists) {
        if (auto since = markerDate(archive))
            status.companionLost = lostMessage(archive, "non c'è più", *since);
        return status;
    }
    db::Database db = db::Database::open(companion);
    auto last = lastCopy(db);
    if (!last)
        status.companionLost =
            lostMessage(archive, withoutCopyRecord(companion), markerDate(archive).value_or(""));
    if (last) {
        status.copiedAt = last->copiedAt;
        status.tables = last->tables;
        status.rows = last->rows;
        status.current = last->stamp == stampOf(archive);
    }
    return status;
}

} // namespace quilvarte::shell
