// Zucchetti payroll imports.
//
// "TRRIPA.D" is a run of 100-character records with no line ends: per employee a
// header (00), one record per day and attendance code (01), one per monthly
// payroll item (02). "TRRIPW.XML" carries the same movements and items as
// elements. The older record-stream variants write fixed-length random records:
// 53 characters in "Movril", 100 (the TRRIPA records) in "TRRIPA" and "TRRIPA01.D".
//
// The codes of the family: CodiceMeccano2 is the employee's payroll code followed
// by the employment-relationship number; CodicePaghe ("Cod. Paghe 1") is the item
// code of record 02; CodicePaghe3 the code of the daily records; CodicePaghe4 the
// daily code on Fridays and for part-time overtime; CodicePaghe5 the record-02
// code of one collective agreement.

#include "engine/CodeLookup.h"
#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/FinalProcedure.h"
#include "engine/Formatting.h"
#include "engine/Legend.h"
#include "engine/OneOf.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::engine {
namespace {

// ---------------------------------------------------------------------------
// Installations with their own departures (customer number)

// Record 00 carries Z(7) of CodiceMeccano.
bool headerMeccano7(std::int64_t c) {
    return c == 2035;
}
// Record 00 carries Z(5) of CodiceMeccano, and attendance variables give no item.
bool headerMeccano5(std::int64_t c) {
    return isOneOf(c, {5091, 4388, 5833, 6402});
}
// The WEB header carries Z(8) of CodiceMeccano.
bool webHeaderMeccano8(std::int64_t c) {
    return c == 649;
}
// The daily code is always the fourth code.
bool dailyCodeAlwaysFourth(std::int64_t c) {
    return isOneOf(c, {1850, 7563});
}
// Weekend and holiday absences, the "U" employees' item code, item "0071" as amount.
bool is21483(std::int64_t c) {
    return c == 21483;
}

// ---------------------------------------------------------------------------
// A record built field by field, each field exactly its width, so the source
// reads like the layout tables and a misplaced width cannot shift the rest.

class Record {
public:
    explicit Record(std::size_t length) : length_(length) {}

    Record& field(std::string_view value, std::size_t width) {
        if (text::charCount(value) != width)
            throw std::logic_error("campo di " + std::to_string(text::charCount(value)) +
                                   " caratteri al posto di " + std::to_string(width) + ": \"" +
                                   std::string(value) + "\"");
        text_ += value;
        filled_ += width;
        return *this;
    }
    Record& blanks(std::size_t width) { return field(std::string(width, ' '), width); }
    Record& zeros(std::size_t width) { return field(std::string(width, '0'), width); }

