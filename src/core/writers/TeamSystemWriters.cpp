// TeamSystem payroll writers.
//
//   "Ore.txt"     hours file, one 28-character line per daily or monthly item
//                 ("Paghe Team System Lyra", "Paghe TeamSystem Geril Ril.123");
//   "RILPRE.txt"  attendance file, one employee part after the other, no line
//                 ends ("Paghe Team System RilPre3", "Paghe Team System RilPre6");
//   "OrePagg.txt" book file, one employee record after the other, no line ends
//                 ("Paghe Team System Geril Libro");
//   movement records of the record-stream programs ("Paghe Team System",
//                 "Paghe Team System Presen", "... Automa", "... CEDOL" and the
//                 record-stream style of the two RilPre programs).
//
// Numeric fields never carry a sign: a negative result ("-01:30") is written by
// its magnitude, as everywhere else in this converter. Only the movement record
// has a place of its own for the sign.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/Legend.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quilvarte::writers {

using engine::BaseMinuti;
using engine::clsDipendente;
using engine::clsFileInput;
using engine::clsLegenda;
using engine::ConversionContext;
using engine::CurrentCodes;
using engine::OutputFile;
using engine::ParsedLine;
using engine::RecordStreamState;
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

// ---------------------------------------------------------------------------
// Shared pieces

std::string senzaSegno(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '-')
            out += c;
    return out;
}

std::string periodoDelFile(std::string_view referenceDate, std::string_view processingDate) {
    if (text::charCount(referenceDate) < 8 || text::charCount(processingDate) < 5)
        return std::string(referenceDate);
    return std::string(text::left(processingDate, 2)) + "/" +
           std::string(text::mid(processingDate, 4, 2)) + "/" +
           std::string(text::right(processingDate, 2));
}

std::string codiceVoceRilPre(std::string_view codicePaghe3) {
    if (text::valueOf(text::trim(codicePaghe3)) <= 0)
        return RiempiSpazi(codicePaghe3, 4);
    return RiempiZeri(codicePaghe3, 4);
}

std::string periodoDelFile(const ConversionContext& ctx) {
    if (!ctx.hasProcessingDate())
        return ctx.referenceDate();
    return periodoDelFile(ctx.referenceDate(), text::trim(ctx.processingDate));
}

int ultimoGiorno(std::string_view period) {
    return engine::FineMese(engine::DataDaTesto(period)).day;
}

// Where a writer stands, for the operator's message when a row cannot be written.
struct Punto {
    std::string_view file;
    const clsDipendente& dipendente;
    int giorno = 0; // 0: the employee's totals
};

std::string descrivi(const Punto& p) {
    std::string s = std::string(p.file) + ", dipendente " + p.dipendente.CodiceMeccano + " " +
                    p.dipendente.Nominativo;
    if (p.giorno > 0)
        s += ", giorno " + std::to_string(p.giorno);
    return s;
}

CurrentCodes codiciDi(ConversionContext& ctx, int variable, const Punto& p) {
    try {
        return ctx.LeggiCodiciVariabile(variable, p.dipendente.IDPersona);
    } catch (const std::exception& e) {
        throw std::runtime_error(descrivi(p) + ": " + e.what());
    }
}

// The employee's rows of the reference month, by day number (1 to 31), each day
// in import order: one query per employee instead of one per day.
using RighePerGiorno = std::array<std::vector<clsFileInput>, 32>;

RighePerGiorno righePerGiorno(ConversionContext& ctx, const clsDipendente& d) {
    RighePerGiorno days;
    const std::string_view meseAnno = text::mid(ctx.referenceDate(), 3);
    for (auto& row : ctx.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
        std::string_view data = text::trim(row.Dataris);
        if (text::mid(data, 3) != meseAnno)
            continue;
        auto day = text::parseInteger(text::left(data, 2));
        if (day && *day >= 1 && *day <= 31)
            days[static_cast<std::size_t>(*day)].push_back(std::move(row));
    }
    return days;
}

std::string oreCentesimali(std::string_view risultato) {
    return senzaSegno(engine::OreCentesimali(risultato, ""));
}

