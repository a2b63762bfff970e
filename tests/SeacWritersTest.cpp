// The SEAC payroll files, compared byte for byte with lines worked out by hand
// from their layouts.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

// One employee in the form addPerson stores it. id defaults to 1 so single-person tests need not
// set it. An empty azienda is stored as an empty string, unlike addCompany's NULL program code.
struct Person {
    int id = 1;
    std::string meccano;
    std::string azienda; // an AZIENDA key
};

// Inserts the employee's registry row. The writers print CODICE_MECCANOGRAFICO zero-padded to five
// characters, so "42" comes out as "00042" in every expected line.
void addPerson(ConversionFixture& f, const Person& p) {
    f.db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, AZIENDA) "
                   "VALUES (?, ?, ?)",
                   {std::int64_t{p.id}, p.meccano, p.azienda});
}

// Adds a company with a readable name. An empty program code is stored as NULL. The F317 company
// field pads the stored code to eleven digits, so "77" becomes "00000000077" and NULL gives eleven
// zeros.
void addCompany(ConversionFixture& f, const std::string& key, const std::string& programCode) {
    f.db().execute(
        "INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
        "VALUES (?, ?, ?)",
        {key, "Ditta " + key, programCode.empty() ? db::null() : db::Value(programCode)});
}

using test::row;

// Sets the window's company data. Only the company code and the hundredths flag vary between
// tests; the other fields stay fixed. An empty company code makes F317 take each employee's
// company instead.
void setCentesimi(ConversionFixture& f, const std::string& company, bool centesimi) {
    f.setCompany({company, "01", centesimi, "01234567890", "SPE", "TCK"});
}

// ---------------------------------------------------------------------------
// F317

std::string payslipLine(const std::string& company, const std::string& meccano,
                        const std::string& month, const std::string& code,
                        const std::string& quantity) {
    // Each width is checked so that a wrongly sized argument fails here rather than shifting every
    // later column of the expected line.
    EXPECT_EQ(company.size(), 11u);
    EXPECT_EQ(meccano.size(), 5u);
    EXPECT_EQ(code.size(), 3u);
    EXPECT_EQ(quantity.size(), 5u);
    // The record is 82 bytes: 11 company, 5 employee, 2 month, 3 blanks, 3 code, 12 blanks, the
    // sign, 5 quantity, a blank, 20 zeros, 17 blanks and CRLF.
    return company + meccano + month + "   " + code + std::string(12, ' ') + "+" + quantity + " " +
           "000000000000" + "00000000" + std::string(17, ' ') + "\r\n";
}

// Two employees in two companies, variables with and without a payslip code, and one month of
// results. The window's company is set, so its code overrides the employees' own.
class PayslipFixture : public ConversionFixture {
public:
    PayslipFixture() {
        // Company 1234567 without hundredths: quantities stay hours and minutes, and the company
        // field reads "00001234567".
        setCentesimi(*this, "1234567", false);
        // variable, description, first code, third code, mode
        addVariable(52, "Ordinarie", "ORD", "LO");
        addVariable(54, "Straordinario", "STR", "S2");
        addVariable(60, "Ferie", "", "FE"); // no payslip code
        addVariable(73, "Presenza", "PRE", "PR");
        addVariable(120, "Buoni pasto", "BP", "");
        addCompany(*this, "A", "");
        addCompany(*this, "B", "77");
        // Rossi belongs to A, whose program code is NULL, and Bianchi to B, with code 77; these
        // only show once the window's company is cleared.
        addPerson(*this, {1, "42", "A"});
        addPerson(*this, {2, "314", "B"});
    }

