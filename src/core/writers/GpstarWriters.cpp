// GPSTAR payroll imports: "GPSTAR_T.txt" (one line per mapped row, for the
// monthly items) and "GPSTAR_G.txt" (one line per employee and day, for the
// daily attendance book). Lines end with CR LF; positions are 1-based.
//
// Codes of the program: the employee is known to GPSTAR by a 5-digit
// data-processing code, kept in CodiceMeccano2; CodicePaghe ("Cod. Paghe 1") is
// the item of "GPSTAR_T.txt", CodicePaghe3 ("Cod. Paghe 3") the day item of
// "GPSTAR_G.txt".
//
// Shared fields
//   employee  CodiceMeccano2 taken as a number (the digits it begins with),
//             zero-filled to 5 (cut on the left). An employee without one (empty,
//             no leading digits, or 0) is left out with a warning naming them:
//             GPSTAR would book the hours to an employee 00000.
//   code      zero-filled to 4 when it is a number above 0 ("7" is 0007), else
//             left-aligned in 4 blanks ("FE" is "FE  ")
//   quantity  the result's digits without ":" (hours then minutes: "008:30" is
//             00830); variable 71, a count, is its last two characters and "00".
//             A negative result gives its digits without the sign: the field
//             has no room for one.
//
// "GPSTAR_T.txt" (25 characters)
//   pos width content
//     1   6   period "AAAAMM" of the imported month
//     7   5   employee
//    12   4   code of CodicePaghe
//    16  10   quantity, zero-filled to 10
//   One line per row with a first code, employee by employee, day by day, each
//   day in import order.
//
// "GPSTAR_G.txt" (45 characters)
//   pos width content
//     1   5   employee
//     6   4   period "AAMM" of the imported month
//    10   2   day number
//    12   2   day mark: "SA" Saturday, "DO" Sunday; Monday to Friday two blanks,
//             or "TR" when the day has no item (a weekday without attendance or
//             absence: the employee's rest day); two blanks for a day number
//             the month does not have
//    14  32   up to four items of 8 characters: code of CodicePaghe3, quantity
//             zero-filled to 4; blanks where there are fewer
//   One line for each day number 1 to 31, also without items: 31 lines per
//   employee. GPSTAR keys the line by employee and day, so a day with more than
//   four items keeps its one line with the first four; the others are named to
//   the operator in a warning.
//   Variable 16, the hours balance, carries its sign in the code: the first
//   four characters of CodicePaghe3 are the code of a balance in credit, its
//   last four the code of a balance in debit (a code of four characters or
//   fewer serves both).

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::writers {

using engine::clsDipendente;
using engine::clsFileInput;
using engine::ConversionContext;
using engine::CurrentCodes;
using engine::OutputFile;
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

constexpr std::size_t itemsPerLine = 4;

bool allDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Fields

// The employee field, or nothing when CodiceMeccano2 does not begin with a
// number above 0.
std::optional<std::string> employeeField(const clsDipendente& d) {
    const std::string_view code = text::trim(d.CodiceMeccano2);
    std::size_t digits = 0;
    while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9')
        ++digits;
    const auto number = text::parseInteger(code.substr(0, digits));
    if (!number || *number <= 0)
        return std::nullopt;
    return RiempiZeri(*number, 5);
}

void tellLeftOut(ConversionContext& ctx, std::string_view file, const clsDipendente& d) {
    ctx.warnConversion(std::string(file) + ": dipendente " + who(d) +
                       " non scritto: manca il codice elaborazione dati GPSTAR (Cod. "
                       "Meccanografico 2 \"" +
                       std::string(text::trim(d.CodiceMeccano2)) +
                       "\" non comincia con un numero)");
}

std::string codeField(std::string_view code) {
    code = text::trim(code);
    const auto number = allDigits(code) ? text::parseInteger(code) : std::nullopt;
    if (number && *number > 0)
        return RiempiZeri(code, 4);
    return RiempiSpazi(code, 4);
}

// The digits of the result: hours then minutes, without ":" and without sign.
std::string quantityDigits(int variable, std::string_view result) {
    result = text::trim(result);
    if (variable == 71)
        return std::string(text::right(result, 2)) + "00";
    std::string digits;
    for (char c : result)
        if (c != ':' && c != '-')
            digits += c;
    return digits;
}

[[noreturn]] void failOn(std::string_view file, const clsDipendente& d, const clsFileInput& row,
                         const std::exception& e) {
    throw std::runtime_error(std::string(file) + ": dipendente " + who(d) + ", giorno " +
                             row.Dataris + ", variabile " + std::to_string(row.Codice) + ": " +
                             e.what());
}

// ---------------------------------------------------------------------------
// "GPSTAR_T.txt"

void writeTotals(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const std::string file = out.name();
    const std::string period = engine::FormattaData(ctx.referenceDate(), 1, "AAAAMM");

    for (const auto& d : ctx.dipendenti()) {
        // Only an employee with lines to write needs the GPSTAR code.
        const std::optional<std::string> employee = employeeField(d);
        bool toldLeftOut = false;
        const auto days = rowsByDay(ctx, d);
        for (const auto& rows : days) {
            for (const auto& row : rows) {
                CurrentCodes codes;
                try {
                    codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                } catch (const std::exception& e) {
                    failOn(file, d, row, e);
                }
                if (text::trim(codes.CodicePaghe).empty())
                    continue;
                if (!employee) {
                    if (!toldLeftOut)
                        tellLeftOut(ctx, file, d);
                    toldLeftOut = true;
                    continue;
                }
                out.printLine(period + *employee + codeField(codes.CodicePaghe) +
                              RiempiZeri(quantityDigits(row.Codice, row.risultato), 10));
                ctx.countRecord();
            }
        }
    }
}

// ---------------------------------------------------------------------------
// "GPSTAR_G.txt"

// One item: the code (the sign of variable 16 chooses it) and the quantity.
std::string dayItem(const CurrentCodes& codes, const clsFileInput& row) {
    std::string_view code = text::trim(codes.CodicePaghe3);
    if (row.Codice == 16) {
        const bool debit = text::startsWith(text::trim(row.risultato), "-");
        code = debit ? text::right(code, 4) : text::left(code, 4);
    }
    return codeField(code) + RiempiZeri(quantityDigits(row.Codice, row.risultato), 4);
}

// The day mark of positions 12-13.
std::string_view dayMark(std::string_view referenceDate, int day, bool noItems) {
    const auto date = engine::Date::fromText(engine::dayText(referenceDate, day));
    if (!date)
        return "  "; // a day number the month does not have
    switch (date->weekday()) {
    case 6:
        return "SA";
    case 0:
        return "DO";
    default:
        return noItems ? "TR" : "  ";
    }
}

void writeDaily(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const std::string file = out.name();
    const std::string yymm =
        std::string(text::left(engine::FormattaData(ctx.referenceDate(), 1, "AAMMGG"), 4));

    ItemsLeftOut leftOut(file, "quattro voci");
    for (const auto& d : ctx.dipendenti()) {
        const std::optional<std::string> employee = employeeField(d);
        if (!employee) {
            tellLeftOut(ctx, file, d);
            continue;
        }
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= 31; ++day) {
            std::string items;
            std::size_t count = 0;
            for (const auto& row : days[static_cast<std::size_t>(day)]) {
                CurrentCodes codes;
                try {
                    codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                } catch (const std::exception& e) {
                    failOn(file, d, row, e);
                }
                if (text::trim(codes.CodicePaghe3).empty())
                    continue;
                if (++count > itemsPerLine)
                    leftOut.add(d, row.Dataris, row);
                else
                    items += dayItem(codes, row);
            }
            out.printLine(text::padRight(
                *employee + yymm + RiempiZeri(day, 2) +
                    std::string(dayMark(ctx.referenceDate(), day, count == 0)) + items,
                45));
            ctx.countRecord();
        }
    }
    leftOut.tell(ctx);
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerGpstarWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe GPSTAR Giornaliera",
         .catalogueFlag = '1',
         .table = TableFile{.name = "GPSTAR_G.txt"},
         .caption = {.rule = CaptionRule::Text, .text = "GPSTAR_G.TXT"},
         .reads = {.codes = CodicePaghe3,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano2,
                                             WhenMissing::LeftOut}}}},
        {.name = "Paghe GPSTAR per Totali",
         .catalogueFlag = '1',
         .table = TableFile{.name = "GPSTAR_T.txt"},
         .caption = {.rule = CaptionRule::Text, .text = "GPSTAR_T.TXT"},
         .reads = {.codes = CodicePaghe,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano2,
                                             WhenMissing::LeftOut}}}},
    });
    r.entry("Paghe GPSTAR per Totali").workTableWriter = writers::writeTotals;
    r.entry("Paghe GPSTAR Giornaliera").workTableWriter = writers::writeDaily;
}

} // namespace quilvarte::engine
