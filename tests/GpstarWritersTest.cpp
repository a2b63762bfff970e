// The GPSTAR files "GPSTAR_T.txt" and "GPSTAR_G.txt", compared byte for byte
// with lines worked out by hand from their layouts.

#include "ConversionFixture.h"

#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

void addPerson(ConversionFixture& f, int id, const std::string& meccano2) {
    f.addPersonWithSecondCode(id, meccano2);
}

using test::row;

// Two employees in February 2024, a month of 29 days that begins on a Thursday.
class GpstarFixture : public ConversionFixture {
public:
    GpstarFixture() {
        // variable, description, first code (totals), third code (days)
        addVariable(52, "Ordinarie", "1", "7");
        addVariable(53, "Permesso");
        addVariable(54, "Straordinario 30", "S30", "2");
        addVariable(55, "Straordinario 50", "", "3");
        addVariable(60, "Ferie", "FE", "FE");
        addVariable(71, "Buoni pasto", "71", "BP");
        // the hours balance: credit code, then debit code
        addVariable(16, "Banca ore", "BO", "BPLSBMIN");
        addPerson(*this, 1, "42");
        addPerson(*this, 2, "0000123456");
    }

    std::filesystem::path february() {
        auto rossi = [](int variable, const std::string& date, const std::string& result) {
            return row(1, "Rossi Mario", variable, date, result);
        };
        return writeResults("RIS_G.TXT", {
                                             rossi(52, "20240201", "008:30"),
                                             rossi(53, "20240201", "001:00"),
                                             rossi(54, "20240203", "002:00"),
                                             rossi(16, "20240205", "-01:30"),
                                             rossi(71, "20240205", "000:01"),
                                             rossi(60, "20240205", "008:00"),
                                             rossi(16, "20240206", "002:15"),
                                             rossi(52, "20240207", "004:00"),
                                             rossi(54, "20240207", "001:00"),
                                             rossi(60, "20240207", "002:00"),
                                             rossi(71, "20240207", "000:02"),
                                             rossi(16, "20240207", "000:30"),
                                             rossi(55, "20240207", "001:30"),
                                             row(2, "Bianchi Anna", 52, "20240202", "007:45"),
                                         });
    }
};

// The marks of February 2024 by day number: Saturdays and Sundays, "TR" on a
// weekday without items, blanks on 30 and 31, which the month does not have.
std::string emptyDayMark(int day) {
    if (day == 3 || day == 10 || day == 17 || day == 24)
        return "SA";
    if (day == 4 || day == 11 || day == 18 || day == 25)
        return "DO";
    return day <= 29 ? "TR" : "  ";
}

std::string dayNumber(int day) {
    return (day < 10 ? "0" : "") + std::to_string(day);
}

// A "GPSTAR_G.txt" line: employee, "AAMM", day, mark, items, blanks to 45.
std::string dailyLine(const std::string& employee, int day, const std::string& mark,
                      const std::string& items) {
    EXPECT_EQ(employee.size(), 5u);
    EXPECT_EQ(mark.size(), 2u);
    EXPECT_EQ(items.size() % 8, 0u);
    std::string line = employee + "2402" + dayNumber(day) + mark + items;
    return line + std::string(45 - line.size(), ' ') + "\r\n";
}

// A "GPSTAR_T.txt" line.
std::string totalsLine(const std::string& employee, const std::string& code,
                       const std::string& quantity) {
    EXPECT_EQ(employee.size(), 5u);
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(quantity.size(), 10u);
    return "202402" + employee + code + quantity + "\r\n";
}

} // namespace

TEST(GpstarWriters, DailyWholeFile) {
    GpstarFixture f;
    auto run = f.convert("Paghe GPSTAR Giornaliera", f.february());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 31 lines for each employee: one line per employee and day.
    EXPECT_EQ(run.out, "N.Record elaborati: 62\nRecord nel file: 62\nFile da consegnare per le "
                       "paghe: GPSTAR_G.txt\n");
    // The items of Rossi's 7th beyond the fourth are named, once, apart from
    // rejected lines.
    // The check before the writer names the variable without a daily code.
    EXPECT_EQ(run.err, "Avviso di conversione: Verifica: Permesso (53): 1 riga, 1 dipendente, "
                       "non trasferite\n"
                       "Avviso di conversione: GPSTAR_G.txt: la riga di un giorno ha posto per "
                       "quattro voci; non scritte: Rossi Mario (badge 1), giorno 07/02/24: "
                       "variabile 16 (000:30), variabile 55 (001:30)\n");

    std::string expected;
    // Bianchi first (by name); 0000123456 keeps its last five digits.
    for (int day = 1; day <= 31; ++day)
        expected += day == 2 ? dailyLine("23456", 2, "  ", "00070745") // Friday, 7 h 45
                             : dailyLine("23456", day, emptyDayMark(day), "");
    for (int day = 1; day <= 31; ++day) {
        switch (day) {
        case 1: // 8 h 30 of code 7; variable 53 has no third code
            expected += dailyLine("00042", 1, "  ", "00070830");
            break;
        case 3: // a Saturday with overtime
            expected += dailyLine("00042", 3, "SA", "00020200");
            break;
        case 5: // a debit balance takes the last four characters and loses its
                // sign; the count of variable 71 is 01 and 00; holidays FE
            expected += dailyLine("00042", 5, "  ", "BMIN0130BP  0100FE  0800");
            break;
        case 6: // a credit balance takes the first four characters
            expected += dailyLine("00042", 6, "  ", "BPLS0215");
            break;
        case 7: // six items: the first four, in import order, and no second line
            expected += dailyLine("00042", 7, "  ", "0007040000020100FE  0200BP  0200");
            break;
        default:
            expected += dailyLine("00042", day, emptyDayMark(day), "");
        }
    }
    EXPECT_EQ(f.output("GPSTAR_G.txt"), expected);
}

