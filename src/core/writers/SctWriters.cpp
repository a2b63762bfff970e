// SCT payroll writers (STP-WIN and STP25). Every record is one line ended by
// CR LF; positions are 1-based.
//
// Head of every line (18 characters)
// ----------------------------------------------------------------------------
//  pos width content
//    1   2   "00"
//    3   5   company: the employee's CodiceProgrammaPaghe left-aligned in 5,
//            else the "Codice per Paghe" left-aligned in 3 and the "Filiale"
//            left-aligned in 2
//    8   1   blank
//    9   4   CodiceMeccano (the employee's code in the attendance module),
//            left-aligned
//   13   6   the day "AAMMGG"
// At installations 5468, 12103 and 1410 positions 1-8 hold two blanks, the
// "Codice per Paghe" left-aligned in 4 and two blanks.
//
// Item (8 characters): a code left-aligned in 4 and a quantity of 4 digits.
// A place without an item holds four blanks and "0000". Quantities are hours
// and hundredths of an hour, two digits each (minutes become hundredths,
// truncated; a negative result gives its magnitude), except the counts of
// variable 71 and of the variables from 101 up, which are whole days: the
// result's last two characters and "00".
//
// Day line "LIBPRE1.txt" ("Paghe SCT - STP-WIN LUL"): the head and six item
// places (66 characters; a day with more items is longer), one line for every
// calendar day of the month, with its items in this order:
//  - holiday: "FEST" ("FSGG" at 4324, "FSFS" at 12135) with the employee's
//    scheduled hours of that weekday from Monday to Friday, "0000" at weekends;
//  - weekend: "SABA" or "DOME" with "0000" on a Saturday or Sunday that is no
//    holiday, has no long-period absence and no overtime row (53 to 56);
//  - long-period absence on a Saturday, Sunday or holiday: its code with
//    "0000", or on a weekday holiday with the day's presence (73) converted
//    by its daily mode (other days bring their absences as rows);
//  - presence: the row of 52;
//  - every other row.
// The code of a row is its third code, or its blue-collar code for an
// "OPERAIO" when that code is not empty; a row without a code gives no item.
// The record-stream programs "Paghe SCT - STP-WIN" (and the record-stream
// style of "Paghe SCT - STP-WIN LUL") write the same day lines with five item
// places (58 characters), "Paghe SCT-STP-WIN-6 giust" with six; they write
// after the import, into the file the dispatch opened, because a day line
// needs every row of its day.
//
// Movement line (26 characters): the head, one item. One line per employee,
// day and row with a code, in the order imported:
//    "Paghe SCT - STP-WIN Storico1", "CRONOS11 Storico1"  STORICO1.txt (after
//                                                          the import)
//    "Paghe SCT - STP25"                                   PPRE001.TXT (work
//                                                          table); PPRE001 from
//                                                          each imported line
//    "Paghe SCT - STP-WIN File Trasferte"                  PPRE002
// The line written from an imported line takes the window's company and the
// line's employee code and function: the employee's own company code is known
// only to the work table.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/OneOf.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quilvarte::writers {

using engine::clsDipendente;
using engine::clsFileInput;
using engine::ConversionContext;
using engine::CurrentCodes;
using engine::isOneOf;
using engine::OutputFile;
using engine::ParsedLine;
using engine::RecordStreamState;
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

[[noreturn]] void failOn(std::string_view file, std::string_view who, std::string_view date,
                         int variable, const std::exception& e) {
    std::string where =
        std::string(file) + ": dipendente " + std::string(who) + ", giorno " + std::string(date);
    if (variable != 0)
        where += ", variabile " + std::to_string(variable);
    throw std::runtime_error(where + ": " + e.what());
}

// ---------------------------------------------------------------------------
// Head

std::string companyPart(const ConversionContext& ctx, std::string_view employeeCompany) {
    const std::string& window = ctx.company().codCliPaghe;
    if (isOneOf(ctx.customer(), {5468, 12103, 1410}))
        return "  " + RiempiSpazi(window, 4) + "  ";
    if (!text::trim(employeeCompany).empty())
        return "00" + RiempiSpazi(employeeCompany, 5) + " ";
    return "00" + RiempiSpazi(window, 3) + RiempiSpazi(ctx.company().filiale, 2) + " ";
}

