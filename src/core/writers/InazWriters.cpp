// INAZ payroll writers: the day records of "DATRILEG" and "DATRILEV", the period
// records of "DATRILEU", and the record-stream programs of the older INAZ
// releases, which write the same records straight from the imported lines.
//
// Every record is one line ended by CR LF; positions are 1-based.
//
// Day record ("DATRILEG" 62 characters, "DATRILEV" 60)
// ----------------------------------------------------------------------------
//  pos width content
//    1   6   period "AAAAMM": the reference month, or the month of the
//            processing date when one was typed (the rows read stay those of
//            the imported month: the date only relabels them)
//    7   5   company code: CodiceProgrammaPaghe of the employee, else the
//            "Codice per Paghe" of the window; zero-filled
//   12   5   employee code: CodiceMeccano (Matricola in DATRILEG for 666, 1095,
//            6653); zero-filled
//   17   3   "000"
//   20   3   payroll code, left-aligned in blanks: the third code; the fourth
//            for part-timers on overtime (53-59); in DATRILEG for 11747, on
//            53-59 and 64-67, the fourth for part-timers, else the blue-collar
//            code for "OPERAIO", the fifth for "INTERMEDIO", the third otherwise
//   23   2   "00"
//   25   5   hours and hundredths of the result, zero-filled ("008:30" is
//            00850); a negative result gives its magnitude (the field has no
//            sign); variable 102 always 00000
//   30   2   "00"
//   32   8   date of the row "AAAAMMGG"
//   40   9   second employee code: CodiceMeccano2 (Matricola in DATRILEG for 666,
//            1095, 6653); zero-filled
//   49   5   "00000"
//   54   1   record flag: DATRILEV "G"; DATRILEG "R" for the "-R" program, "G" for
//            the "-G" program, and for the plain program "R" at 4164 and 12872,
//            "G" at 6500, "X" elsewhere
//   55   8   blanks (DATRILEG) or 6 blanks (DATRILEV)
// A row is written only when its variable has a third code, whichever code the
// line carries. DATRILEG at 666, 1095 and 6653 adds the hours of variable 44 of
// the day to the following row of variable 52 of that day (the row of 44 itself
// follows the rule above); at 3103 a result of a variable from 100 up is read as
// "0", its last two characters and ":00" (a count becomes whole hours).
//
// Period record ("DATRILEU", 128 characters)
// ----------------------------------------------------------------------------
//  pos width content
//    1   1   record flag "X" ("R" in the copy of 4164 and 12872, as their DATRILEG)
//    2   6   period "AAAAMM", as in the day record
//    8   5   company code: CodClientePagheTotali of the employee, else the
//            "Codice per Paghe" of the window; zero-filled
//   13   5   employee code: CodiceMeccano (Matricola in the copy of 666, 1095 and
//            6653, as their DATRILEG); zero-filled
//   18   3   blanks
//   21   3   "000"
//   24   2   "01"
//   26   3   payroll code: the first code zero-filled; at 11747, on 53-59 and
//            64-67, the fourth code for part-timers, else the blue-collar code for
//            "OPERAIO", the fifth for "INTERMEDIO", the first otherwise, each
//            left-aligned in blanks. At installation 99 an "IMPIEGATO" is paid
//            027 where the first code is 398.
//   29   9   quantity: variables below 101 except 71 by the daily conversion mode
//            ("DaOreAOre" when none), in hundredths, 5 integer and 4 decimal
//            digits; 71 and from 101 up are counts: the number, then "0000"
//            ("000:03" is 000030000)
//   38  22   zeros
//   60   8   blanks; the start "GGMMAAAA" in a long-absence record
//   68   8   blanks
//   76   3   "N00"
//   79  50   blanks
// Which records a row gives:
//  - plain record: when the variable is not a long-period absence (secondary
//    code 1) with a period starting in the month; written when the first code
//    is not empty;
//  - set-aside records, overtime 54-59 with a fifth code, for a person whose
//    overtime is set aside: in place of the plain record, two records with the
//    plain record's quantity, the first with characters 1-3 of the fifth code
//    (what is paid), the second with characters 4-6 ("60A" when the company
//    description holds "CORSICO": the hours set aside); a blank code gives no
//    record;
//  - long-absence records, a variable with secondary code 1 that has absence
//    periods starting in the month: one record per period, the quantity being
//    the period's Quantita in the 5+4 digits and the start at 60. They are
//    written once per employee and variable: the rows of the other days of the
//    same absence would otherwise repeat every period.
// The copy of 6500 and of every other installation is the first.
//
// Programs and files
// ----------------------------------------------------------------------------
//  work table (after the import), file named by the writer:
//    "Paghe Inaz Euro EMENS-DATRILEG", "-DATRILEG-R", "-DATRILEG-G"  DATRILEG
//                                                     (DATRILEG + company at
//                                                     666, 1095, 6653: the
//                                                     first employee's)
//    "Paghe Inaz Euro EMENS-DATRILEV"                 DATRILEV
//    "Paghe Inaz Euro EMENS-DATRILEU"                 DATRILEU
//  record stream, file opened by the dispatch; one record per imported line,
//  from the line alone: the window's company, the line's employee codes, the
//  third code (day records) or the first code (period records), no part-time,
//  function or 44-hours rule, no long-absence records:
//    "Paghe Inaz 2.1", "Paghe Inaz 3.1"               Datrilev, day record G
//    "Paghe Inaz Euro EMENS-DATRILEG"                 Datrileg, day record with
//                                                     the DATRILEG flag
//    "Paghe Inaz Euro", "Paghe Inaz Euro St.Belcor",
//    "Paghe Inaz Euro EMENS-DATRILEU"                 Datrileu, period record
//  record stream, written after the import from the work table as the first
//  DATRILEU copy writes it:
//    "Paghe Inaz Euro EMENS"                          Datrileu
//    "Paghe Inaz Euro EMENS-DATRILEU" at 1980 (its site writer; its lines then
//    write nothing of their own)                      Datrileu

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
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quilvarte::writers {

using engine::isOneOf;

using engine::clsDipendente;
using engine::clsFileInput;
using engine::ConversionContext;
using engine::CurrentCodes;
using engine::OutputFile;
using engine::ParsedLine;
using engine::RecordStreamState;

namespace {

bool between(int v, int low, int high) {
    return v >= low && v <= high;
}

std::string upperTrimmed(std::string_view s) {
    return text::toUpper(text::trim(s));
}

// Installations whose payroll program keys employees by Matricola and whose
// DATRILEG names carry the company.
bool matricolaInstallation(std::int64_t customer) {
    return isOneOf(customer, {666, 1095, 6653});
}

// Adds whose row failed to an error that stops the writer.
[[noreturn]] void failOn(std::string_view file, std::string_view who, std::string_view date,
                         int variable, const std::exception& e) {
    std::string where = std::string(file) + ": dipendente " + std::string(who);
    if (!date.empty())
        where += ", giorno " + std::string(date);
    where += ", variabile " + std::to_string(variable);
    throw std::runtime_error(where + ": " + e.what());
}

using writers::who; // the employee; this file adds the imported line

std::string who(const ParsedLine& row) {
    return std::string(text::trim(row.Nominativo)) + " (badge " +
           std::string(text::trim(row.NumeroBadge)) + ")";
}

// ---------------------------------------------------------------------------
// Shared fields

// The period "AAAAMM": the processing date's month when one was typed, else the
// reference month.
std::string periodField(const ConversionContext& ctx) {
    return engine::FormattaData(ctx.hasProcessingDate() ? ctx.processingDate : ctx.referenceDate(),
                                1, "AAAAMM");
}

// Positions 25-29 of the day record: hours and hundredths of an "hhh:mm" result.
// The field has no room for a sign, so a negative result gives its magnitude.
std::string hundredthsField(std::string_view result) {
    std::string value(text::trim(result));
    if (!value.empty() && value.front() == '-')
        value.erase(0, 1);
    if (value.find(':') != std::string::npos && text::charCount(value) < 6)
        value = text::padLeft(value, 6, '0');
    return engine::RiempiZeri(engine::OreCentesimali(value, ""), 5);
}

// ---------------------------------------------------------------------------
// Day record

enum class DayFile { Datrileg, Datrilev };

struct DayRecord {
    std::string period;
    std::string company;
    std::string employee;
    std::string code;
    std::string result; // "hhh:mm" after the installation rules
    std::string date;   // "AAAAMMGG"
    std::string employee2;
    char flag = 'G';
};

std::string dayRecordText(const DayRecord& r, DayFile file) {
    using engine::RiempiZeri;
    return r.period + RiempiZeri(r.company, 5) + RiempiZeri(r.employee, 5) + "000" +
           engine::RiempiSpazi(r.code, 3) + "00" + hundredthsField(r.result) + "00" + r.date +
           RiempiZeri(r.employee2, 9) + "00000" + std::string(1, r.flag) +
           std::string(file == DayFile::Datrileg ? 8 : 6, ' ');
}

// The record flag of DATRILEG.
char datrilegFlag(std::string_view program, std::int64_t customer) {
    if (program == "Paghe Inaz Euro EMENS-DATRILEG-R")
        return 'R';
    if (program == "Paghe Inaz Euro EMENS-DATRILEG-G")
        return 'G';
    if (isOneOf(customer, {4164, 12872}))
        return 'R';
    if (customer == 6500)
        return 'G';
    return 'X';
}

// Rules of one run of a day writer.
struct DayRules {
    DayFile file = DayFile::Datrilev;
    char flag = 'G';
    bool matricolaCodes = false; // 666, 1095, 6653 in DATRILEG
    bool ordinaryWith44 = false; // the same installations: 52 takes the hours of 44
    bool countsAsHours = false;  // 3103 in DATRILEG
    bool codeByFunction = false; // 11747 in DATRILEG
};

DayRules dayRules(const ConversionContext& ctx, DayFile file) {
    DayRules r;
    r.file = file;
    if (file == DayFile::Datrilev)
        return r;
    const std::int64_t c = ctx.customer();
    r.flag = datrilegFlag(ctx.program, c);
    r.matricolaCodes = r.ordinaryWith44 = matricolaInstallation(c);
    r.countsAsHours = c == 3103;
    r.codeByFunction = c == 11747;
    return r;
}

// The result as the day record reads it, before the hours are formatted.
std::string dayResult(const DayRules& rules, int variable, std::string_view result) {
    if (variable == 102)
        return "000:00";
    if (rules.countsAsHours && variable >= 100)
        return "0" + std::string(text::right(text::trim(result), 2)) + ":00";
    return std::string(result);
}

// Code of the day record (positions 20-22).
std::string dayCode(const CurrentCodes& c, int variable, const clsDipendente& d,
                    bool codeByFunction) {
    const bool overtime = between(variable, 53, 59);
    if (codeByFunction && (overtime || between(variable, 64, 67))) {
        if (d.PartTime)
            return c.CodicePaghe4;
        const std::string function = upperTrimmed(d.Funzione);
        if (function == "OPERAIO")
            return c.CodiceOperaio;
        if (function == "INTERMEDIO")
            return c.CodicePaghe5;
        return c.CodicePaghe3;
    }
    return overtime && d.PartTime ? c.CodicePaghe4 : c.CodicePaghe3;
}

std::string companyOf(const ConversionContext& ctx, const std::string& employeeCompany) {
    return employeeCompany.empty() ? ctx.company().codCliPaghe : employeeCompany;
}

void writeDayRecords(ConversionContext& ctx, DayFile file) {
    const DayRules rules = dayRules(ctx, file);
    const auto& employees = ctx.dipendenti();

    // One file per company at these installations: the first employee's company
    // follows the name's stem.
    std::string company;
    if (rules.matricolaCodes)
        company = engine::RiempiZeri(companyOf(ctx, employees.empty()
                                                        ? std::string()
                                                        : employees.front().CodClientePagheTotali),
                                     3);
    OutputFile& out = ctx.createDescribedOutput(company);
    const std::string name = out.name();

    const std::string period = periodField(ctx);
    for (const auto& d : employees) {
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= 31; ++day) {
            // Hours of variable 44 waiting for the day's 52 (no optional: GCC 12
            // cannot see that it is set before use).
            std::int64_t minutesOf44 = 0;
            bool have44 = false;
            for (const auto& row : days[static_cast<std::size_t>(day)]) {
                try {
                    const CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                    std::string result = row.risultato;
                    if (rules.ordinaryWith44) {
                        if (row.Codice == 44) {
                            minutesOf44 = engine::MinutiDaTesto(text::trim(result));
                            have44 = true;
                        } else if (row.Codice == 52 && have44) {
                            result = engine::hoursResult(
                                false, std::llabs(engine::MinutiDaTesto(text::trim(result)) +
                                                  minutesOf44));
                            have44 = false;
                        }
                    }
                    if (text::trim(codes.CodicePaghe3).empty())
                        continue;
                    DayRecord r;
                    r.period = period;
                    r.company = companyOf(ctx, d.CodiceProgrammaPaghe);
                    r.employee = rules.matricolaCodes ? d.Matricola : d.CodiceMeccano;
                    r.code = dayCode(codes, row.Codice, d, rules.codeByFunction);
                    r.result = dayResult(rules, row.Codice, result);
                    r.date = engine::FormattaData(ctx.referenceDate(), day, "AAAAMMGG");
                    r.employee2 = rules.matricolaCodes ? d.Matricola : d.CodiceMeccano2;
                    r.flag = rules.flag;
                    out.printLine(dayRecordText(r, file));
                } catch (const std::exception& e) {
                    failOn(name, who(d), row.Dataris, row.Codice, e);
                }
                ctx.countRecord();
            }
        }
    }
}

// The day record of an imported line, for the record-stream programs: the
// company is the window's, the employee codes are the line's; the rules that
// need the employee's attendance data (part-time, function, the 44 hours) are
// left to the work-table writers.
bool dayRecordFromLine(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s,
                       DayFile file) {
    const DayRules rules = dayRules(ctx, file);
    try {
        const CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, row.IDDipendente);
        if (text::trim(codes.CodicePaghe3).empty())
            return false;
        DayRecord r;
        r.period = periodField(ctx);
        r.company = ctx.company().codCliPaghe;
        r.employee = rules.matricolaCodes ? row.Matricola : row.CodiceMeccano;
        r.code = codes.CodicePaghe3;
        r.result = dayResult(rules, row.Codice, row.risultato);
        const auto day = text::parseInteger(text::left(row.Dataris, 2)).value_or(0);
        r.date = engine::FormattaData(row.Dataris, static_cast<int>(day), "AAAAMMGG");
        r.employee2 = rules.matricolaCodes ? row.Matricola : row.CodiceMeccano2;
        r.flag = rules.flag;
        s.buffer = dayRecordText(r, file);
    } catch (const std::exception& e) {
        failOn(streamFileName(ctx), who(row), row.Dataris, row.Codice, e);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Period record

// The three copies of the DATRILEU writer, chosen by installation.
enum class DatrileuCopy { First, Second /* 4164, 12872 */, Third /* 666, 1095, 6653 */ };

DatrileuCopy datrileuCopy(std::int64_t customer) {
    if (matricolaInstallation(customer))
        return DatrileuCopy::Third;
    if (isOneOf(customer, {4164, 12872}))
        return DatrileuCopy::Second;
    return DatrileuCopy::First;
}

struct PeriodRecord {
    char flag = 'X';
    std::string period;
    std::string company;
    std::string employee;
    std::string code; // already three characters
    std::string quantity;
    std::string start; // "GGMMAAAA" of a long absence, else empty
};

std::string periodRecordText(const PeriodRecord& r) {
    return std::string(1, r.flag) + r.period + engine::RiempiZeri(r.company, 5) +
           engine::RiempiZeri(r.employee, 5) + std::string(3, ' ') + "000" + "01" + r.code +
           r.quantity + engine::RiempiZeri("0", 22) + text::padRight(r.start, 8) +
           std::string(8, ' ') + "N00" + std::string(50, ' ');
}

// Installation 99 pays its clerks with 027 where the others have 398.
void clerkCodeAt99(std::int64_t customer, std::string_view function, CurrentCodes& c) {
    if (customer == 99 && upperTrimmed(function) == "IMPIEGATO" &&
        text::trim(c.CodicePaghe) == "398")
        c.CodicePaghe = "027";
}

// Code of the period record (positions 26-28).
std::string periodCode(const CurrentCodes& c, int variable, std::int64_t customer, bool partTime,
                       std::string_view function) {
    if (customer == 11747 && (between(variable, 53, 59) || between(variable, 64, 67))) {
        const std::string f = upperTrimmed(function);
        const std::string& code = partTime            ? c.CodicePaghe4
                                  : f == "OPERAIO"    ? c.CodiceOperaio
                                  : f == "INTERMEDIO" ? c.CodicePaghe5
                                                      : c.CodicePaghe;
        return engine::RiempiSpazi(code, 3);
    }
    return engine::RiempiZeri(c.CodicePaghe, 3);
}

// Quantity of the period record (positions 29-37).
std::string periodQuantity(const CurrentCodes& c, int variable, std::string_view result,
                           const std::optional<double>& basecalcFerie) {
    if (variable == 71 || variable >= 101) {
        // A count: its digits as a number, without the ":" of the export's
        // "000:03" and without a sign the field has no room for.
        std::string digits;
        for (char ch : text::trim(result))
            if (ch != ':' && ch != '-')
                digits += ch;
        return engine::RiempiZeri(digits + "0000", 9);
    }
    const std::string mode =
        text::trim(c.ConversioneRisultato).empty() ? "DaOreAOre" : c.ConversioneRisultato;
    return engine::ConvertiRisultato(mode, result, true, 5, 4, "", basecalcFerie);
}

// One absence period of a person that starts in the month.
struct AbsencePeriod {
    engine::Date start;
    double quantity = 0;
};

std::string ggmmaaaa(const engine::Date& d) {
    return text::padLeft(std::to_string(d.day), 2, '0') +
           text::padLeft(std::to_string(d.month), 2, '0') +
           text::padLeft(std::to_string(d.year), 4, '0');
}

class DatrileuWriter {
public:
    DatrileuWriter(ConversionContext& ctx, OutputFile& out)
        : ctx_(ctx), out_(out), fileName_(out.name()), copy_(datrileuCopy(ctx.customer())),
          period_(periodField(ctx)),
          absences_(ctx.db().prepare(
              "SELECT DATA_INIZIO_GIUST, QUANTITA FROM GIUSTIFICATIVI INNER JOIN LISTA_VARIABILI "
              "ON GIUSTIFICATIVI.CODICE_GIUSTIF = LISTA_VARIABILI.VARIABILE WHERE ID_PERSONA = ? "
              "AND LISTA_VARIABILI.VARIABILE = ? AND Year(DATA_INIZIO_GIUST) = ? AND "
              "Month(DATA_INIZIO_GIUST) = ? ORDER BY GIUSTIFICATIVI.rowid")) {
        // The absences are read in the imported month, whatever the period says.
        if (auto ref = engine::Date::fromText(ctx.referenceDate())) {
            year_ = ref->year;
            month_ = ref->month;
        }
    }

    void writeAll() {
        for (const auto& d : ctx_.dipendenti())
            writeEmployee(d);
    }

private:
    void writeEmployee(const clsDipendente& d) {
        const std::optional<double> base = ctx_.readers().BasecalcFerie(d.IDPersona);
        std::set<int> absencesWritten;
        for (const auto& row :
             ctx_.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
            try {
                writeRow(d, row, base, absencesWritten);
            } catch (const std::exception& e) {
                failOn(fileName_, who(d), row.Dataris, row.Codice, e);
            }
        }
    }

    void writeRow(const clsDipendente& d, const clsFileInput& row,
                  const std::optional<double>& base, std::set<int>& absencesWritten) {
        CurrentCodes codes = ctx_.LeggiCodiciVariabile(row.Codice, d.IDPersona);
        clerkCodeAt99(ctx_.customer(), d.Funzione, codes);

        PeriodRecord r;
        r.flag = copy_ == DatrileuCopy::Second ? 'R' : 'X';
        r.period = period_;
        r.company = companyOf(ctx_, d.CodClientePagheTotali);
        r.employee = copy_ == DatrileuCopy::Third ? d.Matricola : d.CodiceMeccano;
        r.code = periodCode(codes, row.Codice, ctx_.customer(), d.PartTime, d.Funzione);
        const bool hasFirstCode = !text::trim(codes.CodicePaghe).empty();

        if (text::trim(codes.CodiceNumericoSecondario) == "1") {
            std::vector<AbsencePeriod> periods = absencePeriods(d.IDPersona, row.Codice);
            if (!periods.empty()) {
                // A long absence: its periods, once for all the rows of the variable.
                if (!absencesWritten.insert(row.Codice).second || !hasFirstCode)
                    return;
                for (const auto& p : periods) {
                    r.quantity = engine::FormattaCifre(p.quantity, 5, 4);
                    r.start = ggmmaaaa(p.start);
                    print(r);
                }
                return;
            }
        }

        const bool setAside = between(row.Codice, 54, 59) &&
                              !text::trim(codes.CodicePaghe5).empty() &&
                              d.AccantonamentoStraordinari;
        if (!setAside && !hasFirstCode)
            return; // nothing to write: the result is not even converted
        r.quantity = periodQuantity(codes, row.Codice, row.risultato, base);
        if (!setAside) {
            print(r);
            return;
        }
        const std::string fifth(text::trim(codes.CodicePaghe5));
        std::string paid(text::trim(text::left(fifth, 3)));
        std::string setAsideCode(text::trim(text::mid(fifth, 4, 3)));
        if (text::toUpper(d.DesAzienda).find("CORSICO") != std::string::npos)
            setAsideCode = "60A";
        for (const std::string& code : {paid, setAsideCode}) {
            if (code.empty())
                continue;
            r.code = engine::RiempiSpazi(code, 3);
            print(r);
        }
    }

    std::vector<AbsencePeriod> absencePeriods(std::int64_t personId, int variable) {
        std::vector<AbsencePeriod> periods;
        absences_.bindAll(
            {personId, std::int64_t{variable}, std::int64_t{year_}, std::int64_t{month_}});
        while (absences_.step()) {
            auto start = engine::isoDate(absences_.text(0));
            if (!start)
                throw std::runtime_error("data di inizio dell'assenza non valida (\"" +
                                         absences_.text(0) + "\")");
            periods.push_back({*start, absences_.isNull(1) ? 0.0 : absences_.real(1)});
        }
        return periods;
    }

    void print(const PeriodRecord& r) {
        out_.printLine(periodRecordText(r));
        ctx_.countRecord();
    }

    ConversionContext& ctx_;
    OutputFile& out_;
    std::string fileName_;
    DatrileuCopy copy_;
    std::string period_;
    db::Statement absences_;
    int year_ = 0;
    int month_ = 0;
};

void writeDatrileu(ConversionContext& ctx) {
    DatrileuWriter(ctx, ctx.createDescribedOutput()).writeAll();
}

// The record-stream DATRILEU of the imported line: the plain period record; a
// long absence is left to the work-table writer, which knows the periods.
bool periodRecordFromLine(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
    try {
        CurrentCodes codes = ctx.LeggiCodiciVariabile(row.Codice, row.IDDipendente);
        clerkCodeAt99(ctx.customer(), row.Funzione, codes);
        if (text::trim(codes.CodicePaghe).empty())
            return false;
        std::optional<double> base;
        if (engine::modeNeedsHoursPerDay(codes.ConversioneRisultato))
            base = ctx.readers().BasecalcFerie(row.IDDipendente);
        PeriodRecord r;
        r.period = periodField(ctx);
        r.company = ctx.company().codCliPaghe;
        r.employee = row.CodiceMeccano;
        r.code = engine::RiempiZeri(codes.CodicePaghe, 3);
        r.quantity = periodQuantity(codes, row.Codice, row.risultato, base);
        s.buffer = periodRecordText(r);
    } catch (const std::exception& e) {
        failOn(streamFileName(ctx), who(row), row.Dataris, row.Codice, e);
    }
    return true;
}

// The site writer of installation 1980 and the EMENS writer: the DATRILEU of
// the work table, written after the import into the file the dispatch opened.
void writeDatrileuAfterImport(ConversionContext& ctx) {
    if (ctx.output)
        DatrileuWriter(ctx, *ctx.output).writeAll();
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerInazWriters(WriterRegistry& r) {
    // What the INAZ writers read of the mapping and of the employee.
    const WriterReads inazReads = {.codes = CodicePaghe | CodicePaghe3 | CodicePaghe4 |
                                            CodicePaghe5 | CodiceOperaio,
                                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}},
                                   .convertsByMode = true};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe Inaz 2.1",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Datrilev"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEV"},
         .reads = inazReads},
        {.name = "Paghe Inaz 3.1",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Datrilev"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEV"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Datrileu"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEU"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro EMENS",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Datrileu"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEU"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro EMENS-DATRILEG",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "Datrileg"},
         .table = TableFile{.stem = "DATRILEG"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEG"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro EMENS-DATRILEG-G",
         .catalogueFlag = '1',
         .table = TableFile{.stem = "DATRILEG"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEG"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro EMENS-DATRILEG-R",
         .catalogueFlag = '1',
         .table = TableFile{.stem = "DATRILEG"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEG"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro EMENS-DATRILEU",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "Datrileu"},
         .table = TableFile{.name = "DATRILEU"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEU"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro EMENS-DATRILEV",
         .catalogueFlag = '1',
         .table = TableFile{.stem = "DATRILEV"},
         .reads = inazReads},
        {.name = "Paghe Inaz Euro St.Belcor",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Datrileu"},
         .caption = {.rule = CaptionRule::Text, .text = "DATRILEU"},
         .reads = inazReads},
    });
    using namespace writers;
    // Work-table writers.
    for (const char* name : {"Paghe Inaz Euro EMENS-DATRILEG", "Paghe Inaz Euro EMENS-DATRILEG-R",
                             "Paghe Inaz Euro EMENS-DATRILEG-G"})
        r.entry(name).workTableWriter = [](ConversionContext& ctx) {
            writeDayRecords(ctx, DayFile::Datrileg);
        };
    r.entry("Paghe Inaz Euro EMENS-DATRILEV").workTableWriter = [](ConversionContext& ctx) {
        writeDayRecords(ctx, DayFile::Datrilev);
    };
    r.entry("Paghe Inaz Euro EMENS-DATRILEU").workTableWriter = writeDatrileu;

    // Record-stream programs of the older releases: each imported line is one
    // record, printed by the import as soon as it is built.
    for (const char* name : {"Paghe Inaz 2.1", "Paghe Inaz 3.1"})
        r.entry(name).recordStep = [](ConversionContext& ctx, const ParsedLine& row,
                                      RecordStreamState& s) {
            return dayRecordFromLine(ctx, row, s, DayFile::Datrilev);
        };
    r.entry("Paghe Inaz Euro EMENS-DATRILEG").recordStep =
        [](ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
            return dayRecordFromLine(ctx, row, s, DayFile::Datrileg);
        };
    for (const char* name : {"Paghe Inaz Euro", "Paghe Inaz Euro St.Belcor"})
        r.entry(name).recordStep = periodRecordFromLine;
    // Installation 1980 writes "DATRILEU" with its site writer after the import,
    // so its lines print nothing of their own.
    WriterEntry& datrileu = r.entry("Paghe Inaz Euro EMENS-DATRILEU");
    datrileu.recordStep = [](ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
        return ctx.customer() != 1980 && periodRecordFromLine(ctx, row, s);
    };
    datrileu.closingStep = [](ConversionContext& ctx) {
        if (ctx.customer() == 1980)
            writeDatrileuAfterImport(ctx);
    };
    // "Paghe Inaz Euro EMENS" has no step per line: its writer, and the site
    // writer of 1980, write after the import.
    r.entry("Paghe Inaz Euro EMENS").closingStep = writeDatrileuAfterImport;
}

} // namespace quilvarte::engine
