#pragma once
// A layout file: the record layout of a payroll program that has no writer of
// its own, described by the office in "Tracciati/<program>.toml" of the
// installation. This header holds what the file says, already checked; reading
// and checking it is LayoutFile.cpp, running it LayoutWriter.cpp.
//
// The file is outside input: every source it names is looked up in a fixed
// table, every width is bounded, and the output file name must be a plain file
// name. Nothing it says reaches SQL.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/OutputFile.h"

namespace quilvarte::layouts {

/// The folder of the installation that holds the layout files.
inline constexpr std::string_view kLayoutFolder = "Tracciati";
/// Where the format of a layout file is described.
inline constexpr std::string_view kLayoutDocs = "docs/layouts.md";
/// The longest record a layout may describe, in characters, and the widest field.
inline constexpr std::size_t kMaxRecordChars = 4096;
/// The most digits a converted result may have on either side of its decimal mark.
inline constexpr std::size_t kMaxDigits = 30;

/// A layout file that cannot be used. The message names the file, the line and
/// the key, and says what is wrong.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class LineEnd { CrLf, Lf, None };

/// What the output is: a text file of records, or an Excel workbook of one sheet
/// with a row per record.
enum class FileFormat { Text, Xlsx };

/// What one record is written for.
enum class Loop {
    Rows,      // each work-table row of each employee, in import order
    Days,      // each employee, days 1 to the last of the month, the rows of each day
    Totals,    // each employee and variable, with the month's total of the variable
    Employees, // one record per employee, with a cell per day or per item (a pivot)
};

/// Which rows one record of a kind stands for. A merged record sums its rows'
/// results and takes the place of its first row.
enum class Group {
    Row,    // each row its own record
    Day,    // the rows of one day with the same item
    Period, // the rows of consecutive days with the same item: first and last day
    Month,  // the rows of the month with the same item
};

/// What a field is repeated over, in a record of the employees loop and its header.
enum class Each {
    None,
    Day,  // a cell per day of the month
    Code, // a cell per payroll code in use in the file, in code order
};

/// Where a field's value comes from.
enum class Source {
    Constant,
    Employee,       // a field of the employee (member table in LayoutFile.cpp)
    Row,            // a field of the work-table row
    Code,           // a code in force for the row's variable
    Company,        // the company code by the usual rule
    Window,         // a setting of the conversion tab
    Date,           // a day of the converted month, by a date token
    ProcessingDate, // the processing date typed on the window, by a date token
    Result,         // the row's result (the month's total in the totals loop)
    DayResult,      // the result of another variable on the record's day
    Variable,       // the attendance variable number of the row
    RecordNumber,   // the number of this record in the file, from 1
    RecordCount,    // the records written, for a trailer
    Occurrences,    // rows of the variable in the month (totals loop)
    Sequence,       // the line's number in the file, the first line being `start`
    FieldTotal,     // the sum of the values written in the record fields named `of`
};

/// How a result is rewritten before it is formatted.
enum class Conversion {
    None,         // the result as imported
    Minutes,      // "008:30" is 510; the sign is dropped
    Hundredths,   // "008:30" is 00850: hours and hundredths, no separator, no sign
    Count,        // "000:03" is 00003: the digits without ":" and sign
    VariableMode, // the daily conversion mode of the variable (ConvertiRisultato)
    TotalsMode,   // the totals conversion mode of the variable
    NamedMode,    // a conversion mode named in the file
};

/// How a converted result carries its sign: dropped, or "-" before or after
/// the number, with "+" for the others in the Plus forms.
enum class SignWritten { Dropped, Before, After, PlusBefore, PlusAfter };

enum class Align { Left, Right };
enum class Cut { Default, Left, Right };

/// A day of the converted month: the record's own day, the first, the last, or a number.
struct DaySpec {
    enum Kind { Record, To, First, Last, Number } kind = Record; // To: a period's last day
    int number = 0;
};

struct FieldValue {
    Source source = Source::Constant;
    std::size_t member = 0; // index in the member table of Employee, Row, Code, Window
    std::string constant;
    std::string dateToken;
    DaySpec day;
    int variable = 0; // DayResult
    Conversion conversion = Conversion::None;
    std::string mode; // NamedMode
    std::size_t intDigits = 0, decDigits = 0;
    std::string decimalSeparator;
    std::optional<bool> centesimal;          // nothing: the window's "In centesimi"
    std::string thousandsSeparator;          // put between groups of three whole digits
    SignWritten sign = SignWritten::Dropped; // a converted result's sign
    int start = 1;                           // Sequence: the number of the file's first line
    std::string of;                          // FieldTotal: the name of the fields summed
};

struct FieldFormat {
    std::optional<std::size_t> width; // nothing: the value as it is (delimited files)
    Align align = Align::Left;
    char pad = ' ';
    Cut cut = Cut::Default;
    std::string prefix; // put before the value unless the value already carries it
};

/// When an alternative of a field applies; an empty condition always does.
struct Condition {
    enum class Sign { Any, Negative, Positive } sign = Sign::Any;
    std::vector<std::pair<int, int>> variables; // inclusive ranges; empty: any variable
};

struct Alternative {
    Condition when;
    FieldValue value;
    FieldFormat format;
};

/// How a field is written in a worksheet: as text, or as a number or a date
/// that the spreadsheet computes with.
struct Cell {
    enum class Kind { Text, Number, Date } kind = Kind::Text;
    std::string numberFormat;               // a number's Excel format ("0.00"); empty: General
    std::string dateFormat;                 // a date's Excel format ("dd/mm/yyyy")
    std::optional<std::size_t> columnWidth; // in characters; nothing: Excel's own
};

/// A field of a record: one alternative, or several tried in order.
struct Field {
    std::string where; // "file, riga N, chiave": for messages while the file runs
    std::string name;  // the caption of its column with [sheet] header = true
    std::vector<Alternative> alternatives;
    Cell cell; // workbooks only
    Each each = Each::None;
    std::vector<std::pair<int, int>> eachVariables; // the rows a cell sums; empty: every row
};

struct Record {
    std::vector<Field> fields;
    std::optional<std::size_t> length;          // padded with blanks to this many characters
    std::vector<std::pair<int, int>> variables; // a kind: the variables it is written for
    Group group = Group::Row;
};

/// The output file as the layout names it; what it leaves out comes from the
/// tables of the program.
struct FileSpec {
    std::optional<std::string> name;
    std::optional<engine::OpenMode> mode;
    std::optional<std::size_t> recordLength;
    std::optional<LineEnd> lineEnd;
    engine::OutputEncoding encoding = engine::OutputEncoding::Windows1252;
    std::string separator;   // delimited files: written between fields
    bool lastLineEnd = true; // false: the last line of the file has no line end
    FileFormat format = FileFormat::Text;
};

/// The worksheet of a workbook layout.
struct Sheet {
    std::string name;
    std::vector<std::string> header; // the captions of the first row; empty: no such row
};

struct Layout {
    std::string source; // the layout file, as messages name it
    FileSpec file;
    Loop loop = Loop::Days;
    std::vector<int> firstVariables;       // days loop: these variables' rows first
    std::optional<std::size_t> skipEmpty;  // a code member: rows without it are not written
    std::vector<Record> headers, trailers; // lines before the first employee, after the last
    std::vector<Record> employeeHeaders, employeeTrailers; // around each employee's records
    Record record;
    std::vector<Record> kinds; // [[kind]]: records chosen by the variable, instead of [record]
    Sheet sheet;               // workbooks only

