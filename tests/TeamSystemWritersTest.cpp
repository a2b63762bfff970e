// The TeamSystem files, byte for byte: "Ore.txt", "RILPRE.txt" (versions 3 and
// 6), "OrePagg.txt" and the movement records of the record-stream programs.
// Every expected text is built field by field from the record layouts.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

// Widens s to width through text::padRight, so every name field below has a fixed length. The
// expected texts assume the filler goes on the right: pad("Rossi", 34) is the surname followed by
// 29 more characters.
std::string pad(const std::string& s, std::size_t width) {
    return text::padRight(s, width);
}
// Repeats s n times and gives an empty string when n is zero or negative. It builds the runs of
// unused days and empty entries, so times("00000000", 6) is the 48 zeros of six empty RilPre6
// entries.
std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Sets badge and idPersona separately, so a second employee can be row(2, 2, ...). Every field not
// assigned here keeps ResultLine's default; the Libro installation test sets livello on the
// returned line afterwards.
ResultLine row(int badge, int id, const std::string& meccano, const std::string& name, int variable,
               const std::string& date, const std::string& result) {
    ResultLine l;
    l.badge = badge;
    l.idPersona = id;
    l.codiceMeccano = meccano;
    l.nominativo = name;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

// Rossi's code "123456789" has nine characters. The tests depend on that length: Ore.txt keeps
// only the last seven ("3456789"), while RILPRE and the movement records keep all nine.
ResultLine rossi(int variable, const std::string& date, const std::string& result) {
    return row(1, 1, "123456789", "Rossi Mario", variable, date, result);
}

// Company code "12" and no branch.
void company12(ConversionFixture& f) {
    // The window company with code "12" and an empty branch. In the expected records these appear
    // as "0012" and "00", so head strings in several tests start with "001200".
    f.setCompany({"12", "", false, "01234567890", "SPE", "TCK"});
}

// Writes the same ID_PERSONA into both ANAG_PRESENZE and ANAG_PERSONALI. RilPre6 takes surname and
// name from the second table as separate fields, and the Libro 8728 cases read Funzione from the
// first. An empty azienda gives the employee no company row of its own.
void person(ConversionFixture& f, int id, const std::string& meccano, const std::string& cognome,
            const std::string& nome, const std::string& funzione = "OPERAIO",
            const std::string& azienda = "") {
    f.db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, FUNZIONE, "
                   "AZIENDA) VALUES (?, ?, ?, ?)",
                   {std::int64_t{id}, meccano, funzione, azienda});
    f.db().execute("INSERT INTO ANAG_PERSONALI (ID_PERSONA, Cognome, Nome) VALUES (?, ?, ?)",
                   {std::int64_t{id}, cognome, nome});
}

void catalogueFlag(ConversionFixture& f, const std::string& program, char flag) {
    // Rewrites the whole catalogue with a single line, so each fixture picks the style for one
    // program only. In these tests the flag '0' selects the record-stream style.
    test::writeFile(f.home() / "CatalogoPaghe.txt", program + "\xC2\xB0" + flag + "\r\n");
}

// ---------------------------------------------------------------------------
// "Ore.txt"

