// Sistemi payroll writer: the attendance import "Jlink.jlr", one 30-character
// line per employee, day and attendance code, ended by CR LF; positions are
// 1-based. The payroll side chooses which fields it reads, so every line
// carries them all.
//
//  pos width content
//    1   7   company: the "Codice per Paghe" of the window, left-aligned
//            (installation 13977: "0" and that code left-aligned in 6)
//    8   5   CodiceMeccano, zero-filled
//   13   6   the day "GGMMAA"
//   19   3   attendance code, left-aligned: the third code of the row (the
//            fourth at installation 5585), or the code of a long-period absence
//   22   4   hours of the code: the result read as hours and minutes (whatever
//            the variable's mode) to three and two digits, in hundredths when
//            "In centesimi" is ticked, without the first digit; a negative
//            result gives its magnitude; "0000" on an absence line
//   26   4   reference hours of the day: the hours of variable 52 of the day
//            (of variable 51 at installations 7563 and 10688), as above; "0000"
//            when the day lacks it
//   30   1   day type: "1" Saturday or holiday (a Sunday holiday too), "2"
//            Sunday, "0" otherwise
//
// Lines of a day, in order:
//  - a Saturday, Sunday or holiday without rows: one absence line when a
//    long-period absence with a code covers it; a weekday without rows: none;
//  - the row of variable 51 first: when its hours equal those of 52 (or it has
//    no code: hours without a code cannot be paid) a blank code with "0000",
//    which still brings the day's reference hours; otherwise its code and hours;
//  - then every other row whose code is not empty, in import order.
//
// Programs: "Paghe Sistemi Spa (TO)", "... Gandor", "... Filux" from the work
// table, and the same file written after the import in the record-stream style,
// for them and for "Paghe Sistemi Spa (TO) Vecchio" (the file the dispatch
// opened). The installations that had writers of their own (12620, 12712,
// 1704, 7563 and the record-stream sites 28451 and 9296) write this same line.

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
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

[[noreturn]] void failOn(const OutputFile& out, const clsDipendente& d, std::string_view date,
                         int variable, const std::exception& e) {
    throw std::runtime_error(out.name() + ": dipendente " + d.Nominativo + " (badge " +
                             d.NumeroBadge + "), giorno " + std::string(date) + ", variabile " +
                             std::to_string(variable) + ": " + e.what());
}

std::string companyCode(const ConversionContext& ctx) {
    const std::string& code = ctx.company().codCliPaghe;
    if (ctx.customer() == 13977)
        return RiempiSpazi("0" + RiempiSpazi(code, 6), 7);
    return RiempiSpazi(code, 7);
}

// The four digits of an hours field: the result read as hours and minutes
// ("DaOreAOre", three and two digits, hundredths when "In centesimi" is ticked),
// whatever the variable's own mode, so that a count, an absence and the hours of
// 51 and 52 all speak hours; then the first digit dropped. A negative result
// gives its magnitude: the line has no place for a sign.
std::string fourDigitHours(const ConversionContext& ctx, std::string_view result) {
    const std::string five =
        engine::ConvertiRisultato("DaOreAOre", result, ctx.company().centesimi, 3, 2, "", {});
    return std::string(text::right(five, 4));
}

char dayType(ConversionContext& ctx, const engine::Date& date) {
    const int weekday = date.weekday();
    if (weekday == 6 || ctx.readers().EFestivo(date))
        return '1';
    return weekday == 0 ? '2' : '0';
}

class JlinkWriter {
public:
    JlinkWriter(ConversionContext& ctx, OutputFile& out)
        : ctx_(ctx), out_(out), company_(companyCode(ctx)),
          referenceVariable_(isOneOf(ctx.customer(), {7563, 10688}) ? 51 : 52),
          fourthCode_(ctx.customer() == 5585) {}

    void writeAll() {
        auto period = engine::Date::fromText(ctx_.referenceDate());
        if (!period)
            return; // nothing imported: no day to write
        for (const auto& d : ctx_.dipendenti()) {
            const auto days = rowsByDay(ctx_, d);
            const std::string employee = company_ + RiempiZeri(d.CodiceMeccano, 5);
            for (int day = 1; day <= engine::Date::daysInMonth(period->year, period->month); ++day)
                writeDay(d, employee, {period->year, period->month, day},
                         days[static_cast<std::size_t>(day)]);
        }
    }

private:
    struct Day {
        std::string head; // company, employee, date
        char type = '0';
        std::string reference = "0000";
    };