// `dataris` is the "GG/MM/AA" of the day.
std::string head(const std::string& company, std::string_view meccano, std::string_view dataris) {
    const int day = static_cast<int>(text::leadingInteger(text::left(dataris, 2)));
    return company + RiempiSpazi(meccano, 4) + engine::FormattaData(dataris, day, "AAMMGG");
}

// ---------------------------------------------------------------------------
// Items

const std::string kEmptyItem = "    0000";

std::string item(std::string_view code, std::string_view quantity) {
    return RiempiSpazi(code, 4) + std::string(quantity);
}

// Hours and hundredths, two digits each.
std::string hundredths(std::int64_t minutes) {
    minutes = std::llabs(minutes);
    return engine::FormattaOreCentesimi(minutes / 60, minutes % 60, 2, 2, "").testo;
}

std::string rowQuantity(const clsFileInput& row) {
    if (row.Codice == 71 || row.Codice >= 101)
        return engine::ConvertiRisultato("DaGiorniAGiorniLul", text::trim(row.risultato), false, 2,
                                         2, "", std::nullopt);
    return hundredths(engine::MinutiDaTesto(row.risultato));
}

// The third code, or the blue-collar code for a blue-collar worker who has one.
const std::string& rowCode(const CurrentCodes& c, std::string_view function) {
    if (text::toUpper(text::trim(function)) == "OPERAIO" && !c.CodiceOperaio.empty())
        return c.CodiceOperaio;
    return c.CodicePaghe3;
}

std::string holidayCode(std::int64_t customer) {
    if (customer == 4324)
        return "FSGG";
    if (customer == 12135)
        return "FSFS";
    return "FEST";
}

// ---------------------------------------------------------------------------
// Day lines

class DayLineWriter {
public:
    DayLineWriter(ConversionContext& ctx, OutputFile& out, std::size_t itemPlaces)
        : ctx_(ctx), out_(out), fileName_(out.name()), itemPlaces_(itemPlaces),
          holidayCode_(holidayCode(ctx.customer())) {}

    void writeAll() {
        auto period = engine::Date::fromText(ctx_.referenceDate());
        if (!period)
            return; // nothing imported: no day to write
        const int lastDay = engine::Date::daysInMonth(period->year, period->month);
        for (const auto& d : ctx_.dipendenti()) {
            const auto days = rowsByDay(ctx_, d);
            const std::string company = companyPart(ctx_, d.CodiceProgrammaPaghe);
            base_ = ctx_.readers().BasecalcFerie(d.IDPersona);
            for (int day = 1; day <= lastDay; ++day) {
                const std::string dateText = engine::dayText(ctx_.referenceDate(), day);
                try {
                    writeDay(d, company, {period->year, period->month, day}, dateText,
                             days[static_cast<std::size_t>(day)]);
                } catch (const std::exception& e) {
                    failOn(fileName_, who(d), dateText, variable_, e);
                }
            }
        }
    }

private:
    void writeDay(const clsDipendente& d, const std::string& company, const engine::Date& date,
                  const std::string& dateText, const std::vector<clsFileInput>& rows) {
        variable_ = 0;
        const int weekday = date.weekday();
        const bool weekend = weekday == 0 || weekday == 6;
        const bool holiday = ctx_.readers().EFestivo(date);
        std::string absenceCode;
        if (weekend || holiday)
            if (auto a = ctx_.readers().GiustificativoDelGiorno(d.IDPersona, ctx_.referenceDate(),
                                                                date.day))
                absenceCode = a->code;

        std::string line = head(company, d.CodiceMeccano, dateText);
        std::size_t items = 0;
        auto add = [&](std::string_view code, std::string_view quantity) {
            line += item(code, quantity);
            ++items;
        };

        if (holiday)
            add(holidayCode_, weekend ? "0000" : scheduledHours(d, dateText));

        bool overtime = false;
        for (const auto& row : rows)
            overtime = overtime || (row.Codice >= 53 && row.Codice <= 56);
        if (weekend && !holiday && absenceCode.empty() && !overtime)
            add(weekday == 6 ? "SABA" : "DOME", "0000");

        if (!absenceCode.empty())
            add(absenceCode, weekend ? "0000" : presenceOfDay(d, rows));

        // Presence first, then the other rows as imported.
        const clsFileInput* ordinary = nullptr;
        for (const auto& row : rows)
            if (row.Codice == 52) {
                ordinary = &row;
                break;
            }
        if (ordinary)
            addRow(d, *ordinary, add);
        for (const auto& row : rows)
            if (&row != ordinary)
                addRow(d, row, add);

        for (; items < itemPlaces_; ++items)
            line += kEmptyItem;
        out_.printLine(line);
        ctx_.countRecord();
    }

