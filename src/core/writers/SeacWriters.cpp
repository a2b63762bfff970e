// SEAC payroll writers: the monthly payslip items "F317AA.txt" and the daily
// attendance book "F3525.txt". Both are work-table writers; every record is one
// line of fixed width ended by CR LF; positions are 1-based.
//
// Company field (both files): the "Codice per Paghe" of the window (office,
// sector, enterprise and firm, "uuuusiiiidd"), else the employee's
// CodiceProgrammaPaghe; zero-filled to 11, cut on the left.
//
// Payslip item "F317AA.txt" (80 characters; AA = the period's year)
// ----------------------------------------------------------------------------
//  pos width content
//    1  11   company field
//   12   5   CodiceMeccano (department and employee, "rrddd"), zero-filled
//   17   2   month of the period "MM"
//   19   3   blanks
//   22   3   payslip code: the first code, left-aligned
//   25  12   blanks
//   37   1   "+"
//   38   5   quantity: for 71 and from 101 up a count with two implied
//            decimals ("0", the result's last two characters, "00"); for the
//            others, in hundredths the result converted by its daily mode
//            ("DaOreAOre" when it has none) with 3 and 2 digits, else the
//            hours (three digits) and minutes of the result. A negative result
//            gives its magnitude: the field has no sign.
//   43   1   blank
//   44  12   "000000000000"
//   56   8   "00000000"
//   64  17   blanks
// The rows read are the period's totals, which the export dates on the last
// day of the month: the rows of day 31 and, in a shorter month, those of its
// last day. The presence row (73) is followed by three lines that differ only
// in code and quantity: "SRE" with "00" and the month's Saturdays in three
// digits, "GRE" with "02600", "GTF" with "02600".
//
// Book line "F3525.txt" (100 characters), for every day of the month: the day
// line "OR", then one item line per mapped row of the day
// ----------------------------------------------------------------------------
//  pos width content
//    1  11   company field
//   12   5   CodiceMeccano, zero-filled
//   17   8   the day "GGMMAAAA"
//   25   2   "OR"; on an item line the third code, left-aligned
//   27   4   hours: on the day line those of the presence row (73), "0000"
//            without one; on an item line the row's own. In hundredths the
//            result converted by its daily mode with 2 and 2 digits, else the
//            last two hour digits and the minutes.
//   31   1   blank; on an item line of an absence (variables below 51) "T" when
//            its hours equal the day's presence hours
//   32   1   "T"
//   33   1   day type: "2" Sunday or holiday, "0" Saturday, "1" otherwise
//   34  67   blanks
// The day loop stops at the month's last day: a line dated 31 April would name
// a day that does not exist.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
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

[[noreturn]] void failOn(std::string_view file, const clsDipendente& d, std::string_view date,
                         int variable, const std::exception& e) {
    std::string where =
        std::string(file) + ": dipendente " + d.Nominativo + " (badge " + d.NumeroBadge + ")";
    if (!date.empty())
        where += ", giorno " + std::string(date);
    where += ", variabile " + std::to_string(variable);
    throw std::runtime_error(where + ": " + e.what());
}

std::string companyField(const ConversionContext& ctx, const clsDipendente& d) {
    const std::string_view window = text::trim(ctx.company().codCliPaghe);
    return RiempiZeri(window.empty() ? std::string_view(d.CodiceProgrammaPaghe) : window, 11);
}

// The month of the reference date; a run that imported nothing has none.
engine::Date periodMonth(const ConversionContext& ctx) {
    auto date = engine::Date::fromText(ctx.referenceDate());
    if (!date)
        throw std::runtime_error("Data dei risultati non valida (\"" + ctx.referenceDate() +
                                 "\"): nessun periodo da convertire");
    return *date;
}

