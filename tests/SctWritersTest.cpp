// The SCT payroll files, compared byte for byte with lines worked out by hand
// from their layouts.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

ResultLine row(int variable, const std::string& date, const std::string& result) {
    ResultLine l;
    l.badge = 1;
    l.idPersona = 1;
    l.codiceMeccano = "42";
    l.nominativo = "Rossi Mario";
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

// The 18-character head: company part (8), employee, day "AAMMGG" of February 2025.
std::string head(const std::string& company, int day) {
    EXPECT_EQ(company.size(), 8u);
    char date[7];
    std::snprintf(date, sizeof date, "2502%02d", day);
    return company + "42  " + date;
}

using Items = std::vector<std::string>; // each "CODEqqqq"

// A day line: the head, the items, empty places up to `places`.
std::string dayLine(const std::string& company, int day, Items items, std::size_t places) {
    std::string line = head(company, day);
    for (const auto& i : items) {
        EXPECT_EQ(i.size(), 8u);
        line += i;
    }
    for (std::size_t n = items.size(); n < places; ++n)
        line += "    0000";
    return line + "\r\n";
}

std::string dayLines(const std::string& company, const std::map<int, Items>& items,
                     std::size_t places) {
    std::string out;
    for (int day = 1; day <= 28; ++day) {
        auto it = items.find(day);
        out += dayLine(company, day, it == items.end() ? Items{} : it->second, places);
    }
    return out;
}

// February 2025 (Saturday the 1st). Wednesday 12 and Saturday 15 are holidays;
// the employee's timetable plans 8 hours from Monday to Friday. A maternity
// leave covers Friday 21 to Monday 24, an injury Wednesday 12.
class SctFixture : public ConversionFixture {
public:
    SctFixture() {
        setCompany({"123", "01", false, "01234567890", "SPE", "TCK"});
        // variable, description, first, third, mode, totals mode, secondary,
        // fourth, fifth, blue-collar
        addVariable(30, "Maternita", "", "MAT", "", "", 1);
        addVariable(31, "Infortunio", "", "INF", "", "", 1);
        addVariable(52, "Ordinarie", "", "OR", "DaOreAOre", "", 0, "", "", "OP");
        const char* overtime[] = {"ST", "S2", "S3", "S4", "S5", "S6"};
        for (int v = 53; v <= 58; ++v)
            addVariable(v, "Straordinario", "", overtime[v - 53], "DaOreAOre");
        addVariable(60, "Ferie", "FER", ""); // no daily code
        addVariable(73, "Presenza", "PRE", "", "DaOreAOre");
        addVariable(120, "Buoni pasto", "", "BP");
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE) VALUES ('A', 'Ditta A')");
        db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, FUNZIONE, "
                     "AZIENDA) VALUES (1, '42', 'OPERAIO', 'A')");
        db().execute("INSERT INTO ANAG_CALCOLO (ID_PERSONA, GRUPPO_ORARIO, BASECALC_FERIE) "
                     "VALUES (1, 5, 8)");
        db().execute("INSERT INTO GRPCAL_PARAMETRI VALUES (5, 1, 1, 1, 1, 1, 2, 2)");
        db().execute("INSERT INTO DAY_PARAMETRI VALUES (1, 480), (2, 0)");
        db().execute("INSERT INTO FESTIVITA (DATA_FESTIVITA) VALUES ('2025-02-12'), "
                     "('2025-02-15')");
        db().execute("INSERT INTO GIUSTIFICATIVI (ID_PERSONA, CODICE_GIUSTIF, "
                     "DATA_INIZIO_GIUST, DATA_FINE_GIUST) VALUES (1, 30, '2025-02-21', "
                     "'2025-02-24'), (1, 31, '2025-02-12', '2025-02-12')");
    }

    std::filesystem::path february() {
        return writeResults("RIS_G.TXT", {
                                             row(53, "20250203", "001:15"),
                                             row(52, "20250203", "008:00"),
                                             row(120, "20250204", "000:03"),
                                             row(52, "20250204", "007:45"),
                                             row(60, "20250205", "008:00"),
                                             row(52, "20250206", "008:00"),
                                             row(53, "20250206", "000:30"),
                                             row(54, "20250206", "000:30"),
                                             row(55, "20250206", "000:30"),
                                             row(56, "20250206", "000:30"),
                                             row(57, "20250206", "000:30"),
                                             row(58, "20250206", "000:30"),
                                             row(53, "20250208", "002:00"),
                                             row(73, "20250212", "006:30"),
                                         });
    }

    // The items of february(), day by day.
    static std::map<int, Items> februaryItems() {
        return {
            {1, {"SABA0000"}},
            {2, {"DOME0000"}},
            // the ordinary hours first, with the blue-collar code; 15 minutes
            // are 25 hundredths
            {3, {"OP  0800", "ST  0125"}},
            // a count is whole days
            {4, {"OP  0775", "BP  0300"}},
            // 5: only a variable without a daily code
            // 6: seven items: the line grows past the six places
            {6,
             {"OP  0800", "ST  0050", "S2  0050", "S3  0050", "S4  0050", "S5  0050", "S6  0050"}},
            // a Saturday with overtime is no plain Saturday
            {8, {"ST  0200"}},
            {9, {"DOME0000"}},
            // a weekday holiday: the 8 planned hours, then the injury with the
            // day's presence, 6 h 30 min
            {12, {"FEST0800", "INF 0650"}},
            {15, {"FEST0000"}},
            {16, {"DOME0000"}},
            // 21 and 24 are weekdays: their absences come as rows
            {22, {"MAT 0000"}},
            {23, {"MAT 0000"}},
        };
    }
};

