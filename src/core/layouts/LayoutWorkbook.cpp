/*
 * Turns a record's field values into typed cells of one worksheet through libxlsxwriter.
 * `cellNumber` and `cellDate` read the text the text writer would have produced. The constructor
 * creates the workbook on the output's temporary file and adds the sheet. It also builds one
 * format per column (null for plain cells), sets the column widths and writes the optional header
 * at row 0. `addRow` then fills rows from `row_` on, and `close` writes the workbook once. Calls
 * must come in that order, and a workbook never closed is only freed.
 */
#include "layouts/LayoutWorkbook.h"

#include "engine/OutputFile.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

#include <charconv>
#include <stdexcept>
#include <xlsxwriter.h>

namespace quilvarte::layouts {
namespace {

// A double keeps 15 significant decimal digits exactly, and Excel shows no more.
constexpr std::size_t kMaxSignificantDigits = 15;

std::string inQuotes(std::string_view value) {
    return "\"" + std::string(value) + "\"";
}

} // namespace

// The value is trimmed and one sign stripped, then rebuilt in `plain` with "." as the only mark.
// Example: "-007,50" counts digits 00750 with 2 significant (7 and 5; the trailing 0 stays
// pending). `plain` is "007.50", read as 7.5 and returned as -7.5.
std::optional<double> cellNumber(std::string_view value) {
    std::string_view v = text::trim(value);
    bool negative = false;
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    std::string plain; // the value as from_chars reads it: "." as decimal mark
    bool mark = false;
    std::size_t digits = 0, significant = 0, zerosAfter = 0;
    for (char c : v) {
        if (c >= '0' && c <= '9') {
            ++digits;
            // Significant: from the first digit that is not 0 to the last one that is not.
            if (c != '0') {
                // Zeros held since the last non-zero digit become significant once another
                // non-zero follows: "1005" counts 1, then 2 pending zeros, then 1+2+1 = 4.
                significant += zerosAfter + 1;
                zerosAfter = 0;
            } else if (significant > 0) {
                ++zerosAfter;
            }
            plain += c;
        } else if ((c == ',' || c == '.') && !mark) {
            mark = true;
            plain += '.';
        } else {
            // A second mark, a blank inside the number or any other character refuses the value,
            // so "1.280,50" is not a number here.
            return std::nullopt;
        }
    }
    // `digits == 0` refuses "", "-" and "," alone. Trailing zeros never count, so
    // "1000000000000000000" (1 significant) passes.
    if (digits == 0 || significant > kMaxSignificantDigits)
        return std::nullopt;
    // A bare mark at either end gets a leading zero or is dropped: ",5" reads as 0.5 and "5," as
    // 5.
    if (plain.front() == '.')
        plain.insert(0, "0");
    if (plain.back() == '.')
        plain.pop_back();
    double number = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    // The whole of `plain` must be consumed; a partial read is refused rather than taken as a
    // shorter number.
    if (ec != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    // No "-0" in a cell: zero has no sign.
    return number == 0 ? 0.0 : (negative ? -number : number);
}

// Walks value and token side by side. Letters G, M, A, S take one digit each, and any other token
// character must appear unchanged. Example: "GGMMAAAA" with "04032024" gives day 4, month 3, year
// 2024. A value of another length, or a token with no "A", gives nothing.
std::optional<engine::Date> cellDate(std::string_view value, std::string_view token) {
    if (value.size() != token.size())
        return std::nullopt;
    int day = 0, month = 0, year = 0, yearDigits = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char t = token[i], c = value[i];
        // An "S" position still needs a digit, but that digit is not added to any part of the
        // date.
        const bool letter = t == 'G' || t == 'M' || t == 'A' || t == 'S';
        if (!letter) {
            if (c != t)
                return std::nullopt;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (t == 'G')
            day = day * 10 + digit;
        else if (t == 'M')
            month = month * 10 + digit;
        else if (t == 'A') {
            year = year * 10 + digit;
            ++yearDigits;
        }
        // 'S' marks the century of a two-digit year.
    }
    if (yearDigits == 2)
        year = engine::Date::yearOfTwoDigits(year);
    const engine::Date date{year, month, day};
    if (yearDigits == 0 || !date.isValid())
        return std::nullopt;
    return date;
}

// Used by `workbook_` whenever `close()` was not reached, for example when the constructor throws
// after `reset`. The workbook is then freed instead of written.
void LayoutWorkbook::Free::operator()(lxw_workbook* workbook) const {
    lxw_workbook_free(workbook);
}

LayoutWorkbook::LayoutWorkbook(engine::OutputFile& file, const Layout& layout) : file_(file) {
    // Messages name the target, though the workbook is created on the temporary path.
    const std::string where = file_.target().string();
    // The workbook is kept in memory and written by name only at close(), into the
    // temporary file of the output.
    workbook_.reset(workbook_new(file_.temporary().c_str()));
    if (!workbook_)
        throw std::runtime_error("Impossibile creare la cartella Excel " + where);
    sheet_ = workbook_add_worksheet(workbook_.get(), layout.sheet.name.c_str());
    if (!sheet_)
        throw std::runtime_error(where + ": il foglio " + inQuotes(layout.sheet.name) +
                                 " non si può creare");
    const auto& fields = layout.record.fields;
    // Checked before the cast below, so each field index fits a worksheet column.
    if (fields.size() > LXW_COL_MAX)
        throw std::runtime_error(where + ": troppi campi per le colonne di un foglio");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Cell& cell = fields[i].cell;
        const auto column = static_cast<lxw_col_t>(i);
        lxw_format* format = nullptr;
        // Only date cells, and number cells with a number format, get a format. Every other column
        // pushes null, so `formats_[i]` stays aligned with field i.
        if (cell.kind == Cell::Kind::Date ||
            (cell.kind == Cell::Kind::Number && !cell.numberFormat.empty())) {
            format = workbook_add_format(workbook_.get());
            if (!format)
                throw std::runtime_error("Impossibile creare la cartella Excel " + where);
            format_set_num_format(format, cell.kind == Cell::Kind::Date
                                              ? cell.dateFormat.c_str()
                                              : cell.numberFormat.c_str());
        }
        formats_.push_back(format);
        if (cell.columnWidth &&
            worksheet_set_column(sheet_, column, column, static_cast<double>(*cell.columnWidth),
                                 nullptr) != LXW_NO_ERROR)
            throw std::runtime_error(where + ": larghezza della colonna " + std::to_string(i + 1) +
                                     " non valida");
    }
    if (!layout.sheet.header.empty()) {
        for (std::size_t i = 0; i < layout.sheet.header.size(); ++i) {
            const lxw_error err = worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(i),
                                                         layout.sheet.header[i].c_str(), nullptr);
            if (err != LXW_NO_ERROR)
                throw std::runtime_error(where + ": titolo " + inQuotes(layout.sheet.header[i]) +
                                         ": " + lxw_strerror(err));
        }
        // With a header, data starts below it on row 1; without one it starts on row 0.
        row_ = 1;
    }
}