    // Rows dated 31 January are month totals, and their year names the file F31725. Variable 60
    // has no payslip code, so its 16 hours never appear, and the 30 January row is skipped as a
    // daily one.
    std::filesystem::path january() {
        return writeResults("RIS_T.TXT", {
                                             row(1, "Rossi Mario", 73, "20250131", "160:00"),
                                             row(1, "Rossi Mario", 120, "20250131", "000:05"),
                                             row(1, "Rossi Mario", 54, "20250131", "-01:30"),
                                             row(1, "Rossi Mario", 60, "20250131", "016:00"),
                                             // a daily row: not a total
                                             row(1, "Rossi Mario", 52, "20250130", "008:00"),
                                             row(2, "Bianchi Anna", 52, "20250131", "150:30"),
                                         });
    }
};

} // namespace

TEST(SeacWriters, PayslipItemsWholeFile) {
    PayslipFixture f;
    auto run = f.convert("Paghe Seac-Elab.Cedolino F317", f.january());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Seven records are the lines written, not the rows read: four results plus three calendar
    // lines for Rossi. Bianchi has no presence row and gets no calendar lines.
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 7\nRecord nel file: 7\nFile da consegnare per le paghe: F31725.txt\n");
    const std::string company = "00001234567"; // the window's code wins over Bianchi's 77
    EXPECT_EQ(f.output("F31725.txt"),
              // Bianchi first (the list is by name): 150 h 30 min as hours and minutes
              payslipLine(company, "00314", "01", "ORD", "15030") +
                  // Rossi: presence, then the calendar of January 2025: Saturdays
                  // 4, 11, 18 and 25
                  payslipLine(company, "00042", "01", "PRE", "16000") +
                  payslipLine(company, "00042", "01", "SRE", "00004") +
                  payslipLine(company, "00042", "01", "GRE", "02600") +
                  payslipLine(company, "00042", "01", "GTF", "02600") +
                  // a count: "0", its last two digits, "00"
                  payslipLine(company, "00042", "01", "BP ", "00500") +
                  // a negative result has no sign in the field
                  payslipLine(company, "00042", "01", "STR", "00130"));
}

// With the window's company cleared, each employee's own company supplies the code: Bianchi's B
// gives 77, and Rossi's A, with no program code, gives zeros.
TEST(SeacWriters, PayslipCompanyFallsBackOnTheEmployeesCompany) {
    PayslipFixture f;
    setCentesimi(f, "", false);
    auto run = f.convert("Paghe Seac-Elab.Cedolino F317", f.january());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string out = f.output("F31725.txt");
    // Lines are 82 bytes each, so the first two start at offsets 0 and 82; only the company field
    // differs from the whole-file test.
    EXPECT_EQ(out.substr(0, 82), payslipLine("00000000077", "00314", "01", "ORD", "15030"));
    EXPECT_EQ(out.substr(82, 82), payslipLine("00000000000", "00042", "01", "PRE", "16000"));
}