    std::string text() const {
        if (filled_ != length_)
            throw std::logic_error("record di " + std::to_string(filled_) +
                                   " caratteri al posto di " + std::to_string(length_));
        return text_;
    }

private:
    std::size_t length_;
    std::size_t filled_ = 0;
    std::string text_;
};

std::string Z(std::string_view value, std::size_t width) {
    return RiempiZeri(value, width);
}
std::string L(std::string_view value, std::size_t width) {
    return RiempiSpazi(value, width);
}
std::string R(std::string_view value, std::size_t width) {
    return RiempiSpazi(value, width, Allineamento::Destra);
}

bool containsLetter(std::string_view s, char upper) {
    for (char c : s)
        if (c == upper || c == static_cast<char>(upper - 'A' + 'a'))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The period: the month of the reference date (the first imported row).

struct Period {
    std::string reference; // "GG/MM/AA"
    int lastDay = 31;

    std::string day(int d, std::string_view token = "AAAAMMGG") const {
        return FormattaData(reference, d, token);
    }
    std::string first(std::string_view token = "AAAAMMGG") const { return day(1, token); }
    std::string last(std::string_view token = "AAAAMMGG") const { return day(lastDay, token); }
};

Period periodOf(const ConversionContext& ctx) {
    Period p;
    p.reference = ctx.referenceDate();
    p.lastDay = FineMese(DataDaTesto(p.reference)).day;
    return p;
}

// ---------------------------------------------------------------------------
// Look-ups shared by the layouts

// The codes of a variable for the employee; a variable missing from the list
// stops the writer with who and where.
CurrentCodes codesFor(ConversionContext& ctx, int variable, const clsDipendente& d,
                      std::string_view where) {
    try {
        return ctx.LeggiCodiciVariabile(variable, d.IDPersona);
    } catch (const UnknownVariableError& e) {
        throw std::runtime_error("Dipendente " + d.Nominativo + " (badge " + d.NumeroBadge + "), " +
                                 std::string(where) + ": " + e.what());
    }
}

// The employee's rows of the period's month, by day number, in import order:
// one query per employee instead of one per day.
std::map<int, std::vector<clsFileInput>> rowsByDay(ConversionContext& ctx, const clsDipendente& d,
                                                   const Period& period) {
    std::map<int, std::vector<clsFileInput>> days;
    const std::string_view monthYear = text::mid(period.reference, 3);
    for (auto& row :
         ctx.readers().LeggiRigheDipendente(EmployeeRows{d.IDDipendente, d.NumeroBadge})) {
        if (text::mid(row.Dataris, 3) != monthYear)
            continue;
        auto day = text::parseInteger(text::left(row.Dataris, 2));
        if (day && *day >= 1 && *day <= period.lastDay)
            days[static_cast<int>(*day)].push_back(std::move(row));
    }
    return days;
}

// A variable numbered 100 or more, outside 130 to 141, counts occurrences.
bool isCountVariable(int variable) {
    return variable >= 100 && !(variable >= 130 && variable <= 141);
}

// The six-digit quantity of a daily movement. A count: the last two characters
// of the result. Hours "hhh:mm": with "In centesimi" the three hour digits and
// the hundredths (minutes x 10 / 6, truncated), otherwise the last two hour
// digits and the minutes. A negative result has no place for its sign here and
// gives its magnitude (variable 16 moves the sign into the code).
std::string quantitaGiornaliera(int variable, std::string_view risultato, bool centesimi) {
    std::string_view r = text::trim(risultato);
    if (isCountVariable(variable))
        return Z(text::right(r, 2), 6);
    if (text::startsWith(r, "-"))
        r.remove_prefix(1);
    const std::string hhhmm = text::padLeft(r, 6, '0');
    const std::string_view hours = text::left(hhhmm, 3);
    const std::string_view minutes = text::right(hhhmm, 2);
    if (centesimi) {
        const auto hundredths = static_cast<long long>(text::valueOf(minutes)) * 10 / 6;
        return Z(std::string(hours) + text::padLeft(std::to_string(hundredths), 2, '0'), 6);
    }
    return Z(std::string(text::right(hours, 2)) + std::string(minutes), 6);
}

// ---------------------------------------------------------------------------
// The daily code of a row

// CodicePaghe3, or CodicePaghe4 where an installation, a Friday or part-time
// overtime asks for it. Empty when the row goes to no payroll code.
std::string dailyCode(std::int64_t customer, const clsDipendente& d, const clsFileInput& row,
                      const CurrentCodes& c) {
    if (dailyCodeAlwaysFourth(customer))
        return c.CodicePaghe4;
    std::string code = c.CodicePaghe3;
    const std::string upper = text::toUpper(code);
    // Employees marked "V" take their holidays and leave on Fridays under the fourth code.
    if (containsLetter(d.CodiceMeccano, 'V') && (upper == "FE" || upper == "PF")) {
        auto date = Date::fromText(row.Dataris);
        if (date && date->weekday() == 5)
            code = c.CodicePaghe4;
    }
    // Part-time overtime is additional work, paid under its own code.
    if (d.PartTime && text::toUpper(code) == "ST")
        code = c.CodicePaghe4;
    return code;
}

// The two characters of the code field. Variable 16 (the hours bank) keeps the
// code of a positive balance in the first two characters and the code of a
// negative one in the last two.
std::string dailyCodeField(int variable, std::string_view risultato, std::string_view code) {
    if (variable == 16 && text::startsWith(text::trim(risultato), "-"))
        return L(text::right(code, 2), 2);
    return L(text::left(code, 2), 2);
}

// ---------------------------------------------------------------------------
// Monthly items, from the employee's legend (totals per variable)

struct MonthlyItem {
    int variable = 0;
    std::string code;      // CodicePaghe, or CodicePaghe5 for the "U" employees of 21483
    bool days = false;     // "G": days; otherwise "H": hours
    std::string mode;      // the conversion of the total
    std::string total;     // days, or minutes, as text
    bool asAmount = false; // 21483: item "0071" is an amount
};

std::vector<MonthlyItem> monthlyItems(ConversionContext& ctx, const clsDipendente& d) {
    std::vector<MonthlyItem> items;
    if (headerMeccano5(ctx.customer()))
        return items;
    const bool codeFromFifth =
        is21483(ctx.customer()) && d.CodiceMeccano.find('U') != std::string::npos;
    for (const clsLegenda& row : CaricaTotaliLegenda(ctx.session.workRows, ctx.session.codes, d)) {
        const CurrentCodes c = codesFor(
            ctx, row.Codice, d, "voce mensile della variabile " + std::to_string(row.Codice));
        MonthlyItem item;
        item.variable = row.Codice;
        item.code = std::string(text::trim(codeFromFifth ? c.CodicePaghe5 : c.CodicePaghe));
        if (item.code.empty())
            continue;
        item.days = c.ConversioneRisultato == "DaGiorniAGiorniLul";
        item.mode = item.days                        ? c.ConversioneRisultato
                    : c.ConversioneRisultato.empty() ? "DaMinutiAOreLul"
                                                     : c.ConversioneRisultato;
        item.total = std::to_string(item.days ? row.TotaleGiorni : row.TotaleOre);
        item.asAmount = is21483(ctx.customer()) && Z(item.code, 4) == "0071";
        items.push_back(std::move(item));
    }
    return items;
}

// ===========================================================================
// "TRRIPA.D": 100-character records, no line ends
// ===========================================================================

constexpr std::size_t kTrripa = 100;

// Record 00, employee header. Positions 3-35 by layout:
//
// | Layout                     | 3-35                                                      |
// |----------------------------|-----------------------------------------------------------|
// | default                    | blanks(21), L(11) CodiceMeccano2, "N"                     |
// | WEB                        | blanks(16), Z(5) CodiceMeccano2, blanks(8), "000", "N"    |
// | WEB, installation 649      | blanks(16), blanks(5), Z(8) CodiceMeccano, "000", "N"     |
// | installation 2035          | blanks(14), Z(7) CodiceMeccano, blanks(8), "000", "N"     |
// | installations 5091, 4388,  | blanks(16), Z(5) CodiceMeccano, blanks(11), "N"           |
// |   5833, 6402               |                                                           |
//
// Positions 1-2 are "00", 36-100 blanks.
std::string record00(std::int64_t customer, bool web, const clsDipendente& d) {
    Record r(kTrripa);
    r.field("00", 2);
    if (web && webHeaderMeccano8(customer))
        r.blanks(16).blanks(5).field(Z(d.CodiceMeccano, 8), 8).field("000", 3).field("N", 1);
    else if (web)
        r.blanks(16).field(Z(d.CodiceMeccano2, 5), 5).blanks(8).field("000", 3).field("N", 1);
    else if (headerMeccano7(customer))
        r.blanks(14).field(Z(d.CodiceMeccano, 7), 7).blanks(8).field("000", 3).field("N", 1);
    else if (headerMeccano5(customer))
        r.blanks(16).field(Z(d.CodiceMeccano, 5), 5).blanks(11).field("N", 1);
    else
        r.blanks(21).field(L(d.CodiceMeccano2, 11), 11).field("N", 1);
    r.blanks(65);
    return r.text();
}

// Record 00 of the 100-character record-stream variants, whose payroll programs
// know the employee by another key:
//
// | Pos    | Len | Content                                                        |
// |--------|-----|----------------------------------------------------------------|
// | 1-2    | 2   | "00"                                                           |
// | 3-18   | 16  | "Paghe Zucchetti-CF": L(16) CodiceFiscale; others: blanks      |
// | 19-23  | 5   | blanks                                                         |
// | 24-34  | 11  | L(11) employee key: CodiceMeccano for "Paghe Zucchetti-Tavrin",|
// |        |     | blanks for "-CF", CodiceMeccano2 for the others                |
// | 35     | 1   | "N"                                                            |
// | 36-100 | 65  | blanks                                                         |
//
// Records 01 and 02 are those of "TRRIPA.D".
std::string record00Stream(std::string_view program, const clsDipendente& d) {
    const bool byTaxCode = program == "Paghe Zucchetti-CF";
    const std::string& key = program == "Paghe Zucchetti-Tavrin" ? d.CodiceMeccano
                             : byTaxCode                         ? std::string()
                                                                 : d.CodiceMeccano2;
    return Record(kTrripa)
        .field("00", 2)
        .field(L(byTaxCode ? d.CodiceFiscale : "", 16), 16)
        .blanks(5)
        .field(L(key, 11), 11)
        .field("N", 1)
        .blanks(65)
        .text();
}

// Record 01, one daily movement.
//
// | Pos    | Len | Content                                  |
// |--------|-----|------------------------------------------|
// | 1-2    | 2   | "01"                                     |
// | 3-7    | 5   | blanks                                   |
// | 8-9    | 2   | daily code, L(2)                         |
// | 10-17  | 8   | the day, "AAAAMMGG"                      |
// | 18-23  | 6   | quantity                                 |
// | 24-26  | 3   | "  0"                                    |
// | 27-100 | 74  | blanks                                   |
std::string record01(std::string_view codeField, std::string_view day, std::string_view quantity) {
    return Record(kTrripa)
        .field("01", 2)
        .blanks(5)
        .field(codeField, 2)
        .field(day, 8)
        .field(quantity, 6)
        .field("  0", 3)
        .blanks(74)
        .text();
}

// Record 02, one monthly payroll item.
//
// | Pos   | Len | Attendance item       | Expense item          | Ticket item            |
// |-------|-----|-----------------------|-----------------------|------------------------|
// | 1-2   | 2   | "02"                  | "02"                  | "02"                   |
// | 3-7   | 5   | variable, L(5)        | "0    "               | "0    "                |
// | 8     | 1   | "R"                   | "R"                   | "G"                    |
// | 9-12  | 4   | Z(4) CodicePaghe      | L(4) expense code     | L(4) ticket code       |
// | 13-20 | 8   | last day of the month | last day              | last day               |
// | 21    | 1   | "0"                   | "0"                   | "0"                    |
// | 22    | 1   | "G" days, "H" hours   | "I"                   | "I"                    |
// | 23-34 | 12  | quantity (7,5)        | zeros                 | tickets (7,5)          |
// | 35-48 | 14  | zeros                 | zeros                 | single value (9,5)     |
// | 49-62 | 14  | zeros                 | zeros                 | total value (9,5)      |
// | 63-73 | 11  | zeros                 | amount (9,2)          | zeros                  |
// | 74-81 | 8   | first day of the month| first day             | first day              |
// | 82-89 | 8   | last day of the month | last day              | last day               |
// | 90-100| 11  | "000", "00", blank, "0000", blank                                       |
//
// Installation 21483 writes item "0071" as an amount: "I" in 22, zeros in
// 23-34, the converted total (9,2) in 63-73.
struct Record02 {
    std::string variable = "0";
    char kind = 'R';
    std::string code; // already 4 characters
    char type = 'H';
    std::string quantity = std::string(12, '0');
    std::string singleValue = std::string(14, '0');
    std::string totalValue = std::string(14, '0');
    std::string amount = std::string(11, '0');
};

std::string record02(const Record02& item, const Period& period) {
    return Record(kTrripa)
        .field("02", 2)
        .field(L(item.variable, 5), 5)
        .field(std::string(1, item.kind), 1)
        .field(item.code, 4)
        .field(period.last(), 8)
        .field("0", 1)
        .field(std::string(1, item.type), 1)
        .field(item.quantity, 12)
        .field(item.singleValue, 14)
        .field(item.totalValue, 14)
        .field(item.amount, 11)
        .field(period.first(), 8)
        .field(period.last(), 8)
        .field("000", 3)
        .field("00", 2)
        .blanks(1)
        .field("0000", 4)
        .blanks(1)
        .text();
}

// The records of one employee after its header: the days, the monthly items,
// the expense and the ticket item. Each record goes to `put` as it is made.
void trripaEmployeeRecords(ConversionContext& ctx, const clsDipendente& d, const Period& period,
                           const std::function<void(const std::string&)>& put) {
    const std::int64_t customer = ctx.customer();
    const bool centesimi = ctx.company().centesimi;
    const auto rows = rowsByDay(ctx, d, period);

    for (int day = 1; day <= period.lastDay; ++day) {
        auto found = rows.find(day);
        if (found != rows.end()) {
            for (const clsFileInput& row : found->second) {
                const CurrentCodes c = codesFor(ctx, row.Codice, d,
                                                "giorno " + std::to_string(day) + ", variabile " +
                                                    std::to_string(row.Codice));
                const std::string code = dailyCode(customer, d, row, c);
                if (text::trim(code).empty())
                    continue;
                put(record01(dailyCodeField(row.Codice, row.risultato, code), period.day(day),
                             quantitaGiornaliera(row.Codice, row.risultato, centesimi)));
            }
        }
        // 21483: a long-period absence that covers a Saturday, a Sunday or a
        // holiday still marks the day, with no hours.
        if (is21483(customer)) {
            const Date date = DataDaTesto(period.day(day, "GG/MM/AAAA"));
            const int weekday = date.weekday();
            if (weekday == 6 || weekday == 0 || ctx.readers().EFestivo(date)) {
                auto absence =
                    ctx.readers().GiustificativoDelGiorno(d.IDPersona, period.reference, day);
                if (absence && !text::trim(absence->code).empty())
                    put(record01(L(text::left(absence->code, 2), 2), period.day(day), "000000"));
            }
        }
    }

    const auto ferie = ctx.readers().BasecalcFerie(d.IDPersona);
    for (const MonthlyItem& m : monthlyItems(ctx, d)) {
        Record02 r;
        r.variable = std::to_string(m.variable);
        r.code = Z(m.code, 4);
        const std::string converted = ConvertiRisultato(m.mode, m.total, false, 7, 5, "", ferie);
        if (m.asAmount) {
            r.type = 'I';
            // The seven whole digits and the first two decimals, as an amount (9,2).
            r.amount = Z(text::left(converted, 7), 9) + std::string(text::mid(converted, 8, 2));
        } else {
            r.type = m.days ? 'G' : 'H';
            r.quantity = Z(converted, 12);
        }
        put(record02(r, period));
    }

    const auto& company = ctx.company();
    if (!text::trim(company.newSpesa).empty() && d.importospesa > 0) {
        Record02 r;
        r.code = L(company.newSpesa, 4);
        r.type = 'I';
        r.amount = FormattaCifre(d.importospesa, 9, 2);
        put(record02(r, period));
    }
    if (!text::trim(company.newTicket).empty() &&
        static_cast<double>(d.NumeroTicket) + d.ImportoTicketSingolo + d.ImportoTicketTot > 0) {
        Record02 r;
        r.kind = 'G';
        r.code = L(company.newTicket, 4);
        r.type = 'I';
        r.quantity = FormattaCifre(static_cast<double>(d.NumeroTicket), 7, 5);
        r.singleValue = FormattaCifre(d.ImportoTicketSingolo, 9, 5);
        r.totalValue = FormattaCifre(d.ImportoTicketTot, 9, 5);
        put(record02(r, period));
    }
}

// The fixed-length writer of "Paghe ZUCCHETTI", "Paghe ZUCCHETTI Ord" (and the
// second copy that installations 3014 and 4029 use, which has the same records)
// and "Paghe ZUCCHETTI WEB". Records are streamed to the file as they are made;
// the file counts as one record, as when it was written in one piece.
void writeTrripa(ConversionContext& ctx) {
    const bool web = ctx.program == "Paghe ZUCCHETTI WEB";
    // The file, and the installations that name it otherwise, are the description's.
    OutputFile& f = ctx.createDescribedOutput();
    const auto& employees = ctx.dipendenti();
    if (!employees.empty()) {
        const Period period = periodOf(ctx);
        auto put = [&](const std::string& record) {
            f.writeRaw(record);
            f.endRecord();
        };
        for (const clsDipendente& d : employees) {
            put(record00(ctx.customer(), web, d));
            trripaEmployeeRecords(ctx, d, period, put);
            ctx.ui.processEvents();
        }
    }
    ctx.countRecord();
}

// ===========================================================================
// "TRRIPW.XML"
// ===========================================================================

// The text of an attribute value or element content, with the characters that
// would end it escaped.
std::string xmlText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// An attribute: a blank, the name, "=", the trimmed value in quotes, a blank.
std::string attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + xmlText(text::trim(value)) + "\" ";
}

std::string element(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ">" + xmlText(value) + "</" + std::string(name) + ">";
}

// Every line written counts as a record.
struct XmlLines {
    ConversionContext& ctx;
    OutputFile& file;
    void operator()(std::string_view line) {
        file.printLine(line);
        ctx.countRecord();
    }
};

// One movement: the variable, the daily code, the day, the hours and minutes
// when above zero.
void xmlMovement(XmlLines& line, const clsFileInput& row, std::string_view code,
                 const Period& period, int day) {
    const std::string_view hours = text::mid(row.risultato, 2, 2);
    const std::string_view minutes = text::right(row.risultato, 2);
    line("<Movimento>");
    line(element("CodGiustificativoRilPres", std::to_string(row.Codice)));
    line(element("CodGiustificativoUfficiale", code));
    line(element("Data", period.day(day, "AAAA-MM-GG")));
    if (text::valueOf(hours) > 0)
        line(element("NumOre", hours));
    if (text::valueOf(minutes) > 0)
        line(element("NumMinuti", minutes));
    line("</Movimento>");
}

// The XML writer of "Paghe ZUCCHETTI XML", in the UTF-8 its declaration names.
//
//   <?xml  version="1.0"  encoding="utf-8" ?>
//   <Fornitura>
//   <Dipendente  CodAziendaUfficiale="..."  CodDipendenteUfficiale="Z(7) CodiceMeccano" >
//               (the company: CodiceProgrammaPaghe of the employee's company, else
//               the "Codice per Paghe" of the window, so that a multi-company
//               installation gives each employee their own)
//   <Movimenti  GenerazioneAutomaticaDaTeorico="N"  >
//   <Movimento> CodGiustificativoRilPres, CodGiustificativoUfficiale, Data, [NumOre],
//               [NumMinuti] </Movimento>           (one element per line)
//   </Movimenti>
//   <VociRetributive>                              (only when there is an item)
//   <Voce> CodVoceUfficiale Z(6), DataElaborazione, CodTipoCedolino "50",
//          CodTipoVoce "G"/"H", Quantita </Voce>
//   <Voce> expense code Z(6), DataElaborazione, "50", "I", ImpVoce (9.2) </Voce>
//   </VociRetributive>
//   </Dipendente>
//   </Fornitura>
void writeTrripw(ConversionContext& ctx) {
    OutputFile& f = ctx.createDescribedOutput({}, OutputEncoding::Utf8);
    XmlLines line{ctx, f};
    const std::int64_t customer = ctx.customer();
    const auto& company = ctx.company();

    line("<?xml " + attribute("version", "1.0") + attribute("encoding", "utf-8") + "?>");
    line("<Fornitura>");
    const auto& employees = ctx.dipendenti();
    if (!employees.empty()) {
        const Period period = periodOf(ctx);
        for (const clsDipendente& d : employees) {
            line("<Dipendente " + attribute("CodAziendaUfficiale", writers::companyCode(ctx, d)) +
                 attribute("CodDipendenteUfficiale", Z(d.CodiceMeccano, 7)) + ">");
            line("<Movimenti " + attribute("GenerazioneAutomaticaDaTeorico", "N") + " >");

            const auto rows = rowsByDay(ctx, d, period);
            for (const auto& [day, dayRows] : rows) {
                // The day's codes, decided as for the fixed-length file; variable
                // 16 carries its sign in the code.
                std::vector<std::string> codes;
                for (const clsFileInput& row : dayRows) {
                    const CurrentCodes c =
                        codesFor(ctx, row.Codice, d,
                                 "giorno " + std::to_string(day) + ", variabile " +
                                     std::to_string(row.Codice));
                    std::string code(text::trim(dailyCode(customer, d, row, c)));
                    if (!code.empty() && row.Codice == 16)
                        code = std::string(
                            text::trim(dailyCodeField(row.Codice, row.risultato, code)));
                    codes.push_back(std::move(code));
                }
                // Ordinary hours first, then the other movements of the day. The
                // ordinary hours are written once, whatever their code.
                for (std::size_t i = 0; i < dayRows.size(); ++i)
                    if (dayRows[i].Codice == 52 && !codes[i].empty())
                        xmlMovement(line, dayRows[i], codes[i], period, day);
                for (std::size_t i = 0; i < dayRows.size(); ++i)
                    if (dayRows[i].Codice != 52 && !codes[i].empty() && codes[i] != "01")
                        xmlMovement(line, dayRows[i], codes[i], period, day);
            }
            line("</Movimenti>");

            const auto ferie = ctx.readers().BasecalcFerie(d.IDPersona);
            const auto items = monthlyItems(ctx, d);
            const bool expense = !text::trim(company.newSpesa).empty() && d.importospesa > 0;
            if (!items.empty() || expense)
                line("<VociRetributive>");
            for (const MonthlyItem& m : items) {
                // Days with 7 whole digits; hours with 8, cut to the last 13 characters.
                const std::string converted =
                    ConvertiRisultato(m.mode, m.total, false, m.days ? 7 : 8, 5, ".", ferie);
                const std::string quantity(text::right(converted, 13));
                line("<Voce>");
                line(element("CodVoceUfficiale", Z(m.code, 6)));
                line(element("DataElaborazione", period.last("AAAA-MM-GG")));
                line(element("CodTipoCedolino", "50"));
                line(element("CodTipoVoce", m.days ? "G" : "H"));
                line(element("Quantita", Z(quantity, 13)));
                line("</Voce>");
            }
            if (expense) {
                const std::string digits = FormattaCifre(d.importospesa, 9, 2);
                line("<Voce>");
                line(element("CodVoceUfficiale", Z(company.newSpesa, 6)));
                line(element("DataElaborazione", period.last("AAAA-MM-GG")));
                line(element("CodTipoCedolino", "50"));
                line(element("CodTipoVoce", "I"));
                line(element("ImpVoce", digits.substr(0, 9) + "." + digits.substr(9)));
                line("</Voce>");
            }
            if (!items.empty() || expense)
                line("</VociRetributive>");
            line("</Dipendente>");
        }
    }
    line("</Fornitura>");
}

// ===========================================================================
// Record-stream variants: random files of fixed-length records, numbered from 1
// ===========================================================================

// Where the final caption would name another file than the one written (the
// "TRRIPA01.D" variants, "Movril.d" of one installation), the writer names it.
void nameTheFileWritten(ConversionContext& ctx) {
    if (!ctx.output)
        return;
    const std::string written = ctx.output->name();
    const auto caption = finalCaption(ctx.program, ctx.customer(), "", ctx.secondPass);
    if (!caption || text::toUpper(*caption) != text::toUpper(written))
        ctx.outputFileName = written;
}

OutputFile& streamOutput(ConversionContext& ctx) {
    if (!ctx.output)
        throw std::logic_error("file di uscita non aperto per \"" + ctx.program + "\"");
    return *ctx.output;
}

void putStreamRecord(ConversionContext& ctx, const std::string& record) {
    streamOutput(ctx).appendRecord(record);
    ++ctx.stream.count;
    ctx.ui.setLabel(Label::nrecord, std::to_string(ctx.stream.count));
    ctx.ui.processEvents();
}

constexpr std::size_t kMovril = 53;

// "Movril" record, 53 characters, one payroll movement.
//
// | Pos   | Len | Content                                                  |
// |-------|-----|----------------------------------------------------------|
// | 1-2   | 2   | "02"                                                     |
// | 3-9   | 7   | Z(7) CodiceMeccano (the employee in the payroll program) |
// | 10-14 | 5   | CodicePaghe, right-aligned                               |
// | 15-22 | 8   | date "AAAAMMGG": the result's day; the last day of the   |
// |       |     | month for a monthly total                                |
// | 23-28 | 6   | quantity: hours and minutes (hundredths "In centesimi"), |
// |       |     | or a count                                               |
// | 29-37 | 9   | "000000000"                                              |
// | 38-53 | 16  | blanks                                                   |
std::string recordMovril(std::string_view codiceMeccano, std::string_view code,
                         std::string_view date, std::string_view quantity) {
    return Record(kMovril)
        .field("02", 2)
        .field(Z(codiceMeccano, 7), 7)
        .field(R(code, 5), 5)
        .field(date, 8)
        .field(quantity, 6)
        .zeros(9)
        .blanks(16)
        .text();
}

// "Paghe Zucchetti", "Paghe Zucchetti MORSELLO": each imported result with a
// payroll code is one movement of its day. The step writes its own record.
bool zucchettiMovrilStep(ConversionContext& ctx, const ParsedLine& row, RecordStreamState&) {
    nameTheFileWritten(ctx);
    CurrentCodes c;
    try {
        c = ctx.LeggiCodiciVariabile(row.Codice, row.IDDipendente);
    } catch (const UnknownVariableError& e) {
        throw std::runtime_error("Dipendente " + row.Nominativo + ", data " + row.Dataris + ": " +
                                 e.what());
    }
    if (text::trim(c.CodicePaghe).empty())
        return false;
    putStreamRecord(
        ctx, recordMovril(row.CodiceMeccano, c.CodicePaghe, text::padRight(row.Datarisultato, 8),
                          quantitaGiornaliera(row.Codice, row.risultato, ctx.company().centesimi)));
    return false;
}

// The six-digit quantity of a monthly total in minutes: a count as it is, hours
// as four hour digits and the minutes (or hundredths), magnitude only.
std::string quantitaMensile(int variable, std::int64_t minutes, bool centesimi) {
    if (minutes < 0)
        minutes = -minutes;
    if (isCountVariable(variable))
        return Z(std::to_string(minutes), 6);
    const std::int64_t rest = minutes % 60;
    const std::int64_t second = centesimi ? rest * 10 / 6 : rest;
    return Z(std::to_string(minutes / 60), 4) + Z(std::to_string(second), 2);
}

// "Paghe Zucchetti Magg. Mensili": after the import, one movement per employee
// and variable with a payroll code, holding the month's total.
void zucchettiMovrilMonthly(ConversionContext& ctx) {
    nameTheFileWritten(ctx);
    const auto& employees = ctx.dipendenti();
    if (employees.empty())
        return;
    const Period period = periodOf(ctx);
    for (const clsDipendente& d : employees) {
        for (const clsLegenda& row :
             CaricaTotaliLegenda(ctx.session.workRows, ctx.session.codes, d)) {
            const CurrentCodes c = codesFor(ctx, row.Codice, d,
                                            "totale della variabile " + std::to_string(row.Codice));
            if (text::trim(c.CodicePaghe).empty())
                continue;
            putStreamRecord(ctx, recordMovril(d.CodiceMeccano, c.CodicePaghe, period.last(),
                                              quantitaMensile(row.Codice, row.TotaleOre,
                                                              ctx.company().centesimi)));
        }
    }
}

// "Paghe Zucchetti Nuovo", "(Altea)", "-Tavrin", "-CF", "-Meccano2": after the
// import, the TRRIPA records of every employee as numbered 100-character records.
void zucchettiTrripaStream(ConversionContext& ctx) {
    nameTheFileWritten(ctx);
    const auto& employees = ctx.dipendenti();
    if (employees.empty())
        return;
    const Period period = periodOf(ctx);
    auto put = [&](const std::string& record) { putStreamRecord(ctx, record); };
    for (const clsDipendente& d : employees) {
        put(record00Stream(ctx.program, d));
        trripaEmployeeRecords(ctx, d, period, put);
    }
}

} // namespace