TEST(TeamSystemOre, DailyAndMonthlyRecords) {
    // Both programs write Ore.txt, so the same input and expected text check each of them.
    for (std::string program : {"Paghe Team System Lyra", "Paghe TeamSystem Geril Ril.123"}) {
        ConversionFixture f;
        company12(f);
        f.addVariable(52, "Ordinarie", "", "ORD"); // only Codice Paghe 3: daily records
        f.addVariable(53, "Straordinario", "7");   // only Codice Paghe 1: monthly record
        f.addVariable(54, "Notturno");             // no code: nothing
        f.addVariable(110, "Buoni", "45");         // a count: total x 100
        // Seven rows give five records. The row for 54 has no code, Bianchi gives one daily
        // record, and Rossi gives two daily records for 52 and one monthly record each for 53 and
        // 110. That matches "N.Record elaborati: 5".
        auto input = f.writeResults(
            "RIS_G.TXT", {rossi(52, "20240401", "008:30"), rossi(52, "20240402", "007:45"),
                          rossi(53, "20240402", "001:15"), rossi(110, "20240402", "000:03"),
                          rossi(53, "20240403", "002:30"), rossi(54, "20240403", "001:00"),
                          row(2, 2, "42", "Bianchi Anna", 52, "20240430", "-01:30")});
        auto run = f.convert(program, input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "N.Record elaborati: 5\nRecord nel file: 5\nFile da consegnare per le "
                           "paghe: Ore.txt\n");

        // Six characters open every record: the company zero-filled to four, then the branch as
        // two zeros.
        const std::string head = "0012" // company "12" zero-padded
                                 "00";  // empty branch
        // Daily records come before the monthly ones, and a monthly record carries "32" in the day
        // position of its date. Worked values: 8:30 gives 00850, 7:45 gives 00775, and 53's 75
        // plus 150 minutes is 225 minutes, which is 3.75 hours, written 00375.
        const std::string expected =
            // Bianchi first (list by name): her -1:30 is written as 1.50 hours.
            head + "0000042" + "240430" + "ORD " + "00150" + "\r\n" +
            // Rossi: code 123456789 keeps its last seven characters.
            head + "3456789" + "240401" + "ORD " + "00850" + "\r\n" + //
            head + "3456789" + "240402" + "ORD " + "00775" + "\r\n" + // 45 min = 75
            // Monthly: 53 totals 225 minutes = 3.75 hours; 110 totals 3 -> 300.
            head + "3456789" + "240432" + "0007" + "00375" + "\r\n" + //
            head + "3456789" + "240432" + "0045" + "00300" + "\r\n";
        EXPECT_EQ(f.output("Ore.txt"), expected) << program;
    }
}

TEST(TeamSystemOre, InstallationRulesOfTheMonthlyItem) {
    // customer selects the installation rules. codicePaghe is the first code, codicePaghe4 the
    // fourth code, and itemAndValue the nine characters expected after the date.
    struct Case {
        std::string customer, codicePaghe, codicePaghe4, itemAndValue;
    };
    // Variable 53: 1:15, 0:00 and 2:30 -> 225 minutes = 3.75 hours on 2 days.
    const Case cases[] = {
        {"00100", "7", "",
         "0007"
         "00375"},
        {"10082", "7", "",
         "7   "
         "00375"}, // item left-aligned
        {"10873", "1", "",
         "0001"
         "02600"}, // item 0001 is always 26.00
        {"10873", "9", "G",
         "0009"
         "00200"}, // days x 100 with a fourth code
        {"00100", "9", "G",
         "0009"
         "00375"}, // ... only at that installation
    };
    // Each case gets a fresh fixture, so the customer and the variable list of one case never
    // reach the next.
    for (const Case& c : cases) {
        ConversionFixture f;
        company12(f);
        f.setCustomer(c.customer);
        // Variable 53 gets a first code and no third code, so it yields only the monthly record.
        // Its fourth code is set only in the "G" cases.
        f.addVariable(53, "Straordinario", c.codicePaghe, "", "", "", 0, c.codicePaghe4);
        // Three rows but only two days with time. With "G" at 10873 the value is 2 days × 100 =
        // 00200, so the 000:00 row on the 2nd is not counted as a day.
        auto input = f.writeResults("RIS_G.TXT", {rossi(53, "20240401", "001:15"),
                                                  rossi(53, "20240402", "000:00"),
                                                  rossi(53, "20240403", "002:30")});
        auto run = f.convert("Paghe Team System Lyra", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The single monthly record: head "001200", Rossi's last seven characters, then "240432"
        // and the case's item and value.
        EXPECT_EQ(f.output("Ore.txt"), "001200"
                                       "3456789"
                                       "240432" +
                                           c.itemAndValue + "\r\n")
            << c.customer << " " << c.codicePaghe;
    }
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(TeamSystemOre, AVariableMissingFromTheListIsARejectedLine) {
    // No company12 here, so the fixture's default company is used. The test checks only that the
    // line for 99 is rejected and the file is still written.
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "", "ORD");
    auto input = f.writeResults("RIS_G.TXT",
                                {rossi(52, "20240401", "008:00"), rossi(99, "20240402", "001:00")});
    auto run = f.convert("Paghe Team System Lyra", input);
    EXPECT_EQ(run.exitCode, 0);
    // "riga 2" is the row for variable 99, the second line written to RIS_G.TXT. The exit code
    // stays 0 because the row for 52 still converts.
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput("Ore.txt"));
}