// ---------------------------------------------------------------------------
// "Ore.txt": 28 characters a line, CR LF.
//
//  Pos Len  Content
//    1   4  company: CodCliPaghe, zero-padded (the same on every line)
//    5   2  branch: the company settings' branch, zero-padded
//    7   7  employee: CodiceMeccano, zero-padded (a longer code keeps its last 7)
//   14   6  date "AAMMGG": the day of the row; day "32" on a monthly record
//   20   4  item: daily, Codice Paghe 3 left-aligned; monthly, Codice Paghe 1
//           zero-padded (left-aligned for installation 10082)
//   24   5  value, zero-padded: daily, the hours in hundredths ("008:30" is
//           00850); monthly, see valoreMensile
//
// Daily records come from every row whose Codice Paghe 3 is filled, day by day;
// monthly records from every legend row whose Codice Paghe 1 is filled.

std::string valoreMensile(ConversionContext& ctx, const clsLegenda& riga,
                          const CurrentCodes& codes) {
    if (riga.Codice < 101) {
        if (ctx.customer() == 10873 && !codes.CodicePaghe4.empty())
            return RiempiZeri(std::to_string(std::llabs(riga.TotaleGiorni) * 100), 5);
        return RiempiZeri(
            senzaSegno(engine::FormattaMinuti(riga.TotaleOre, BaseMinuti::Centesimi, "")), 5);
    }
    // Counts and days: the total itself, with two implied decimals.
    return RiempiZeri(std::to_string(std::llabs(riga.TotaleOre) * 100), 5);
}

void writeOreTxt(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const std::string file = out.name();
    const std::string& ref = ctx.referenceDate();
    const std::string aziendaFiliale =
        RiempiZeri(ctx.company().codCliPaghe, 4) + RiempiZeri(ctx.company().filiale, 2);
    const bool voceAllineata = ctx.customer() == 10082;

    for (const clsDipendente& d : ctx.dipendenti()) {
        const std::string testa = aziendaFiliale + RiempiZeri(d.CodiceMeccano, 7);
        RighePerGiorno days = righePerGiorno(ctx, d);
        for (int day = 1; day <= 31; ++day) {
            for (const clsFileInput& row : days[static_cast<std::size_t>(day)]) {
                CurrentCodes codes = codiciDi(ctx, row.Codice, {file, d, day});
                if (codes.CodicePaghe3.empty())
                    continue;
                out.printLine(testa + engine::FormattaData(ref, day, "AAMMGG") +
                              RiempiSpazi(codes.CodicePaghe3, 4) +
                              RiempiZeri(oreCentesimali(row.risultato), 5));
                ctx.countRecord();
            }
        }

        const std::string mese = engine::FormattaData(ref, 32, "AAMMGG");
        for (const clsLegenda& riga :
             engine::CaricaTotaliLegenda(ctx.session.workRows, ctx.session.codes, d)) {
            CurrentCodes codes = codiciDi(ctx, riga.Codice, {file, d, 0});
            if (codes.CodicePaghe.empty())
                continue;
            std::string voceValore;
            if (ctx.customer() == 10873 && RiempiZeri(codes.CodicePaghe, 4) == "0001")
                voceValore = "000102600"; // item 0001 always 26.00 at this site
            else
                voceValore = (voceAllineata ? RiempiSpazi(codes.CodicePaghe, 4)
                                            : RiempiZeri(codes.CodicePaghe, 4)) +
                             valoreMensile(ctx, riga, codes);
            out.printLine(testa + mese + voceValore);
            ctx.countRecord();
        }
    }
}

// ---------------------------------------------------------------------------
// "RILPRE.txt": per employee, in list order and without any line end,
//
//  Pos Len  Content
//    1   6  company: the employee's CodiceProgrammaPaghe zero-padded to 6; when
//           empty, CodCliPaghe zero-padded to 4 then the branch zero-padded to 2
//           (version 6, installation 480: see aziendaDipendente480)
//    7   9  employee: CodiceMeccano, zero-padded
//   16  68  name: Nominativo left-aligned (version 6: surname 34 + name 34, or
//           "surname  name" in 68 for installations 881 and 12616)
//   84   6  first day of the period, "GGMMAA"
//   90   6  last day of the period's month, "GGMMAA"
//   96   -  31 day blocks, day 1 to 31
//
// Day block: the day's presence (4) then the entries (8 each: item 4, value 4),
// three for version 3 (963 characters an employee), at least six for version 6
// (1707 characters; a seventh coded row lengthens the block by 8).
// The period is the processing date's month when one is typed; the rows read
// are always those of the imported month.