const std::string kCompany = "0012301 "; // "00", code in 3, branch in 2, blank

} // namespace

TEST(SctWriters, Libpre1WholeFile) {
    SctFixture f;
    auto run = f.convert("Paghe SCT - STP-WIN LUL", f.february());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 28\nRecord nel file: 28\nFile da consegnare per le "
                       "paghe: LIBPRE1.txt\n");
    EXPECT_EQ(f.output("LIBPRE1.txt"), dayLines(kCompany, SctFixture::februaryItems(), 6));
}

TEST(SctWriters, Libpre1RecordStreamPrograms) {
    SctFixture f;
    auto input = f.february();
    // "Paghe SCT - STP-WIN" has five item places
    auto run = f.convert("Paghe SCT - STP-WIN", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 28\nRecord nel file: 28\nFile da consegnare per le "
                       "paghe: LIBPRE1.txt\n");
    EXPECT_EQ(f.output("LIBPRE1.txt"), dayLines(kCompany, SctFixture::februaryItems(), 5));

    // "Paghe SCT-STP-WIN-6 giust" six; its input reaches the import at 539 and 1712
    f.setCustomer("539");
    run = f.convert("Paghe SCT-STP-WIN-6 giust", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 28\nRecord nel file: 28\nFile da consegnare per le "
                       "paghe: LIBPRE1.txt\n");
    EXPECT_EQ(f.output("LIBPRE1.txt"), dayLines(kCompany, SctFixture::februaryItems(), 6));
}

