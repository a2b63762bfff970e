// Buffetti payroll import "DatiLibroUnico.txt": the daily employment book, one
// line (CR LF) per employee and day, fields separated by one blank.
//
// Codes of the program: CodiceMeccano is the employee in Buffetti; CodicePaghe3
// ("Cod. Paghe 3") the three-character item of the book. The ordinary hours
// (variable 52) have a place of their own and need no code; variable 51 is
// never written.
//
//  field           width  content
//  employee          5    CodiceMeccano, zero-filled (cut on the left)
//  day               6    "AAMMGG" of the imported month and the day number
//  ordinary hours    5    hours and hundredths of variable 52 ("008:30" is
//                         00850), zero-filled; "00000" when the day has none
//  items         3+1+5    for each other row with a third code, in import
//                         order: the code zero-filled to 3 (cut on the left),
//                         a blank, its hours and hundredths zero-filled to 5
//
// Example: employee 12, 8 h 30 of variable 52 on 5 March 2024 and nothing else
// is "00012 240305 00850".
//
// One line for every day of the imported month, also a day without rows. Day
// numbers the month does not have (31 April) get no line: their date names no
// day, and the book would gain an entry the payroll cannot place. A negative
// result is written as its magnitude: the field has no room for a sign.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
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
using engine::RiempiZeri;

namespace {

constexpr int presenceVariable = 51;
constexpr int ordinaryVariable = 52;

CurrentCodes codesOf(ConversionContext& ctx, const clsDipendente& d, const clsFileInput& row) {
    try {
        return ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
    } catch (const std::exception& e) {
        throw std::runtime_error(ctx.outputFileName + ": dipendente " + who(d) + ", giorno " +
                                 row.Dataris + ", variabile " + std::to_string(row.Codice) + ": " +
                                 e.what());
    }
}

// The line of one employee and day.
std::string bookLine(ConversionContext& ctx, const clsDipendente& d, std::string_view date,
                     const std::vector<clsFileInput>& rows) {
    std::string line = RiempiZeri(d.CodiceMeccano, 5) + " " + std::string(date);

    // The ordinary hours first, and every row's codes looked up once.
    std::vector<CurrentCodes> codes;
    codes.reserve(rows.size());
    bool ordinary = false;
    for (const auto& row : rows) {
        codes.push_back(codesOf(ctx, d, row));
        if (row.Codice == ordinaryVariable) {
            line += " " + RiempiZeri(hundredthsWithoutSign(row.risultato), 5);
            ordinary = true;
        }
    }
    if (!ordinary)
        line += " 00000";

    // Then the coded items.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int variable = rows[i].Codice;
        if (variable == presenceVariable || variable == ordinaryVariable)
            continue;
        if (text::trim(codes[i].CodicePaghe3).empty())
            continue;
        line += " " + RiempiZeri(codes[i].CodicePaghe3, 3) + " " +
                RiempiZeri(hundredthsWithoutSign(rows[i].risultato), 5);
    }
    return line;
}

void writeDatiLibroUnico(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    // Without imported rows there is no month, and no employee either.
    const auto month = engine::Date::fromText(ctx.referenceDate());
    const int lastDay = month ? engine::Date::daysInMonth(month->year, month->month) : 0;

    for (const auto& d : ctx.dipendenti()) {
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= lastDay; ++day) {
            out.printLine(bookLine(ctx, d, engine::FormattaData(ctx.referenceDate(), day, "AAMMGG"),
                                   days[static_cast<std::size_t>(day)]));
            ctx.countRecord();
        }
    }
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerBuffettiWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe Buffetti",
         .catalogueFlag = '1',
         .table = TableFile{.name = "DatiLibroUnico.txt"},
         .reads = {.codes = CodicePaghe3,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}},
                   .writtenWithoutCode = {52}}},
    });
    r.entry("Paghe Buffetti").workTableWriter = writers::writeDatiLibroUnico;
}

} // namespace quilvarte::engine
