// CARTO payroll import "CARTO.FIL": one line (CR LF) per employee and calendar
// day of the month, with up to twenty pairs of payroll code and hours.
//
// Codes of the program: CodiceMeccano the employee code; the payroll code 3 of
// each variable (the base codes, as loaded at start-up) the code of its hours.
//
//  pos width content
//    1   5   company: CodiceProgrammaPaghe of the employee, else the "Codice per
//            Paghe" of the window; left-aligned
//    6   5   CodiceMeccano, zero-filled (cut on the left)
//   11   2   year "AA" of the month
//   13   2   month "MM"
//   15   2   day
//   17   1   blank
//   18   5   "CARTO"
//   23   1   blank
//   24  30   Nominativo, left-aligned
//   54   2   blanks
//   56 200   day block: the day's coded rows as pairs of code (5, left-aligned)
//            and hours (5: three hour digits and two of hundredths, 7 h 45 is
//            00775), then blank codes with "00000" up to twenty pairs; a day
//            with more than twenty coded rows keeps them all (the line grows)
//  256   1   blank
//
// The month is the reference month. A processing date relabels it: year, month
// and the number of days written follow the processing date, while the rows
// read stay those of the imported month. Rows of imported days that the
// relabelled month does not have are not written; the operator is told which.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "shell/WorkSchema.h"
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
using engine::OutputFile;
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

constexpr std::size_t kPairs = 20;

/// The month written: the reference date "GG/MM/AA", with day, month and year
/// of the processing date when one was typed.
std::string monthText(const ConversionContext& ctx) {
    std::string month = ctx.referenceDate();
    if (!ctx.hasProcessingDate())
        return month;
    const std::string_view processing = text::trim(ctx.processingDate);
    if (!engine::Date::fromText(processing))
        throw std::runtime_error(ctx.outputFileName + ": data di elaborazione non valida: \"" +
                                 std::string(processing) + "\"");
    return std::string(text::left(processing, 2)) + std::string(text::mid(month, 3, 1)) +
           std::string(text::mid(processing, 4, 2)) + std::string(text::mid(month, 6, 1)) +
           std::string(text::right(processing, 2));
}

// Hours and hundredths of a result "hhh:mm": 008:30 is 00850. A negative
// result gives its magnitude: the field has no room for a sign.
std::string pairHours(std::string_view result) {
    const std::int64_t minutes = std::llabs(engine::MinutiDaTesto(result));
    return engine::OreCentesimali(RiempiZeri(minutes / 60, 3) + ":" + RiempiZeri(minutes % 60, 2),
                                  "");
}

// The day block of one day's rows.
std::string dayBlock(ConversionContext& ctx, const clsDipendente& d,
                     const std::vector<clsFileInput>& rows) {
    std::string block;
    std::size_t pairs = 0;
    for (const auto& row : rows) {
        if (row.Codice < 0 || row.Codice > shell::kMaxVariable)
            throw std::runtime_error(ctx.outputFileName + ": dipendente " + who(d) + ", giorno " +
                                     row.Dataris + ", variabile " + std::to_string(row.Codice) +
                                     ": variabile fuori dall'intervallo 0-" +
                                     std::to_string(shell::kMaxVariable));
        const std::string code = RiempiSpazi(ctx.session.codes[row.Codice].codicePaghe3, 5);
        if (text::trim(code).empty())
            continue;
        block += code + pairHours(row.risultato);
        ++pairs;
    }
    for (; pairs < kPairs; ++pairs)
        block += std::string(5, ' ') + "00000";
    return block;
}

void writeCarto(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const auto& employees = ctx.dipendenti();
    if (employees.empty())
        return;

    const std::string month = monthText(ctx);
    const int lastDay = engine::FineMese(engine::DataDaTesto(month)).day;
    const std::string period =
        std::string(text::right(month, 2)) + std::string(text::mid(month, 4, 2)); // "AAMM"

    for (const auto& d : employees) {
        const std::string employee =
            RiempiSpazi(companyCode(ctx, d), 5) + RiempiZeri(d.CodiceMeccano, 5) + period;
        const std::string name = " CARTO " + RiempiSpazi(d.Nominativo, 30) + "  ";
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= lastDay; ++day) {
            out.printLine(employee + RiempiZeri(day, 2) + name +
                          dayBlock(ctx, d, days[static_cast<std::size_t>(day)]) + " ");
            ctx.countRecord();
        }
        for (int day = lastDay + 1; day <= 31; ++day)
            if (!days[static_cast<std::size_t>(day)].empty())
                ctx.warnConversion(ctx.outputFileName + ": dipendente " + who(d) +
                                   ": i risultati del giorno " +
                                   days[static_cast<std::size_t>(day)].front().Dataris +
                                   " non sono scritti, il mese di elaborazione " +
                                   std::string(text::mid(month, 4, 5)) + " ha " +
                                   std::to_string(lastDay) + " giorni");
    }
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerCartoWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe CARTO",
         .catalogueFlag = '1',
         .stream = std::nullopt,
         .table = TableFile{.name = "CARTO.FIL"},
         .import = ImportRules{.setsDispatchOff = true},
         .reads = {.codes = CodicePaghe3,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                EmployeeNeed{EmployeeField::CompanyCode}}}},
    });
    r.entry("Paghe CARTO").workTableWriter = writers::writeCarto;
}

} // namespace quilvarte::engine
