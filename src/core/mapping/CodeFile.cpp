/*
 * Converts a database table to and from a fixed-width code file, and also writes the same columns
 * as semicolon-separated text. tableShape decides once per call which columns get a cell, which
 * keep their stored values and which form the primary key. Export, import and CSV all walk that
 * same cell list, so a file written by one is read back cell for cell by the other. Import first
 * parses and checks every line through readCodeFile. Then, inside one transaction, it saves the
 * cell-less values by row identity, empties the table and inserts the file rows, adding those
 * saved values to rows whose key matches.
 */
#include "mapping/CodeFile.h"

#include "text/Numbers.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <utility>

namespace quilvarte::mapping {
namespace {

// Lowercases byte by byte; the cast to unsigned char keeps std::tolower defined for bytes above
// 127.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The kind of cell a declared column type gets, nothing for a column without a
// cell. The names cover both the types this database declares and the Access
// ones a converted archive may still carry ("LONG", "YESNO"); Access memo and
// long texts are not text columns here and have no cell.
std::optional<CellKind> cellKindOf(std::string_view declared) {
    std::string d = lower(text::trim(declared));
    // The size in parentheses is dropped before matching, so "VARCHAR(50)" becomes "varchar" and
    // gets a text cell.
    std::string base = d.substr(0, d.find('('));
    base = std::string(text::trim(base));
    if (base == "bit" || base == "bool" || base == "boolean" || base == "yesno" ||
        base == "logical")
        return CellKind::YesNo;
    // Matching "int" anywhere takes in names such as "integer", "smallint" and "bigint".
    if (base.find("int") != std::string::npos || base == "long" || base == "short" ||
        base == "byte" || base == "counter" || base == "autoincrement")
        return CellKind::Integer;
    // Tested before the "char" test below, which would otherwise make "longchar" a text column.
    if (base == "longchar" || base == "longtext" || base == "ntext" || base == "memo")
        return std::nullopt;
    if (base == "text" || base == "string" || base.find("char") != std::string::npos)
        return CellKind::Text;
    return std::nullopt;
}

// One table's columns split three ways. Every column lands in exactly one of cells or withoutCell,
// and cells keep the table's column order.
struct TableShape {
    std::string table;
    std::vector<CodeFileColumn> cells;
    std::vector<std::string> withoutCell; // columns that keep their stored values
    std::vector<std::string> key;         // primary key columns, in key order
};

// Throws CodeOperationError before any query when the table is missing.
TableShape tableShape(const db::Database& db, std::string_view table) {
    if (!db.hasTable(table))
        throw CodeOperationError("La tabella " + std::string(table) +
                                 " non esiste nell'archivio presenze");
    TableShape shape;
    shape.table = std::string(table);
    for (const auto& f : db.fields(table)) {
        auto kind = cellKindOf(f.declaredType);
        // IDCliente stays out of the cells even when its type would give one, so import always
        // keeps its stored value. Only text cells carry the declared size; the others get 0.
        if (kind && f.name != kCustomerIdColumn)
            shape.cells.push_back({f.name, *kind, *kind == CellKind::Text ? f.size : 0});
        else
            shape.withoutCell.push_back(f.name);
    }
    std::vector<std::pair<std::int64_t, std::string>> key;
    auto pk = db.query("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0", {shape.table});
    while (pk.step())
        key.emplace_back(pk.integer(1), pk.text(0));
    std::sort(key.begin(), key.end());
    for (auto& k : key)
        shape.key.push_back(std::move(k.second));
    return shape;
}

// Columns are later found by name with columnIndex, so the order SELECT * returns them in does not
// matter.
std::string selectAll(const TableShape& shape) {
    return "SELECT * FROM " + db::quoteIdentifier(shape.table);
}

// The value of a column of the current row as it reads back from its cell: the
// identity of a row, whether it comes from the table or from the file.
std::string keyPart(const db::Statement& row, int column, CellKind kind) {
    // Each case gives the text the file would produce for the same value after import: a true
    // Yes/No reads back as -1, a null integer as 0, a text trimmed and cut to kCodeCellWidth. A
    // stored 1 in a Yes/No column thus matches a file cell "1" read as -1.
    switch (kind) {
    case CellKind::YesNo:
        return !row.isNull(column) && row.integer(column) != 0 ? "-1" : "0";
    case CellKind::Integer:
        return row.isNull(column) ? "0" : std::to_string(row.integer(column));
    case CellKind::Text:
        break;
    }
    return std::string(text::left(text::trim(row.text(column)), kCodeCellWidth));
}

// The identity part of a value read from the file; readCodeFile only emplaces integers and
// strings.
std::string keyPart(const db::Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    return {};
}

// Ends each part of a row identity, so parts that run together still differ: "ab" then "c" gives a
// different id from "a" then "bc".
constexpr char kKeySeparator = '\x1f';

// One row of the file, checked and converted, with the line it came from.
struct FileRow {
    // The line number as the reader reports it, blank lines included, used in error messages.
    std::size_t line = 0;
    db::Values values; // one per cell column
};

// Every import failure leaves through here, before the transaction or inside it, never after
// commit.
[[noreturn]] void refuseImport(std::string_view table, const std::string& reason) {
    throw CodeOperationError("Importazione dei codici non eseguita: " + reason + ". La tabella " +
                             std::string(table) + " non è stata modificata.");
}

std::string at(const std::filesystem::path& file, std::size_t line) {
    return "file " + file.string() + ", riga " + std::to_string(line);
}

// Returns one FileRow per non-blank line, each value already converted to its column's kind. Any
// fault throws at the first offending line, so the caller gets either every row or none.
std::vector<FileRow> readCodeFile(const TableShape& shape, const std::filesystem::path& file) {
    std::vector<FileRow> rows;
    try {
        text::LineReader reader(file);
        std::string line;
        while (reader.next(line)) {
            if (text::trim(line).empty())
                continue;
            FileRow row;
            row.line = reader.lineNumber();
            // A line that stops before its last cell was cut short: the cells it lacks
            // would empty codes that the table holds.
            const std::size_t length = text::charCount(line);
            // A line of at most kCodeCellWidth·(cells − 1) characters lacks at least its last
            // cell. With 3 cells a 100-character line is refused and reported as having 2 cells,
            // while a 101-character line passes with a one-character last cell.
            if (length <= kCodeCellWidth * (shape.cells.size() - 1))
                refuseImport(shape.table,
                             at(file, row.line) + ": la riga è troppo corta (" +
                                 std::to_string(length) + " caratteri: ha " +
                                 std::to_string((length + kCodeCellWidth - 1) / kCodeCellWidth) +
                                 " delle " + std::to_string(shape.cells.size()) + " celle di " +
                                 std::to_string(kCodeCellWidth) + " caratteri della tabella " +
                                 shape.table + ")");
            for (std::size_t i = 0; i < shape.cells.size(); ++i) {
                const CodeFileColumn& c = shape.cells[i];
                // Cell i covers kCodeCellWidth characters from position 1 + kCodeCellWidth·i as
                // mid counts them; with 3 cells of 50, the third starts at 101.
                std::string_view cell =
                    text::trim(text::mid(line, 1 + kCodeCellWidth * i, kCodeCellWidth));
                auto where = [&] { return at(file, row.line) + ", colonna " + c.name; };
                switch (c.kind) {
                case CellKind::YesNo:
                    // Only a cell that is exactly "1" after trimming is true, stored as -1; "0",
                    // blank or any other text is false.
                    row.values.emplace_back(std::int64_t{cell == "1" ? -1 : 0});
                    break;
                case CellKind::Integer: {
                    // A blank integer cell stores 0, not null, which is also what keyPart gives a
                    // null integer, so identities still match.
                    if (cell.empty()) {
                        row.values.emplace_back(std::int64_t{0});
                        break;
                    }
                    auto n = text::parseInteger(cell);
                    if (!n)
                        refuseImport(shape.table, where() + ": \"" + std::string(cell) +
                                                      "\" non è un numero intero");
                    row.values.emplace_back(*n);
                    break;
                }
                case CellKind::Text:
                    // A size of 0 means the declared type had no size and the cell is taken whole;
                    // the length is counted in characters, not bytes.
                    if (c.size > 0 && text::charCount(cell) > static_cast<std::size_t>(c.size))
                        refuseImport(shape.table, where() + ": \"" + std::string(cell) +
                                                      "\" è più lungo della colonna (al massimo " +
                                                      std::to_string(c.size) + " caratteri)");
                    row.values.emplace_back(std::string(cell));
                    break;
                }
            }
            // Whatever follows the last cell must be blank; trailing padding spaces pass.
            std::string_view rest = text::mid(line, 1 + kCodeCellWidth * shape.cells.size());
            if (!text::trim(rest).empty())
                refuseImport(shape.table, at(file, row.line) + ": la riga ha più celle delle " +
                                              std::to_string(shape.cells.size()) +
                                              " colonne della tabella " + shape.table +
                                              " (celle di " + std::to_string(kCodeCellWidth) +
                                              " caratteri)");
            rows.push_back(std::move(row));
        }
    } catch (const text::TextFileError& e) {
        // A read error from the text layer becomes the same refusal, so callers only ever see
        // CodeOperationError.
        refuseImport(shape.table, e.what());
    }
    // An empty file is far likelier a failed copy than a wish to empty the table.
    if (rows.empty())
        refuseImport(shape.table, "il file " + file.string() + " non contiene righe");
    return rows;
}

// Columns and placeholders follow the order of FileRow values. With withKept, the kept columns
// follow them, matching how importCodeFile appends the saved values after the cell values.
std::string insertSql(const TableShape& shape, bool withKept) {
    std::string columns, marks;
    auto add = [&](const std::string& name) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += db::quoteIdentifier(name);
        marks += "?";
    };
    for (const auto& c : shape.cells)
        add(c.name);
    if (withKept)
        for (const auto& name : shape.withoutCell)
            add(name);
    return "INSERT INTO " + db::quoteIdentifier(shape.table) + " (" + columns + ") VALUES (" +
           marks + ")";
}

// The stored values of the columns without a cell, by row identity, so that the
// rows read back from the file keep them. Empty when the table has no key that
// the file carries whole.
std::map<std::string, db::Values> keptValues(const db::Database& db, const TableShape& shape,
                                             std::vector<std::size_t>& keyCells) {
    std::map<std::string, db::Values> kept;
    keyCells.clear();
    if (shape.withoutCell.empty() || shape.key.empty())
        return kept;
    for (const auto& k : shape.key) {
        auto it = std::find_if(shape.cells.begin(), shape.cells.end(),
                               [&](const CodeFileColumn& c) { return c.name == k; });
        // A key column without a cell means file rows cannot be matched, so nothing is kept. The
        // inserted rows then get the table's defaults for the cell-less columns.
        if (it == shape.cells.end()) {
            keyCells.clear();
            return kept;
        }
        // Positions into shape.cells in key order; they also index FileRow values, which follow
        // the cells.
        keyCells.push_back(static_cast<std::size_t>(it - shape.cells.begin()));
    }
    auto rows = db.query(selectAll(shape));
    while (rows.step()) {
        std::string id;
        for (std::size_t k : keyCells) {
            const CodeFileColumn& c = shape.cells[k];
            id += keyPart(rows, rows.columnIndex(c.name), c.kind);
            id += kKeySeparator;
        }
        db::Values values;
        for (const auto& name : shape.withoutCell)
            values.push_back(rows.value(rows.columnIndex(name)));
        // emplace keeps the first stored row when two rows share an identity.
        kept.emplace(std::move(id), std::move(values));
    }
    return kept;
}

std::string csvField(std::string_view value) {
    // Plain values pass unchanged. Otherwise the value is quoted: a;b becomes "a;b" and say "x"
    // becomes "say ""x""".
    if (value.find_first_of(";\"\r\n") == std::string_view::npos)
        return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::vector<CodeFileColumn> codeFileColumns(const db::Database& db, std::string_view table) {
    return tableShape(db, table).cells;
}

// The file name is the table name followed by the extension, e.g. LISTA_VARIABILI.txt in the
// export folder.
std::filesystem::path codeFilePath(std::string_view exportFolder, std::string_view table,
                                   std::string_view extension) {
    return text::joinFolder(exportFolder, std::string(table) + std::string(extension));
}

CodeExport exportCodeFile(const db::Database& db, std::string_view table,
                          const std::filesystem::path& file) {
    TableShape shape = tableShape(db, table);
    CodeExport result;
    std::vector<std::string> lines;
    auto rows = db.query(selectAll(shape));
    std::vector<int> index;
    // Column indexes are resolved once from the statement, one per cell in cell order.
    for (const auto& c : shape.cells)
        index.push_back(rows.columnIndex(c.name));
    while (rows.step()) {
        std::string line;
        // The number this row will have in the file, so warnings point at the file line.
        std::size_t lineNumber = lines.size() + 1;
        for (std::size_t i = 0; i < shape.cells.size(); ++i) {
            const CodeFileColumn& c = shape.cells[i];
            int col = index[i];
            std::string cell;
            switch (c.kind) {
            case CellKind::YesNo:
                // Written as 1 or 0, not the stored integer, so a stored -1 and a stored 1 both
                // become 1.
                cell = !rows.isNull(col) && rows.integer(col) != 0 ? "1" : "0";
                break;
            case CellKind::Integer:
                // A null integer stays a blank cell, which import reads back as 0.
                if (!rows.isNull(col))
                    cell = std::to_string(rows.integer(col));
                break;
            case CellKind::Text: {
                std::string value = rows.text(col);
                // A line break inside a cell would end the line early.
                if (value.find_first_of("\r\n") != std::string::npos) {
                    std::replace(value.begin(), value.end(), '\r', ' ');
                    std::replace(value.begin(), value.end(), '\n', ' ');
                    result.warnings.push_back("riga " + std::to_string(lineNumber) + ", colonna " +
                                              c.name + ": a capo sostituiti da spazi");
                }
                cell = std::string(text::trim(value));
                // The warning is counted on the trimmed text in characters; the cell itself is
                // formed by padRight below at kCodeCellWidth.
                if (text::charCount(cell) > kCodeCellWidth)
                    result.warnings.push_back("riga " + std::to_string(lineNumber) + ", colonna " +
                                              c.name + ": testo tagliato a " +
                                              std::to_string(kCodeCellWidth) + " caratteri");
                break;
            }
            }
            line += text::padRight(cell, kCodeCellWidth);
        }
        lines.push_back(std::move(line));
    }
    // Written only after every row is built, so a query failure midway throws before the file is
    // touched.
    text::writeLinesPreservingText(file, lines);
    result.rows = lines.size();
    return result;
}

std::size_t importCodeFile(db::Database& db, std::string_view table,
                           const std::filesystem::path& file) {
    TableShape shape = tableShape(db, table);
    // Every line is read and checked before the table is touched.
    std::vector<FileRow> rows = readCodeFile(shape, file);

    // From here the table changes; any throw before commit leaves the transaction uncommitted.
    db::Transaction tx(db);
    std::vector<std::size_t> keyCells;
    // Read before the DELETE, inside the transaction, so the saved values are those of the rows
    // about to be replaced.
    std::map<std::string, db::Values> kept = keptValues(db, shape, keyCells);
    db.execute("DELETE FROM " + db::quoteIdentifier(shape.table));
    db::Statement insert = db.prepare(insertSql(shape, false));
    std::optional<db::Statement> insertKeeping;
    // The second statement exists only when some values were kept. A row with no stored match uses
    // the plain insert, and its cell-less columns take their defaults.
    if (!kept.empty())
        insertKeeping.emplace(db.prepare(insertSql(shape, true)));
    for (const FileRow& row : rows) {
        db::Statement* stmt = &insert;
        db::Values values = row.values;
        if (!kept.empty()) {
            std::string id;
            for (std::size_t k : keyCells)
                id += keyPart(row.values[k]) + kKeySeparator;
            if (auto it = kept.find(id); it != kept.end()) {
                values.insert(values.end(), it->second.begin(), it->second.end());
                stmt = &*insertKeeping;
            }
        }
        try {
            stmt->bindAll(values);
            stmt->run();
            // reset lets the one prepared statement be bound again for the next row.
            stmt->reset();
        } catch (const db::DatabaseError& e) {
            // Any database error on a row names its file line and abandons the import before
            // commit.
            refuseImport(shape.table, at(file, row.line) + ": riga non memorizzata: " + e.what());
        }
    }
    tx.commit();
    return rows.size();
}

std::size_t exportCodeCsv(const db::Database& db, std::string_view table,
                          const std::filesystem::path& file) {
    TableShape shape = tableShape(db, table);
    std::vector<std::string> lines;
    std::string header;
    // The header uses the same cell columns and separator as the data lines, with names quoted
    // like values.
    for (std::size_t i = 0; i < shape.cells.size(); ++i)
        header += (i ? ";" : "") + csvField(shape.cells[i].name);
    lines.push_back(header);
    auto rows = db.query(selectAll(shape));
    std::vector<int> index;
    for (const auto& c : shape.cells)
        index.push_back(rows.columnIndex(c.name));
    while (rows.step()) {
        std::string line;
        for (std::size_t i = 0; i < shape.cells.size(); ++i) {
            int col = index[i];
            std::string value;
            switch (shape.cells[i].kind) {
            case CellKind::YesNo:
                value = !rows.isNull(col) && rows.integer(col) != 0 ? "1" : "0";
                break;
            case CellKind::Integer:
                if (!rows.isNull(col))
                    value = std::to_string(rows.integer(col));
                break;
            case CellKind::Text:
                // Unlike the code file, the text is neither cut nor stripped of line breaks;
                // csvField quotes it instead.
                value = std::string(text::trim(rows.text(col)));
                break;
            }
            line += (i ? ";" : "") + csvField(value);
        }
        lines.push_back(std::move(line));
    }
    text::writeLines(file, lines, text::FileEncoding::Windows1252);
    // The header line is not counted.
    return lines.size() - 1;
}

} // namespace quilvarte::mapping