enum class RilPre { Versione3, Versione6 };

std::string aziendaDipendente(const ConversionContext& ctx, const clsDipendente& d) {
    std::string azienda =
        !d.CodiceProgrammaPaghe.empty()
            ? RiempiZeri(d.CodiceProgrammaPaghe, 6)
            : RiempiZeri(ctx.company().codCliPaghe, 4) + RiempiZeri(ctx.company().filiale, 2);
    return azienda + RiempiZeri(d.CodiceMeccano, 9);
}

// Installation 480 keeps company, branch and employee inside CodiceMeccano
// ("CCCBEEEE..." or, for the "FF" clients, "CCCBBEEE...").
std::string aziendaDipendente480(const ConversionContext& ctx, const clsDipendente& d) {
    const std::string_view meccano = d.CodiceMeccano;
    std::string_view azienda = text::trim(ctx.company().codCliPaghe);
    if (azienda.empty())
        azienda = !d.CodiceProgrammaPaghe.empty() ? std::string_view(d.CodiceProgrammaPaghe)
                                                  : text::left(meccano, 3);
    const bool ff = text::toUpper(text::trim(d.CodClientePagheTotali)) == "FF";
    std::string_view filiale = ff ? text::mid(meccano, 4, 2) : text::mid(meccano, 4, 1);
    std::string_view dipendente = ff ? text::mid(meccano, 6) : text::mid(meccano, 5);
    return RiempiZeri(azienda, 4) + RiempiZeri(filiale, 2) + RiempiZeri(dipendente, 9);
}

std::string nomeRilPre(const ConversionContext& ctx, const clsDipendente& d, RilPre v) {
    if (v == RilPre::Versione3)
        return RiempiSpazi(d.Nominativo, 68);
    if (ctx.customer() == 881 || ctx.customer() == 12616)
        return RiempiSpazi(
            std::string(text::trim(d.cognome)) + "  " + std::string(text::trim(d.Nome)), 68);
    return RiempiSpazi(d.cognome, 34) + RiempiSpazi(d.Nome, 34);
}

// The value of an entry before it is zero-padded to 4.
std::string valoreRilPre(const ConversionContext& ctx, int variable, std::string_view risultato,
                         RilPre v) {
    if (v == RilPre::Versione6 && ctx.customer() == 2375 &&
        (variable == 105 || variable == 116 || variable == 117))
        return "0000";
    if (variable == 71)
        return std::string(text::right(risultato, 2)) + "00";
    const bool inOre =
        variable < 100 || (v == RilPre::Versione6 && variable >= 130 && variable <= 141);
    if (inOre)
        return oreCentesimali(risultato);
    std::string conteggio;
    for (char c : risultato)
        if (c != ':')
            conteggio += c;
    return senzaSegno(conteggio);
}

std::string bloccoGiornoRilPre(ConversionContext& ctx, const std::vector<clsFileInput>& rows,
                               RilPre v, const Punto& p) {
    const std::size_t voci = v == RilPre::Versione3 ? 3 : 6;
    std::string presenza = "0000";
    std::string entries;
    std::size_t fatte = 0;
    for (const clsFileInput& row : rows) {
        CurrentCodes codes = codiciDi(ctx, row.Codice, p);
        if (codes.CodicePaghe3.empty())
            continue;
        if (row.Codice == 51 || row.Codice == 52) {
            presenza = RiempiZeri(oreCentesimali(row.risultato), 4); // the later row wins
            continue;
        }
        std::string valore = valoreRilPre(ctx, row.Codice, row.risultato, v);
        if (v == RilPre::Versione3 && fatte >= voci)
            continue; // version 3 has room for three entries only
        entries += codiceVoceRilPre(codes.CodicePaghe3) + RiempiZeri(valore, 4);
        ++fatte;
    }
    for (; fatte < voci; ++fatte)
        entries += "00000000";
    return presenza + entries;
}

