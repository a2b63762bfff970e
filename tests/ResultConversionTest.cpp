/*
 * Table-driven checks of ConvertiRisultato, which turns a result text into a fixed-width payroll
 * field according to a mode string, a centesimal flag, integer and decimal widths, a separator and
 * an optional hours-per-day value. Further tests cover OreCentesimali, OreGiornaliere and the rule
 * that a zero or negative rounded hours-per-day throws OreGiornaliereNonValide only in modes that
 * divide. modeNeedsHoursPerDay is checked against exactly that throwing behaviour.
 */
#include "engine/ResultConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

using namespace quilvarte::engine;

namespace {

// One conversion's inputs and the exact text expected.
struct Case {
    std::string_view mode;
    std::string_view value;
    bool centesimal;
    std::size_t intDigits;
    std::size_t decDigits;
    std::string_view separator;
    std::string_view expected;
};

// Every case runs with a person of 8 hours per day (no calculation record).
void expectAll(const std::vector<Case>& cases, std::optional<double> basecalcFerie = {}) {
    // Each failure prints the case's inputs, so a broken row in a long table can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(ConvertiRisultato(c.mode, c.value, c.centesimal, c.intDigits, c.decDigits,
                                    c.separator, basecalcFerie),
                  c.expected)
            << c.mode << " \"" << c.value << "\" " << (c.centesimal ? "centesimal " : "")
            << c.intDigits << "/" << c.decDigits << " sep \"" << c.separator << '"';
}

// Hours are right-aligned to intDigits and cut on the left (123 becomes 23). Minutes are padded on
// the right to decDigits (30 becomes 300). In centesimal mode minutes become hundredths by
// truncation: 5 becomes 8 (8.33) and 59 becomes 98. A negative sign is dropped.
TEST(ConvertiRisultato, DaOreAOre) {
    expectAll({
        {"DaOreAOre", "008.30", false, 2, 2, "", "0830"},
        {"DaOreAOre", "008:30", false, 2, 2, "", "0830"},
        // Regression: the minutes were read as a number and padded on the right, "0850".
        {"DaOreAOre", "008:05", false, 2, 2, "", "0805"},
        {"DaOreAOre", "008:30", true, 2, 2, "", "0850"}, // 00850 in hundredths
        {"DaOreAOre", "008:05", true, 2, 2, "", "0808"}, // 5 minutes are 8 hundredths
        {"DaOreAOre", "008:59", true, 2, 2, "", "0898"},
        {"DaOreAOre", "008:30", true, 5, 4, "", "000085000"},
        {"DaOreAOre", "008:30", true, 4, 2, "", "000850"},
        {"DaOreAOre", "123:45", false, 2, 2, ",", "23,45"}, // hours cut on the left
        {"DaOreAOre", "008:30", false, 0, 2, ",", ",30"},   // no integer digits
        {"DaOreAOre", "008:30", false, 3, 0, "", "008"},
        {"DaOreAOre", "008:30", false, 2, 3, ".", "08.300"},
        {"DaOreAOreLul", "008:30", false, 3, 2, ",", "008,30"},
        // Regression: a negative result put its sign inside the field ("-1" zero-filled).
        {"DaOreAOre", "-01:30", false, 2, 2, "", "0130"},
        {"DaOreAOre", "-01:30", true, 3, 2, "", "00150"},
    });
}

TEST(ConvertiRisultato, DaGiorniAGiorni) {
    // Integer and decimal parts are fitted separately: "12.5" at widths 1/1 becomes "2" then "5",
    // giving "25".
    expectAll({
        {"DaGiorniAGiorni", "1.5", false, 3, 2, ",", "001,50"},
        {"DaGiorniAGiorni", "2", false, 2, 2, "", "0200"},
        {"DaGiorniAGiorni", "1.05", false, 2, 2, "", "0105"}, // leading zero of the decimals kept
        {"DaGiorniAGiorni", "12.5", false, 1, 1, "", "25"},
        {"DaGiorniAGiorni", "-1.5", false, 2, 2, "", "0150"},
        {"DaGiorniAGiorniLul", "000:03", false, 2, 2, "", "0300"},
        {"DaGiorniAGiorniLul", "12", false, 3, 0, "", "012"},
        {"DaGiorniAGiorniLul", "1.5", false, 2, 2, "", "0000"}, // ".5" is the last two
    });
}

TEST(ConvertiRisultato, DaGiorniAOre) {
    expectAll({
        {"DaGiorniAOre", "1.5", false, 0, 0, "", "1"},
        {"DaGiorniAOre", "16", false, 0, 0, "", "16"},
        {"DaGiorniAOre", "1.5", false, 2, 2, ",", "01,50"},
        {"DaGiorniAOre", "16", false, 2, 2, "", "1600"},
        {"DaGiorniAOre", "16", false, 0, 2, "", "00"},
    });
}