// ---------------------------------------------------------------------------
// "RILPRE.txt"

// One employee over two days. Day 1: presence, an unmapped row, then four coded
// rows. Day 2: ordinary hours, then 51 (the later presence wins) and seven coded
// rows. A processing date in May relabels the April rows.
ConversionFixture& rilPreFixture(ConversionFixture& f) {
    // Every variable below has only a third code. 51 and 52 share "ORD", so whichever of them
    // comes later on a day gives the day's hours. Variable 54 has no code and is the unmapped row
    // on day 1.
    company12(f);
    person(f, 1, "123456789", "Rossi", "Mario");
    for (auto [v, cp3] : std::initializer_list<std::pair<int, const char*>>{{51, "ORD"},
                                                                            {52, "ORD"},
                                                                            {53, "7"},
                                                                            {55, "55"},
                                                                            {56, "A1"},
                                                                            {57, "57"},
                                                                            {58, "58"},
                                                                            {71, "FER"},
                                                                            {110, "110"},
                                                                            {131, "131"}})
        f.addVariable(v, "Voce " + std::to_string(v), "", cp3);
    f.addVariable(54, "Senza codice");
    // Returns f so a call can be chained. The tests below call it for its effect only.
    return f;
}

std::filesystem::path rilPreInput(ConversionFixture& f) {
    // Fifteen rows for April 1 and 2. Entries fill a day's places in the order the rows are
    // written, so reordering this list changes which rows find room.
    return f.writeResults("RIS_G.TXT",
                          {rossi(52, "20240401", "008:30"), rossi(54, "20240401", "001:00"),
                           rossi(53, "20240401", "001:15"), rossi(71, "20240401", "000:02"),
                           rossi(110, "20240401", "000:03"), rossi(55, "20240401", "002:00"),
                           rossi(52, "20240402", "007:00"), rossi(51, "20240402", "006:00"),
                           rossi(53, "20240402", "000:30"), rossi(55, "20240402", "001:00"),
                           rossi(56, "20240402", "000:15"), rossi(57, "20240402", "000:45"),
                           rossi(58, "20240402", "002:15"), rossi(71, "20240402", "000:01"),
                           rossi(131, "20240402", "001:30")});
}

