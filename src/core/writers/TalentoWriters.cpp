// Talento payroll import: the daily attendance book "RSG.txt", the daily totals
// "TPS.txt" and the table of attendance codes "RCU.txt" that Talento needs to
// read the other two; and, for the record-stream style of "Paghe Talento", the
// daily totals written into "PAGHE.TXT" while the results are imported.
//
// Codes of the program: CodiceMeccano is the employee code, CodiceMeccano2 the
// employee's qualification in Talento; CodicePaghe ("Cod. Paghe 1") the code of
// the daily totals; CodicePaghe3 ("Cod. Paghe 3") the code of the book and of
// the code table; CodicePaghe5 ("Cod. Paghe 5") begins with "A" (absence) or
// "P" (presence) and holds "SIOL" for the worked-hour variables.
//
// Head of an employee line (RSG.txt, TPS.txt, PAGHE.TXT):
//
//  pos width content
//    1   5   company: CodClientePagheTotali of the employee, else the
//            "Codice per Paghe" of the window; left-aligned
//    6   2   CodiceMeccano2, left-aligned
//    8   6   CodiceMeccano, right-aligned
//
// "RSG.txt", 76 characters, one line per employee and calendar day:
//
//   1  13   head
//  14   7   the day, "SAAMMGG"
//  21  14   presence item: the third code of variable 51 left-aligned in 10,
//           then its hours on that day ("0000" when the day has none)
//  35  42   three items of the day's other coded rows: third code in 10 and
//           hours; ten blanks and "0000" when not filled
//
// Hours are the result without ":", its characters 2 to 6 (picture mode "22"):
// "008:30" is 0830. A line is written only while the presence code is set.
// Talento keys the line by employee and day: a day with more than three
// further items keeps its one 76-character line with the first three, and the
// others are named to the operator in a warning.
//
// "TPS.txt", 766 characters, one line per employee and day with coded rows:
//
//   1  13   head
//  14   2   month of the period, "MM"
//  16 440   44 places of 10: CodicePaghe left-aligned in 3, a blank, and the
//           hours in hundredths, 4 integer and 2 decimal digits ("008:30" is
//           000850); an empty place is four blanks and "000000"
// 456 120   eight groups "0", "0000000", "0000000"
// 576   1   blank
// 577 190   eleven fields of thirteen zeros separated by blanks, 37 blanks
//
// A day whose rows all lack the first code gives no line. A day with more than
// 44 coded rows keeps them all (the line grows): none is dropped.
//
// "RCU.txt", 76 characters, one line per company and variable with a third code:
//
//   1   5   company code, left-aligned
//   6  10   CodicePaghe3, left-aligned
//  16  30   Descrizione of the variable, left-aligned
//  46   3   CodicePaghe3, left-aligned (cut to 3)
//  49   1   first character of CodicePaghe5 ("A" or "P"), blank when empty
//  50   1   "X" when CodicePaghe5 holds "SIOL", else blank
//  51  26   blanks
//
// The companies of RCU.txt are those that RSG.txt and TPS.txt name: each
// employee's company as the head gives it, in the order the employees come;
// the window's company when there is no employee.
//
// "PAGHE.TXT" (record-stream "Paghe Talento") holds TPS.txt lines made while
// the file is imported: the rows of one employee and date, as they follow one
// another in the exported file, make one line; the company is the window's
// (the stream knows only the line) and the codes are those of the person the
// line names. The line of the last employee and date is written after the
// import.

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

using engine::Allineamento;
using engine::clsDipendente;
using engine::clsFileInput;
using engine::ConversionContext;
using engine::CurrentCodes;
using engine::OutputFile;
using engine::ParsedLine;
using engine::RecordStreamState;
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

constexpr int kPresence = 51;
constexpr std::size_t kRsgFurtherItems = 3;
constexpr std::size_t kTpsPlaces = 44;
constexpr std::size_t kHeadAndMonth = 15; // head 13 and "MM"
constexpr std::size_t kTpsPlace = 10;

/// Where a row is, for the operator: file, employee and day.
std::string where(std::string_view file, std::string_view employee, std::string_view day) {
    std::string w = std::string(file) + ": dipendente " + std::string(employee);
    if (!day.empty())
        w += ", giorno " + std::string(day);
    return w;
}

/// The codes of a variable; a variable missing from the list stops the writer
/// and says where.
CurrentCodes codesFor(ConversionContext& ctx, std::string_view place, int variable,
                      std::int64_t personId) {
    try {
        return ctx.LeggiCodiciVariabile(variable, personId);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(place) + ", variabile " + std::to_string(variable) +
                                 ": " + e.what());
    }
}

std::string companyOf(const ConversionContext& ctx, const clsDipendente& d) {
    return d.CodClientePagheTotali.empty() ? ctx.company().codCliPaghe : d.CodClientePagheTotali;
}

// Positions 1-13 of RSG.txt and TPS.txt.
std::string head(std::string_view company, std::string_view meccano2, std::string_view meccano) {
    return RiempiSpazi(company, 5) + RiempiSpazi(meccano2, 2) +
           RiempiSpazi(meccano, 6, Allineamento::Destra);
}

