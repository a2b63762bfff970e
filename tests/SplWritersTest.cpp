// The SPL file: "SplPaghe.txt" from the work table and "SPLPAGHE.TXT" in the
// record-stream style, compared byte for byte with records worked out by hand
// from the 98-character layout.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

ResultLine row(int id, const std::string& name, const std::string& meccano,
               const std::string& fiscale, int variable, const std::string& date,
               const std::string& result) {
    ResultLine l;
    l.badge = id;
    l.idPersona = id;
    l.nominativo = name;
    l.codiceMeccano = meccano;
    l.codiceFiscale = fiscale;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

ResultLine rossi(int variable, const std::string& date, const std::string& result) {
    return row(1, "Rossi Mario", "42", "RSSMRA80A01H501U", variable, date, result);
}
ResultLine bianchi(int variable, const std::string& date, const std::string& result) {
    return row(2, "Bianchi Anna", "5", "01234567891", variable, date, result);
}

// One record from its fields, each already written as the layout wants it.
std::string record(const std::string& company, const std::string& employee,
                   const std::string& fiscale, const std::string& date, const std::string& code,
                   const std::string& hours) {
    EXPECT_EQ(company.size(), 4u);
    EXPECT_EQ(employee.size(), 4u);
    EXPECT_EQ(fiscale.size(), 16u);
    EXPECT_EQ(date.size(), 8u);
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(hours.size(), 8u);
    return company + employee + fiscale + date + code + hours + std::string(54, ' ') + "\r\n";
}

class SplFixture : public ConversionFixture {
public:
    SplFixture() {
        setCompany({"7", "01", false, "01234567890", "SPE", "TCK"});
        // variable, description, first, third, conversions, secondary, fourth code
        addVariable(51, "Presenza");
        addVariable(52, "Ordinarie", "", "ORD");
        addVariable(55, "Straordinario 25%", "", "STR", "", "", 0, "PTS");
        addVariable(56, "Straordinario 30%", "", "ST2");
        addVariable(60, "Ferie", "F1");
        addVariable(64, "Supplementare", "", "S64", "", "", 0, "P64");
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                     "VALUES ('B', 'Ditta B', 'CP')");
        // Rossi works part-time in company A (no code of its own), Bianchi full
        // time in company B.
        db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, AZIENDA, "
                     "PartTime) VALUES (1, '42', 'A', -1), (2, '5', 'B', 0)");
    }

    std::filesystem::path march() {
        return writeResults("RIS_G.TXT", {
                                             rossi(52, "20240301", "008:30"),
                                             rossi(55, "20240301", "001:15"),
                                             rossi(56, "20240301", "000:30"),
                                             rossi(64, "20240301", "002:00"),
                                             rossi(60, "20240301", "008:00"),
                                             rossi(51, "20240301", "009:00"),
                                             rossi(52, "20240331", "-01:30"),
                                             bianchi(55, "20240302", "002:45"),
                                         });
    }
};

// The records of the March input, with the period month and year `mmaaaa` and
// the code that Rossi's variable 64 gets.
std::string marchRecords(const std::string& mmaaaa, const std::string& code64) {
    const std::string rossiHead = "0007";             // the window's 7, zero-filled
    const std::string rossiCf = "RSSMRA80A01H501U";   // a full tax code as it is
    const std::string bianchiCf = "0000001234567891"; // eleven digits, zero-filled
    return
        // Bianchi first (by name): company B's own code CP, blank-filled; full
        // time, so the overtime keeps its third code; 2 h 45 are 275 hundredths
        record("CP  ", "0005", bianchiCf, "02" + mmaaaa, "STR ", "00000275") +
        // Rossi, 1st: 8 h 30 are 850 hundredths
        record(rossiHead, "0042", rossiCf, "01" + mmaaaa, "ORD ", "00000850") +
        // part-time overtime 55 takes its fourth code
        record(rossiHead, "0042", rossiCf, "01" + mmaaaa, "PTS ", "00000125") +
        // 56 has no fourth code: the third stays
        record(rossiHead, "0042", rossiCf, "01" + mmaaaa, "ST2 ", "00000050") +
        record(rossiHead, "0042", rossiCf, "01" + mmaaaa, code64, "00000200") +
        // 60 and 51 have no third code: no record. The 31st: -1 h 30 is
        // written as 150 hundredths
        record(rossiHead, "0042", rossiCf, "31" + mmaaaa, "ORD ", "00000150");
}

} // namespace

