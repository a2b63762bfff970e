// The Talento files "RSG.txt", "TPS.txt", "RCU.txt" and the record-stream
// "PAGHE.TXT", compared byte for byte with lines worked out by hand from their
// layouts.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

struct Person {
    int id = 1;
    std::string meccano;
    std::string meccano2;
    std::string azienda; // an AZIENDA key, empty for none
};

void addPerson(ConversionFixture& f, const Person& p) {
    f.db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                   "CODICE_MECCANOGRAFICO2, AZIENDA, PartTime, AccantonamentoStraordinario) "
                   "VALUES (?, ?, ?, ?, 0, 0)",
                   {std::int64_t{p.id}, p.meccano, p.meccano2, p.azienda});
}

ResultLine row(int id, const std::string& name, const std::string& meccano,
               const std::string& meccano2, int variable, const std::string& date,
               const std::string& result) {
    ResultLine l;
    l.badge = id;
    l.idPersona = id;
    l.nominativo = name;
    l.codiceMeccano = meccano;
    l.codiceMeccano2 = meccano2;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

ResultLine rossi(int variable, const std::string& date, const std::string& result) {
    return row(1, "Rossi Mario", "42", "Q1", variable, date, result);
}
ResultLine bianchi(int variable, const std::string& date, const std::string& result) {
    return row(2, "Bianchi Anna", "1234567", "IM", variable, date, result);
}

// Rossi works for the window's company T01; Bianchi for company B, whose
// totals code is TOT9 (its program code CPB is not the one Talento reads).
class TalentoFixture : public ConversionFixture {
public:
    TalentoFixture() {
        setCompany({"T01", "01", false, "01234567890", "SPE", "TCK"});
        // variable, description, first code, third code, modes, secondary,
        // fourth code, fifth code
        addVariable(51, "Presenza", "PR", "PRES", "", "", 0, "", "PSIOL");
        addVariable(52, "Ordinarie", "ORD", "ORDIN", "", "", 0, "", "PSIOL");
        addVariable(53, "Straordinario", "STR", "STRA1", "", "", 0, "", "P");
        addVariable(60, "Ferie", "FER", "FERIE", "", "", 0, "", "A");
        addVariable(61, "Malattia", "", "MAL", "", "", 0, "", "A");
        addVariable(62, "Permesso", "PER", "PERM");
        addVariable(95, "Mensa", "MEN");
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe, "
                     "CodClientePagheTotali) VALUES ('B', 'Ditta B', 'CPB', 'TOT9')");
        addPerson(*this, {1, "42", "Q1", "A"});
        addPerson(*this, {2, "1234567", "IM", "B"});
    }

    // February 2024 (a leap year: 29 days).
    std::filesystem::path february() {
        return writeResults("RIS_G.TXT", {
                                             // the 1st: presence, overtime, ordinary, meal
                                             rossi(53, "20240201", "001:15"),
                                             rossi(51, "20240201", "007:45"),
                                             rossi(52, "20240201", "007:30"),
                                             rossi(95, "20240201", "000:30"),
                                             // the 2nd: presence alone
                                             rossi(51, "20240202", "008:00"),
                                             // the 5th: holiday, no presence row
                                             rossi(60, "20240205", "008:00"),
                                             // the 6th: presence and five more items
                                             rossi(52, "20240206", "006:00"),
                                             rossi(53, "20240206", "002:00"),
                                             rossi(60, "20240206", "001:00"),
                                             rossi(61, "20240206", "000:30"),
                                             rossi(62, "20240206", "-00:15"),
                                             rossi(51, "20240206", "008:00"),
                                             // the 7th: sickness, which has no first code
                                             rossi(61, "20240207", "008:00"),
                                             bianchi(52, "20240229", "008:15"),
                                         });
    }
};

// Positions 1-13: company (5), qualification (2), employee code right-aligned (6).
const std::string rossiHead = std::string("T01  ") + "Q1" + "    42";
const std::string bianchiHead = std::string("TOT9 ") + "IM" + "234567";

