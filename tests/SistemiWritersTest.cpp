// The Sistemi attendance import "Jlink.jlr", compared byte for byte with lines
// worked out by hand from its layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

ResultLine row(int variable, const std::string& date, const std::string& result) {
    ResultLine l;
    l.badge = 1;
    l.idPersona = 1;
    l.nominativo = "Rossi Mario";
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

// One line: company, employee, day "GGMMAA", code, hours, reference hours, day type.
std::string jlinkLine(const std::string& company, const std::string& date, const std::string& code,
                      const std::string& hours, const std::string& reference, char type) {
    EXPECT_EQ(company.size(), 7u);
    EXPECT_EQ(date.size(), 6u);
    EXPECT_EQ(code.size(), 3u);
    EXPECT_EQ(hours.size(), 4u);
    EXPECT_EQ(reference.size(), 4u);
    return company + "00042" + date + code + hours + reference + type + "\r\n";
}

// February 2025 (Saturday the 1st); the 15th (Saturday) and 16th (Sunday) are
// holidays; a long absence covers Friday 7 to Sunday 9.
class SistemiFixture : public ConversionFixture {
public:
    explicit SistemiFixture(bool centesimi = false) {
        setCompany({"1234", "01", centesimi, "01234567890", "SPE", "TCK"});
        // variable, description, first, third, mode, totals mode, secondary, fourth
        addVariable(10, "Malattia", "", "MAL", "DaOreAOre", "", 0, "M4");
        addVariable(30, "Maternita", "", "MAT", "", "", 1, "MA4");
        addVariable(51, "Teorico", "", "TEO", "DaOreAOre", "", 0, "T4");
        addVariable(52, "Ordinarie", "", "ORD", "", "", 0, "O4"); // no mode: hours
        addVariable(53, "Straordinario", "", "ST1", "DaOreAOre", "", 0, "S4");
        addVariable(60, "Ferie", "FER", ""); // no attendance code
        db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO) "
                     "VALUES (1, '42')");
        db().execute("INSERT INTO FESTIVITA (DATA_FESTIVITA) VALUES ('2025-02-15'), "
                     "('2025-02-16')");
        db().execute("INSERT INTO GIUSTIFICATIVI (ID_PERSONA, CODICE_GIUSTIF, "
                     "DATA_INIZIO_GIUST, DATA_FINE_GIUST) VALUES (1, 30, '2025-02-07', "
                     "'2025-02-09')");
    }
};

const std::string kCompany = "1234   ";

} // namespace

TEST(SistemiWriters, JlinkWholeFile) {
    SistemiFixture f;
    auto input = f.writeResults("RIS_G.TXT", {
                                                 row(52, "20250203", "008:00"),
                                                 row(53, "20250203", "001:30"),
                                                 row(51, "20250203", "008:00"),
                                                 row(51, "20250204", "008:00"),
                                                 row(52, "20250204", "006:00"),
                                                 row(10, "20250204", "002:00"),
                                                 row(60, "20250205", "008:00"),
                                                 row(51, "20250210", "008:00"),
                                                 row(52, "20250215", "004:00"),
                                                 row(53, "20250216", "002:00"),
                                             });
    const std::string expected =
        // Monday 3: the theoretical hours equal the ordinary ones: a blank code
        // and no hours, first although imported last
        jlinkLine(kCompany, "030225", "   ", "0000", "0800", '0') +
        jlinkLine(kCompany, "030225", "ORD", "0800", "0800", '0') +
        jlinkLine(kCompany, "030225", "ST1", "0130", "0800", '0') +
        // Tuesday 4: they differ: the theoretical code with its hours
        jlinkLine(kCompany, "040225", "TEO", "0800", "0600", '0') +
        jlinkLine(kCompany, "040225", "ORD", "0600", "0600", '0') +
        jlinkLine(kCompany, "040225", "MAL", "0200", "0600", '0') +
        // Wednesday 5 holds only an unmapped variable; Friday 7 is a weekday
        // without rows: nothing. The weekend of the long absence:
        jlinkLine(kCompany, "080225", "MAT", "0000", "0000", '1') +
        jlinkLine(kCompany, "090225", "MAT", "0000", "0000", '2') +
        // Monday 10 has no ordinary hours: no reference hours
        jlinkLine(kCompany, "100225", "TEO", "0800", "0000", '0') +
        // holidays on a Saturday and on a Sunday
        jlinkLine(kCompany, "150225", "ORD", "0400", "0400", '1') +
        jlinkLine(kCompany, "160225", "ST1", "0200", "0000", '1');

    auto run = f.convert("Paghe Sistemi Spa (TO)", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 11\nRecord nel file: 11\nFile da consegnare per le "
                       "paghe: Jlink.jlr\n");
    EXPECT_EQ(f.output("Jlink.jlr"), expected);

    // The record-stream programs write the same file after the import, into the
    // file the dispatch opened.
    run = f.convert("Paghe Sistemi Spa (TO) Vecchio", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 11\nRecord nel file: 11\nFile da consegnare per le "
                       "paghe: Jlink.jlr\n");
    EXPECT_EQ(f.output("Jlink.jlr"), expected);

    test::writeFile(f.home() / "CatalogoPaghe.txt", "Paghe Sistemi Spa (TO) Gandor\xC2\xB0"
                                                    "0\r\n");
    f.setCustomer("28451");
    run = f.convert("Paghe Sistemi Spa (TO) Gandor", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 11\nRecord nel file: 11\nFile da consegnare per le "
                       "paghe: Jlink.jlr\n");
    EXPECT_EQ(f.output("Jlink.jlr"), expected);
}