LayoutWorkbook::~LayoutWorkbook() = default;

void LayoutWorkbook::addRow(const Record& record, const std::vector<std::string>& values) {
    // Checked before any cell of the row is written, so a full sheet refuses the whole row.
    if (row_ >= LXW_ROW_MAX)
        throw std::runtime_error("più di " + text::italianCount(LXW_ROW_MAX) +
                                 " righe: un foglio di Excel non ne ha altre");
    // Value i is written into column i by the cell kind of `record.fields[i]`, with `formats_[i]`.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Field& field = record.fields[i];
        const std::string& value = values[i];
        const auto column = static_cast<lxw_col_t>(i);
        lxw_error err = LXW_NO_ERROR;
        // An empty value is an empty cell, as it is blanks in a text record.
        if (text::trim(value).empty() && field.cell.kind != Cell::Kind::Text)
            continue;
        switch (field.cell.kind) {
        case Cell::Kind::Text:
            // A text value of blanks is written as it stands; only an empty string leaves the cell
            // empty.
            if (!value.empty())
                err = worksheet_write_string(sheet_, row_, column, value.c_str(), formats_[i]);
            break;
        case Cell::Kind::Number: {
            const auto number = cellNumber(value);
            if (!number)
                throw std::runtime_error(field.where + ": il valore " + inQuotes(value) +
                                         " non è un numero (cell = \"number\")");
            err = worksheet_write_number(sheet_, row_, column, *number, formats_[i]);
            break;
        }
        case Cell::Kind::Date: {
            // Every alternative of a date cell writes a date by the same token
            // (checked when the file is read).
            const auto date =
                cellDate(text::trim(value), field.alternatives.front().value.dateToken);
            if (!date)
                throw std::runtime_error(field.where + ": il valore " + inQuotes(value) +
                                         " non è una data (cell = \"date\")");
            // Time parts are zero, so the cell holds a day shown by the column's date format.
            lxw_datetime when{date->year, date->month, date->day, 0, 0, 0.0};
            err = worksheet_write_datetime(sheet_, row_, column, &when, formats_[i]);
            break;
        }
        }
        if (err != LXW_NO_ERROR)
            throw std::runtime_error(field.where + ": il valore " + inQuotes(value) +
                                     " non si può scrivere nel foglio: " + lxw_strerror(err));
    }
    // The row advances only after every cell succeeded; a throw leaves `row_` where it was.
    ++row_;
}

void LayoutWorkbook::close() {
    // workbook_close frees the workbook whatever it returns.
    const lxw_error err = workbook_close(workbook_.release());
    if (err != LXW_NO_ERROR)
        throw std::runtime_error("Impossibile scrivere la cartella Excel " +
                                 file_.target().string() + ": " + lxw_strerror(err));
}

} // namespace quilvarte::layouts
