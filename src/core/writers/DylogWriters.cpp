// Dylog payroll import "DYLOG.TXT": one 36-character line (CR LF) per employee,
// day and mapped row, the quantity in minutes.
//
// Codes of the program: the "Codice per Paghe" is the company in Dylog, "0001"
// and a 4-character company code; CodiceMeccano the 4-digit employee code;
// CodicePaghe3 ("Cod. Paghe 3") the item of every row.
//
//  pos width content
//    1   4   "0001"
//    5   4   company code, left-aligned in blanks: CodiceProgrammaPaghe of the
//            employee, else the "Codice per Paghe" of the window (a
//            multi-company installation gives each employee their own). A code typed
//            in full, eight characters beginning with "0001", fills positions
//            1-8 as it stands, so that "0001" is not written twice.
//    9   4   CodiceMeccano, zero-filled (cut on the left)
//   13   8   the day "GGMMAAAA"
//   21   8   "08301800"
//   29   4   CodicePaghe3, left-aligned in blanks
//   33   4   quantity: the minutes of the result "hhh:mm", zero-filled and cut
//            to the last four digits ("008:30" is 0510); a negative result gives
//            its minutes without the sign ("-01:30" is 0090)
//
// Days 1 to the last day of the imported month; within a day the presence
// rows (variables 51 and 52) come first, then the others, each group in import
// order. A row without a third code is not written.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
#include <cstdlib>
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

// Positions 1-8: "0001" and the company.
std::string companyField(std::string_view company) {
    company = text::trim(company);
    if (text::charCount(company) == 8 && text::startsWith(company, "0001"))
        return std::string(company);
    return "0001" + RiempiSpazi(company, 4);
}

std::string minutesField(std::string_view result) {
    return RiempiZeri(std::llabs(engine::MinutiDaTesto(text::trim(result))), 4);
}

bool presence(int variable) {
    return variable == 51 || variable == 52;
}

void writeDylog(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    // Without imported rows there is no month, and no employee either.
    const auto month = engine::Date::fromText(ctx.referenceDate());
    const int lastDay = month ? engine::Date::daysInMonth(month->year, month->month) : 0;

    for (const auto& d : ctx.dipendenti()) {
        const std::string employee =
            companyField(companyCode(ctx, d)) + RiempiZeri(d.CodiceMeccano, 4);
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= lastDay; ++day) {
            const std::string date = engine::FormattaData(ctx.referenceDate(), day, "GGMMAAAA");
            const auto& rows = days[static_cast<std::size_t>(day)];
            for (const bool presencePass : {true, false}) {
                for (const auto& row : rows) {
                    if (presence(row.Codice) != presencePass)
                        continue;
                    CurrentCodes codes;
                    try {
                        codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                    } catch (const std::exception& e) {
                        throw std::runtime_error(out.name() + ": dipendente " + who(d) +
                                                 ", giorno " + row.Dataris + ", variabile " +
                                                 std::to_string(row.Codice) + ": " + e.what());
                    }
                    if (text::trim(codes.CodicePaghe3).empty())
                        continue;
                    out.printLine(employee + date + "08301800" +
                                  RiempiSpazi(codes.CodicePaghe3, 4) + minutesField(row.risultato));
                    ctx.countRecord();
                }
            }
        }
    }
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerDylogWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe DYLOG",
         .catalogueFlag = '1',
         .table = TableFile{.name = "DYLOG.TXT"},
         .caption = {.rule = CaptionRule::Text, .text = "DYLOG.TXT"},
         .reads = {.codes = CodicePaghe3,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                EmployeeNeed{EmployeeField::CompanyCode}}}},
    });
    r.entry("Paghe DYLOG").workTableWriter = writers::writeDylog;
}

} // namespace quilvarte::engine