// Days of the reference month; 0 when nothing was imported.
int daysOfReferenceMonth(const ConversionContext& ctx) {
    const auto month = engine::Date::fromText(ctx.referenceDate());
    return month ? engine::Date::daysInMonth(month->year, month->month) : 0;
}

// ---------------------------------------------------------------------------
// RSG.txt: the daily book

std::string bookHours(std::string_view result) {
    // Picture "22": the result without ":", characters 2 to 6. A result with
    // more hour digits than the export's three still gives four digits.
    return RiempiZeri(
        engine::ConvertiRisultato("22", text::trim(result), false, 0, 0, "", std::nullopt), 4);
}

std::string bookItem(std::string_view code, std::string_view hours) {
    return RiempiSpazi(code, 10) + std::string(hours);
}

void writeRsg(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const std::string file = out.name();
    const int lastDay = daysOfReferenceMonth(ctx);
    const std::string emptyItem = bookItem("", "0000");

    ItemsLeftOut leftOut(file, "la presenza e tre voci");
    for (const auto& d : ctx.dipendenti()) {
        const std::string presenceCode =
            codesFor(ctx, where(file, who(d), ""), kPresence, d.IDPersona).CodicePaghe3;
        const std::string employee = head(companyOf(ctx, d), d.CodiceMeccano2, d.CodiceMeccano);
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= lastDay; ++day) {
            std::string presence = bookItem(presenceCode, "0000");
            std::string further;
            std::size_t count = 0;
            std::vector<const clsFileInput*> overflow;
            for (const auto& row : days[static_cast<std::size_t>(day)]) {
                const CurrentCodes codes =
                    codesFor(ctx, where(file, who(d), row.Dataris), row.Codice, d.IDPersona);
                if (row.Codice == kPresence)
                    presence = bookItem(codes.CodicePaghe3, bookHours(row.risultato));
                else if (!text::trim(codes.CodicePaghe3).empty()) {
                    if (++count > kRsgFurtherItems)
                        overflow.push_back(&row);
                    else
                        further += bookItem(codes.CodicePaghe3, bookHours(row.risultato));
                }
            }
            if (text::trim(text::left(presence, 10)).empty())
                continue;
            const std::string date = engine::FormattaData(ctx.referenceDate(), day, "SAAMMGG");
            for (; count < kRsgFurtherItems; ++count)
                further += emptyItem;
            out.printLine(employee + date + presence + further);
            ctx.countRecord();
            // Only a line that is written loses items.
            for (const clsFileInput* row : overflow)
                leftOut.add(d, row->Dataris, *row);
        }
    }
    leftOut.tell(ctx);
}

// ---------------------------------------------------------------------------
// TPS.txt: the daily totals

std::string totalsPlace(std::string_view code, std::string_view result) {
    return RiempiSpazi(code, 3) + " " +
           RiempiZeri(engine::ConvertiRisultato("DaOreAOre", text::trim(result), true, 4, 2, "",
                                                std::nullopt),
                      6);
}

// Positions 456-766: the fixed zero groups after the item places.
const std::string& totalsTail() {
    static const std::string tail = [] {
        std::string t;
        for (int g = 0; g < 8; ++g)
            t += "0" + std::string(7, '0') + std::string(7, '0');
        t += " ";
        for (int f = 0; f < 11; ++f)
            t += (f ? " " : "") + std::string(13, '0');
        return t + std::string(37, ' ');
    }();
    return tail;
}

// Completes a line that holds the head, the month and its items.
std::string completeTotalsLine(std::string line, std::size_t items) {
    for (; items < kTpsPlaces; ++items)
        line += "    000000";
    return line + totalsTail();
}

void writeTps(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const std::string file = out.name();
    const int lastDay = daysOfReferenceMonth(ctx);

    for (const auto& d : ctx.dipendenti()) {
        const std::string start = head(companyOf(ctx, d), d.CodiceMeccano2, d.CodiceMeccano) +
                                  engine::FormattaData(ctx.referenceDate(), 1, "MM");
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= lastDay; ++day) {
            std::string line = start;
            std::size_t items = 0;
            for (const auto& row : days[static_cast<std::size_t>(day)]) {
                const CurrentCodes codes =
                    codesFor(ctx, where(file, who(d), row.Dataris), row.Codice, d.IDPersona);
                if (text::trim(codes.CodicePaghe).empty())
                    continue;
                line += totalsPlace(codes.CodicePaghe, row.risultato);
                ++items;
            }
            if (items == 0)
                continue;
            out.printLine(completeTotalsLine(std::move(line), items));
            ctx.countRecord();
        }
    }
}

// ---------------------------------------------------------------------------
// RCU.txt: the code table

