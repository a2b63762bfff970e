// The GisPaghe file "GISPAGHE.TXT", compared byte for byte with records
// worked out by hand from the 71-character layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

ResultLine row(int id, const std::string& name, const std::string& meccano, int variable,
               const std::string& date, const std::string& result) {
    ResultLine l;
    l.badge = id;
    l.idPersona = id;
    l.nominativo = name;
    l.codiceMeccano = meccano;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

ResultLine rossi(int variable, const std::string& date, const std::string& result) {
    return row(1, "Rossi Mario", "42", variable, date, result);
}

// One record from its fields, each already written as the layout wants it.
std::string record(const std::string& company, const std::string& employee, const std::string& code,
                   const std::string& date, const std::string& kind, const std::string& quantity,
                   const std::string& presence) {
    EXPECT_EQ(company.size(), 13u);
    EXPECT_EQ(employee.size(), 6u);
    EXPECT_EQ(code.size(), 5u);
    EXPECT_EQ(date.size(), 10u);
    EXPECT_EQ(kind.size(), 1u);
    EXPECT_EQ(quantity.size(), 10u);
    EXPECT_EQ(presence.size(), 4u);
    return company + employee + code + date + kind + std::string(10, '0') + quantity +
           std::string(10, '0') + presence + "G \r\n";
}

class GisPagheFixture : public ConversionFixture {
public:
    GisPagheFixture() {
        // variable, description, first code, third code
        addVariable(52, "Ordinarie", "P52", "ORD");
        addVariable(60, "Ferie", "F1");
        addVariable(73, "Presenza", "", "PRS");
        addVariable(95, "Mensa");
        addVariable(110, "Buoni pasto", "", "BUONI");
        addVariable(135, "Banca ore", "", "H135");
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                     "VALUES ('B', 'Ditta B', 'GP77')");
        db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                     "CODICE_MECCANOGRAFICO2, AZIENDA, PartTime) "
                     "VALUES (1, '42', 'M2R', 'A', 0), (2, '7', '9', 'B', 0)");
    }
};

const std::string windowCompany = "0000000000123"; // "000123" of the window, zero-filled

} // namespace

TEST(GisPagheWriter, WholeFile) {
    GisPagheFixture f;
    auto input =
        f.writeResults("RIS_G.TXT", {
                                        rossi(52, "20240304", "008:30"),
                                        rossi(73, "20240304", "009:15"),
                                        rossi(110, "20240304", "000:03"),
                                        rossi(60, "20240304", "008:00"),
                                        rossi(95, "20240304", "001:00"),
                                        rossi(135, "20240305", "001:30"),
                                        rossi(52, "20240306", "-00:45"),
                                        row(2, "Bianchi Anna", "7", 52, "20240305", "007:00"),
                                    });
    auto run = f.convert("Paghe GisPaghe", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 6\nRecord nel file: 6\nFile da consegnare per le "
                       "paghe: GISPAGHE.TXT\n");
    EXPECT_EQ(
        f.output("GISPAGHE.TXT"),
        // Bianchi first (by name): company B's own code; no variable 73
        record("000000000GP77", "000007", "ORD  ", "05/03/2024", "H", "0000000700", "0000") +
            // Rossi, the 4th: 9 h 15 of variable 73 are the day's presence
            // (0925) on every record of the day; 8 h 30 are 850 hundredths
            record(windowCompany, "000042", "ORD  ", "04/03/2024", "H", "0000000850", "0925") +
            // variable 73 has a code of its own and is written too
            record(windowCompany, "000042", "PRS  ", "04/03/2024", "H", "0000000925", "0925") +
            // a count: "000:03" without its ":" is 3
            record(windowCompany, "000042", "BUONI", "04/03/2024", "G", "0000000003", "0925") +
            // 60 and 95 have no third code. The 5th: variable 135 is hours
            record(windowCompany, "000042", "H135 ", "05/03/2024", "H", "0000000150", "0000") +
            // a negative result: 45 minutes are 75 hundredths, no sign
            record(windowCompany, "000042", "ORD  ", "06/03/2024", "H", "0000000075", "0000"));
}

TEST(GisPagheWriter, KindByVariable) {
    // Hours below 100 and from 129 to 141; counts from 100 to 128 and above 141.
    struct Case {
        int variable;
        std::string kind, quantity;
    } cases[] = {
        {99, "H", "0000000150"},  {100, "G", "0000000130"}, {128, "G", "0000000130"},
        {129, "H", "0000000150"}, {141, "H", "0000000150"}, {142, "G", "0000000130"},
    };
    GisPagheFixture f;
    std::vector<ResultLine> lines;
    std::string expected;
    for (const auto& c : cases) {
        const std::string code = "V" + std::to_string(c.variable);
        f.addVariable(c.variable, "Variabile " + std::to_string(c.variable), "", code);
        lines.push_back(rossi(c.variable, "20240312", "001:30"));
        // 1 h 30: 150 hundredths as hours, 130 as a count without ":"
        expected += record(windowCompany, "000042", code + std::string(5 - code.size(), ' '),
                           "12/03/2024", c.kind, c.quantity, "0000");
    }
    auto run = f.convert("Paghe GisPaghe", f.writeResults("RIS_G.TXT", lines));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("GISPAGHE.TXT"), expected);
}

TEST(GisPagheWriter, InstallationsWithTheSecondCodes) {
    // 2681 and 10079 write CodiceMeccano2 and the first code.
    struct Case {
        std::string customer, expected;
    } cases[] = {
        {"00100",
         record(windowCompany, "000042", "ORD  ", "04/03/2024", "H", "0000000850", "0000")},
        {"2681",
         record(windowCompany, "000M2R", "P52  ", "04/03/2024", "H", "0000000850", "0000") +
             record(windowCompany, "000M2R", "F1   ", "04/03/2024", "H", "0000000800", "0000")},
        {"10079",
         record(windowCompany, "000M2R", "P52  ", "04/03/2024", "H", "0000000850", "0000") +
             record(windowCompany, "000M2R", "F1   ", "04/03/2024", "H", "0000000800", "0000")},
    };
    GisPagheFixture f;
    auto input = f.writeResults("RIS_G.TXT",
                                {rossi(52, "20240304", "008:30"), rossi(60, "20240304", "008:00")});
    for (const auto& c : cases) {
        f.setCustomer(c.customer);
        auto run = f.convert("Paghe GisPaghe", input);
        ASSERT_EQ(run.exitCode, 0) << c.customer << "\n" << run.err;
        EXPECT_EQ(f.output("GISPAGHE.TXT"), c.expected) << c.customer;
    }
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(GisPagheWriter, AVariableMissingFromTheListIsARejectedLine) {
    GisPagheFixture f;
    auto input = f.writeResults("RIS_G.TXT",
                                {rossi(52, "20240301", "008:30"), rossi(99, "20240302", "001:00")});
    auto run = f.convert("Paghe GisPaghe", input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput("GISPAGHE.TXT"));
}