void writeRilPre(ConversionContext& ctx, RilPre v) {
    const std::string periodo = periodoDelFile(ctx);
    OutputFile& out = ctx.createDescribedOutput();
    const std::string file = out.name();
    bool scritto = false;

    for (const clsDipendente& d : ctx.dipendenti()) {
        std::string parte = v == RilPre::Versione6 && ctx.customer() == 480
                                ? aziendaDipendente480(ctx, d)
                                : aziendaDipendente(ctx, d);
        parte += nomeRilPre(ctx, d, v);
        parte += engine::FormattaData(periodo, 1, "GGMMAA");
        parte += engine::FormattaData(periodo, ultimoGiorno(periodo), "GGMMAA");
        out.writeRaw(parte);

        RighePerGiorno days = righePerGiorno(ctx, d);
        for (int day = 1; day <= 31; ++day)
            out.writeRaw(
                bloccoGiornoRilPre(ctx, days[static_cast<std::size_t>(day)], v, {file, d, day}));
        out.endRecord(); // the employee's record, written in pieces
        scritto = true;
    }
    // The whole file is one record; a file without employees holds none.
    if (scritto)
        ctx.countRecord();
}

// ---------------------------------------------------------------------------
// "OrePagg.txt": one record per employee, in list order, without line ends.
//
//  Pos Len  Content
//    1   1  "S"
//    2   6  company: CodiceProgrammaPaghe zero-padded to 6; when empty, the
//           branch zero-padded to 2 then CodCliPaghe zero-padded to 4.
//           Installation 8728: characters 2-3 become the last two characters of
//           the employee's Funzione when their value is not 0.
//    8   2  blanks
//   10   9  employee: CodiceMeccano, zero-padded
//   19  70  Nominativo, left-aligned
//   89   6  first day of the period, "GGMMAA"
//   95   6  last day of the period's month, "GGMMAA"
//  101 660  block A: 55 entries of 12, the monthly items (bloccoA)
//  761 180  block B: 30 fields of 6, the monthly counters (bloccoB)
//  941  18  block C: summary (bloccoC)
//  959  52  daily blocks, day 1 to 31 (bloccoGiornoLibro); a day with more than
//           six coded rows lengthens its block by 8 for each further row
//
// Blocks A and C take the monthly items from the legend; a legend of more than
// 55 coded variables lengthens block A rather than lose items.

struct RigaLegendaCodificata {
    const clsLegenda* riga;
    std::string codicePaghe3;
};

std::string bloccoA(ConversionContext& ctx, const clsDipendente& d,
                    const std::vector<RigaLegendaCodificata>& codificate) {
    std::string blocco;
    for (const auto& [riga, codice] : codificate) {
        const std::int64_t volte = ctx.readers().ContaRisultati(d.NumeroBadge, riga->Codice);
        blocco += RiempiSpazi(codice, 4);
        if (riga->Codice > 100)
            blocco += RiempiZeri(std::to_string(std::llabs(riga->TotaleOre)), 2) + "G, ";
        else
            blocco += RiempiZeri(
                senzaSegno(engine::FormattaMinuti(riga->TotaleOre, BaseMinuti::Centesimi, "")), 5);
        blocco += RiempiZeri(std::to_string(volte), 3);
    }
    for (std::size_t n = codificate.size(); n < 55; ++n)
        blocco += "000000000000";
    return blocco;
}

std::string bloccoB(const std::vector<clsLegenda>& legenda) {
    std::string blocco = " 00000 00000";
    for (const clsLegenda& riga : legenda)
        if (riga.Codice == 51)
            blocco.replace(8, 4,
                           RiempiZeri(senzaSegno(engine::FormattaMinuti(riga.TotaleOre,
                                                                        BaseMinuti::Centesimi, "")),
                                      4));
    for (int n = 0; n < 28; ++n)
        blocco += " 00000";
    return blocco;
}

std::string bloccoC(const std::vector<clsLegenda>& legenda, std::size_t codificate) {
    auto totale = [&](int variable) {
        for (const clsLegenda& riga : legenda)
            if (riga.Codice == variable)
                return RiempiZeri(std::to_string(std::llabs(riga.TotaleOre)), 2);
        return std::string("00");
    };
    return RiempiZeri(std::to_string(codificate), 3) + totale(101) + totale(115) +
           std::string(11, ' ');
}