    /// The records written for rows: the kinds, or the one [record].
    std::vector<const Record*> bodies() const;
    /// The record written for a row of `variable`; nothing when no kind takes it.
    const Record* recordFor(int variable) const;
};

/// True for a date token whose text varies in length: the day without its zero
/// ("G"), the month's name ("MESE", "MESE AAAA"). Its field needs a width of its
/// own in a fixed-width record, and such a date is never cut.
inline bool dateOfVaryingLength(std::string_view token) {
    return token == "G" || token == "MESE" || token == "MESE AAAA";
}

/// Reads and checks a layout file. Throws LayoutError.
Layout readLayout(const std::filesystem::path& file);
/// The same for the text of a layout; `source` names it in messages.
Layout parseLayout(std::string_view text, std::string_view source);

/// The file name under which the layout of `program` is looked for: the name
/// with each character that a file name cannot hold (\ / : * ? " < > |) as "_".
std::string layoutFileName(std::string_view program);
/// The layout file of `program` in the installation folder `home`.
std::filesystem::path layoutPath(const std::filesystem::path& home, std::string_view program);

/// True for a plain file name: not empty, no folder, no "..", no drive, no
/// control character. A layout's output stays inside the output folder.
bool plainFileName(std::string_view name);
/// True for the name of an Excel workbook: it ends in ".xlsx", in any case.
bool workbookFileName(std::string_view name);

/// The names the layout file knows, for documentation and the template.
const std::vector<std::string_view>& employeeFieldNames();
const std::vector<std::string_view>& rowFieldNames();
const std::vector<std::string_view>& codeNames();
const std::vector<std::string_view>& windowSettingNames();

} // namespace quilvarte::layouts