TEST(ConvertiRisultato, DaOreAGiorni) {
    // With both widths 0 the whole value is divided by the hours per day and written with a
    // decimal comma, for example 12/8 = 1,5 and 10/6 = 1,66666666666667. With widths set, nothing
    // is divided.
    expectAll({
        {"DaOreAGiorni", "16", false, 0, 0, "", "2"},
        {"DaOreAGiorni", "12", false, 0, 0, "", "1,5"},      // decimal comma, unrounded
        {"DaOreAGiorni", "16.5", false, 0, 0, "", "2,0625"}, // the whole value is divided
        {"DaOreAGiorni", "16", false, 2, 2, "", "0016"},     // without a point: decimals only
        {"DaOreAGiorni", "16.5", false, 2, 2, "", "1650"},   // with widths: not divided
        {"DaOreAGiorni", "16.5", false, 3, 1, ",", "016,5"},
    });
    EXPECT_EQ(ConvertiRisultato("DaOreAGiorni", "10", false, 0, 0, "", 6.0), "1,66666666666667");
}

TEST(ConvertiRisultato, DaOreAGiorniRoundsHalvesToEven) {
    // Only the hours are divided by 8 and rounded half to even; any decimals are copied. For
    // 012.50, 12/8 = 1.5 rounds to 2, giving "02,50". A Lul value without a point uses its first
    // three digits, so "01650" becomes 16/8 = 2.
    expectAll({
        {"DaOreAGiorniTot", "016.00", false, 2, 2, "", "0200"},
        {"DaOreAGiorniTot", "012.00", false, 2, 2, "", "0200"},   // 1.5 -> 2
        {"DaOreAGiorniTot", "004.00", false, 2, 2, "", "0000"},   // 0.5 -> 0
        {"DaOreAGiorniTot", "020.00", false, 2, 2, "", "0200"},   // 2.5 -> 2
        {"DaOreAGiorniTot", "028.00", false, 2, 2, "", "0400"},   // 3.5 -> 4
        {"DaOreAGiorniTot", "013.00", false, 2, 2, "", "0200"},   // 1.625 -> 2
        {"DaOreAGiorniTot", "011.00", false, 2, 2, "", "0100"},   // 1.375 -> 1
        {"DaOreAGiorniTot", "012.50", false, 2, 2, ",", "02,50"}, // the decimals stay
        {"DaOreAGiorniLul", "01650", false, 2, 2, "", "0200"},    // no point: first three
        {"DaOreAGiorniLul", "016:30", true, 2, 2, "", "0200"},
        {"DaOreAGiorniLul", "040", false, 1, 0, "", "5"},
    });
}

TEST(ConvertiRisultato, HoursPerDayComeFromTheCalculationRecord) {
    // 7.5 rounds to 8, 6.5 to 6: a half goes to the even neighbour.
    EXPECT_EQ(ConvertiRisultato("DaOreAGiorniTot", "012.00", false, 2, 0, "", 7.5), "02");
    EXPECT_EQ(ConvertiRisultato("DaOreAGiorniTot", "012.00", false, 2, 0, "", 6.5), "02");
    EXPECT_EQ(ConvertiRisultato("DaOreAGiorniTot", "018.00", false, 2, 0, "", 6.0), "03");
    EXPECT_EQ(ConvertiRisultato("DaOreAGiorniTot", "015.00", false, 2, 0, "", 6.0), "02"); // 2.5
    EXPECT_EQ(ConvertiRisultato("DaOreAGiorni", "18", false, 0, 0, "", 4.0), "4,5");
}

TEST(ConvertiRisultato, HoursPerDayOfZeroIsAnErrorNotADivision) {
    // 0.4 rounds to 0 and -8 stays negative; both must throw rather than divide.
    for (double hours : {0.0, 0.4, -8.0}) {
        EXPECT_THROW(ConvertiRisultato("DaOreAGiorniTot", "016.00", false, 2, 2, "", hours),
                     OreGiornaliereNonValide)
            << hours;
        EXPECT_THROW(ConvertiRisultato("DaOreAGiorni", "16", false, 0, 0, "", hours),
                     OreGiornaliereNonValide)
            << hours;
    }
    try {
        ConvertiRisultato("DaOreAGiorniLul", "016.00", false, 2, 2, "", 0.0);
        FAIL() << "no error";
    } catch (const OreGiornaliereNonValide& e) {
        // ore() reports the rounded hours that were refused.
        EXPECT_EQ(e.ore(), 0);
        EXPECT_STREQ(e.what(), "Ore giornaliere non valide (0) nei dati di calcolo: impossibile "
                               "convertire le ore in giorni");
    }
    // A mode that does not divide does not care.
    EXPECT_EQ(ConvertiRisultato("DaOreAOre", "008:30", false, 2, 2, "", 0.0), "0830");
}

