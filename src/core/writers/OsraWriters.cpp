// OSRA payroll writers: the monthly attendance record ("RILE01.txt" and its
// copies), the expense record ("RILE02.txt") and the semicolon-separated daily
// attendance book ("OsraLibro.txt").
//
// Every record is one line ended by CR LF; positions are 1-based.
//
// The meaning of the codes in this family: CodiceMeccano is the employee code,
// CodiceMeccano2 holds "PT" for a part-timer; Codice Paghe 1 is the code of the
// monthly totals, Codice Paghe 3 the code of the book's daily lines, Codice
// Paghe 4 the code of blue-collar workers in the monthly record and of the
// part-timers' supplementary hours (variable 53) in the book.
//
// Expense record ("RILE02.txt" of "Paghe OSRA Nota Spese", 560 characters)
// ----------------------------------------------------------------------------
//  pos width content
//    1   3   company: CodClientePagheTotali of the employee, else the "Codice
//            per Paghe" of the window; zero-filled
//    4  10   CodiceMeccano, zero-filled
//   14  19   blanks
//   33   3   branch ("Filiale:"), zero-filled
//   36  15   blanks
//   51 360   40 amounts of 9 digits: the first is the month's expenses, 7
//            integer and 2 decimal digits; the others "000000000"
//  411 150   blanks
// One line per employee with an expense amount above 0, and only when the
// window names an expense code.
//
// Attendance book ("OsraLibro.txt", semicolon-separated)
// ----------------------------------------------------------------------------
//  daily line:  CCCCCC;;01;MMMMMMMMMM;AAAAMMGG;code;value;kind
//  legend line: CCCCCC;;05;code;description;;;class
//   CCCCCC  company: CodiceProgrammaPaghe of the employee, else the "Codice per
//           Paghe" of the window; left-aligned in 6
//   M..M    CodiceMeccano, zero-filled to 10
//   code    Codice Paghe 3; Codice Paghe 4 for a part-timer's variable 53 when
//           there is one. A row without Codice Paghe 3 gives no line.
//   value   kind "02" (hours, variables below 100): the result by the daily
//           conversion mode, 2 + 2 digits, no separator ("In centesimi" turns
//           minutes into hundredths); kind "05" (variables from 100 up): the
//           count as whole days, "DaGiorniAGiorniLul", 2 + 2 digits
//   class   "0010" for 51 and 52, "1000" for the others; the overtime
//           variables 53-58 add a line "0020" when full-timers have them and a
//           line "0030" described "Ore Supplementari", with the part-timers'
//           code, when part-timers have them
// Companies in order of first appearance in the employee list; each company's
// daily lines (employee, day 1-31, import order) are followed by the legend of
// the variables those lines used, by variable number. A ";" in a description
// would move the fields that follow it, so it is written as ",".
//
// Monthly record ("RILE01.txt", 640 characters, one per employee)
// ----------------------------------------------------------------------------
//  pos width content
//    1   3   "001"; "Paghe OSRA Nuovo": the first three characters of the
//            "Codice per Paghe" (a shorter code zero-filled)
//    4  10   employee code, left-aligned: CodiceMeccano; CodiceMeccano2 at the
//            installations 4005 and 23633
//   14  19   blanks
//   33   3   "000"
//   36  15   zeros
//   51   4   variable 101: its value's first three digits and "0"
//   55   4   variable 101: the value's last four digits for a blue-collar
//            worker, else "2600"; "2600" from the start at installation 4005
//   59   4   variable 115: its value's last four digits
//   63  12   zeros
//   75   5   variable 73
//   80   5   variable 51 for a blue-collar worker, else 20800
//   85   5   the same again
//   90   1   Saturdays in the month
//   91   4   blanks
//   95 480   40 item slots of 12: item code (3), "0000", value (5); a slot
//            of twelve zeros is free
//  575  26   blanks
//  601  16   zeros
//  617   1   blank
//  618   5   zeros
//  623  18   blanks
// Item code: the numeric payroll code plus 1000, last three digits; Codice
// Paghe 4 for a blue-collar worker, else Codice Paghe 1. A variable without
// that code changes nothing; so does one whose code is no number, which the
// operator is told of once per run. A blue-collar worker's Funzione holds "OPERAIO"
// ("Paghe OSRA") or "OPERA" (the other builders); for 51 and 101 "EQUIPARATO"
// counts as well.
// Value (5 digits, hundredths): variable 1 whole days of 8 hours ("ddd00");
// 114 a decimal number; 71 and from 101 up a count ("nnn00"); the others hours
// and hundredths ("008:30" is 00850). A negative result gives its magnitude.
// The variables listed in "trasforma.ini" ("Paghe OSRA Nuova Orsa M.", "Paghe
// OSRA Orvendal") are days of 8 hours with hundredths (4 hours are 00050).
//
// Two ways to fill the record:
//  - place ("Paghe OSRA", "Paghe OSRA Nuovo", and the totals pass of "Paghe
//    OSRA Nuova Orsa M." and "Paghe OSRA Orvendal"): each input record takes
//    the first free slot, and overwrites the fields of 51, 73, 101 and 115;
//  - sum (the daily pass of those two, and "Paghe OSRA Mensile"): a variable
//    whose item code already has a slot, and the fields of 51, 73, 101 and 115,
//    add the new value to the one there, so a daily file gives the month's
//    totals. On a totals file, one line per employee and variable, both ways
//    give the same record.
// When the forty slots are taken, the variable is left out and the operator
// is told which one.
//
// Programs and files
// ----------------------------------------------------------------------------
//  record stream (the dispatch opens the file; the record of an employee is
//  printed when the next employee's first line arrives, the last one after the
//  import):
//    "Paghe OSRA", "Paghe OSRA Nuovo"         RILE01.txt (RILE02.txt in a
//                                             second pass), place
//    "Paghe OSRA Nuova Orsa M.",              RILE01.txt sum; RILE02.txt (the
//    "Paghe OSRA Orvendal"                    totals of the second pass) place
//    "Paghe OSRA Mensile"                     RILE01.txt, sum
//    "Paghe OSRA Libro"                       the book, into OSRALIBRO.CSV
//  work table:
//    "Paghe OSRA Mensile"                     Rstorc.txt, the monthly record by
//                                             the employee list, sum; an
//                                             employee without a mapped
//                                             variable gets no record
//    "Paghe OSRA Nota Spese"                  RILE02.txt, expense record
//    "Paghe OSRA Libro"                       OsraLibro.txt, the book

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/OneOf.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "shell/WorkSchema.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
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