// With hundredths on, minutes become hundredths of an hour both for a variable with no mode and
// for one mapped DaOreAOre, while the meal-voucher count is left alone.
TEST(SeacWriters, PayslipQuantityInHundredthsFollowsTheMode) {
    ConversionFixture f;
    setCentesimi(f, "1234567", true);
    // No company key for the employee: the window's code is used regardless.
    addPerson(f, {1, "42", ""});
    f.addVariable(52, "Ordinarie", "ORD", "", ""); // no mode: hours all the same
    f.addVariable(53, "Straordinario", "STR", "", "DaOreAOre");
    // Though mapped like an hours variable, 120 writes its 12 as 01200, the same count layout as
    // the 5 in the whole-file test, and not as 12 minutes in hundredths (20).
    f.addVariable(120, "Buoni pasto", "BP", "", "DaOreAOre");
    auto input = f.writeResults("RIS_T.TXT", {row(1, "Rossi Mario", 52, "20250131", "007:45"),
                                              row(1, "Rossi Mario", 53, "20250131", "012:06"),
                                              row(1, "Rossi Mario", 120, "20250131", "000:12")});
    auto run = f.convert("Paghe Seac-Elab.Cedolino F317", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string company = "00001234567";
    EXPECT_EQ(f.output("F31725.txt"),
              // 45 minutes are 75 hundredths, 6 minutes 10
              payslipLine(company, "00042", "01", "ORD", "00775") +
                  payslipLine(company, "00042", "01", "STR", "01210") +
                  // a count stays a count
                  payslipLine(company, "00042", "01", "BP ", "01200"));
}

// April has 30 days, so the row dated the 30th is the month's total rather than a daily row, and
// the year 2024 names the file F31724.
TEST(SeacWriters, PayslipOfAThirtyDayMonthReadsItsLastDay) {
    ConversionFixture f;
    setCentesimi(f, "1234567", false);
    addPerson(f, {1, "42", ""});
    // Only presence is mapped, yet the three calendar lines still follow it.
    f.addVariable(73, "Presenza", "PRE");
    auto input = f.writeResults("RIS_T.TXT", {row(1, "Rossi Mario", 73, "20240430", "168:00")});
    auto run = f.convert("Paghe Seac-Elab.Cedolino F317", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string company = "00001234567";
    // April 2024: Saturdays 6, 13, 20 and 27
    EXPECT_EQ(f.output("F31724.txt"), payslipLine(company, "00042", "04", "PRE", "16800") +
                                          payslipLine(company, "00042", "04", "SRE", "00004") +
                                          payslipLine(company, "00042", "04", "GRE", "02600") +
                                          payslipLine(company, "00042", "04", "GTF", "02600"));
}

// ---------------------------------------------------------------------------
// F3525

namespace {

// February 2025: Saturday the 1st; the 15th (a Saturday) is a holiday.
char februaryDayType(int day) {
    // February 2025's day types as the book must show them: '2' for Sundays and holidays, '0' for
    // Saturdays, '1' for other days. The 15th is a Saturday but is kept out of the Saturday set
    // because the holiday wins.
    static const std::set<int> saturdays{1, 8, 22}, sundaysAndHolidays{2, 9, 15, 16, 23};
    if (sundaysAndHolidays.count(day))
        return '2';
    return saturdays.count(day) ? '0' : '1';
}

// A book line is 102 bytes: 11 company, 5 employee, the date as DDMMYYYY (day 3 gives "03022025"),
// 2 code, 4 hours, the whole flag, "T", the day type, 67 blanks and CRLF.
std::string bookLine(int day, const std::string& code, const std::string& hours, char whole) {
    EXPECT_EQ(code.size(), 2u);
    EXPECT_EQ(hours.size(), 4u);
    const std::string date = (day < 10 ? "0" : "") + std::to_string(day) + "022025";
    return "00001234567" + std::string("00042") + date + code + hours + whole + "T" +
           februaryDayType(day) + std::string(67, ' ') + "\r\n";
}

// Hours modes on every variable with a book code, one employee without a company key, and 15
// February stored as a holiday. The flag only switches minutes to hundredths.
class BookFixture : public ConversionFixture {
public:
    explicit BookFixture(bool centesimi = false) {
        setCentesimi(*this, "1234567", centesimi);
        addVariable(10, "Malattia", "", "MA", "DaOreAOre");
        addVariable(52, "Ordinarie", "ORD", "LO", "DaOreAOre");
        addVariable(53, "Straordinario", "STR", "S1", "DaOreAOre");
        addVariable(60, "Ferie", "FER", ""); // no book code
        addVariable(73, "Presenza", "PRE", "PR", "DaOreAOre");
        addPerson(*this, {1, "42", ""});
        // Makes Saturday the 15th type '2' in every line of that day.
        db().execute("INSERT INTO FESTIVITA (DATA_FESTIVITA) VALUES ('2025-02-15')");
    }
};

} // namespace

TEST(SeacWriters, AttendanceBookWholeFile) {
    BookFixture f;
    auto input = f.writeResults("RIS_G.TXT", {
                                                 row(1, "Rossi Mario", 52, "20250203", "008:00"),
                                                 // presence imported after the ordinary hours
                                                 row(1, "Rossi Mario", 73, "20250203", "008:00"),
                                                 row(1, "Rossi Mario", 53, "20250203", "001:30"),
                                                 row(1, "Rossi Mario", 10, "20250204", "004:00"),
                                                 row(1, "Rossi Mario", 73, "20250204", "004:00"),
                                                 row(1, "Rossi Mario", 52, "20250204", "004:00"),
                                                 row(1, "Rossi Mario", 10, "20250205", "008:00"),
                                                 row(1, "Rossi Mario", 60, "20250206", "008:00"),
                                             });
    std::string expected;
    // Every day of February gets an OR line carrying that day's presence, or "0000" when there is
    // none. The day's mapped variables follow in import order, as day 4 shows with MA before LO.
    for (int day = 1; day <= 28; ++day) {
        switch (day) {
        // Presence becomes the OR line and comes first although imported after the ordinary hours;
        // its own code PR never appears.
        case 3:
            expected += bookLine(3, "OR", "0800", ' ') + bookLine(3, "LO", "0800", ' ') +
                        bookLine(3, "S1", "0130", ' ');
            break;
        case 4: // a sickness as long as the presence is whole
            expected += bookLine(4, "OR", "0400", ' ') + bookLine(4, "MA", "0400", 'T') +
                        bookLine(4, "LO", "0400", ' ');
            break;
        case 5: // no presence row: the sickness is not whole
            expected += bookLine(5, "OR", "0000", ' ') + bookLine(5, "MA", "0800", ' ');
            break;
        default: // day 6 holds only a variable without a book code
            expected += bookLine(day, "OR", "0000", ' ');
        }
    }
    auto run = f.convert("Paghe Seac-Libro Unico F3525", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 33 records: 28 OR lines plus two more on day 3, two on day 4 and one on day 5.
    EXPECT_EQ(run.out, "N.Record elaborati: 33\nRecord nel file: 33\nFile da consegnare per le "
                       "paghe: F3525.txt\n");
    EXPECT_EQ(f.output("F3525.txt"), expected);
}

// 7 hours 45 give "0745" in minutes or "0775" in hundredths, since 45 minutes are 75 hundredths.
// The sickness equals the presence, so it is marked whole.
TEST(SeacWriters, AttendanceBookHoursInMinutesOrHundredths) {
    struct Case {
        bool centesimi;
        std::string hours;
    } cases[] = {{false, "0745"}, {true, "0775"}};
    for (const auto& c : cases) {
        // A fresh fixture for each case, because the flag is set in the constructor.
        BookFixture f(c.centesimi);
        auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 73, "20250203", "007:45"),
                                                  row(1, "Rossi Mario", 10, "20250203", "007:45")});
        auto run = f.convert("Paghe Seac-Libro Unico F3525", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string expected;
        for (int day = 1; day <= 28; ++day) {
            expected += bookLine(day, "OR", day == 3 ? c.hours : "0000", ' ');
            if (day == 3)
                expected += bookLine(3, "MA", c.hours, 'T');
        }
        EXPECT_EQ(f.output("F3525.txt"), expected) << "centesimi " << c.centesimi;
    }
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(SeacWriters, AVariableMissingFromTheListIsARejectedLine) {
    BookFixture f;
    auto input = f.writeResults("RIS_T.TXT", {row(1, "Rossi Mario", 52, "20250131", "008:00"),
                                              row(1, "Rossi Mario", 99, "20250131", "001:00")});
    // Both writers read the same RIS_T.TXT, so the message names that file even for the book.
    struct Case {
        std::string program, file;
    } cases[] = {
        {"Paghe Seac-Elab.Cedolino F317", "F31725.txt"},
        {"Paghe Seac-Libro Unico F3525", "F3525.txt"},
    };
    for (const auto& c : cases) {
        auto run = f.convert(c.program, input);
        // The rejection goes to the error stream only: the exit code stays 0 and the file is still
        // written.
        EXPECT_EQ(run.exitCode, 0) << c.program;
        // The second row's variable is shown zero-padded to three digits, "099".
        EXPECT_NE(run.err.find("RIS_T.TXT, riga 2: campo Codice: la variabile \"099\""),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(f.hasOutput(c.file));
    }
}