TEST(TeamSystemRilPre, Version3WholeFile) {
    ConversionFixture f;
    rilPreFixture(f);
    // The processing date in May replaces the April period, so the record says 010524 to 310524
    // even though the rows are dated April.
    auto run =
        f.convert("Paghe Team System RilPre3", rilPreInput(f), {"--processing-date", "05/05/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 1\nRecord nel file: 1\nFile da consegnare per le paghe: RILPRE.txt\n");

    // The header is 4 + 2 + 9 + 68 + 12 = 95 characters. Each version-3 day holds the hours and
    // three entries, 4 + 3 × 8 = 28 characters. On day 2, 57, 58, 71 and 131 are dropped as well
    // as 55 on day 1.
    const std::string expected = std::string("0012") +
                                 "00" +        // no employee company: CodCliPaghe, then branch
                                 "123456789" + // employee
                                 pad("Rossi Mario", 68) + // Nominativo
                                 "010524" + "310524" +    // May, from the processing date
                                 "0850" +                 // day 1: presence 8:30
                                 "0007"
                                 "0125" + // 53, 1:15
                                 "FER "
                                 "0200" + // 71: its last two characters and "00"
                                 "0110"
                                 "0003" + // 110: a count loses its ":"; 55 finds no room
                                 "0600" + // day 2: 51 after 52
                                 "0007"
                                 "0050" + // 53, 0:30
                                 "0055"
                                 "0100" + // 55, 1:00
                                 "A1  "
                                 "0025" + // a code of letters stays left-aligned
                                 times("0000"
                                       "00000000"
                                       "00000000"
                                       "00000000",
                                       29); // days 3 to 31
    // 95 header characters plus 31 days of 28 make 963.
    EXPECT_EQ(expected.size(), 963u);
    EXPECT_EQ(f.output("RILPRE.txt"), expected);
}

TEST(TeamSystemRilPre, Version6WholeFile) {
    ConversionFixture f;
    rilPreFixture(f);
    auto run =
        f.convert("Paghe Team System RilPre6", rilPreInput(f), {"--processing-date", "05/05/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 1\nRecord nel file: 1\nFile da consegnare per le paghe: RILPRE.txt\n");

    // Version 6 puts company and branch together as "001200" and splits the name into two
    // 34-character fields. The header stays 95 characters, with six entries of 8 characters after
    // the hours of each day.
    const std::string expected = std::string("001200") + "123456789" + //
                                 pad("Rossi", 34) + pad("Mario", 34) + // surname and name
                                 "010524"
                                 "310524" + //
                                 "0850" +
                                 "0007"
                                 "0125" +
                                 "FER "
                                 "0200" +
                                 "0110"
                                 "0003" +
                                 "0055"
                                 "0200" + // the fourth entry fits
                                 "00000000"
                                 "00000000" + // six entries in all
                                 "0600" +
                                 "0007"
                                 "0050" +
                                 "0055"
                                 "0100" +
                                 "A1  "
                                 "0025" +
                                 "0057"
                                 "0075" +
                                 "0058"
                                 "0225" +
                                 "FER "
                                 "0100" + //
                                 "0131"
                                 "0150" + // seventh entry: 131 in hundredths
                                 times("0000" + times("00000000", 6), 29);
    // Day 1 is 52 characters, but day 2 holds seven entries, 60 characters. So 95 + 52 + 60 + 29 ×
    // 52 = 1715, eight more than the 1707 of a record whose days all have six entries.
    EXPECT_EQ(expected.size(), 1715u);
    EXPECT_EQ(f.output("RILPRE.txt"), expected);
}

TEST(TeamSystemRilPre, Version6InstallationRulesOfCompanyAndName) {
    struct Case {
        // codCliPaghe is the window company's code. codiceProgrammaPaghe and codClienteTotali go
        // into the employee's AZIENDA row A1. companyAndEmployee is the expected first 15
        // characters of the record, and name the next 68.
        std::string customer, codCliPaghe, codiceProgrammaPaghe, codClienteTotali;
        std::string companyAndEmployee, name;
    };
    const std::string separate = pad("Rossi", 34) + pad("Mario", 34);
    const Case cases[] = {
        // CodiceMeccano "1234567890": company, branch from 4, employee from 5.
        {"480", "12", "", "",
         "0012"
         "04"
         "000567890",
         separate},
        // "FF": branch 4-5, employee from 6 (the test ignores case).
        {"480", "12", "", "ff",
         "0012"
         "45"
         "000067890",
         separate},
        {"480", "", "77", "",
         "0077"
         "04"
         "000567890",
         separate},
        {"480", "", "", "",
         "0123"
         "04"
         "000567890",
         separate}, // first 3 of the code
        {"881", "12", "", "",
         "001200"
         "234567890",
         pad("Rossi  Mario", 68)},
        {"12616", "12", "", "",
         "001200"
         "234567890",
         pad("Rossi  Mario", 68)},
        {"00100", "12", "77", "FF",
         "000077"
         "234567890",
         separate},
    };
    // Each case starts a fresh fixture with its own customer, window company and AZIENDA row. The
    // employee's code is "1234567890", ten characters, so the slicing rules of each installation
    // show in the result.
    for (const Case& c : cases) {
        ConversionFixture f;
        f.setCustomer(c.customer);
        f.setCompany({c.codCliPaghe, "", false, "01234567890", "SPE", "TCK"});
        person(f, 1, "1234567890", "Rossi", "Mario", "OPERAIO", "A1");
        // Company A1 has an empty Filiale. Its program code and totals code come from the case, so
        // the 00100 case shows "77" taking precedence over the window's "12".
        f.db().execute("INSERT INTO AZIENDA (AZIENDA, CodiceProgrammaPaghe, Filiale, "
                       "CodClientePagheTotali) VALUES ('A1', ?, '', ?)",
                       {c.codiceProgrammaPaghe, c.codClienteTotali});
        f.addVariable(52, "Ordinarie", "", "ORD");
        auto input = f.writeResults("RIS_G.TXT", {rossi(52, "20240401", "008:00")});
        auto run = f.convert("Paghe Team System RilPre6", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string file = f.output("RILPRE.txt");
        // One row on one day gives no extra entries, so the record is exactly 95 + 31 × 52 = 1707.
        ASSERT_EQ(file.size(), 1707u) << c.customer;
        EXPECT_EQ(file.substr(0, 15), c.companyAndEmployee) << c.customer;
        EXPECT_EQ(file.substr(15, 68), c.name) << c.customer;
        // With no processing date the period is April itself, the 1st to the 30th, taken from the
        // row's date.
        EXPECT_EQ(file.substr(83, 12), "010424300424") << c.customer;
    }
}

TEST(TeamSystemRilPre, Version6ZeroesThreeVariablesAtOneInstallation) {
    struct Case {
        std::string customer, dayOne;
    };
    // Each dayOne holds the day's hours "0000", since no 51 or 52 row exists, then four entries of
    // code and value. At 2375 the values of 105, 116 and 117 become 0000 and 120 keeps its 0004.
    // At 00100 all four keep the counts written.
    const Case cases[] = {
        {"2375", "0000"
                 "0105"
                 "0000"
                 "0116"
                 "0000"
                 "0117"
                 "0000"
                 "0120"
                 "0004"},
        {"00100", "0000"
                  "0105"
                  "0004"
                  "0116"
                  "0005"
                  "0117"
                  "0006"
                  "0120"
                  "0004"},
    };
    for (const Case& c : cases) {
        ConversionFixture f;
        company12(f);
        f.setCustomer(c.customer);
        for (int v : {105, 116, 117, 120})
            f.addVariable(v, "Conteggio", "", std::to_string(v));
        auto input = f.writeResults(
            "RIS_G.TXT", {rossi(105, "20240401", "000:04"), rossi(116, "20240401", "000:05"),
                          rossi(117, "20240401", "000:06"), rossi(120, "20240401", "000:04")});
        auto run = f.convert("Paghe Team System RilPre6", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Characters 95 to 146 are day 1. The last 16 zeros are its two unused entry places.
        EXPECT_EQ(f.output("RILPRE.txt").substr(95, 52), c.dayOne + "00000000"
                                                                    "00000000")
            << c.customer;
    }
}

// An export without results would hand over an empty file: the previous one stays.
TEST(TeamSystemRilPre, AFileWithoutResultsIsRefusedAndThePreviousFileStays) {
    ConversionFixture f;
    // A previous export is put in place first, so the test can show that a refused run leaves it
    // untouched.
    test::writeFile(f.exportFolder() / "RILPRE.txt", "previous");
    auto input = f.writeResults("RIS_G.TXT", {});
    auto run = f.convert("Paghe Team System RilPre3", input);
    // An empty RIS_G.TXT is refused with exit code 1, nothing on standard output, and RILPRE.txt
    // still "previous".
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("RIS_G.TXT: nessuna riga da convertire"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(f.output("RILPRE.txt"), "previous");
}

// ---------------------------------------------------------------------------
// "OrePagg.txt"

TEST(TeamSystemLibro, WholeRecord) {
    ConversionFixture f;
    company12(f);
    f.addVariable(51, "Presenza");               // block B only
    f.addVariable(52, "Ordinarie", "", "ORD");   // day hours
    f.addVariable(53, "Straordinario", "", "7"); // an entry
    f.addVariable(54, "Senza codice");           // nothing
    f.addVariable(101, "Ferie", "", "FE");       // days in block A, total in block C
    f.addVariable(115, "Permessi");              // total in block C only
    auto input = f.writeResults("RIS_G.TXT",
                                {rossi(52, "20240401", "008:30"), rossi(53, "20240401", "001:15"),
                                 rossi(54, "20240401", "001:00"), rossi(51, "20240402", "007:00"),
                                 rossi(52, "20240402", "007:45"), rossi(101, "20240402", "000:02"),
                                 rossi(115, "20240402", "000:01")});
    auto run = f.convert("Paghe Team System Geril Libro", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 1\nRecord nel file: 1\nFile da consegnare per le "
                       "paghe: OrePagg.txt\n");

    const std::string emptyEntry = "    0000";
    // The header is 1 + 2 + 4 + 2 + 9 + 70 + 12 = 100 characters. Block A has 55 entries of 12
    // characters (code 4, value 5, rows 3) = 660, block B has 30 fields of 6 = 180, and block C
    // has 7 + 11 = 18. Together that is 958, before the 31 days of 52.
    const std::string expected = std::string("S") + "00" + "0012" + // branch before company
                                 "  " + "123456789" + pad("Rossi Mario", 70) + "010424" + "300424" +
                                 // Block A: 52 totals 16:15 = 16.25 h on 2 rows, 53 1.25 h on 1
                                 // row, 101 two days on 1 row; then empty entries up to 55.
                                 "ORD "
                                 "01625"
                                 "002" +
                                 "7   "
                                 "00125"
                                 "001" +
                                 "FE  "
                                 "02G, "
                                 "001" +
                                 times("000000000000", 52) +
                                 // Block B: 51 totals 7.00 hours at characters 9-12.
                                 " 00000 00700" + times(" 00000", 28) +
                                 // Block C: three coded variables, 101 totals 2, 115 totals 1.
                                 "003"
                                 "02"
                                 "01" +
                                 std::string(11, ' ') +
                                 // Day 1: 8.50 hours, the overtime entry; 54 has no code.
                                 "0850" +
                                 "7   "
                                 "0125" +
                                 times(emptyEntry, 5) +
                                 // Day 2: 51 has no code here; 101 is written through hundredths.
                                 "0775" +
                                 "FE  "
                                 "0003" +
                                 times(emptyEntry, 5) + times("0000" + times(emptyEntry, 6), 29);
    // 958 fixed characters plus 31 days of hours and six entries of 8 each.
    EXPECT_EQ(expected.size(), 958u + 31 * 52);
    EXPECT_EQ(f.output("OrePagg.txt"), expected);
}

TEST(TeamSystemLibro, InstallationRules) {
    struct Case {
        std::string customer, funzione, livello, start, dayOne;
    };
    const std::string empty = "    0000";
    const Case cases[] = {
        // 8728: the last two characters of Funzione over characters 2-3.
        {"8728", "OPERAIO 07", "3", "S070012", "0850" + empty + times(empty, 5)},
        {"8728", "OPERAIO 00", "3", "S000012", "0850" + empty + times(empty, 5)},
        {"8728", "IMPIEGATO", "3", "S000012", "0850" + empty + times(empty, 5)},
        {"00100", "OPERAIO 07", "3", "S000012", "0850" + empty + times(empty, 5)},
        // 4278: the day hours come from 51; 52 becomes an entry.
        {"4278", "OPERAIO", "3", "S000012",
         "0600"
         "ORD "
         "0850" +
             times(empty, 5)},
        // 7553: a flat-rate grade has 8 hours and the "STF" entry.
        {"7553", "OPERAIO", "forfettari", "S000012",
         "0800"
         "STF "
         "0050" +
             times(empty, 5)},
        {"00100", "OPERAIO", "FORFETTARI", "S000012", "0850" + empty + times(empty, 5)},
    };
    // Every case rebuilds the fixture and sets livello on both rows, so only the customer,
    // Funzione and grade change between cases.
    for (const Case& c : cases) {
        ConversionFixture f;
        company12(f);
        f.setCustomer(c.customer);
        person(f, 1, "123456789", "Rossi", "Mario", c.funzione);
        f.addVariable(51, "Presenza");
        f.addVariable(52, "Ordinarie", "", "ORD");
        ResultLine presenza = rossi(51, "20240401", "006:00");
        ResultLine ordinarie = rossi(52, "20240401", "008:30");
        // Both rows carry the same grade. The 7553 case needs "forfettari" to reach the day's
        // record.
        presenza.livello = ordinarie.livello = c.livello; // the grade is the employee's
        auto input = f.writeResults("RIS_G.TXT", {presenza, ordinarie});
        auto run = f.convert("Paghe Team System Geril Libro", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string file = f.output("OrePagg.txt");
        ASSERT_EQ(file.size(), 958u + 31 * 52) << c.customer;
        // The first seven characters are "S", the two characters that 8728 takes from Funzione,
        // and "0012". "OPERAIO 07" gives S070012 only at 8728; "IMPIEGATO" and the other customers
        // keep "00".
        EXPECT_EQ(file.substr(0, 7), c.start) << c.customer << " " << c.funzione;
        // Day 1 starts at character 958. At 7553 a flat-rate grade writes 0800 and puts the rest
        // of 8:30 into "STF": 850 − 800 = 50 hundredths, written 0050.
        EXPECT_EQ(file.substr(958, 52), c.dayOne) << c.customer << " " << c.livello;
    }
}

// ---------------------------------------------------------------------------
// Record-stream programs: one movement record per coded result.

std::filesystem::path movementInput(ConversionFixture& f) {
    // Calls company12 as a side effect, so callers must not set the company again. Four rows give
    // three movements, because 54 has no code.
    company12(f);
    f.addVariable(52, "Ordinarie", "", "ORD");
    f.addVariable(54, "Senza codice");
    f.addVariable(110, "Buoni", "", "110");
    f.addVariable(16, "Banca ore", "", "BO");
    return f.writeResults("RIS_G.TXT",
                          {rossi(52, "20240401", "008:30"), rossi(54, "20240401", "001:00"),
                           rossi(110, "20240402", "000:03"),
                           row(2, 2, "42", "Bianchi Anna", 16, "20240430", "-01:30")});
}

// The three movements of movementInput, in file order.
std::vector<std::string> expectedMovements() {
    // Each movement is 1 + 4 + 2 + 9 + 40 + 8 + 3 + 4 + 1 + 5 = 77 characters. The variable is
    // written as three digits, then its code, a sign and the magnitude in hundredths. Bianchi's
    // "42" is zero-filled to nine, and her −1:30 becomes "-" and 00150.
    return {
        std::string("M") + "0012" + "00" + "123456789" + pad("Rossi Mario", 40) + "20240401" +
            "052" + "ORD " + "+" + "00850",
        std::string("M") + "0012" + "00" + "123456789" + pad("Rossi Mario", 40) + "20240402" +
            "110" + "0110" + "+" + "00003",
        std::string("M") + "0012" + "00" + "000000042" + pad("Bianchi Anna", 40) + "20240430" +
            "016" + "BO  " + "-" + "00150",
    };
}

TEST(TeamSystemRecordStream, FixedLengthRecordsOfTheirProgram) {
    struct Case {
        std::string program, file;
        std::size_t length;
    };
    // Each case pairs a program with its file name and its fixed record length. Automa and CEDOL
    // write Paghe.txt records of 958, and both RilPre versions write RILPRE.txt records of 1707.
    const Case cases[] = {
        {"Paghe Team System Automa", "Paghe.txt", 958},
        {"Paghe Team System CEDOL", "Paghe.txt", 958},
        {"Paghe Team System RilPre3", "RILPRE.txt", 1707},
        {"Paghe Team System RilPre6", "RILPRE.txt", 1707},
    };
    for (const Case& c : cases) {
        ConversionFixture f;
        // The catalogue must exist before convert reads it. movementInput runs afterwards, as the
        // argument of the call below.
        catalogueFlag(f, c.program, '0'); // the record-stream style
        auto run = f.convert(c.program, movementInput(f));
        ASSERT_EQ(run.exitCode, 0) << c.program << "\n" << run.err;
        // Three fixed-length records, without line ends: the file is named as it is
        // on disk, not as the window's caption spells it.
        EXPECT_EQ(run.out, "N.Record elaborati: 3\nRecord nel file: 3\nFile da consegnare per le "
                           "paghe: " +
                               c.file + "\n")
            << c.program;
        std::string expected;
        for (const auto& m : expectedMovements()) {
            // Guards the 77-character layout before padding, so a wrongly built movement fails
            // here rather than inside a long comparison.
            ASSERT_EQ(m.size(), 77u);
            // Every movement is widened to its program's record length, and no line end is added
            // between records.
            expected += pad(m, c.length);
        }
        EXPECT_EQ(f.output(c.file), expected) << c.program;
    }
}

TEST(TeamSystemRecordStream, MovementLines) {
    ConversionFixture f;
    // No catalogue is written here, and this program gives one 77-character line per movement,
    // each ending in CRLF.
    auto run = f.convert("Paghe Team System", movementInput(f));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 3\nRecord nel file: 3\nFile da consegnare per le paghe: Paghe.txt\n");
    std::string expected;
    for (const auto& m : expectedMovements())
        expected += m + "\r\n";
    EXPECT_EQ(f.output("Paghe.txt"), expected);
}

TEST(TeamSystemRecordStream, PresenStartsWithTheCompanyHeader) {
    // The case with an empty date runs without the option and expects eight blanks where the
    // header's date would be. The May date appears as 20240505.
    for (auto [date, shown] :
         {std::pair<std::string, std::string>{"05/05/2024", "20240505"}, {"", "        "}}) {
        ConversionFixture f;
        std::vector<std::string> extra;
        // The option is passed only for a non-empty date, so the second case really has no
        // processing date.
        if (!date.empty())
            extra = {"--processing-date", date};
        auto run = f.convert("Paghe Team System Presen", movementInput(f), extra);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The count is 4, not 3, because the company header line counts as a record alongside the
        // three movements.
        EXPECT_EQ(run.out, "N.Record elaborati: 4\nRecord nel file: 4\nFile da consegnare per le "
                           "paghe: Paghe.txt\n");
        // The header is "T", company "0012", branch "00" and the date, padded to the movements' 77
        // characters and ended with CRLF like them.
        std::string expected = pad("T"
                                   "0012"
                                   "00" +
                                       shown,
                                   77) +
                               "\r\n";
        for (const auto& m : expectedMovements())
            expected += m + "\r\n";
        EXPECT_EQ(f.output("Paghe.txt"), expected) << date;
    }
}

} // namespace