std::string upperTrimmed(std::string_view s) {
    return text::toUpper(text::trim(s));
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

using writers::who; // the employee; this file adds the imported line

std::string who(const ParsedLine& row) {
    return std::string(text::trim(row.Nominativo)) + " (badge " +
           std::string(text::trim(row.NumeroBadge)) + ")";
}

// Adds whose row failed to an error that stops the writer.
[[noreturn]] void failOn(std::string_view file, std::string_view employee, std::string_view date,
                         int variable, const std::exception& e) {
    std::string where = std::string(file) + ": dipendente " + std::string(employee);
    if (!date.empty())
        where += ", giorno " + std::string(date);
    where += ", variabile " + std::to_string(variable);
    throw std::runtime_error(where + ": " + e.what());
}

// ---------------------------------------------------------------------------
// Expense record ("RILE02.txt")

std::string expenseRecord(const ConversionContext& ctx, const clsDipendente& d) {
    const std::string& company =
        d.CodClientePagheTotali.empty() ? ctx.company().codCliPaghe : d.CodClientePagheTotali;
    std::string amounts = engine::FormattaCifre(d.importospesa, 7, 2);
    for (int slot = 2; slot <= 40; ++slot)
        amounts += "000000000";
    return RiempiZeri(company, 3) + RiempiZeri(d.CodiceMeccano, 10) + std::string(19, ' ') +
           RiempiZeri(ctx.company().filiale, 3) + std::string(15, ' ') + amounts +
           std::string(150, ' ');
}

void writeExpenses(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    if (text::trim(ctx.company().newSpesa).empty()) {
        ctx.warnConversion(out.name() + ": manca il codice delle spese nella finestra principale, "
                                        "nessuna spesa scritta");
        return;
    }
    if (!engine::MeseDelleSpese(ctx.expensesDate))
        ctx.warnConversion(out.name() +
                           ": manca la data delle spese, nessun importo del mese letto");
    for (const auto& d : ctx.dipendenti()) {
        if (d.importospesa <= 0)
            continue;
        out.printLine(expenseRecord(ctx, d));
        ctx.countRecord();
    }
}

// ---------------------------------------------------------------------------
// Attendance book ("OsraLibro.txt")

std::string bookCompany(const ConversionContext& ctx, const clsDipendente& d) {
    return companyCode(ctx, d);
}

bool bookPartTime(const ConversionContext& ctx, const clsDipendente& d) {
    if (ctx.customer() == 26500)
        return d.PartTime;
    return upperTrimmed(d.CodiceMeccano2) == "PT";
}

// What the legend of one variable needs to know about the company's daily lines.
struct LegendUse {
    std::string code;         // Codice Paghe 3
    std::string partTimeCode; // the code the part-timers' lines carried
    bool fullTime = false;
    bool partTime = false;
};

std::string bookDescription(const ConversionContext& ctx, int variable) {
    std::string description(text::trim(ctx.session.codes[variable].description));
    std::replace(description.begin(), description.end(), ';', ',');
    return description;
}

class BookWriter {
public:
    BookWriter(ConversionContext& ctx, OutputFile& out)
        : ctx_(ctx), out_(out), fileName_(out.name()) {}

    void writeAll() {
        const auto& employees = ctx_.dipendenti();
        std::vector<std::string> companies;
        for (const auto& d : employees) {
            std::string c = bookCompany(ctx_, d);
            if (std::find(companies.begin(), companies.end(), c) == companies.end())
                companies.push_back(std::move(c));
        }
        for (const auto& company : companies) {
            std::map<int, LegendUse> legend;
            for (const auto& d : employees)
                if (bookCompany(ctx_, d) == company)
                    writeEmployee(company, d, legend);
            writeLegend(company, legend);
        }
    }

private:
    void writeEmployee(const std::string& company, const clsDipendente& d,
                       std::map<int, LegendUse>& legend) {
        const bool partTime = bookPartTime(ctx_, d);
        std::optional<std::optional<double>> base; // read at the first row that needs it
        const auto days = rowsByDay(ctx_, d);
        for (int day = 1; day <= 31; ++day) {
            for (const auto& row : days[static_cast<std::size_t>(day)]) {
                try {
                    const CurrentCodes codes = ctx_.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                    if (codes.CodicePaghe3.empty())
                        continue;
                    const bool supplementary =
                        partTime && row.Codice == 53 && !codes.CodicePaghe4.empty();
                    const std::string& code =
                        supplementary ? codes.CodicePaghe4 : codes.CodicePaghe3;
                    if (!base)
                        base = ctx_.readers().BasecalcFerie(d.IDPersona);
                    const bool count = row.Codice >= 100;
                    const std::string value =
                        count ? engine::ConvertiRisultato("DaGiorniAGiorniLul", row.risultato,
                                                          false, 2, 2, "", *base)
                              : RiempiZeri(engine::ConvertiRisultato(
                                               codes.ConversioneRisultato, row.risultato,
                                               ctx_.company().centesimi, 2, 2, "", *base),
                                           4);
                    out_.printLine(RiempiSpazi(company, 6) + ";;01;" +
                                   RiempiZeri(d.CodiceMeccano, 10) + ";" +
                                   engine::FormattaData(ctx_.referenceDate(), day, "AAAAMMGG") +
                                   ";" + code + ";" + value + ";" + (count ? "05" : "02"));
                    LegendUse& use = legend[row.Codice];
                    use.code = codes.CodicePaghe3;
                    if (partTime) {
                        use.partTime = true;
                        use.partTimeCode = code;
                    } else {
                        use.fullTime = true;
                    }
                } catch (const std::exception& e) {
                    failOn(fileName_, who(d), row.Dataris, row.Codice, e);
                }
                ctx_.countRecord();
            }
        }
    }

    void writeLegendLine(const std::string& company, const std::string& code,
                         const std::string& description, std::string_view kind) {
        out_.printLine(RiempiSpazi(company, 6) + ";;05;" + code + ";" + description + ";;;" +
                       std::string(kind));
    }

    void writeLegend(const std::string& company, const std::map<int, LegendUse>& legend) {
        for (const auto& [variable, use] : legend) {
            const std::string description = bookDescription(ctx_, variable);
            writeLegendLine(company, use.code, description,
                            variable == 51 || variable == 52 ? "0010" : "1000");
            if (variable < 53 || variable > 58)
                continue;
            if (use.fullTime)
                writeLegendLine(company, use.code, description, "0020");
            if (use.partTime)
                writeLegendLine(company, use.partTimeCode, "Ore Supplementari", "0030");
        }
    }

    ConversionContext& ctx_;
    OutputFile& out_;
    std::string fileName_;
};

void writeBook(ConversionContext& ctx) {
    BookWriter(ctx, ctx.createDescribedOutput()).writeAll();
}

// The record-stream "Paghe OSRA Libro": the same book, after the import, into
// the file the dispatch opened.
void writeBookAfterImport(ConversionContext& ctx) {
    if (ctx.output)
        BookWriter(ctx, *ctx.output).writeAll();
}

// ---------------------------------------------------------------------------
// Monthly record ("RILE01.txt")

constexpr std::size_t kMonthlyLength = 640;
constexpr std::size_t kFirstSlot = 95;
constexpr std::size_t kSlotLength = 12;
constexpr int kSlots = 40;

enum class Filling { Place, Sum };

// What tells the builders of the monthly record apart.
struct MonthlyRules {
    std::string fileName;
    std::string company;             // positions 1-3
    bool secondEmployeeCode = false; // installations 4005 and 23633
    bool fullMonthAt55 = false;      // installation 4005: "2600" from the start
    std::string_view blueCollarMark = "OPERA";
    Filling filling = Filling::Place;
    const std::vector<int>* transformed = nullptr; // "trasforma.ini"
};

MonthlyRules monthlyRules(const ConversionContext& ctx, std::string fileName, Filling filling) {
    MonthlyRules r;
    r.fileName = std::move(fileName);
    r.company = "001";
    if (ctx.program == "Paghe OSRA Nuovo") {
        // A code shorter than three characters is zero-filled: the record keeps
        // its length.
        const std::string_view code = text::left(ctx.company().codCliPaghe, 3);
        r.company = text::charCount(code) < 3 ? RiempiZeri(code, 3) : std::string(code);
    }
    r.secondEmployeeCode = isOneOf(ctx.customer(), {4005, 23633});
    r.fullMonthAt55 = ctx.customer() == 4005;
    r.blueCollarMark = ctx.program == "Paghe OSRA" ? "OPERAIO" : "OPERA";
    r.filling = filling;
    r.transformed = &ctx.transformedVariables;
    return r;
}

// The Saturdays of the month of a "GG/MM/AA" date.
int saturdaysOfMonth(std::string_view dataris) {
    const auto month = text::parseInteger(text::mid(dataris, 4, 2));
    const auto year = text::parseInteger(text::mid(dataris, 7, 2));
    if (text::charCount(dataris) != 8 || !month || !year || *month < 1 || *month > 12 || *year < 0)
        throw std::runtime_error("data del risultato non valida (\"" + std::string(dataris) +
                                 "\")");
    return engine::saturdaysInMonth(engine::Date::yearOfTwoDigits(static_cast<int>(*year)),
                                    static_cast<int>(*month));
}

std::string employeeField(std::string_view code) {
    return RiempiSpazi(code, 10);
}

std::string startMonthlyRecord(const MonthlyRules& rules, const std::string& employee,
                               int saturdays) {
    std::string r;
    r.reserve(kMonthlyLength + 8);
    r += rules.company;                          //   1- 3
    r += employee;                               //   4-13
    r += std::string(19, ' ');                   //  14-32
    r += "000";                                  //  33-35
    r += std::string(15, '0');                   //  36-50
    r += "0000";                                 //  51-54 variable 101
    r += rules.fullMonthAt55 ? "2600" : "0000";  //  55-58 variable 101
    r += std::string(16, '0');                   //  59-74 (59-62 variable 115)
    r += std::string(15, '0');                   //  75-89 variables 73 and 51
    r += std::to_string(saturdays % 10);         //  90
    r += std::string(4, ' ');                    //  91-94
    r += std::string(kSlots * kSlotLength, '0'); //  95-574 item slots
    r += std::string(26, ' ');                   // 575-600
    r += std::string(16, '0');                   // 601-616
    r += ' ';                                    // 617
    r += "00000";                                // 618-622
    r += std::string(18, ' ');                   // 623-640
    return r;
}

// Characters pos to pos + width - 1 of the record.
std::string_view field(const std::string& record, std::size_t pos, std::size_t width) {
    return text::mid(record, pos, width);
}

// Writes `value` over the record from position pos (the record's employee code
// may hold letters of more than one byte, so positions count characters).
void put(std::string& record, std::size_t pos, std::string_view value) {
    const std::size_t from = text::byteOffset(record, pos - 1);
    const std::size_t to = text::byteOffset(record, pos - 1 + text::charCount(value));
    record.replace(from, to - from, value);
}

std::int64_t numberIn(std::string_view digits) {
    return text::parseInteger(digits).value_or(0);
}

// The three-digit item code of a payroll code: its number plus 1000, last
// three digits. Nothing for a code that is no number: it has no item.
std::optional<std::string> itemCode(std::string_view payrollCode) {
    const auto n = text::parseInteger(text::trim(payrollCode));
    if (!n || *n < 0)
        return std::nullopt;
    return std::string(text::right(std::to_string(*n + 1000), 3));
}

std::string unusableCodeMessage(std::string_view fileName, int variable,
                                std::string_view payrollCode) {
    return std::string(fileName) + ": variabile " + std::to_string(variable) +
           ": il codice paghe \"" + std::string(text::trim(payrollCode)) +
           "\" non è un numero, la variabile non viene scritta";
}

// The value of a variable in hundredths, as its five digits show it.
std::int64_t monthlyValue(const MonthlyRules& rules, int variable, std::string_view result) {
    std::string r(text::trim(result));
    // The fields have no room for a sign: a negative result gives its magnitude.
    if (!r.empty() && r.front() == '-')
        r.erase(0, 1);
    const std::size_t colon = r.find(':');
    auto hoursAndMinutes = [&]() -> std::pair<std::int64_t, std::int64_t> {
        if (colon == std::string::npos)
            return {static_cast<std::int64_t>(text::valueOf(r)), 0};
        return {static_cast<std::int64_t>(text::valueOf(r.substr(0, colon))),
                static_cast<std::int64_t>(text::valueOf(r.substr(colon + 1, 2)))};
    };

    if (rules.transformed && std::find(rules.transformed->begin(), rules.transformed->end(),
                                       variable) != rules.transformed->end()) {
        // Days of 8 hours, with hundredths.
        auto [h, m] = hoursAndMinutes();
        return (h * 60 + m) * 100 / 480;
    }
    if (variable == 1) // whole days of 8 hours
        return hoursAndMinutes().first / 8 * 100;
    if (variable == 114) {
        // A decimal number: the whole part and two decimals. "12." is twelve and
        // ".5" a half, so they give 01200 and 00050; writing 00000 for the first,
        // or a four-character "0005" for the second, would lose the quantity or
        // shift the record.
        const std::size_t point = r.find('.');
        if (point == std::string::npos)
            return static_cast<std::int64_t>(text::valueOf(r)) * 100;
        std::string decimals;
        for (char c : r.substr(point + 1))
            if (c >= '0' && c <= '9' && decimals.size() < 2)
                decimals += c;
        decimals.resize(2, '0');
        return static_cast<std::int64_t>(text::valueOf(r.substr(0, point))) * 100 +
               numberIn(decimals);
    }
    if (variable == 71 || variable >= 101) {
        // A count: its digits as a number, without the ":" of the export's "000:03".
        std::string digits = r;
        std::erase(digits, ':');
        return static_cast<std::int64_t>(std::trunc(text::valueOf(digits))) * 100;
    }
    auto [h, m] = hoursAndMinutes();
    return h * 100 + (m * 10 / 6) % 100;
}

std::string fiveDigits(std::int64_t value) {
    return RiempiZeri(value, 5);
}

// Puts one variable into the record. Returns false when it found no room.
bool placeVariable(std::string& record, const MonthlyRules& rules, int variable,
                   const std::string& code, std::int64_t value, std::string_view function) {
    const bool sum = rules.filling == Filling::Sum;
    const bool blueCollar =
        contains(function, rules.blueCollarMark) || contains(function, "EQUIPARATO");
    switch (variable) {
    case 51: {
        if (!blueCollar) {
            put(record, 80, "2080020800");
            return true;
        }
        const std::string total = fiveDigits((sum ? numberIn(field(record, 80, 5)) : 0) + value);
        put(record, 80, total + total);
        return true;
    }
    case 73:
        put(record, 75, fiveDigits((sum ? numberIn(field(record, 75, 5)) : 0) + value));
        return true;
    case 101: {
        const std::string total =
            fiveDigits((sum ? numberIn(field(record, 51, 3)) * 100 : 0) + value);
        put(record, 51, total.substr(0, 3) + "0");
        put(record, 55, blueCollar ? total.substr(1) : "2600");
        return true;
    }
    case 115:
        put(record, 59, fiveDigits((sum ? numberIn(field(record, 59, 4)) : 0) + value).substr(1));
        return true;
    default:
        break;
    }
    const std::string freeSlot(kSlotLength, '0');
    std::optional<std::size_t> free;
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::size_t pos = kFirstSlot + static_cast<std::size_t>(slot) * kSlotLength;
        const std::string_view held = field(record, pos, kSlotLength);
        if (sum && text::left(held, 3) == code && held != freeSlot) {
            put(record, pos + 7, fiveDigits(numberIn(text::mid(held, 8, 5)) + value));
            return true;
        }
        if (held == freeSlot && !free) {
            free = pos;
            if (!sum)
                break;
        }
    }
    if (!free)
        return false;
    put(record, *free, code + "0000" + fiveDigits(value));
    return true;
}