// Hours of a result "hhh:mm" as hour digits and minutes, without a sign.
std::string hoursAndMinutes(std::string_view result, std::size_t hourDigits) {
    std::string_view v = text::trim(result);
    if (!v.empty() && v.front() == '-')
        v.remove_prefix(1);
    const std::size_t n = text::charCount(v);
    std::string_view minutes = text::right(v, 2);
    std::string_view hours = text::left(v, n >= 2 ? n - 2 : 0);
    if (!hours.empty() && hours.back() == ':')
        hours.remove_suffix(1);
    return RiempiZeri(hours, hourDigits) + text::padLeft(minutes, 2, '0');
}

// Hours as the chosen unit wants them: hundredths converted by the daily mode,
// or hours and minutes.
std::string hoursField(const ConversionContext& ctx, const CurrentCodes& codes,
                       std::string_view result, std::size_t hourDigits,
                       const std::optional<double>& base) {
    if (!ctx.company().centesimi)
        return hoursAndMinutes(result, hourDigits);
    // A variable mapped without a mode still holds hours: zeros would lose them.
    const std::string mode =
        codes.ConversioneRisultato.empty() ? "DaOreAOre" : codes.ConversioneRisultato;
    return RiempiZeri(engine::ConvertiRisultato(mode, result, true, hourDigits, 2, "", base),
                      hourDigits + 2);
}

// ---------------------------------------------------------------------------
// Payslip items

std::string payslipLine(const std::string& company, const clsDipendente& d,
                        const std::string& month, std::string_view code,
                        const std::string& quantity) {
    return company + RiempiZeri(d.CodiceMeccano, 5) + month + std::string(3, ' ') +
           RiempiSpazi(code, 3) + std::string(12, ' ') + "+" + quantity + " " +
           std::string(12, '0') + std::string(8, '0') + std::string(17, ' ');
}

std::string payslipQuantity(const ConversionContext& ctx, const CurrentCodes& codes,
                            const clsFileInput& row, const std::optional<double>& base) {
    if (row.Codice == 71 || row.Codice >= 101)
        return "0" + text::padLeft(text::right(text::trim(row.risultato), 2), 2, '0') + "00";
    return hoursField(ctx, codes, row.risultato, 3, base);
}