    void writeDay(const clsDipendente& d, const std::string& employee, const engine::Date& date,
                  const std::vector<clsFileInput>& rows) {
        const int day = date.day;
        Day today;
        today.head = employee + engine::FormattaData(ctx_.referenceDate(), day, "GGMMAA");
        today.type = dayType(ctx_, date);
        const std::string dateText = engine::dayText(ctx_.referenceDate(), day);

        if (rows.empty()) {
            if (today.type == '0')
                return;
            auto absence =
                ctx_.readers().GiustificativoDelGiorno(d.IDPersona, ctx_.referenceDate(), day);
            if (absence && !absence->code.empty())
                print(today, absence->code, "0000");
            return;
        }

        // First pass: the codes of every row and the hours of 51 and 52.
        std::vector<CurrentCodes> codes;
        std::vector<std::string> hours;
        std::optional<std::string> hoursOf51, hoursOf52;
        for (const auto& row : rows) {
            try {
                codes.push_back(ctx_.LeggiCodiciVariabile(row.Codice, d.IDPersona));
                // Only what the day prints is converted: an unmapped variable
                // never stops the file.
                const bool needed =
                    !codeOf(codes.back()).empty() || row.Codice == 51 || row.Codice == 52;
                hours.push_back(needed ? fourDigitHours(ctx_, row.risultato) : std::string());
            } catch (const std::exception& e) {
                failOn(out_, d, dateText, row.Codice, e);
            }
            if (row.Codice == 51 && !hoursOf51)
                hoursOf51 = hours.back();
            if (row.Codice == 52 && !hoursOf52)
                hoursOf52 = hours.back();
        }
        const auto& reference = referenceVariable_ == 51 ? hoursOf51 : hoursOf52;
        today.reference = reference.value_or("0000");

        // Second pass: 51 first, then the others as imported.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Codice != 51)
                continue;
            const std::string& code = codeOf(codes[i]);
            if (code.empty() || (hoursOf52 && hours[i] == *hoursOf52))
                print(today, "", "0000");
            else
                print(today, code, hours[i]);
            break;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Codice == 51)
                continue;
            const std::string& code = codeOf(codes[i]);
            if (!code.empty())
                print(today, code, hours[i]);
        }
    }

    const std::string& codeOf(const CurrentCodes& c) const {
        return fourthCode_ ? c.CodicePaghe4 : c.CodicePaghe3;
    }

    void print(const Day& day, std::string_view code, const std::string& hours) {
        out_.printLine(day.head + RiempiSpazi(code, 3) + hours + day.reference +
                       std::string(1, day.type));
        ctx_.countRecord();
    }

    ConversionContext& ctx_;
    OutputFile& out_;
    std::string company_;
    int referenceVariable_;
    bool fourthCode_;
};

void writeJlink(ConversionContext& ctx) {
    JlinkWriter(ctx, ctx.createDescribedOutput()).writeAll();
}

// The record-stream style writes the same file after the import, into the file
// the dispatch opened: the lines of a day need all the day's rows, which the
// exported file does not promise to keep together.
void writeJlinkAfterImport(ConversionContext& ctx) {
    if (ctx.output)
        JlinkWriter(ctx, *ctx.output).writeAll();
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerSistemiWriters(WriterRegistry& r) {
    // What the Jlink writers read of the mapping and of the employee.
    const WriterReads jlinkReads = {.codes = CodicePaghe3 | CodicePaghe4,
                                    .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}}};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe Sistemi Spa (TO)",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "Jlink.jlr"},
         .table = TableFile{.name = "Jlink.jlr"},
         .caption = {.rule = CaptionRule::Text, .text = "JLINK.JLR"},
         .reads = jlinkReads},
        {.name = "Paghe Sistemi Spa (TO) Filux",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "Jlink.jlr"},
         .table = TableFile{.name = "Jlink.jlr"},
         .caption = {.rule = CaptionRule::Text, .text = "JLINK.JLR"},
         .reads = jlinkReads},
        {.name = "Paghe Sistemi Spa (TO) Gandor",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "Jlink.jlr"},
         .table = TableFile{.name = "Jlink.jlr"},
         .caption = {.rule = CaptionRule::Text, .text = "JLINK.JLR"},
         .reads = jlinkReads},
        {.name = "Paghe Sistemi Spa (TO) Vecchio",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Jlink.jlr"},
         .caption = {.rule = CaptionRule::Text, .text = "JLINK.JLR"},
         .reads = jlinkReads},
    });
    for (const char* name : {"Paghe Sistemi Spa (TO)", "Paghe Sistemi Spa (TO) Gandor",
                             "Paghe Sistemi Spa (TO) Filux"}) {
        WriterEntry& e = r.entry(name);
        e.workTableWriter = writers::writeJlink;
        e.closingStep = writers::writeJlinkAfterImport;
    }
    r.entry("Paghe Sistemi Spa (TO) Vecchio").closingStep = writers::writeJlinkAfterImport;
}

} // namespace quilvarte::engine