TEST(GpstarWriters, TotalsWholeFile) {
    GpstarFixture f;
    auto run = f.convert("Paghe GPSTAR per Totali", f.february());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 12\nRecord nel file: 12\nFile da consegnare per le "
                       "paghe: GPSTAR_T.txt\n");
    EXPECT_EQ(
        f.output("GPSTAR_T.txt"),
        // Bianchi: 7 h 45 of item 1
        totalsLine("23456", "0001", "0000000745") +
            // Rossi, day by day; 53 and 55 have no first code
            totalsLine("00042", "0001", "0000000830") + totalsLine("00042", "S30 ", "0000000200") +
            // the balance's sign has no place in the quantity
            totalsLine("00042", "BO  ", "0000000130") + totalsLine("00042", "0071", "0000000100") +
            totalsLine("00042", "FE  ", "0000000800") + totalsLine("00042", "BO  ", "0000000215") +
            totalsLine("00042", "0001", "0000000400") + totalsLine("00042", "S30 ", "0000000100") +
            totalsLine("00042", "FE  ", "0000000200") + totalsLine("00042", "0071", "0000000200") +
            totalsLine("00042", "BO  ", "0000000030"));
}

TEST(GpstarWriters, CodeFieldIsZeroFilledOnlyForANumberAboveZero) {
    GpstarFixture f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240201", "008:30")});
    struct Case {
        std::string code, field;
    } cases[] = {
        {"7", "0007"},  {"0012", "0012"}, {"12345", "2345"}, {"FE", "FE  "},    {"0", "0   "},
        {"A1", "A1  "}, {" 9 ", "0009"},  {"-3", "-3  "},    {"ABCDE", "ABCD"},
    };
    for (const auto& c : cases) {
        f.db().execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = ?, CODICE_PAGHE3 = ? "
                       "WHERE VARIABILE = 52",
                       {c.code, c.code});
        auto run = f.convert("Paghe GPSTAR per Totali", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(f.output("GPSTAR_T.txt"), totalsLine("00042", c.field, "0000000830")) << c.code;
        run = f.convert("Paghe GPSTAR Giornaliera", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string daily = f.output("GPSTAR_G.txt");
        EXPECT_EQ(daily.substr(0, 47), dailyLine("00042", 1, "  ", c.field + "0830")) << c.code;
    }
}

// The GPSTAR code is the number CodiceMeccano2 begins with; an employee without
// one is left out with a warning naming them, and the others are written.
TEST(GpstarWriters, EmployeeCodeIsTheLeadingNumberOrTheEmployeeIsLeftOut) {
    struct Case {
        std::string meccano2;
        std::optional<std::string> field; // nothing: left out
    } cases[] = {{"42", "00042"},    {"12A", "00012"},    {" 7/B", "00007"},
                 {"", std::nullopt}, {"0", std::nullopt}, {"A12", std::nullopt}};
    for (const auto& c : cases) {
        ConversionFixture f;
        f.addVariable(52, "Ordinarie", "1", "7");
        addPerson(f, 1, c.meccano2);
        addPerson(f, 2, "5");
        auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240201", "008:30"),
                                                  row(2, "Verdi Luca", 52, "20240201", "007:00")});
        // What the operator is told for a file: nothing, or who was left out.
        auto told = [&](const std::string& file) -> std::string {
            if (c.field)
                return "";
            const std::string check = c.meccano2.empty()
                                          ? "Avviso di conversione: Verifica: Manca Cod. "
                                            "Meccanografico 2: 1 dipendente: Rossi Mario (badge "
                                            "1), dipendente non scritto\n"
                                          : "";
            return check + "Avviso di conversione: " + file +
                   ": dipendente Rossi Mario (badge 1) non scritto: manca il codice "
                   "elaborazione dati GPSTAR (Cod. Meccanografico 2 \"" +
                   std::string(text::trim(c.meccano2)) + "\" non comincia con un numero)\n";
        };

        auto run = f.convert("Paghe GPSTAR per Totali", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, told("GPSTAR_T.txt")) << c.meccano2;
        EXPECT_EQ(f.output("GPSTAR_T.txt"),
                  (c.field ? totalsLine(*c.field, "0001", "0000000830") : std::string()) +
                      totalsLine("00005", "0001", "0000000700"))
            << c.meccano2;

        run = f.convert("Paghe GPSTAR Giornaliera", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, told("GPSTAR_G.txt")) << c.meccano2;
        const std::string daily = f.output("GPSTAR_G.txt");
        // Rossi before Verdi by name; each written employee has 31 lines.
        EXPECT_EQ(daily.size(), (c.field ? 2u : 1u) * 31u * 47u) << c.meccano2;
        EXPECT_EQ(daily.substr(0, 47),
                  dailyLine(c.field.value_or("00005"), 1, "  ", c.field ? "00070830" : "00070700"))
            << c.meccano2;
    }
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(GpstarWriters, AVariableMissingFromTheListIsARejectedLine) {
    GpstarFixture f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240201", "008:30"),
                                              row(1, "Rossi Mario", 99, "20240202", "001:00")});
    for (const char* file : {"GPSTAR_T.txt", "GPSTAR_G.txt"}) {
        auto run = f.convert(std::string(file) == "GPSTAR_T.txt" ? "Paghe GPSTAR per Totali"
                                                                 : "Paghe GPSTAR Giornaliera",
                             input);
        EXPECT_EQ(run.exitCode, 0) << file;
        EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(f.hasOutput(file));
    }
}