std::string bloccoGiornoLibro(ConversionContext& ctx, const std::vector<clsFileInput>& rows,
                              const Punto& p) {
    const std::int64_t cliente = ctx.customer();
    const int variabileOre = cliente == 4278 || cliente == 12519 ? 51 : 52;
    std::string ore = "0000";
    std::string entries;
    std::size_t fatte = 0;
    for (const clsFileInput& row : rows) {
        if (row.Codice == variabileOre) {
            if (variabileOre == 52)
                ore = engine::ConvertiRisultato("DaOreAOre", row.risultato, true, 2, 2, "",
                                                std::nullopt);
            else
                ore = RiempiZeri(oreCentesimali(row.risultato), 4);
            if (cliente == 7553 && text::toUpper(text::trim(row.livello)) == "FORFETTARI") {
                ore = "0800";
                entries += "STF 0050";
                ++fatte;
            }
            continue;
        }
        CurrentCodes codes = codiciDi(ctx, row.Codice, p);
        if (codes.CodicePaghe3.empty())
            continue;
        entries +=
            RiempiSpazi(codes.CodicePaghe3, 4) + RiempiZeri(oreCentesimali(row.risultato), 4);
        ++fatte;
    }
    for (; fatte < 6; ++fatte)
        entries += "    0000";
    return ore + entries;
}

std::string aziendaLibro(const ConversionContext& ctx, const clsDipendente& d) {
    if (!d.CodiceProgrammaPaghe.empty())
        return RiempiZeri(d.CodiceProgrammaPaghe, 6);
    return RiempiZeri(ctx.company().filiale, 2) + RiempiZeri(ctx.company().codCliPaghe, 4);
}

void writeOrePagg(ConversionContext& ctx) {
    const std::string periodo = periodoDelFile(ctx);
    OutputFile& out = ctx.createDescribedOutput();
    const std::string file = out.name();
    bool scritto = false;

    for (const clsDipendente& d : ctx.dipendenti()) {
        std::string record = "S" + aziendaLibro(ctx, d) + "  " + RiempiZeri(d.CodiceMeccano, 9) +
                             RiempiSpazi(d.Nominativo, 70) +
                             engine::FormattaData(periodo, 1, "GGMMAA") +
                             engine::FormattaData(periodo, ultimoGiorno(periodo), "GGMMAA");
        if (ctx.customer() == 8728) {
            std::string_view reparto = text::right(d.Funzione, 2);
            if (text::valueOf(reparto) != 0)
                record.replace(1, 2, RiempiZeri(reparto, 2));
        }

        const std::vector<clsLegenda> legenda =
            engine::CaricaTotaliLegenda(ctx.session.workRows, ctx.session.codes, d);
        std::vector<RigaLegendaCodificata> codificate;
        for (const clsLegenda& riga : legenda) {
            CurrentCodes codes = codiciDi(ctx, riga.Codice, {file, d, 0});
            if (!codes.CodicePaghe3.empty())
                codificate.push_back({&riga, codes.CodicePaghe3});
        }
        record += bloccoA(ctx, d, codificate);
        record += bloccoB(legenda);
        record += bloccoC(legenda, codificate.size());
        out.writeRaw(record);

        RighePerGiorno days = righePerGiorno(ctx, d);
        for (int day = 1; day <= 31; ++day)
            out.writeRaw(
                bloccoGiornoLibro(ctx, days[static_cast<std::size_t>(day)], {file, d, day}));
        out.endRecord(); // the employee's record, written in pieces
        scritto = true;
    }
    if (scritto)
        ctx.countRecord();
}