// Puts a variable with its numeric item code into the record, or tells the
// operator that the forty slots are taken.
void addVariable(ConversionContext& ctx, std::string& record, const MonthlyRules& rules,
                 int variable, const std::string& code, std::string_view result,
                 std::string_view function, std::string_view employee) {
    const std::int64_t value = monthlyValue(rules, variable, result);
    if (!placeVariable(record, rules, variable, code, value, function))
        ctx.warnConversion(
            rules.fileName + ": dipendente " + std::string(employee) + ", variabile " +
            std::to_string(variable) +
            ": le 40 voci del record sono tutte occupate, la variabile non è scritta");
}

Filling passFilling(const ConversionContext& ctx) {
    // The daily file of the first pass is summed into the month; the totals of
    // the second pass are placed as they come.
    return ctx.secondPass ? Filling::Place : Filling::Sum;
}

bool holdsRecord(const std::string& buffer) {
    return !text::trim(buffer).empty();
}

void printHeldRecord(ConversionContext& ctx, RecordStreamState& s) {
    if (holdsRecord(s.buffer) && ctx.output)
        ctx.output->printLine(s.buffer);
    s.buffer.assign(14, ' ');
}

// The per-record step of the monthly record: an employee's record is started
// at the first line of the employee and printed at the first line of the next.
bool monthlyRecordStep(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s,
                       const MonthlyRules& rules) {
    try {
        const std::string employee =
            employeeField(rules.secondEmployeeCode ? row.CodiceMeccano2 : row.CodiceMeccano);
        if (text::trim(employee).empty()) {
            ctx.warnConversion(rules.fileName + ": dipendente " + who(row) + ", giorno " +
                               row.Dataris + ", variabile " + std::to_string(row.Codice) +
                               ": manca il codice del dipendente, la riga non è scritta");
            return false;
        }
        if (holdsRecord(s.buffer) && field(s.buffer, 4, 10) != employee)
            printHeldRecord(ctx, s);
        if (!holdsRecord(s.buffer)) {
            s.buffer = startMonthlyRecord(rules, employee, saturdaysOfMonth(row.Dataris));
            ++s.count;
            ctx.ui.setLabel(engine::Label::nrecord, std::to_string(s.count));
        }
        const std::string function = upperTrimmed(row.Funzione);
        const auto& codes = ctx.session.codes[row.Codice];
        const std::string& code =
            contains(function, rules.blueCollarMark) ? codes.codicePaghe4 : codes.codicePaghe;
        // No code, or one that is no number: the variable changes nothing. The
        // operator hears of the code once, and only when a row needs it.
        if (code.empty())
            return false;
        const auto item = itemCode(code);
        if (!item) {
            if (s.variablesWarned.insert(row.Codice).second)
                ctx.warnConversion(unusableCodeMessage(rules.fileName, row.Codice, code));
            return false;
        }
        addVariable(ctx, s.buffer, rules, row.Codice, *item, row.risultato, function, who(row));
    } catch (const std::exception& e) {
        failOn(rules.fileName, who(row), row.Dataris, row.Codice, e);
    }
    // The step prints the records itself.
    return false;
}

