// The Esse Paghe file "DatiMese.txt", compared byte for byte with records worked
// out by hand from its layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

void addAbsence(ConversionFixture& f, int person, int variable, const std::string& from,
                const std::string& to) {
    f.db().execute("INSERT INTO GIUSTIFICATIVI VALUES (?, ?, ?, ?, 1)",
                   {std::int64_t{person}, std::int64_t{variable}, from, to});
}

using test::row;

// A record: every field followed by one blank, then CR LF.
std::string record(std::initializer_list<std::string> fields) {
    std::string s;
    for (const auto& f : fields)
        s += f + " ";
    return s + "\r\n";
}

std::string header(const std::string& period) {
    return record(
        {"00", "000000", "DATI MESE      ", period, "EssePaghe      ", "Zelto          "});
}

std::string employee(const std::string& number, const std::string& company,
                     const std::string& meccano, const std::string& name) {
    EXPECT_EQ(number.size(), 6u);
    EXPECT_EQ(company.size(), 7u);
    EXPECT_EQ(meccano.size(), 6u);
    return record({"10", number, company, meccano, text::padRight(name, 50)});
}

std::string day(const std::string& number, const std::string& dayNumber, const std::string& code,
                const std::string& quantity) {
    EXPECT_EQ(number.size(), 6u);
    EXPECT_EQ(dayNumber.size(), 2u);
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(quantity.size(), 6u);
    return record({"14", number, dayNumber, code, quantity, "        "});
}

std::string longPeriod(const std::string& number, const std::string& code, const std::string& from,
                       const std::string& to, const std::string& quantity) {
    EXPECT_EQ(number.size(), 6u);
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(from.size(), 8u);
    EXPECT_EQ(to.size(), 8u);
    EXPECT_EQ(quantity.size(), 6u);
    return record({"12", number, code, from, to, quantity});
}

// Three employees of March 2024, with ordinary hours, overtime, a variable
// without conversion mode, a variable never passed on, an unmapped one and
// sickness periods.
class EsseFixture : public ConversionFixture {
public:
    EsseFixture() {
        // variable, description, first, third, mode, totals mode, secondary, fourth
        addVariable(52, "Ordinarie", "", "ORD", "DaOreAOre");
        addVariable(53, "Straordinario", "", "S3", "DaOreAOre", "", 0, "ST25");
        addVariable(70, "Reperibilita", "", "V70");
        addVariable(80, "Malattia", "", "MAL", "DaOreAOre", "", 1);
        addVariable(90, "Interno", "", "INT", "DaOreAOre", "", 9);
        addVariable(95, "Mensa");
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                     "VALUES ('B', 'Ditta B', '77')");
        addAttendancePerson(1, "42", "A");
        addAttendancePerson(2, "314", "B");
        addAttendancePerson(3, "7", "A");
        addAbsence(*this, 2, 80, "2024-03-07", "2024-03-07");
        addAbsence(*this, 1, 80, "2024-02-28", "2024-03-02");
        addAbsence(*this, 1, 80, "2024-03-11", "2024-03-12");
    }

    std::filesystem::path march() {
        return writeResults("RIS_G.TXT", {
                                             row(1, "Rossi Mario", 80, "20240301", "008:00"),
                                             row(1, "Rossi Mario", 80, "20240302", "008:00"),
                                             row(1, "Rossi Mario", 52, "20240304", "008:30"),
                                             row(1, "Rossi Mario", 53, "20240304", "001:15"),
                                             row(1, "Rossi Mario", 90, "20240304", "002:00"),
                                             row(1, "Rossi Mario", 95, "20240304", "001:00"),
                                             row(1, "Rossi Mario", 70, "20240304", "001:00"),
                                             row(1, "Rossi Mario", 80, "20240311", "008:00"),
                                             row(1, "Rossi Mario", 80, "20240312", "008:00"),
                                             row(1, "Rossi Mario", 80, "20240320", "004:00"),
                                             row(2, "Bianchi Anna", 52, "20240305", "006:00"),
                                             row(2, "Bianchi Anna", 80, "20240307", "008:00"),
                                             row(3, "Verdi Luca", 95, "20240305", "001:00"),
                                         });
    }
};

} // namespace

TEST(EssePagheWriter, DatiMeseWholeFile) {
    EsseFixture f;
    auto input = f.march();
    struct Case {
        bool centesimi;
        std::string ordinary, overtime; // Rossi's 8:30 and 1:15 on the 4th
    } cases[] = {
        {false, "008,30", "001,15"},
        // "In centesimi": 30 minutes are 50 hundredths, 15 minutes 25
        {true, "008,50", "001,25"},
    };
    for (const auto& c : cases) {
        f.setCompany({"000123", "01", c.centesimi, "01234567890", "SPE", "TCK"});
        auto run = f.convert("Esse Paghe", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "N.Record elaborati: 8\nRecord nel file: 12\nFile da consegnare per le "
                           "paghe: DatiMese.txt\n");
        EXPECT_EQ(f.output("DatiMese.txt"),
                  header("202403") +
                      // By name: Bianchi first. Her company has its own payroll code (77).
                      employee("000001", "77     ", "000314", "Bianchi Anna") +
                      day("000002", "05", "ORD ", "006,00") +
                      // a one-day sickness: record 12 with its first and last day
                      longPeriod("000003", "MAL ", "20240307", "20240307", "008,00") +
                      // Rossi: his company has none, the window's 000123 stands
                      employee("000004", "000123 ", "000042", "Rossi Mario") +
                      // the sickness that began in February: one record 12 for the 1st
                      // and the 2nd of March
                      longPeriod("000005", "MAL ", "20240228", "20240302", "008,00") +
                      day("000006", "04", "ORD ", c.ordinary) +
                      // the fourth code wins over the third
                      day("000007", "04", "ST25", c.overtime) +
                      // variable 90 (secondary code 9) and 95 (no code) give nothing;
                      // 70 has no conversion mode, so its quantity is only zeros
                      day("000008", "04", "V70 ", "000000") +
                      // a second sickness of the same month has a record of its own
                      longPeriod("000009", "MAL ", "20240311", "20240312", "008,00") +
                      // a sickness row on a day without a sickness period is a day record
                      day("000010", "20", "MAL ", "004,00") +
                      // Verdi has no mapped row: only his record 10
                      employee("000011", "000123 ", "000007", "Verdi Luca"))
            << "centesimi " << c.centesimi;
    }
}

TEST(EssePagheWriter, AnOpenSicknessHasNoLastDay) {
    EsseFixture f;
    addAbsence(f, 3, 80, "2024-03-25", "");
    auto input = f.writeResults("RIS_G.TXT", {row(3, "Verdi Luca", 80, "20240326", "007:00"),
                                              row(3, "Verdi Luca", 80, "20240327", "007:00")});
    auto run = f.convert("Esse Paghe", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("DatiMese.txt"),
              header("202403") + employee("000001", "000123 ", "000007", "Verdi Luca") +
                  longPeriod("000002", "MAL ", "20240325", "        ", "007,00"));
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(EssePagheWriter, AVariableMissingFromTheListIsARejectedLine) {
    EsseFixture f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240304", "008:30"),
                                              row(1, "Rossi Mario", 99, "20240305", "001:00")});
    auto run = f.convert("Esse Paghe", input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput("DatiMese.txt"));
}
