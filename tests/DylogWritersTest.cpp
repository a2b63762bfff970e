// The Dylog file "DYLOG.TXT", compared byte for byte with lines worked out by
// hand from its layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

using test::row;

// One line from its fields, each already written as the layout wants it.
std::string line(const std::string& company, const std::string& employee, const std::string& date,
                 const std::string& code, const std::string& minutes) {
    EXPECT_EQ(company.size(), 8u);
    EXPECT_EQ(employee.size(), 4u);
    EXPECT_EQ(date.size(), 8u);
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(minutes.size(), 4u);
    return company + employee + date + "08301800" + code + minutes + "\r\n";
}

class DylogFixture : public ConversionFixture {
public:
    DylogFixture() {
        setCompany({"AB12", "01", false, "01234567890", "SPE", "TCK"});
        // variable, description, first code, third code
        addVariable(51, "Presenza", "", "PRE");
        addVariable(52, "Ordinarie", "", "ORD");
        addVariable(53, "Straordinario", "S1", "STR");
        addVariable(60, "Ferie", "", "FER");
        addVariable(95, "Mensa", "M1");
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                     "VALUES ('B', 'Ditta B', 'CP9')");
        addAttendancePerson(1, "42", "A");
        addAttendancePerson(2, "12345", "B");
    }
};

} // namespace

TEST(DylogWriter, WholeFile) {
    DylogFixture f;
    auto rossi = [](int variable, const std::string& date, const std::string& result) {
        return row(1, "Rossi Mario", variable, date, result);
    };
    auto input = f.writeResults("RIS_G.TXT", {
                                                 rossi(53, "20240301", "001:15"),
                                                 rossi(52, "20240301", "008:30"),
                                                 rossi(51, "20240301", "000:45"),
                                                 rossi(95, "20240301", "001:00"),
                                                 rossi(60, "20240302", "-01:30"),
                                                 rossi(52, "20240331", "170:05"),
                                                 row(2, "Bianchi Anna", 52, "20240315", "007:00"),
                                             });
    auto run = f.convert("Paghe DYLOG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 6\nRecord nel file: 6\nFile da consegnare per le paghe: DYLOG.TXT\n");
    EXPECT_EQ(f.output("DYLOG.TXT"),
              // Bianchi first (by name): her company's own code CP9; 12345 keeps
              // its last four digits; 7 h are 420 minutes
              line("0001CP9 ", "2345", "15032024", "ORD ", "0420") +
                  // Rossi, the window's company AB12. The 1st: presence first (52
                  // then 51, as imported), then the overtime imported before them;
                  // 8 h 30 are 510 minutes. Variable 95 has no third code.
                  line("0001AB12", "0042", "01032024", "ORD ", "0510") +
                  line("0001AB12", "0042", "01032024", "PRE ", "0045") +
                  line("0001AB12", "0042", "01032024", "STR ", "0075") +
                  // a negative result: 90 minutes without the sign
                  line("0001AB12", "0042", "02032024", "FER ", "0090") +
                  // 170 h 05 are 10205 minutes: the last four digits
                  line("0001AB12", "0042", "31032024", "ORD ", "0205"));
}

TEST(DylogWriter, CompanyOfTheWindow) {
    DylogFixture f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:30")});
    struct Case {
        std::string codCliPaghe, positions1to8;
    } cases[] = {
        {"AB12", "0001AB12"},
        // typed in full, as the configuration note describes it
        {"00015678", "00015678"},
        {" 00015678 ", "00015678"},
        {"7", "00017   "},
        {"ABCDEF", "0001ABCD"},
        {"", "0001    "},
        // eight characters that do not begin with 0001 are a company code to cut
        {"12345678", "00011234"},
    };
    for (const auto& c : cases) {
        f.setCompany({c.codCliPaghe, "01", false, "01234567890", "SPE", "TCK"});
        auto run = f.convert("Paghe DYLOG", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(f.output("DYLOG.TXT"), line(c.positions1to8, "0042", "01032024", "ORD ", "0510"))
            << "[" << c.codCliPaghe << "]";
    }
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(DylogWriter, AVariableMissingFromTheListIsARejectedLine) {
    DylogFixture f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:30"),
                                              row(1, "Rossi Mario", 99, "20240302", "001:00")});
    auto run = f.convert("Paghe DYLOG", input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput("DYLOG.TXT"));
}
