// The IPSOA employment book "IpsoaGiottoLibroUnico.TXT", compared byte for byte
// with lines worked out by hand from its layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

const std::string kFile = "IpsoaGiottoLibroUnico.TXT";

void addPerson(ConversionFixture& f, int id, const std::string& meccano,
               const std::string& meccano2, const std::string& azienda) {
    f.db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                   "CODICE_MECCANOGRAFICO2, AZIENDA, PartTime, AccantonamentoStraordinario) "
                   "VALUES (?, ?, ?, ?, 0, 0)",
                   {std::int64_t{id}, meccano, meccano2, azienda});
}

using test::row;

ResultLine rossi(int variable, const std::string& date, const std::string& result) {
    return row(1, "Rossi Mario", variable, date, result);
}
ResultLine bianchi(int variable, const std::string& date, const std::string& result) {
    return row(2, "Bianchi Anna", variable, date, result);
}

class IpsoaFixture : public ConversionFixture {
public:
    IpsoaFixture() {
        setCompany({"000777", "01", false, "01234567890", "SPE", "TCK"});
        // variable, description, first code, third code, daily mode, totals
        // mode, secondary, fourth code, fifth code
        addVariable(52, "Ordinarie", "", "ORD", "", "DaOreAOre", 0, "", "C0001");
        addVariable(53, "Straordinario 1", "", "STR1", "", "", 0, "", "S001");
        addVariable(54, "Straordinario 2", "", "STR2");
        addVariable(60, "Ferie", "", "FERIEXYZ9", "DaOreAOre", "DaOreAGiorni", 0, "", "F001");
        addVariable(61, "Malattia", "", "", "", "DaGiorniAOre", 0, "", "M001");
        addVariable(95, "Mensa");
        addVariable(120, "Buoni pasto", "", "BP", "", "", 0, "", "B001");
    }

    std::vector<std::string> linesOfKind(const std::string& kind) const {
        std::vector<std::string> found;
        std::istringstream in(output(kFile));
        for (std::string l; std::getline(in, l);)
            if (l.find(kind) != std::string::npos)
                found.push_back(l);
        return found;
    }
};

} // namespace

TEST(IpsoaWriter, WholeFile) {
    IpsoaFixture f;
    f.db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                   "VALUES ('B', 'Ditta B', 'CPB')");
    addPerson(f, 1, "42", "", "A");
    addPerson(f, 2, "77", "pt", "B"); // part-time, whatever the case of the letters
    // Rossi's hours per day: 5
    f.db().execute("INSERT INTO ANAG_CALCOLO (ID_PERSONA, BASECALC_FERIE) VALUES (1, 5)");

    std::vector<ResultLine> lines = {
        bianchi(52, "20240304", "004:00"),  bianchi(53, "20240304", "000:45"),
        bianchi(120, "20240304", "000:01"), rossi(52, "20240301", "008:30"),
        rossi(54, "20240301", "001:20"),    rossi(95, "20240301", "000:30"),
        rossi(120, "20240301", "000:01"),   rossi(60, "20240302", "008:00"),
        rossi(60, "20240305", "004:30"),    rossi(52, "20240331", "007:15"),
    };
    // Sickness on fourteen days (6th to 19th): no daily code, only the monthly item.
    for (int day = 6; day <= 19; ++day)
        lines.push_back(
            rossi(61, "202403" + std::string(day < 10 ? "0" : "") + std::to_string(day), "008:00"));
    auto run = f.convert("Paghe IPSOA Lul", f.writeResults("RIS_G.TXT", lines));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string expected =
        // Daily lines. Bianchi first (by name), her company's program code CPB.
        // 4 h are 0400, 45 min are 0075 hundredths; variable 120 is of kind 5.
        std::string("CPB;;01;77;20240304;ORD;0400;2\r\n") + "CPB;;01;77;20240304;STR1;0075;2\r\n" +
        "CPB;;01;77;20240304;BP;0001;5\r\n" +
        // Rossi, the window's company. 8 h 30 are 0850, 1 h 20 is 0133; the
        // meal has no daily code.
        "000777;;01;42;20240301;ORD;0850;2\r\n" + "000777;;01;42;20240301;STR2;0133;2\r\n" +
        "000777;;01;42;20240301;BP;0001;5\r\n" +
        // the holiday's own mode, DaOreAOre in hundredths with 2 and 2 digits
        "000777;;01;42;20240302;FERIEXYZ9;0800;2\r\n" +
        "000777;;01;42;20240305;FERIEXYZ9;0450;2\r\n" + "000777;;01;42;20240331;ORD;0725;2\r\n" +
        // Legend of CPB: only a part-timer, so 53 is "Ore Supplementari" with
        // 0030 and 54 gives nothing; the daily code is cut to seven characters;
        // sickness has no daily code.
        "CPB;;05;ORD;Ordinarie       ;;;0010\r\n" + "CPB;;05;STR1;Ore Supplementari;;;0030\r\n" +
        "CPB;;05;FERIEXY;Ferie           ;;;1000\r\n" + "CPB;;05;BP;Buoni pasto     ;;;1000\r\n" +
        // Legend of 000777: only a full-timer, so 53 with 0020.
        "000777;;05;ORD;Ordinarie       ;;;0010\r\n" +
        "000777;;05;STR1;Straordinario 1 ;;;0020\r\n" +
        "000777;;05;FERIEXY;Ferie           ;;;1000\r\n" +
        "000777;;05;BP;Buoni pasto     ;;;1000\r\n" +
        // Monthly items, March 2024. Bianchi: 4 h as 004,00; 45 min with no
        // mode as 0075; variable 120 as its one day.
        "CPB;;06;77;20240301;20240331;C0001;004,00\r\n" +
        "CPB;;06;77;20240301;20240331;S001;0075\r\n" + "CPB;;06;77;20240301;20240331;B001;1\r\n" +
        // Rossi: 8 h 30 + 7 h 15 = 15 h 45 = 015,75; 54 has no item code;
        // 12 h 30 of holiday at 5 hours a day are 2,5 days; 14 days of
        // sickness are 112 hours, three integer digits.
        "000777;;06;42;20240301;20240331;C0001;015,75\r\n" +
        "000777;;06;42;20240301;20240331;F001;2,5\r\n" +
        "000777;;06;42;20240301;20240331;M001;112,00\r\n" +
        "000777;;06;42;20240301;20240331;B001;1\r\n";
    EXPECT_EQ(f.output(kFile), expected);
    // daily and monthly lines are counted, the legend is not; the file holds all 24
    EXPECT_EQ(run.out, "N.Record elaborati: 16\nRecord nel file: 24\nFile da consegnare per le "
                       "paghe: IpsoaGiottoLibroUnico.TXT\n");
}