// RSG.txt: head, day "SAAMMGG", presence item, three further items.
std::string rsg(const std::string& head, const std::string& day, const std::string& presence,
                const std::string& i1 = "          0000", const std::string& i2 = "          0000",
                const std::string& i3 = "          0000") {
    std::string l = head + "3" + "2402" + day + presence + i1 + i2 + i3;
    EXPECT_EQ(l.size(), 76u) << l;
    return l + "\r\n";
}

// TPS.txt: head, month, the items, empty places up to 44, the fixed zeros.
std::string tps(const std::string& head, const std::vector<std::string>& items) {
    std::string l = head + "02";
    for (const auto& i : items) {
        EXPECT_EQ(i.size(), 10u) << i;
        l += i;
    }
    for (std::size_t k = items.size(); k < 44; ++k)
        l += "    000000";
    // eight groups of 1 + 7 + 7 zeros, a blank
    l += std::string(120, '0') + " ";
    // eleven fields of thirteen zeros between blanks, then 37 blanks
    for (int f = 0; f < 11; ++f)
        l += (f ? " " : "") + std::string(13, '0');
    l += std::string(37, ' ');
    EXPECT_EQ(l.size(), 766u);
    return l + "\r\n";
}

} // namespace

TEST(TalentoWriters, DailyBookRsg) {
    TalentoFixture f;
    auto run = f.convert("Paghe Talento Lul", f.february());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Bianchi comes first (by name): one line a day, presence code without
    // hours, ordinary hours on the 29th.
    std::string expected;
    for (int day = 1; day <= 29; ++day) {
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        if (day == 29)
            expected += rsg(bianchiHead, dd, "PRES      0000", "ORDIN     0815");
        else
            expected += rsg(bianchiHead, dd, "PRES      0000");
    }
    for (int day = 1; day <= 29; ++day) {
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        switch (day) {
        case 1: // presence 7 h 45; overtime and ordinary in import order; no meal code
            expected += rsg(rossiHead, dd, "PRES      0745", "STRA1     0115", "ORDIN     0730");
            break;
        case 2:
            expected += rsg(rossiHead, dd, "PRES      0800");
            break;
        case 5: // no presence row: the presence code with 0000
            expected += rsg(rossiHead, dd, "PRES      0000", "FERIE     0800");
            break;
        case 6: // five further items: the first three on the day's one line
            expected += rsg(rossiHead, dd, "PRES      0800", "ORDIN     0600", "STRA1     0200",
                            "FERIE     0100");
            break;
        case 7:
            expected += rsg(rossiHead, dd, "PRES      0000", "MAL       0800");
            break;
        default:
            expected += rsg(rossiHead, dd, "PRES      0000");
        }
    }
    EXPECT_EQ(f.output("RSG.txt"), expected);
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 58\nRecord nel file: 58\nFile da consegnare per le paghe: RSG.txt\n");
    // The two items of the 6th that did not fit are named, apart from rejected lines.
    EXPECT_EQ(run.err, "Avviso di conversione: Verifica: Mensa (95): 1 riga, 1 dipendente, non "
                       "trasferite\n"
                       "Avviso di conversione: RSG.txt: la riga di un giorno ha posto per la "
                       "presenza e tre voci; non scritte: Rossi Mario (badge 1), giorno "
                       "06/02/24: variabile 61 (000:30), variabile 62 (-00:15)\n");
}