    template <typename Add> void addRow(const clsDipendente& d, const clsFileInput& row, Add& add) {
        variable_ = row.Codice;
        const CurrentCodes codes = ctx_.LeggiCodiciVariabile(row.Codice, d.IDPersona);
        const std::string& code = rowCode(codes, d.Funzione);
        if (!code.empty())
            add(code, rowQuantity(row));
    }

    // The hours the employee's timetable plans for the weekday of the date.
    std::string scheduledHours(const clsDipendente& d, const std::string& dateText) {
        auto minutes = engine::BaseGiornaliera(ctx_.db(), d.IDPersona, dateText);
        return minutes ? hundredths(*minutes) : "0000";
    }

    // The day's presence (73) converted by its daily mode, in hundredths.
    std::string presenceOfDay(const clsDipendente& d, const std::vector<clsFileInput>& rows) {
        for (const auto& row : rows) {
            if (row.Codice != 73)
                continue;
            variable_ = 73;
            const CurrentCodes codes = ctx_.LeggiCodiciVariabile(73, d.IDPersona);
            // A variable mapped without a mode still holds hours: zeros would lose them.
            const std::string mode =
                codes.ConversioneRisultato.empty() ? "DaOreAOre" : codes.ConversioneRisultato;
            return RiempiZeri(engine::ConvertiRisultato(mode, row.risultato, true, 2, 2, "", base_),
                              4);
        }
        return "0000";
    }

    ConversionContext& ctx_;
    OutputFile& out_;
    std::string fileName_;
    std::size_t itemPlaces_;
    std::string holidayCode_;
    std::optional<double> base_;
    int variable_ = 0; // the variable in hand, for the error message
};

void writeLibpre1(ConversionContext& ctx) {
    DayLineWriter(ctx, ctx.createDescribedOutput(), 6).writeAll();
}

void writeDayLinesAfterImport(ConversionContext& ctx, std::size_t itemPlaces) {
    if (ctx.output)
        DayLineWriter(ctx, *ctx.output, itemPlaces).writeAll();
}

// ---------------------------------------------------------------------------
// Movement lines

std::optional<std::string> movementLine(const std::string& company, std::string_view meccano,
                                        std::string_view function, const CurrentCodes& codes,
                                        const clsFileInput& row) {
    const std::string& code = rowCode(codes, function);
    if (code.empty())
        return std::nullopt;
    return head(company, meccano, row.Dataris) + item(code, rowQuantity(row));
}

void writeMovements(ConversionContext& ctx, OutputFile& out) {
    const std::string fileName = out.name();
    for (const auto& d : ctx.dipendenti()) {
        const std::string company = companyPart(ctx, d.CodiceProgrammaPaghe);
        for (const auto& row :
             ctx.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
            try {
                const CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                if (auto line = movementLine(company, d.CodiceMeccano, d.Funzione, codes, row)) {
                    out.printLine(*line);
                    ctx.countRecord();
                }
            } catch (const std::exception& e) {
                failOn(fileName, who(d), row.Dataris, row.Codice, e);
            }
        }
    }
}