TEST(IpsoaWriter, OvertimeLegendByKindOfEmployee) {
    struct Case {
        std::string meccano2Rossi, meccano2Bianchi;
        bool overtimeCode;
        std::vector<std::string> legend;
    } cases[] = {
        // both kinds, variables 53 and 54: both lines on 53
        {"",
         " PT ",
         true,
         {"000777;;05;ORD;Ordinarie       ;;;0010", "000777;;05;STR1;Straordinario 1 ;;;0020",
          "000777;;05;STR1;Ore Supplementari;;;0030"}},
        {"",
         "",
         true,
         {"000777;;05;ORD;Ordinarie       ;;;0010", "000777;;05;STR1;Straordinario 1 ;;;0020"}},
        {"PT",
         "Pt",
         true,
         {"000777;;05;ORD;Ordinarie       ;;;0010", "000777;;05;STR1;Ore Supplementari;;;0030"}},
        // the overtime lines do not need a daily code
        {"",
         "PT",
         false,
         {"000777;;05;ORD;Ordinarie       ;;;0010", "000777;;05;;Straordinario 1 ;;;0020",
          "000777;;05;;Ore Supplementari;;;0030"}},
    };
    for (const auto& c : cases) {
        IpsoaFixture f;
        addPerson(f, 1, "42", c.meccano2Rossi, "");
        addPerson(f, 2, "77", c.meccano2Bianchi, "");
        if (!c.overtimeCode)
            f.db().execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE3 = NULL WHERE VARIABILE = 53");
        auto input = f.writeResults("RIS_G.TXT", {rossi(54, "20240301", "001:00"),
                                                  rossi(53, "20240302", "002:00"),
                                                  bianchi(52, "20240301", "008:00")});
        auto run = f.convert("Paghe IPSOA Lul", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> legend;
        for (auto l : f.linesOfKind(";;05;"))
            legend.push_back(l.substr(0, l.size() - 1)); // without the CR
        EXPECT_EQ(legend, c.legend) << "[" << c.meccano2Rossi << "][" << c.meccano2Bianchi << "]";
    }
}

TEST(IpsoaWriter, ItemC0001OfCompany6859) {
    struct Case {
        std::string codCliPaghe, line;
    } cases[] = {
        {"6859", "6859;;06;42;20240201;20240229;C0001;26"},
        {"06859", "06859;;06;42;20240201;20240229;C0001;26"},
        // another company: the quantity, 8 h as 008,00
        {"6858", "6858;;06;42;20240201;20240229;C0001;008,00"},
    };
    for (const auto& c : cases) {
        IpsoaFixture f;
        f.setCompany({c.codCliPaghe, "01", false, "01234567890", "SPE", "TCK"});
        addPerson(f, 1, "42", "", "");
        auto run = f.convert("Paghe IPSOA Lul",
                             f.writeResults("RIS_G.TXT", {rossi(52, "20240205", "008:00")}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto monthly = f.linesOfKind(";;06;");
        ASSERT_EQ(monthly.size(), 1u) << c.codCliPaghe;
        // February 2024 ends on the 29th
        EXPECT_EQ(monthly[0], c.line + "\r") << c.codCliPaghe;
    }
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(IpsoaWriter, AVariableMissingFromTheListIsARejectedLine) {
    IpsoaFixture f;
    addPerson(f, 1, "42", "", "");
    auto input = f.writeResults("RIS_G.TXT",
                                {rossi(52, "20240301", "008:30"), rossi(99, "20240302", "001:00")});
    auto run = f.convert("Paghe IPSOA Lul", input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput(kFile));
}

// Regression: a month whose total of hours is a debit was written with the sign
// before three hour digits ("-001:30"), so the item read its hours from "-00"
// and lost them: 1 h 30 of debit gave 000,50. The item carries the magnitude.
TEST(IpsoaWriter, ADebitTotalKeepsItsHours) {
    IpsoaFixture f;
    addPerson(f, 1, "42", "", "");
    auto run = f.convert("Paghe IPSOA Lul",
                         f.writeResults("RIS_G.TXT", {rossi(52, "20240301", "-01:00"),
                                                      rossi(52, "20240302", "-00:30")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.linesOfKind(";;06;"),
              std::vector<std::string>{"000777;;06;42;20240301;20240331;C0001;001,50\r"});
}