TEST(ConvertiRisultato, DaMinutiAOreLul) {
    // Minutes are divided by 60 and the fraction is truncated to two digits, then fitted to
    // decDigits. 1025 gives 17.0833, so "17" and "08"; at three decimals "08" becomes "080". With
    // zero widths the full quotient is written with a comma.
    expectAll({
        // Regression: the decimals came from the number 8 and were written "80".
        {"DaMinutiAOreLul", "1025", false, 2, 2, "", "1708"},
        {"DaMinutiAOreLul", "510", false, 2, 2, "", "0850"},
        {"DaMinutiAOreLul", "60", false, 2, 2, "", "0100"},
        {"DaMinutiAOreLul", "59", false, 2, 2, "", "0098"}, // 0.98333 cut
        {"DaMinutiAOreLul", "5", false, 2, 2, ",", "00,08"},
        {"DaMinutiAOreLul", "1025", false, 3, 1, ".", "017.0"},
        {"DaMinutiAOreLul", "1025", false, 1, 3, "", "7080"},
        {"DaMinutiAOreLul", "-90", false, 2, 2, "", "0150"},
        {"DaMinutiAOreLul", "1025", false, 0, 0, "", "17,0833333333333"}, // hours in full
    });
}

TEST(ConvertiRisultato, PictureModes) {
    // These modes reshape the hours text directly: "22" keeps the last two hour digits and the
    // minutes, and "2.2" keeps the colon. A value without minutes gives an empty field.
    expectAll({
        {"3.2", "008:30", false, 0, 0, "", "00830"},
        {"32", "008:30", false, 0, 0, "", "00830"},
        {"3.2", "008:30", false, 2, 1, "", "00008300"}, // zeros in front and after
        {"22", "008:30", false, 0, 0, "", "0830"},
        {"22", "123:45", false, 0, 0, "", "2345"},
        {"22", "008:30", true, 0, 0, "", "0850"},
        {"2.2", "008:30", false, 0, 0, "", "08:30"},
        {"2.2", "008:30", false, 1, 0, "", "008:30"},
        {"2.2", "1", false, 0, 0, "", ""},
    });
}

TEST(ConvertiRisultato, AnyOtherModeGivesOnlyZeros) {
    // An unrecognised mode gives intDigits + decDigits zeros and drops the separator. Modes are
    // case-sensitive.
    expectAll({
        {"", "008:30", false, 2, 0, "", "00"},
        {"", "008:30", false, 0, 0, "", ""},
        {"", "008:30", false, 2, 2, ",", "0000"},
        {"Sconosciuto", "008:30", false, 3, 2, "", "00000"},
        {"daoreaore", "008:30", false, 2, 2, "", "0000"}, // modes are compared exactly
    });
}

TEST(ConvertiRisultato, AValueBeyondAnyQuantityIsRefused) {
    // A value too large to convert throws ErroreConversione instead of producing a field.
    EXPECT_THROW(ConvertiRisultato("DaGiorniAGiorni", "99999999999999999999.5", false, 2, 2, "",
                                   std::nullopt),
                 ErroreConversione);
}

TEST(OreCentesimali, HoursAndHundredths) {
    const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>> cases = {
        {"008:30", ",", "008,50"}, {"008:30", "", "00850"}, {"008:59", "", "00898"},
        {"008:05", ".", "008.08"}, {"008:00", "", "00800"}, {"000:01", "", "00001"},
        {"123:45", ",", "123,75"}, {"-01:30", "", "-0150"}, // the text keeps its sign; fixed fields
                                                            // take the magnitude
    };
    // Hours keep three digits and minutes become truncated hundredths after the separator; a
    // negative keeps its sign.
    for (const auto& [value, separator, expected] : cases)
        EXPECT_EQ(OreCentesimali(value, separator), expected) << value;
}

TEST(OreGiornaliere, EightWhenMissingElseRounded) {
    // A missing value defaults to 8; anything else rounds half to even, and 0 passes through for
    // the converter to refuse.
    EXPECT_EQ(OreGiornaliere(std::nullopt), 8);
    EXPECT_EQ(OreGiornaliere(6.0), 6);
    EXPECT_EQ(OreGiornaliere(7.4), 7);
    EXPECT_EQ(OreGiornaliere(7.5), 8);
    EXPECT_EQ(OreGiornaliere(6.5), 6);
    EXPECT_EQ(OreGiornaliere(0.0), 0);
}

} // namespace

// The writers read a person's hours per day only where the mode needs them; the
// test is whether the conversion refuses hours per day of 0.
TEST(ModeNeedsHoursPerDay, ExactlyTheModesThatDivide) {
    // Near-miss spellings with blanks or suffixes are included, so the exact-match rule is tested
    // as well.
    for (std::string_view mode :
         {"DaOreAGiorni", "DaOreAGiorniTot", "DaOreAGiorniLul", "DaOreAGiorniX", " DaOreAGiorni",
          "DaOreAGiorni ", "DaOreAOre", "DaGiorniAOre", "DaMinutiAOreLul", "32", ""}) {
        bool divides = false;
        try {
            // Passing 0 hours makes every dividing mode throw, which marks it as one that needs
            // the value.
            ConvertiRisultato(mode, "016.00", false, 0, 0, "", 0.0);
        } catch (const OreGiornaliereNonValide&) {
            divides = true;
        }
        EXPECT_EQ(modeNeedsHoursPerDay(mode), divides) << "[" << mode << "]";
    }
}