TEST(SistemiWriters, InstallationVariants) {
    struct Case {
        std::string customer;
        std::string company, theoretical, ordinary, reference;
    } cases[] = {
        {"00100", "1234   ", "TEO", "ORD", "0600"},
        {"12620", "1234   ", "TEO", "ORD", "0600"}, // the first copy writes the same line
        {"13977", "01234  ", "TEO", "ORD", "0600"}, // "0" before the company
        {"05585", "1234   ", "T4 ", "O4 ", "0600"}, // the fourth code
        {"07563", "1234   ", "TEO", "ORD", "0800"}, // reference from 51
        {"10688", "1234   ", "TEO", "ORD", "0800"},
    };
    SistemiFixture f;
    auto input =
        f.writeResults("RIS_G.TXT", {row(51, "20250204", "008:00"), row(52, "20250204", "006:00")});
    for (const auto& c : cases) {
        f.setCustomer(c.customer);
        auto run = f.convert("Paghe Sistemi Spa (TO) Filux", input);
        ASSERT_EQ(run.exitCode, 0) << c.customer << "\n" << run.err;
        EXPECT_EQ(f.output("Jlink.jlr"),
                  jlinkLine(c.company, "040225", c.theoretical, "0800", c.reference, '0') +
                      jlinkLine(c.company, "040225", c.ordinary, "0600", c.reference, '0') +
                      // the weekend of the long absence keeps its third code
                      jlinkLine(c.company, "080225", "MAT", "0000", "0000", '1') +
                      jlinkLine(c.company, "090225", "MAT", "0000", "0000", '2'))
            << c.customer;
    }
}