TEST(SplWriter, WholeFile) {
    SplFixture f;
    auto run = f.convert("Paghe SPL", f.march());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 6\nRecord nel file: 6\nFile da consegnare per le "
                       "paghe: SplPaghe.txt\n");
    EXPECT_EQ(f.output("SplPaghe.txt"), marchRecords("032024", "S64 "));
}

TEST(SplWriter, PartTimeCodesOfTheInstallation) {
    // Installation 11747 also gives variables 64 to 67 the part-time code.
    struct Case {
        std::string customer, code64;
    } cases[] = {{"00100", "S64 "}, {"11747", "P64 "}, {"11746", "S64 "}};
    SplFixture f;
    const auto input = f.march();
    for (const auto& c : cases) {
        f.setCustomer(c.customer);
        auto run = f.convert("Paghe SPL", input);
        ASSERT_EQ(run.exitCode, 0) << c.customer << "\n" << run.err;
        EXPECT_EQ(f.output("SplPaghe.txt"), marchRecords("032024", c.code64)) << c.customer;
    }
}

TEST(SplWriter, TheProcessingDateNamesThePeriodOfTheImportedRows) {
    SplFixture f;
    auto run = f.convert("Paghe SPL", f.march(), {"--processing-date", "10/05/2025"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The March rows, each on its own day number, labelled May 2025.
    EXPECT_EQ(f.output("SplPaghe.txt"), marchRecords("052025", "S64 "));
}

TEST(SplWriter, ADayThePeriodOfTheProcessingDateLacksStopsTheWriter) {
    SplFixture f;
    const auto input = f.march();
    // April has no 31st: the record of 31 March would carry 31042025.
    auto run = f.convert("Paghe SPL", input, {"--processing-date", "10/04/2025"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("SplPaghe.txt: dipendente Rossi Mario (badge 1), giorno 31/03/24, "
                           "variabile 52: il giorno 31 non esiste nel mese della data di "
                           "elaborazione 10/04/2025"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(f.hasOutput("SplPaghe.txt"));

    // A 31st without a code writes nothing with that date: no objection.
    auto uncodedLastDay = f.writeResults(
        "RIS_G.TXT", {rossi(52, "20240301", "008:30"), rossi(60, "20240331", "008:00")});
    run = f.convert("Paghe SPL", uncodedLastDay, {"--processing-date", "10/04/2025"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("SplPaghe.txt"),
              record("0007", "0042", "RSSMRA80A01H501U", "01042025", "ORD ", "00000850"));
}

TEST(SplWriter, RecordStreamStyleWritesTheSameRecordsToItsOwnFile) {
    SplFixture f;
    test::writeFile(f.home() / "CatalogoPaghe.txt", "Paghe SPL\xC2\xB0"
                                                    "0\r\n");
    auto run = f.convert("Paghe SPL", f.march());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 6\nRecord nel file: 6\nFile da consegnare per le "
                       "paghe: SPLPAGHE.TXT\n");
    EXPECT_EQ(f.output("SPLPAGHE.TXT"), marchRecords("032024", "S64 "));
    EXPECT_FALSE(f.hasOutput("SplPaghe.txt"));
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(SplWriter, AVariableMissingFromTheListIsARejectedLine) {
    SplFixture f;
    auto input =
        f.writeResults("RIS_G.TXT", {rossi(52, "20240301", "008:30"), rossi(99, "20240302", "1")});
    for (const char* style : {"1", "0"}) {
        test::writeFile(f.home() / "CatalogoPaghe.txt",
                        std::string("Paghe SPL\xC2\xB0") + style + "\r\n");
        auto run = f.convert("Paghe SPL", input);
        EXPECT_EQ(run.exitCode, 0) << style;
        EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
                  std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(f.hasOutput("SplPaghe.txt"));
    EXPECT_TRUE(f.hasOutput("SPLPAGHE.TXT"));
}