TEST(SctWriters, Libpre1InstallationVariants) {
    struct Case {
        std::string customer, company, holiday;
        std::string employeeCompany; // CodiceProgrammaPaghe of the employee's company
    } cases[] = {
        {"00100", "0012301 ", "FEST", ""},
        {"00100", "0077    ", "FEST", "77"}, // the employee's company code in 5
        {"05468", "  123   ", "FEST", "77"}, // the window's code in 4 between blanks
        {"12103", "  123   ", "FEST", ""},
        {"01410", "  123   ", "FEST", ""},
        {"04324", "0012301 ", "FSGG", ""},
        {"12135", "0012301 ", "FSFS", ""},
        {"04711", "0012301 ", "FEST", ""}, // its own copy writes the same line
    };
    for (const auto& c : cases) {
        SctFixture f;
        f.setCustomer(c.customer);
        if (!c.employeeCompany.empty())
            f.db().execute("UPDATE AZIENDA SET CodiceProgrammaPaghe = ?", {c.employeeCompany});
        auto input = f.writeResults("RIS_G.TXT", {row(52, "20250203", "008:00")});
        auto run = f.convert("Paghe SCT - STP-WIN LUL", input);
        ASSERT_EQ(run.exitCode, 0) << c.customer << "\n" << run.err;
        const std::map<int, Items> items{
            {1, {"SABA0000"}},
            {2, {"DOME0000"}},
            {3, {"OP  0800"}},
            {8, {"SABA0000"}},
            {9, {"DOME0000"}},
            // no presence row on the holiday: the injury has no hours
            {12, {c.holiday + "0800", "INF 0000"}},
            {15, {c.holiday + "0000"}},
            {16, {"DOME0000"}},
            {22, {"MAT 0000"}},
            {23, {"MAT 0000"}},
        };
        EXPECT_EQ(f.output("LIBPRE1.txt"), dayLines(c.company, items, 6))
            << c.customer << " " << c.employeeCompany;
    }
}

TEST(SctWriters, MovementFiles) {
    SctFixture f;
    auto input = f.writeResults("RIS_G.TXT",
                                {row(52, "20250203", "008:00"), row(53, "20250203", "001:15"),
                                 row(120, "20250204", "000:03"), row(60, "20250205", "008:00")});
    // One line per mapped row, in the order imported; the unmapped 60 gives none.
    const std::string expected = head(kCompany, 3) + "OP  0800\r\n" + head(kCompany, 3) +
                                 "ST  0125\r\n" + head(kCompany, 4) + "BP  0300\r\n";
    struct Case {
        std::string program, file;
    } cases[] = {
        {"Paghe SCT - STP25", "PPRE001.TXT"},
        {"Paghe SCT - STP-WIN File Trasferte", "PPRE002"},
        {"Paghe SCT - STP-WIN Storico1", "STORICO1.txt"},
        {"CRONOS11 Storico1", "STORICO1.txt"},
    };
    for (const auto& c : cases) {
        auto run = f.convert(c.program, input);
        ASSERT_EQ(run.exitCode, 0) << c.program << "\n" << run.err;
        EXPECT_EQ(run.out, "N.Record elaborati: 3\nRecord nel file: 3\nFile da consegnare per le "
                           "paghe: " +
                               c.file + "\n")
            << c.program;
        EXPECT_EQ(f.output(c.file), expected) << c.program;
    }

    // STP25 in the record-stream style: each imported line gives its movement,
    // with the window's company and the line's employee code.
    test::writeFile(f.home() / "CatalogoPaghe.txt", "Paghe SCT - STP25\xC2\xB0"
                                                    "0\r\n");
    auto run = f.convert("Paghe SCT - STP25", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 3\nRecord nel file: 3\nFile da consegnare per le paghe: PPRE001\n");
    EXPECT_EQ(f.output("PPRE001"), expected);
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(SctWriters, AVariableMissingFromTheListIsARejectedLine) {
    SctFixture f;
    auto input =
        f.writeResults("RIS_G.TXT", {row(52, "20250203", "008:00"), row(99, "20250203", "001:00")});
    for (const char* program : {"Paghe SCT - STP-WIN LUL", "Paghe SCT - STP-WIN Storico1"}) {
        auto run = f.convert(program, input);
        EXPECT_EQ(run.exitCode, 0) << program;
        EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
                  std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(f.hasOutput("LIBPRE1.txt"));
    EXPECT_TRUE(f.hasOutput("STORICO1.txt"));
}
