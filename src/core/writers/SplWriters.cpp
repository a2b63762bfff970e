// SPL payroll import: one 98-character record (CR LF) per employee, day and
// attendance row with a daily code. "SplPaghe.txt" from the work table;
// "SPLPAGHE.TXT" in the record-stream style, where the same records are
// written once the import is complete.
//
// Codes of the program: CodiceMeccano is the employee in SPL; CodicePaghe3
// ("Cod. Paghe 3") the attendance code of the day; CodicePaghe4 the code of a
// part-time employee's overtime, where it differs.
//
//  pos width content
//    1   4   company: CodiceProgrammaPaghe of the employee, left-aligned in
//            blanks; without it the "Codice per Paghe" of the window,
//            zero-filled (cut on the left)
//    5   4   CodiceMeccano, zero-filled
//    9  16   CodiceFiscale, zero-filled
//   25   8   the day "GGMMAAAA": day number, month and year of the period
//   33   4   attendance code, left-aligned in blanks
//   37   8   hours and hundredths of the result ("008:30" is 00000850),
//            zero-filled; a negative result gives its magnitude, the field has
//            no room for a sign
//   45  54   blanks
//
// The period is the imported month; a processing date typed on the window
// gives its month and year instead. The rows read are those of the imported
// month all the same: the processing date relabels the period, it does not
// choose other rows. A row whose day the period's month does not have (the
// 31st relabelled into April) stops the writer: its date would name no day.
//
// Part-time rule: for a part-time employee, the overtime variables 53 to 59
// (installation 11747: also 64 to 67) take the code CodicePaghe4 when it is
// not blank. A row without a code is not written.
//
// Why the record-stream style writes after the import: each record carries
// the employee's company code and part-time flag, which come from the
// attendance data of the person, not from the imported line. By the time the
// import ends every line is in the work table, and the records are written
// from there, employee by employee, as the work-table writer does.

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
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

constexpr std::size_t recordLength = 98;

// The date whose month and year the records carry.
std::string periodDate(const ConversionContext& ctx, std::string_view file) {
    if (!ctx.hasProcessingDate())
        return ctx.referenceDate();
    try {
        return engine::DataDaTesto(text::trim(ctx.processingDate)).text();
    } catch (const engine::DataNonValida&) {
        throw std::runtime_error(std::string(file) + ": la data di elaborazione \"" +
                                 ctx.processingDate + "\" non è una data valida");
    }
}

// Positions 1-4.
std::string companyField(const ConversionContext& ctx, const clsDipendente& d) {
    if (!d.CodiceProgrammaPaghe.empty())
        return RiempiSpazi(d.CodiceProgrammaPaghe, 4);
    return RiempiZeri(ctx.company().codCliPaghe, 4);
}

bool partTimeOvertime(const ConversionContext& ctx, int variable) {
    return (variable >= 53 && variable <= 59) ||
           (ctx.customer() == 11747 && variable >= 64 && variable <= 67);
}

// The attendance code of a row: the third code, or the fourth for a part-time
// employee's overtime.
std::string_view attendanceCode(const ConversionContext& ctx, const clsDipendente& d, int variable,
                                const CurrentCodes& codes) {
    if (d.PartTime && partTimeOvertime(ctx, variable) && !text::trim(codes.CodicePaghe4).empty())
        return codes.CodicePaghe4;
    return codes.CodicePaghe3;
}

void writeSplRecords(ConversionContext& ctx, OutputFile& out) {
    const std::string file = out.name();
    const std::string period = periodDate(ctx, file);
    const auto periodMonth = engine::Date::fromText(period);
    const int periodDays =
        periodMonth ? engine::Date::daysInMonth(periodMonth->year, periodMonth->month) : 31;
    const std::string filler(recordLength - 44, ' ');

    for (const auto& d : ctx.dipendenti()) {
        const std::string employee =
            companyField(ctx, d) + RiempiZeri(d.CodiceMeccano, 4) + RiempiZeri(d.CodiceFiscale, 16);
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= 31; ++day) {
            const auto& rows = days[static_cast<std::size_t>(day)];
            if (rows.empty())
                continue;
            const std::string date = engine::FormattaData(period, day, "GGMMAAAA");
            for (const auto& row : rows) {
                CurrentCodes codes;
                try {
                    codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                } catch (const std::exception& e) {
                    throw std::runtime_error(std::string(file) + ": dipendente " + who(d) +
                                             ", giorno " + row.Dataris + ", variabile " +
                                             std::to_string(row.Codice) + ": " + e.what());
                }
                const std::string_view code = attendanceCode(ctx, d, row.Codice, codes);
                if (text::trim(code).empty())
                    continue;
                if (day > periodDays)
                    throw std::runtime_error(
                        std::string(file) + ": dipendente " + who(d) + ", giorno " + row.Dataris +
                        ", variabile " + std::to_string(row.Codice) + ": il giorno " +
                        std::to_string(day) + " non esiste nel mese della data di elaborazione " +
                        std::string(text::trim(ctx.processingDate)));
                out.printLine(employee + date + RiempiSpazi(code, 4) +
                              RiempiZeri(hundredthsWithoutSign(row.risultato), 8) + filler);
                ctx.countRecord();
            }
        }
    }
}

void writeSplPaghe(ConversionContext& ctx) {
    writeSplRecords(ctx, ctx.createDescribedOutput());
}

// The record-stream style: the output "SPLPAGHE.TXT" was opened before the
// import; its records are written now. The window's caption names the file.
void writeSplPagheAfterImport(ConversionContext& ctx) {
    if (ctx.output)
        writeSplRecords(ctx, *ctx.output);
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerSplWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe SPL",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "SPLPAGHE.TXT"},
         .table = TableFile{.name = "SplPaghe.txt"},
         .caption = {.rule = CaptionRule::Text, .text = "SPLPAGHE.TXT"},
         .reads = {.codes = CodicePaghe3 | CodicePaghe4,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                EmployeeNeed{EmployeeField::CodiceFiscale}},
                   .convertsByMode = true}},
    });
    WriterEntry& spl = r.entry("Paghe SPL");
    spl.workTableWriter = writers::writeSplPaghe;
    spl.closingStep = writers::writeSplPagheAfterImport;
}

} // namespace quilvarte::engine