void registerZucchettiWriters(WriterRegistry& r) {
    // What the Zucchetti writers read of the mapping and of the employee.
    const WriterReads zucchettiReads = {.codes = CodicePaghe | CodicePaghe3 | CodicePaghe4 |
                                                 CodicePaghe5,
                                        .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}},
                                        .convertsByMode = true};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe ZUCCHETTI",
         .catalogueFlag = '1',
         .table = TableFile{.name = "TRRIPA.D", .recordLength = 100},
         .reads = zucchettiReads,
         // These installations' payroll program reads "TRRIPA01.D".
         .variants = {{.customer = 21483, .tableName = "TRRIPA01.D"},
                      {.customer = 8307, .tableName = "TRRIPA01.D"},
                      {.customer = 1893, .tableName = "TRRIPA01.D"}}},
        {.name = "Paghe ZUCCHETTI Ord",
         .catalogueFlag = '1',
         .table = TableFile{.name = "TRRIPA.D", .recordLength = 100},
         .reads = zucchettiReads},
        {.name = "Paghe ZUCCHETTI WEB",
         .catalogueFlag = '1',
         .table = TableFile{.name = "TRRIPA.D", .recordLength = 100},
         .reads = zucchettiReads},
        {.name = "Paghe ZUCCHETTI XML",
         .catalogueFlag = '1',
         .table = TableFile{.name = "TRRIPW.XML"},
         .reads = zucchettiReads},
        {.name = "Paghe Zucchetti",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Movril", .mode = OpenMode::Random, .recordLength = 53},
         .caption = {.rule = CaptionRule::Text, .text = "MOVRIL"},
         .reads = zucchettiReads,
         .variants = {{.customer = 21496, .streamName = "Movril.d"}}},
        {.name = "Paghe Zucchetti (Altea)",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "TRRIPA.D", .mode = OpenMode::Random, .recordLength = 100},
         .caption = {.rule = CaptionRule::Text, .text = "TRRIPA.D"},
         .reads = zucchettiReads},
        {.name = "Paghe Zucchetti MORSELLO",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Movril", .mode = OpenMode::Random, .recordLength = 53},
         .caption = {.rule = CaptionRule::Text, .text = "MOVRIL"},
         .reads = zucchettiReads},
        {.name = "Paghe Zucchetti Magg. Mensili",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "Movril", .mode = OpenMode::Random, .recordLength = 53},
         .caption = {.rule = CaptionRule::Text, .text = "MOVRIL"},
         .reads = zucchettiReads},
        {.name = "Paghe Zucchetti Nuovo",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "TRRIPA", .mode = OpenMode::Random, .recordLength = 100},
         .caption = {.rule = CaptionRule::Text, .text = "TRRIPA"},
         .reads = zucchettiReads},
        {.name = "Paghe Zucchetti-CF",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "TRRIPA01.D", .mode = OpenMode::Random, .recordLength = 100},
         .caption = {.rule = CaptionRule::Text, .text = "TRRIPA.D"},
         .reads = {.codes = CodicePaghe | CodicePaghe3 | CodicePaghe4 | CodicePaghe5,
                   .employee = {EmployeeNeed{EmployeeField::CodiceFiscale}},
                   .convertsByMode = true}},
        {.name = "Paghe Zucchetti-Meccano2",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "TRRIPA01.D", .mode = OpenMode::Random, .recordLength = 100},
         .caption = {.rule = CaptionRule::Text, .text = "TRRIPA.D"},
         .reads = {.codes = CodicePaghe | CodicePaghe3 | CodicePaghe4 | CodicePaghe5,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano2}},
                   .convertsByMode = true}},
        {.name = "Paghe Zucchetti-Tavrin",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "TRRIPA01.D", .mode = OpenMode::Random, .recordLength = 100},
         .caption = {.rule = CaptionRule::Text, .text = "TRRIPA.D"},
         .reads = zucchettiReads},
    });
    for (const char* name : {"Paghe ZUCCHETTI", "Paghe ZUCCHETTI Ord", "Paghe ZUCCHETTI WEB"})
        r.entry(name).workTableWriter = writeTrripa;
    r.entry("Paghe ZUCCHETTI XML").workTableWriter = writeTrripw;

    r.entry("Paghe Zucchetti").recordStep = zucchettiMovrilStep;
    r.entry("Paghe Zucchetti MORSELLO").recordStep = zucchettiMovrilStep;
    r.entry("Paghe Zucchetti Magg. Mensili").closingStep = zucchettiMovrilMonthly;
    for (const char* name :
         {"Paghe Zucchetti Nuovo", "Paghe Zucchetti (Altea)", "Paghe Zucchetti-Tavrin",
          "Paghe Zucchetti-CF", "Paghe Zucchetti-Meccano2"})
        r.entry(name).closingStep = zucchettiTrripaStream;
}

} // namespace quilvarte::engine