// The work-table "Paghe OSRA Mensile": the monthly record of each employee of
// the list, from the employee's rows of the work table.
void writeRstorc(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const MonthlyRules rules = monthlyRules(ctx, out.name(), Filling::Sum);
    std::optional<int> saturdays;
    std::set<int> unusable; // variables whose code is no number, reported once
    for (const auto& d : ctx.dipendenti()) {
        const std::string function = upperTrimmed(d.Funzione);
        const std::string employee =
            employeeField(rules.secondEmployeeCode ? d.CodiceMeccano2 : d.CodiceMeccano);
        std::string record; // started at the first variable with a code
        for (const auto& row :
             ctx.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
            try {
                const CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                const std::string& code = contains(function, rules.blueCollarMark)
                                              ? codes.CodicePaghe4
                                              : codes.CodicePaghe;
                if (code.empty())
                    continue;
                const auto item = itemCode(code);
                if (!item) {
                    if (unusable.insert(row.Codice).second)
                        ctx.warnConversion(unusableCodeMessage(rules.fileName, row.Codice, code));
                    continue;
                }
                if (record.empty()) {
                    if (!saturdays)
                        saturdays = saturdaysOfMonth(ctx.referenceDate());
                    record = startMonthlyRecord(rules, employee, *saturdays);
                }
                addVariable(ctx, record, rules, row.Codice, *item, row.risultato, function, who(d));
            } catch (const std::exception& e) {
                failOn(rules.fileName, who(d), row.Dataris, row.Codice, e);
            }
        }
        if (record.empty())
            continue;
        out.printLine(record);
        ctx.countRecord();
    }
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerOsraWriters(WriterRegistry& r) {
    // What the writers of the monthly record read: item numbers, the worker code for workers.
    const WriterReads monthlyRecordReads = {
        .codes = CodicePaghe,
        .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}},
        .numericCodes = true,
        .workerCodes = CodicePaghe4};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe OSRA",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "RILE01.txt", .secondRunName = "RILE02.txt"},
         .import = ImportRules{.blankBufferWidth = 14},
         .caption = {.rule = CaptionRule::Text,
                     .text = "RILE01.txt",
                     .secondRunText = "RILE02.txt"},
         .reads = monthlyRecordReads,
         .variants = {{.customer = 4005, .import = ImportRules{}}}},
        {.name = "Paghe OSRA Libro",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "OSRALIBRO.CSV"},
         .table = TableFile{.name = "OsraLibro.txt"},
         .caption = {.rule = CaptionRule::Text, .text = "OSRALIBRO.CSV"},
         .reads = {.codes = CodicePaghe3 | CodicePaghe4,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                EmployeeNeed{EmployeeField::CompanyCode}},
                   .convertsByMode = true}},
        {.name = "Paghe OSRA Mensile",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "RILE01.txt"},
         .table = TableFile{.name = "Rstorc.txt"},
         .caption = {.rule = CaptionRule::Text, .text = "RILE01.txt"},
         .reads = monthlyRecordReads},
        {.name = "Paghe OSRA Nota Spese",
         .catalogueFlag = '1',
         .table = TableFile{.name = "RILE02.txt"}},
        {.name = "Paghe OSRA Nuova Orsa M.",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "RILE01.txt", .secondRunName = "RILE02.txt"},
         .caption = {.rule = CaptionRule::Text,
                     .text = "RILE01.txt",
                     .secondRunText = "RILE02.txt"},
         .reads = monthlyRecordReads},
        {.name = "Paghe OSRA Nuovo",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "RILE01.txt", .secondRunName = "RILE02.txt"},
         .import = ImportRules{.blankBufferWidth = 14},
         .caption = {.rule = CaptionRule::Text,
                     .text = "RILE01.txt",
                     .secondRunText = "RILE02.txt"},
         .reads = monthlyRecordReads},
        {.name = "Paghe OSRA Orvendal",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "RILE01.txt", .secondRunName = "RILE02.txt"},
         .caption = {.rule = CaptionRule::Text,
                     .text = "RILE01.txt",
                     .secondRunText = "RILE02.txt"},
         .reads = monthlyRecordReads},
    });
    using namespace writers;
    // Work-table writers.
    r.entry("Paghe OSRA Nota Spese").workTableWriter = writeExpenses;
    r.entry("Paghe OSRA Libro").workTableWriter = writeBook;
    r.entry("Paghe OSRA Mensile").workTableWriter = writeRstorc;

    // Record stream: the monthly record, one per employee.
    r.entry("Paghe OSRA").recordStep = [](ConversionContext& ctx, const ParsedLine& row,
                                          RecordStreamState& s) {
        return monthlyRecordStep(ctx, row, s,
                                 monthlyRules(ctx, streamFileName(ctx), Filling::Place));
    };
    r.entry("Paghe OSRA Nuovo").recordStep = [](ConversionContext& ctx, const ParsedLine& row,
                                                RecordStreamState& s) {
        return monthlyRecordStep(ctx, row, s,
                                 monthlyRules(ctx, streamFileName(ctx), Filling::Place));
    };
    for (const char* name : {"Paghe OSRA Nuova Orsa M.", "Paghe OSRA Orvendal"})
        r.entry(name).recordStep = [](ConversionContext& ctx, const ParsedLine& row,
                                      RecordStreamState& s) {
            return monthlyRecordStep(ctx, row, s,
                                     monthlyRules(ctx, streamFileName(ctx), passFilling(ctx)));
        };
    r.entry("Paghe OSRA Mensile").recordStep = [](ConversionContext& ctx, const ParsedLine& row,
                                                  RecordStreamState& s) {
        return monthlyRecordStep(ctx, row, s, monthlyRules(ctx, streamFileName(ctx), Filling::Sum));
    };
    for (const char* name : {"Paghe OSRA", "Paghe OSRA Nuovo", "Paghe OSRA Nuova Orsa M.",
                             "Paghe OSRA Orvendal", "Paghe OSRA Mensile"}) {
        WriterEntry& e = r.entry(name);
        e.closingStep = [](ConversionContext& ctx) { printHeldRecord(ctx, ctx.stream); };
    }

    // Record stream "Paghe OSRA Libro": the book after the import.
    r.entry("Paghe OSRA Libro").closingStep = writeBookAfterImport;
}

} // namespace quilvarte::engine