void writePayslipItems(ConversionContext& ctx) {
    const engine::Date period = periodMonth(ctx);
    // The period's year follows the name's stem: "F31725.txt" for 2025.
    OutputFile& out =
        ctx.createDescribedOutput(std::string(text::right(ctx.referenceDate(), 2)) + ".txt");
    const std::string fileName = out.name();

    const std::string month = engine::FormattaData(ctx.referenceDate(), 1, "MM");
    const int lastDay = engine::Date::daysInMonth(period.year, period.month);
    const std::string saturdays =
        "00" + RiempiZeri(std::int64_t{engine::saturdaysInMonth(period.year, period.month)}, 3);

    for (const auto& d : ctx.dipendenti()) {
        const engine::EmployeeRows who{d.IDDipendente, d.NumeroBadge};
        std::vector<clsFileInput> rows =
            ctx.readers().LeggiRigheGiorno(who, ctx.referenceDate(), 31);
        if (lastDay < 31)
            for (auto& row : ctx.readers().LeggiRigheGiorno(who, ctx.referenceDate(), lastDay))
                rows.push_back(std::move(row));
        if (rows.empty())
            continue;
        const std::string company = companyField(ctx, d);
        const std::optional<double> base = ctx.readers().BasecalcFerie(d.IDPersona);
        for (const auto& row : rows) {
            try {
                const CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                if (codes.CodicePaghe.empty())
                    continue;
                const std::string quantity = payslipQuantity(ctx, codes, row, base);
                out.printLine(payslipLine(company, d, month, codes.CodicePaghe, quantity));
                ctx.countRecord();
                if (row.Codice != 73)
                    continue;
                // Presence carries the month's calendar: Saturdays and the 26
                // days of the payroll month.
                for (const auto& [code, value] :
                     {std::pair<const char*, std::string>{"SRE", saturdays},
                      {"GRE", "02600"},
                      {"GTF", "02600"}}) {
                    out.printLine(payslipLine(company, d, month, code, value));
                    ctx.countRecord();
                }
            } catch (const std::exception& e) {
                failOn(fileName, d, row.Dataris, row.Codice, e);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Attendance book

char bookDayType(ConversionContext& ctx, const engine::Date& date) {
    const int weekday = date.weekday();
    if (weekday == 0 || ctx.readers().EFestivo(date))
        return '2';
    return weekday == 6 ? '0' : '1';
}

std::string bookLine(const std::string& head, std::string_view code, const std::string& hours,
                     char whole, char dayType) {
    return head + RiempiSpazi(code, 2) + hours + std::string(1, whole) + "T" +
           std::string(1, dayType) + std::string(67, ' ');
}

void writeAttendanceBook(ConversionContext& ctx) {
    const engine::Date period = periodMonth(ctx);
    OutputFile& out = ctx.createDescribedOutput();
    const std::string fileName = out.name();
    const int lastDay = engine::Date::daysInMonth(period.year, period.month);

    for (const auto& d : ctx.dipendenti()) {
        const auto days = rowsByDay(ctx, d);
        const std::string employee = companyField(ctx, d) + RiempiZeri(d.CodiceMeccano, 5);
        const std::optional<double> base = ctx.readers().BasecalcFerie(d.IDPersona);
        for (int day = 1; day <= lastDay; ++day) {
            const engine::Date date{period.year, period.month, day};
            const std::string head =
                employee + engine::FormattaData(ctx.referenceDate(), day, "GGMMAAAA");
            const char dayType = bookDayType(ctx, date);
            const auto& rows = days[static_cast<std::size_t>(day)];
            const std::string dateText = engine::dayText(ctx.referenceDate(), day);

            std::string presence = "0000";
            for (const auto& row : rows) {
                if (row.Codice != 73)
                    continue;
                try {
                    CurrentCodes codes;
                    if (ctx.company().centesimi)
                        codes = ctx.LeggiCodiciVariabile(73, d.IDPersona);
                    presence = hoursField(ctx, codes, row.risultato, 2, base);
                } catch (const std::exception& e) {
                    failOn(fileName, d, dateText, 73, e);
                }
                break;
            }
            out.printLine(bookLine(head, "OR", presence, ' ', dayType));
            ctx.countRecord();

            for (const auto& row : rows) {
                if (row.Codice == 73)
                    continue;
                try {
                    const CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                    if (codes.CodicePaghe3.empty())
                        continue;
                    const std::string hours = hoursField(ctx, codes, row.risultato, 2, base);
                    const char whole = row.Codice < 51 && hours == presence ? 'T' : ' ';
                    out.printLine(bookLine(head, codes.CodicePaghe3, hours, whole, dayType));
                    ctx.countRecord();
                } catch (const std::exception& e) {
                    failOn(fileName, d, dateText, row.Codice, e);
                }
            }
        }
    }
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerSeacWriters(WriterRegistry& r) {
    // What the SEAC writers read of the mapping and of the employee.
    const WriterReads seacReads = {.codes = CodicePaghe | CodicePaghe3,
                                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}},
                                   .convertsByMode = true};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe Seac-Elab.Cedolino F317",
         .catalogueFlag = '1',
         .stream = std::nullopt,
         .table = TableFile{.stem = "F317"},
         .import = ImportRules{.flush = RecordFlush::None},
         .reads = seacReads},
        {.name = "Paghe Seac-Libro Unico F3525",
         .catalogueFlag = '1',
         .stream = std::nullopt,
         .table = TableFile{.name = "F3525.txt"},
         .import = ImportRules{.flush = RecordFlush::None},
         .reads = seacReads},
    });
    r.entry("Paghe Seac-Elab.Cedolino F317").workTableWriter = writers::writePayslipItems;
    r.entry("Paghe Seac-Libro Unico F3525").workTableWriter = writers::writeAttendanceBook;
}

} // namespace quilvarte::engine