void writeMovementFile(ConversionContext& ctx) {
    writeMovements(ctx, ctx.createDescribedOutput());
}

void writeMovementsAfterImport(ConversionContext& ctx) {
    if (ctx.output)
        writeMovements(ctx, *ctx.output);
}

// STP25 in the record-stream style: the movement of the imported line, which
// the import counts and prints.
bool movementFromLine(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
    try {
        const CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, row.IDDipendente);
        auto line = movementLine(companyPart(ctx, ""), text::trim(row.CodiceMeccano), row.Funzione,
                                 codes, row);
        if (!line)
            return false;
        s.buffer = std::move(*line);
        return true;
    } catch (const std::exception& e) {
        failOn(streamFileName(ctx),
               std::string(text::trim(row.Nominativo)) + " (badge " +
                   std::string(text::trim(row.NumeroBadge)) + ")",
               row.Dataris, row.Codice, e);
    }
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerSctWriters(WriterRegistry& r) {
    // What the SCT writers read of the mapping and of the employee.
    const WriterReads sctReads = {.codes = CodicePaghe3 | CodiceOperaio,
                                  .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}},
                                  .convertsByMode = true};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "CRONOS11 Storico1",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "STORICO1.txt"},
         .caption = {.rule = CaptionRule::Text, .text = "STORICO1.txt"},
         .reads = sctReads},
        {.name = "Paghe SCT - STP-WIN",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "LIBPRE1.txt"},
         .import = ImportRules{.blankBufferWidth = 58},
         .caption = {.rule = CaptionRule::Text, .text = "LIBPRE1.txt"},
         .reads = sctReads},
        {.name = "Paghe SCT - STP-WIN File Trasferte",
         .catalogueFlag = '1',
         .table = TableFile{.name = "PPRE002"},
         .reads = sctReads},
        {.name = "Paghe SCT - STP-WIN LUL",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "LIBPRE1.txt"},
         .table = TableFile{.name = "LIBPRE1.txt"},
         .import = ImportRules{.blankBufferWidth = 58},
         .caption = {.rule = CaptionRule::Text, .text = "LIBPRE1.txt"},
         .reads = sctReads},
        {.name = "Paghe SCT - STP-WIN Storico1",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "STORICO1.txt"},
         .caption = {.rule = CaptionRule::Text, .text = "STORICO1.txt"},
         .reads = sctReads},
        {.name = "Paghe SCT - STP25",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "PPRE001"},
         .table = TableFile{.name = "PPRE001.TXT"},
         .import = ImportRules{.flush = RecordFlush::CountThenPrint},
         .caption = {.rule = CaptionRule::Text, .text = "PPRE001"},
         .reads = sctReads},
        {.name = "Paghe SCT-STP-WIN-6 giust",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "LIBPRE1.txt"},
         .import = ImportRules{.blankBufferWidth = 66},
         .caption = {.rule = CaptionRule::Text, .text = "LIBPRE1.txt"},
         .reads = sctReads},
    });
    using namespace writers;
    // Work-table writers.
    r.entry("Paghe SCT - STP-WIN LUL").workTableWriter = writeLibpre1;
    for (const char* name : {"Paghe SCT - STP25", "Paghe SCT - STP-WIN File Trasferte"})
        r.entry(name).workTableWriter = writeMovementFile;

    // Record-stream programs.
    for (const char* name : {"Paghe SCT - STP-WIN", "Paghe SCT - STP-WIN LUL"})
        r.entry(name).closingStep = [](ConversionContext& ctx) {
            writeDayLinesAfterImport(ctx, 5);
        };
    r.entry("Paghe SCT-STP-WIN-6 giust").closingStep = [](ConversionContext& ctx) {
        writeDayLinesAfterImport(ctx, 6);
    };
    for (const char* name : {"Paghe SCT - STP-WIN Storico1", "CRONOS11 Storico1"})
        r.entry(name).closingStep = writeMovementsAfterImport;
    r.entry("Paghe SCT - STP25").recordStep = movementFromLine;
}

} // namespace quilvarte::engine
