// The CARTO file "CARTO.FIL", compared byte for byte with lines worked out by
// hand from its layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

using test::row;

ResultLine rossi(int variable, const std::string& date, const std::string& result) {
    return row(1, "Rossi Mario", variable, date, result);
}

const std::string kEmptyPair = "     00000";

// One line: the fixed fields, the pairs given, blank pairs up to twenty, a blank.
std::string carto(const std::string& company, const std::string& employee, const std::string& yymm,
                  int day, const std::string& name, const std::vector<std::string>& pairs = {}) {
    std::string l = company + employee + yymm + (day < 10 ? "0" : "") + std::to_string(day) +
                    " CARTO " + name + "  ";
    for (const auto& p : pairs)
        l += p;
    for (std::size_t k = pairs.size(); k < 20; ++k)
        l += kEmptyPair;
    l += " ";
    EXPECT_EQ(l.size(), 256u) << l;
    return l + "\r\n";
}

class CartoFixture : public ConversionFixture {
public:
    CartoFixture() {
        setCompany({"CW123X", "01", false, "01234567890", "SPE", "TCK"});
        addVariable(52, "Ordinarie", "O1", "ORD");
        addVariable(53, "Straordinario", "S1", "STRAOR");
        addVariable(60, "Ferie", "F1", "FER");
        addVariable(95, "Mensa", "M1");
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                     "VALUES ('B', 'Ditta B', 'CPB')");
        addAttendancePerson(1, "42", "A");
        addAttendancePerson(2, "1234567", "B");
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        std::istringstream in(output("CARTO.FIL"));
        for (std::string l; std::getline(in, l);)
            all.push_back(l);
        return all;
    }
};

} // namespace

TEST(CartoWriter, WholeFile) {
    CartoFixture f;
    auto input = f.writeResults("RIS_G.TXT", {
                                                 rossi(52, "20240401", "008:30"),
                                                 rossi(53, "20240401", "007:45"),
                                                 rossi(95, "20240401", "001:00"),
                                                 rossi(60, "20240402", "-01:30"),
                                                 row(2, "Bianchi Anna", 52, "20240430", "007:00"),
                                             });
    auto run = f.convert("Paghe CARTO", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string rossiName = "Rossi Mario" + std::string(19, ' ');
    const std::string bianchiName = "Bianchi Anna" + std::string(18, ' ');
    std::string expected;
    // Bianchi first (by name): her company's code CPB, the last five digits of
    // 1234567; April has 30 days, each one a line.
    for (int day = 1; day <= 30; ++day)
        expected += day == 30 ? carto("CPB  ", "34567", "2404", day, bianchiName, {"ORD  00700"})
                              : carto("CPB  ", "34567", "2404", day, bianchiName);
    // Rossi: the window's company cut to five; 42 zero-filled.
    for (int day = 1; day <= 30; ++day) {
        if (day == 1)
            // 8 h 30 are 008 and 50; 7 h 45 are 007 and 75; the code cut to five;
            // the meal has no third code
            expected +=
                carto("CW123", "00042", "2404", day, rossiName, {"ORD  00850", "STRAO00775"});
        else if (day == 2)
            // a negative result gives its magnitude
            expected += carto("CW123", "00042", "2404", day, rossiName, {"FER  00150"});
        else
            expected += carto("CW123", "00042", "2404", day, rossiName);
    }
    EXPECT_EQ(f.output("CARTO.FIL"), expected);
    EXPECT_EQ(run.out, "N.Record elaborati: 60\nRecord nel file: 60\nFile da consegnare per le "
                       "paghe: CARTO.FIL\n");
}

TEST(CartoWriter, ProcessingDateRelabelsTheMonth) {
    struct Case {
        std::vector<std::string> processingDate;
        std::size_t lines;
        std::string yymm;
        bool day31Lost;
    } cases[] = {
        {{}, 31, "2403", false},
        // April 2025: thirty days, the rows still those of March 2024
        {{"--processing-date", "05/04/2025"}, 30, "2504", true},
        // February of a leap year: 29
        {{"--processing-date", "10/02/2024"}, 29, "2402", true},
        // a longer month than the imported one
        {{"--processing-date", "01/01/2024"}, 31, "2401", false},
    };
    for (const auto& c : cases) {
        CartoFixture f;
        auto input = f.writeResults(
            "RIS_G.TXT", {rossi(52, "20240301", "008:00"), rossi(60, "20240331", "004:00")});
        auto run = f.convert("Paghe CARTO", input, c.processingDate);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto lines = f.lines();
        ASSERT_EQ(lines.size(), c.lines) << c.yymm;
        const std::string name = "Rossi Mario" + std::string(19, ' ');
        // day 1 carries the row of the 1st of March
        EXPECT_EQ(lines[0] + "\n", carto("CW123", "00042", c.yymm, 1, name, {"ORD  00800"}));
        if (c.day31Lost) {
            EXPECT_NE(run.err.find("CARTO.FIL: dipendente Rossi Mario (badge 1): i risultati del "
                                   "giorno 31/03/24 non sono scritti"),
                      std::string::npos)
                << run.err;
        } else {
            EXPECT_EQ(lines[30] + "\n", carto("CW123", "00042", c.yymm, 31, name, {"FER  00400"}));
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(CartoWriter, BadDataIsNamedAndNeverWritten) {
    struct Case {
        std::vector<std::string> extra;
        int variable;
        int exitCode;
        std::string message;
    } cases[] = {
        // A variable the list does not hold: its line is rejected, the rest converts.
        {{}, 250, 0, "RIS_G.TXT, riga 2: campo Codice: la variabile \"250\""},
        {{"--processing-date", "31/02/2024"},
         52,
         1,
         "Data di elaborazione non valida: \"31/02/2024\""},
    };
    for (const auto& c : cases) {
        CartoFixture f;
        auto input = f.writeResults("RIS_G.TXT", {rossi(52, "20240401", "008:00"),
                                                  rossi(c.variable, "20240403", "001:00")});
        auto run = f.convert("Paghe CARTO", input, c.extra);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(f.hasOutput("CARTO.FIL"), c.exitCode == 0);
    }
}
