#pragma once
// The code file: a table of the attendance database written as fixed-width text,
// one line per row, one 50-character cell per column, and read back into the
// table. The office uses it to carry the variable list with its payroll codes
// from one installation to another, or to keep a copy before editing the codes.
//
// Cells by column kind:
//   Yes/No   "1" for true, "0" for false; read back as -1 when the cell is "1", else 0
//   integer  the number in decimal; a null is a blank cell; a blank cell is read as 0
//   text     the text trimmed, cut at 50 characters; a null is a blank cell
// A column named "IDCliente" and a column of any other kind (real numbers, dates,
// memos, binary data) have no cell. Writing and reading share one column list, so
// a file read back gives the rows it was written from; the columns without a cell
// keep, for each row, the value of the stored row with the same key.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

namespace quilvarte::mapping {

/// An operation on codes refused or failed; the message is for the operator and
/// names the file, line and column at fault where there is one. Nothing stored
/// has changed when it is thrown.
class CodeOperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kCodeCellWidth = 50;
/// The table that the editor's buttons export and import.
inline constexpr std::string_view kVariableListTable = "LISTA_VARIABILI";
/// The column that never has a cell.
inline constexpr std::string_view kCustomerIdColumn = "IDCliente";

enum class CellKind { YesNo, Integer, Text };

struct CodeFileColumn {
    std::string name;
    CellKind kind = CellKind::Text;
    int size = 0; // characters of a text column declared with a size, else 0
};

/// The columns of `table` that have a cell, in column order. Throws
/// CodeOperationError when the database has no table of exactly that name.
std::vector<CodeFileColumn> codeFileColumns(const db::Database& db, std::string_view table);

/// The code file of `table` in the export folder: the table name and `extension`.
std::filesystem::path codeFilePath(std::string_view exportFolder, std::string_view table,
                                   std::string_view extension = ".txt");

/// What an export wrote.
struct CodeExport {
    std::size_t rows = 0;
    /// Cells that could not hold their value as stored (a text cut at 50
    /// characters, a line break turned into a blank): row and column of each.
    std::vector<std::string> warnings;
};

/// Writes every row of `table` to the code file, in the order the table returns
/// them, lines ended by CR LF, in Windows-1252 (in UTF-8 when a text holds a
/// character that code page lacks, so nothing is lost). The file is replaced only
/// once it is complete.
CodeExport exportCodeFile(const db::Database& db, std::string_view table,
                          const std::filesystem::path& file);

/// Replaces the rows of `table` with those of the code file. The whole file is
/// read and checked first: it must be readable and every line well formed (a
/// whole number in each integer cell, no text longer than its column, nothing past
/// the last cell) and at least one row. Blank lines hold no row and are passed
/// over. The rows are then replaced in one transaction. On any failure
/// CodeOperationError names the file and the line, and the table is as it was.
/// Returns the number of rows stored.
std::size_t importCodeFile(db::Database& db, std::string_view table,
                           const std::filesystem::path& file);

/// Writes the same rows and columns as the code file as semicolon-separated text
/// for a spreadsheet: a header line of column names, values trimmed and whole (not
/// cut), Windows-1252, CR LF. A value holding a semicolon, a quote or a line
/// break is put in double quotes, its quotes doubled. Returns the number of rows.
std::size_t exportCodeCsv(const db::Database& db, std::string_view table,
                          const std::filesystem::path& file);

} // namespace quilvarte::mapping