// ---------------------------------------------------------------------------
// Record-stream programs. The payroll programs fix only the file, its mode and
// record length; each mapped result becomes one movement record:
//
//  Pos Len  Content
//    1   1  record type "M"
//    2   4  company: CodCliPaghe, zero-padded
//    6   2  branch, zero-padded
//    8   9  employee: CodiceMeccano of the line, zero-padded
//   17  40  Nominativo of the line, left-aligned
//   57   8  date of the result, "AAAAMMGG"
//   65   3  attendance variable, zero-padded
//   68   4  item: Codice Paghe 3, zero-padded when numeric, else left-aligned
//   72   1  sign of the value: "+" or "-"
//   73   5  value: hours and hundredths for the variables below 100 and 130 to
//           141 ("008:30" is 00850); the count itself for the others ("000:03"
//           is 00003)
//
// "Paghe Team System" and "Paghe Team System Presen" write it as a line of 77
// characters ("Paghe.txt", CR LF). "Paghe Team System Automa" and "... CEDOL"
// write it as a record of 958 characters, the record-stream style of the two
// RilPre programs as a record of 1707, blank-filled, without line ends. A
// result whose variable has no Codice Paghe 3 is not passed on.
//
// "Paghe Team System Presen" first writes one header line:
//
//  Pos Len  Content
//    1   1  record type "T"
//    2   4  company: CodCliPaghe, zero-padded
//    6   2  branch, zero-padded
//    8   8  processing date "AAAAMMGG", blanks when none is typed
//   16  62  blanks

constexpr std::size_t kMovimento = 77;

std::optional<std::string> recordMovimento(ConversionContext& ctx, const ParsedLine& row,
                                           const RecordStreamState& s) {
    CurrentCodes codes;
    try {
        codes = ctx.LeggiCodiciVariabile(row.Codice, row.IDDipendente);
    } catch (const std::exception& e) {
        throw std::runtime_error("riga " + std::to_string(s.lineCounter) +
                                 " del file importato, dipendente " +
                                 std::string(text::trim(row.CodiceMeccano)) + " " +
                                 std::string(text::trim(row.Nominativo)) + ": " + e.what());
    }
    if (codes.CodicePaghe3.empty())
        return std::nullopt;
    const std::string_view risultato = text::trim(row.risultato);
    const std::string_view data = text::trim(row.Dataris);
    const int day = static_cast<int>(text::valueOf(text::left(data, 2)));
    const bool inOre = row.Codice < 100 || (row.Codice >= 130 && row.Codice <= 141);
    std::string valore;
    if (inOre) {
        valore = oreCentesimali(risultato);
    } else {
        for (char c : risultato)
            if (c != ':' && c != '-')
                valore += c;
    }
    return "M" + RiempiZeri(ctx.company().codCliPaghe, 4) + RiempiZeri(ctx.company().filiale, 2) +
           RiempiZeri(row.CodiceMeccano, 9) + RiempiSpazi(row.Nominativo, 40) +
           engine::FormattaData(data, day, "AAAAMMGG") + RiempiZeri(std::to_string(row.Codice), 3) +
           codiceVoceRilPre(codes.CodicePaghe3) + (text::startsWith(risultato, "-") ? "-" : "+") +
           RiempiZeri(valore, 5);
}

// The caption names the file to hand over; these two programs have no caption of
// their own, and the import's record count is no file name.
void nominaFileDaConsegnare(ConversionContext& ctx) {
    if (ctx.outputFileName.empty() && ctx.output)
        ctx.outputFileName = ctx.output->name();
}

// Lines: the import prints the record when the step says it is ready.
bool movimentoInRiga(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
    nominaFileDaConsegnare(ctx);
    auto record = recordMovimento(ctx, row, s);
    if (!record) {
        s.buffer.clear();
        return false;
    }
    s.buffer = std::move(*record);
    return true;
}

// Fixed-length records are never printed as lines: the record waits in the
// buffer until the next one (or the closing step) writes it by record number.
void scriviRecordInSospeso(ConversionContext& ctx) {
    RecordStreamState& s = ctx.stream;
    if (s.buffer.empty() || !ctx.output)
        return;
    ctx.output->appendRecord(s.buffer);
    s.buffer.clear();
    ++s.count;
    ctx.ui.setLabel(engine::Label::nrecord, std::to_string(s.count));
    ctx.ui.processEvents();
}

bool movimentoARecordFisso(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
    auto record = recordMovimento(ctx, row, s);
    if (!record)
        return false;
    scriviRecordInSospeso(ctx);
    s.buffer = std::move(*record);
    return false;
}