std::vector<std::string> companiesOfTheEmployees(ConversionContext& ctx) {
    std::vector<std::string> companies;
    for (const auto& d : ctx.dipendenti()) {
        std::string company(text::trim(companyOf(ctx, d)));
        bool known = false;
        for (const auto& c : companies)
            known = known || c == company;
        if (!known)
            companies.push_back(std::move(company));
    }
    if (companies.empty())
        companies.emplace_back(text::trim(ctx.company().codCliPaghe));
    return companies;
}

void writeRcu(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();

    struct Variable {
        int number = 0;
        std::string description;
    };
    std::vector<Variable> variables;
    auto q = ctx.db().query("SELECT VARIABILE, Descrizione FROM LISTA_VARIABILI "
                            "ORDER BY VARIABILE");
    while (q.step())
        variables.push_back({static_cast<int>(q.integer(0)), q.isNull(1) ? "" : q.text(1)});

    for (const auto& company : companiesOfTheEmployees(ctx)) {
        for (const auto& v : variables) {
            // The table holds the codes of the installation, not of a person.
            const CurrentCodes codes = codesFor(ctx, out.name(), v.number, 0);
            if (codes.CodicePaghe3.empty())
                continue;
            const std::string_view kind = text::left(codes.CodicePaghe5, 1);
            const bool worked = codes.CodicePaghe5.find("SIOL") != std::string::npos;
            out.printLine(RiempiSpazi(company, 5) + RiempiSpazi(codes.CodicePaghe3, 10) +
                          RiempiSpazi(v.description, 30) + RiempiSpazi(codes.CodicePaghe3, 3) +
                          (kind.empty() ? std::string(" ") : std::string(kind)) +
                          (worked ? "X" : " ") + std::string(26, ' '));
            ctx.countRecord();
        }
    }
}

// ---------------------------------------------------------------------------
// PAGHE.TXT: the daily totals of the record-stream style

// Prints the line of the previous employee and date when it holds an item.
void printHeldTotals(ConversionContext& ctx) {
    RecordStreamState& s = ctx.stream;
    const std::size_t length = text::charCount(s.buffer);
    if (ctx.output && length > kHeadAndMonth) {
        ctx.output->printLine(
            completeTotalsLine(std::move(s.buffer), (length - kHeadAndMonth) / kTpsPlace));
        ++s.count;
        ctx.ui.setLabel(engine::Label::nrecord, std::to_string(s.count));
        ctx.ui.processEvents();
    }
    s.buffer.clear();
}

// Writes the line itself when the employee or the date changes; the import
// never prints it (the step never says "ready").
bool totalsFromLine(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
    const std::string key = row.NumeroBadge + "|" + std::to_string(row.IDDipendente) + "|" +
                            row.CodiceMeccano + "|" + row.Dataris;
    if (key != s.lastEmployeeKey || s.buffer.empty()) {
        printHeldTotals(ctx);
        s.lastEmployeeKey = key;
        s.buffer = head(ctx.company().codCliPaghe, row.CodiceMeccano2, row.CodiceMeccano) +
                   engine::FormattaData(ctx.referenceDate(), 1, "MM");
    }
    const std::string employee =
        std::string(text::trim(row.Nominativo)) + " (badge " + row.NumeroBadge + ")";
    const CurrentCodes codes = codesFor(ctx, where(streamFileName(ctx), employee, row.Dataris),
                                        row.Codice, row.IDDipendente);
    if (!text::trim(codes.CodicePaghe).empty())
        s.buffer += totalsPlace(codes.CodicePaghe, row.risultato);
    return false;
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerTalentoWriters(WriterRegistry& r) {
    // The monthly writers read the monthly code.
    const WriterReads monthlyReads = {.codes = CodicePaghe,
                                      .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                                   EmployeeNeed{EmployeeField::CodiceMeccano2}}};
    // The daily writers read the daily code.
    const WriterReads dailyReads = {.codes = CodicePaghe3,
                                    .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                                 EmployeeNeed{EmployeeField::CodiceMeccano2}}};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe Talento",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "PAGHE.TXT"},
         .caption = {.rule = CaptionRule::Text, .text = "PAGHE.TXT"},
         .reads = monthlyReads},
        {.name = "Paghe Talento Lul",
         .catalogueFlag = '1',
         .table = TableFile{.name = "RSG.txt"},
         .reads = dailyReads},
        {.name = "Paghe Talento RCU",
         .catalogueFlag = '1',
         .table = TableFile{.name = "RCU.txt"},
         .reads = dailyReads},
        {.name = "Paghe Talento TPS",
         .catalogueFlag = '1',
         .table = TableFile{.name = "TPS.txt"},
         .reads = monthlyReads},
    });
    r.entry("Paghe Talento Lul").workTableWriter = writers::writeRsg;
    r.entry("Paghe Talento TPS").workTableWriter = writers::writeTps;
    r.entry("Paghe Talento RCU").workTableWriter = writers::writeRcu;
    WriterEntry& stream = r.entry("Paghe Talento");
    stream.recordStep = writers::totalsFromLine;
    stream.closingStep = writers::printHeldTotals;
}

} // namespace quilvarte::engine