TEST(SistemiWriters, HoursInMinutesOrHundredths) {
    struct Case {
        bool centesimi;
        std::string overtime, ordinary;
    } cases[] = {{false, "0145", "0730"}, {true, "0175", "0750"}};
    for (const auto& c : cases) {
        SistemiFixture f(c.centesimi);
        auto input = f.writeResults("RIS_G.TXT",
                                    {row(52, "20250203", "007:30"), row(53, "20250203", "001:45")});
        auto run = f.convert("Paghe Sistemi Spa (TO)", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(f.output("Jlink.jlr"),
                  jlinkLine(kCompany, "030225", "ORD", c.ordinary, c.ordinary, '0') +
                      jlinkLine(kCompany, "030225", "ST1", c.overtime, c.ordinary, '0') +
                      jlinkLine(kCompany, "080225", "MAT", "0000", "0000", '1') +
                      jlinkLine(kCompany, "090225", "MAT", "0000", "0000", '2'))
            << "centesimi " << c.centesimi;
    }
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(SistemiWriters, AVariableMissingFromTheListIsARejectedLine) {
    SistemiFixture f;
    auto input =
        f.writeResults("RIS_G.TXT", {row(52, "20250204", "008:00"), row(99, "20250204", "001:00")});
    auto run = f.convert("Paghe Sistemi Spa (TO)", input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput("Jlink.jlr"));
}

// Every hours field of the file speaks hours and minutes (or hundredths), whatever
// mode the variable is mapped with: a minutes variable, an absence in days and a
// count all give their result's hours, and 51 compares with 52 in one unit.
TEST(SistemiWriters, HoursFieldsIgnoreTheVariablesModes) {
    struct Case {
        bool centesimi;
        std::string customer;
        std::vector<ResultLine> rows;
        std::string expected; // Monday 3 and Tuesday 4
    } cases[] = {
        {false,
         "00100",
         {row(51, "20250203", "007:30"), row(52, "20250203", "007:30"),
          row(54, "20250203", "001:00"), row(11, "20250203", "004:00"),
          row(120, "20250203", "000:01"), row(51, "20250204", "008:15"),
          row(52, "20250204", "008:00")},
         // 51 equals 52 although 51 is mapped in minutes: a blank code and no hours
         jlinkLine(kCompany, "030225", "   ", "0000", "0730", '0') +
             jlinkLine(kCompany, "030225", "ORD", "0730", "0730", '0') +
             jlinkLine(kCompany, "030225", "VIA", "0100", "0730", '0') +
             jlinkLine(kCompany, "030225", "INF", "0400", "0730", '0') +
             jlinkLine(kCompany, "030225", "BUO", "0001", "0730", '0') +
             jlinkLine(kCompany, "040225", "TEO", "0815", "0800", '0') +
             jlinkLine(kCompany, "040225", "ORD", "0800", "0800", '0')},
        {true,
         "00100",
         {row(51, "20250203", "007:30"), row(52, "20250203", "007:30"),
          row(54, "20250203", "001:30"), row(53, "20250203", "-00:45"),
          row(51, "20250204", "008:10"), row(52, "20250204", "008:00")},
         // hundredths: 30 minutes are 50, 45 are 75 (a negative balance by its
         // magnitude), 10 are 16
         jlinkLine(kCompany, "030225", "   ", "0000", "0750", '0') +
             jlinkLine(kCompany, "030225", "ORD", "0750", "0750", '0') +
             jlinkLine(kCompany, "030225", "VIA", "0150", "0750", '0') +
             jlinkLine(kCompany, "030225", "ST1", "0075", "0750", '0') +
             jlinkLine(kCompany, "040225", "TEO", "0816", "0800", '0') +
             jlinkLine(kCompany, "040225", "ORD", "0800", "0800", '0')},
        // the reference hours from 51, mapped in minutes, are still its hours
        {false,
         "07563",
         {row(51, "20250203", "007:30"), row(52, "20250203", "006:00")},
         jlinkLine(kCompany, "030225", "TEO", "0730", "0730", '0') +
             jlinkLine(kCompany, "030225", "ORD", "0600", "0730", '0')},
    };
    for (const auto& c : cases) {
        SistemiFixture f(c.centesimi);
        f.db().execute("UPDATE LISTA_VARIABILI SET ConversioneRisultato = 'DaMinutiAOreLul' "
                       "WHERE VARIABILE = 51");
        f.addVariable(11, "Infortunio", "", "INF", "DaGiorniAGiorniLul");
        f.addVariable(54, "Viaggio", "", "VIA", "DaMinutiAOreLul");
        f.addVariable(120, "Buoni pasto", "", "BUO", "DaGiorniAGiorniLul");
        f.setCustomer(c.customer);
        auto run = f.convert("Paghe Sistemi Spa (TO)", f.writeResults("RIS_G.TXT", c.rows));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(f.output("Jlink.jlr"),
                  c.expected + jlinkLine(kCompany, "080225", "MAT", "0000", "0000", '1') +
                      jlinkLine(kCompany, "090225", "MAT", "0000", "0000", '2'))
            << "centesimi " << c.centesimi << ", customer " << c.customer;
    }
}