void testataPresen(ConversionContext& ctx) {
    if (!ctx.output)
        return;
    nominaFileDaConsegnare(ctx);
    std::string data =
        ctx.hasProcessingDate()
            ? engine::FormattaDataVuota(text::trim(ctx.processingDate), 0, "AAAAMMGG")
            : std::string(8, ' ');
    ctx.output->printLine(text::padRight("T" + RiempiZeri(ctx.company().codCliPaghe, 4) +
                                             RiempiZeri(ctx.company().filiale, 2) + data,
                                         kMovimento));
    ++ctx.stream.count;
}

} // namespace

} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerTeamSystemWriters(WriterRegistry& r) {
    // What the TeamSystem writers read of the mapping and of the employee.
    const WriterReads teamSystemReads = {.codes = CodicePaghe | CodicePaghe3 | CodicePaghe4,
                                         .employee = {EmployeeNeed{EmployeeField::CodiceMeccano}},
                                         .convertsByMode = true};
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe Team System", .catalogueFlag = '0', .reads = teamSystemReads},
        {.name = "Paghe Team System Automa",
         .catalogueFlag = '0',
         .stream = StreamFile{.mode = OpenMode::Random, .recordLength = 958},
         .caption = {.rule = CaptionRule::Text, .text = "PAGHE.TXT"},
         .reads = teamSystemReads},
        {.name = "Paghe Team System CEDOL",
         .catalogueFlag = '0',
         .stream = StreamFile{.mode = OpenMode::Random, .recordLength = 958},
         .caption = {.rule = CaptionRule::Text, .text = "PAGHE.TXT"},
         .reads = teamSystemReads},
        {.name = "Paghe Team System Geril Libro",
         .catalogueFlag = '1',
         .table = TableFile{.name = "OrePagg.txt", .recordLength = 2570},
         .reads = teamSystemReads},
        {.name = "Paghe Team System Lyra",
         .catalogueFlag = '1',
         .table = TableFile{.name = "Ore.txt"},
         .reads = teamSystemReads},
        {.name = "Paghe Team System Presen", .catalogueFlag = '0', .reads = teamSystemReads},
        {.name = "Paghe Team System RilPre3",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "RILPRE.txt", .mode = OpenMode::Random, .recordLength = 1707},
         .table = TableFile{.name = "RILPRE.txt", .recordLength = 963},
         .caption = {.rule = CaptionRule::Text, .text = "RILPRE.TXT"},
         .reads = teamSystemReads},
        {.name = "Paghe Team System RilPre6",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "RILPRE.txt", .mode = OpenMode::Random, .recordLength = 1707},
         .table = TableFile{.name = "RILPRE.txt", .recordLength = 1707},
         .caption = {.rule = CaptionRule::Text, .text = "RILPRE.TXT"},
         .reads = teamSystemReads},
        {.name = "Paghe TeamSystem Geril Ril.123",
         .catalogueFlag = '1',
         .table = TableFile{.name = "Ore.txt"},
         .reads = teamSystemReads},
    });
    using namespace writers;
    for (auto name : {"Paghe Team System Lyra", "Paghe TeamSystem Geril Ril.123"})
        r.entry(name).workTableWriter = writeOreTxt;
    r.entry("Paghe Team System Geril Libro").workTableWriter = writeOrePagg;

    WriterEntry& rilPre3 = r.entry("Paghe Team System RilPre3");
    rilPre3.workTableWriter = [](ConversionContext& ctx) { writeRilPre(ctx, RilPre::Versione3); };
    WriterEntry& rilPre6 = r.entry("Paghe Team System RilPre6");
    rilPre6.workTableWriter = [](ConversionContext& ctx) { writeRilPre(ctx, RilPre::Versione6); };

    for (auto name : {"Paghe Team System RilPre3", "Paghe Team System RilPre6",
                      "Paghe Team System Automa", "Paghe Team System CEDOL"}) {
        WriterEntry& e = r.entry(name);
        e.recordStep = movimentoARecordFisso;
        e.closingStep = scriviRecordInSospeso;
    }

    r.entry("Paghe Team System").recordStep = movimentoInRiga;
    WriterEntry& presen = r.entry("Paghe Team System Presen");
    presen.preStep = testataPresen;
    presen.recordStep = movimentoInRiga;
}

} // namespace quilvarte::engine