TEST(TalentoWriters, DailyBookHoursOfANegativeResultKeepTheirDigits) {
    TalentoFixture f;
    auto run = f.convert("Paghe Talento Lul",
                         f.writeResults("RIS_G.TXT", {rossi(51, "20240201", "008:00"),
                                                      rossi(62, "20240201", "-00:15")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // the field has no place for the sign
    EXPECT_EQ(f.output("RSG.txt").substr(0, 78),
              rsg(rossiHead, "01", "PRES      0800", "PERM      0015"));
}

TEST(TalentoWriters, NoPresenceCodeNoBookLine) {
    TalentoFixture f;
    f.db().execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE3 = NULL WHERE VARIABILE = 51");
    auto run = f.convert("Paghe Talento Lul", f.february());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("RSG.txt"), "");
}

TEST(TalentoWriters, DailyTotalsTps) {
    TalentoFixture f;
    auto run = f.convert("Paghe Talento TPS", f.february());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        f.output("TPS.txt"),
        // 8 h 15 are 8.25 hours: 0008 and 25
        tps(bianchiHead, {"ORD 000825"}) +
            // Rossi, the 1st: every row with a first code, in import order
            tps(rossiHead, {"STR 000125", "PR  000775", "ORD 000750", "MEN 000050"}) +
            tps(rossiHead, {"PR  000800"}) + tps(rossiHead, {"FER 000800"}) +
            // the 6th: sickness has no first code; -00:15 gives its magnitude
            tps(rossiHead, {"ORD 000600", "STR 000200", "FER 000100", "PER 000025", "PR  000800"}));
    // the 7th holds only sickness: no line
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 5\nRecord nel file: 5\nFile da consegnare per le paghe: TPS.txt\n");
}

TEST(TalentoWriters, CodeTableRcu) {
    TalentoFixture f;
    auto run = f.convert("Paghe Talento RCU", f.february());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto rcu = [](const std::string& company, const std::string& code10,
                  const std::string& description, const std::string& code3,
                  const std::string& kind) {
        std::string l = company + code10 + description + code3 + kind + std::string(26, ' ');
        EXPECT_EQ(l.size(), 76u) << l;
        return l + "\r\n";
    };
    auto block = [&](const std::string& company) {
        return rcu(company, "PRES      ", "Presenza                      ", "PRE", "PX") +
               rcu(company, "ORDIN     ", "Ordinarie                     ", "ORD", "PX") +
               rcu(company, "STRA1     ", "Straordinario                 ", "STR", "P ") +
               rcu(company, "FERIE     ", "Ferie                         ", "FER", "A ") +
               rcu(company, "MAL       ", "Malattia                      ", "MAL", "A ") +
               // no fifth code: neither kind nor mark; the meal has no third code
               rcu(company, "PERM      ", "Permesso                      ", "PER", "  ");
    };
    // The companies of the employees, in their order: Bianchi's, then Rossi's.
    EXPECT_EQ(f.output("RCU.txt"), block("TOT9 ") + block("T01  "));
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 12\nRecord nel file: 12\nFile da consegnare per le paghe: RCU.txt\n");
}

TEST(TalentoWriters, RecordStreamDailyTotals) {
    TalentoFixture f;
    auto input = f.writeResults("RIS_G.TXT", {
                                                 rossi(52, "20240301", "008:00"),
                                                 rossi(53, "20240301", "001:30"),
                                                 rossi(51, "20240302", "008:00"),
                                                 bianchi(52, "20240302", "007:00"),
                                                 // no first code: the day gives no line
                                                 rossi(61, "20240303", "008:00"),
                                                 rossi(60, "20240304", "008:00"),
                                             });
    auto run = f.convert("Paghe Talento", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The window's company for every line; codes of the line; month 03.
    auto line = [](const std::string& head, const std::vector<std::string>& items) {
        std::string l = tps(head, items);
        return l.substr(0, 13) + "03" + l.substr(15);
    };
    const std::string bianchiWindow = std::string("T01  ") + "IM" + "234567";
    EXPECT_EQ(f.output("PAGHE.TXT"), line(rossiHead, {"ORD 000800", "STR 000150"}) +
                                         line(rossiHead, {"PR  000800"}) +
                                         line(bianchiWindow, {"ORD 000700"}) +
                                         // the last line, written after the import
                                         line(rossiHead, {"FER 000800"}));
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 4\nRecord nel file: 4\nFile da consegnare per le paghe: PAGHE.TXT\n");
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(TalentoWriters, AVariableMissingFromTheListIsARejectedLine) {
    struct Case {
        std::string program, file;
    } cases[] = {
        {"Paghe Talento Lul", "RSG.txt"},
        {"Paghe Talento TPS", "TPS.txt"},
        {"Paghe Talento", "PAGHE.TXT"},
    };
    for (const auto& c : cases) {
        TalentoFixture f;
        auto input = f.writeResults(
            "RIS_G.TXT", {rossi(52, "20240201", "008:00"), rossi(99, "20240202", "001:00")});
        auto run = f.convert(c.program, input);
        EXPECT_EQ(run.exitCode, 0) << c.program;
        EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(f.hasOutput(c.file)) << c.program;
    }
}
