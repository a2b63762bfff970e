#include "engine/Formatting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace quilvarte::engine;

namespace {

struct ZeroCase {
    std::string_view text;
    std::size_t width;
    std::string_view expected;
};

TEST(RiempiZeri, FillsOnTheLeftAndCutsOnTheLeft) {
    const std::vector<ZeroCase> cases = {
        {"123456", 4, "3456"}, // a longer value loses its leading characters
        {"", 3, "000"},        {"42", 5, "00042"},
        {"  42 ", 4, "0042"}, // trimmed first
        {"12", 0, ""},         {"12", 2, "12"},
        {"àb", 4, "00àb"}, // an accented letter is one position
        {"àbc", 2, "bc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RiempiZeri(c.text, c.width), c.expected) << c.text << " to " << c.width;
}

TEST(RiempiZeri, NumbersAreWrittenInFullFirst) {
    EXPECT_EQ(RiempiZeri(std::int64_t{7}, 3), "007");
    EXPECT_EQ(RiempiZeri(std::int64_t{12345}, 3), "345");
    EXPECT_EQ(RiempiZeri(std::int64_t{0}, 2), "00");
    EXPECT_EQ(RiempiZeri(std::int64_t{5}, 0), "");
}

TEST(RiempiSpazi, LeftAlignedCutsRightRightAlignedCutsLeft) {
    EXPECT_EQ(RiempiSpazi("AB", 4), "AB  ");
    EXPECT_EQ(RiempiSpazi("AB", 4, Allineamento::Destra), "  AB");
    EXPECT_EQ(RiempiSpazi("ABCDEF", 4), "ABCD");
    EXPECT_EQ(RiempiSpazi("ABCDEF", 4, Allineamento::Destra), "CDEF");
    EXPECT_EQ(RiempiSpazi("  AB  ", 3), "AB ");
    EXPECT_EQ(RiempiSpazi("AB", 0), "");
    // Three characters, four bytes: the width counts the accented letter once.
    EXPECT_EQ(RiempiSpazi("Niccolò", 9), "Niccolò  ");
    EXPECT_EQ(RiempiSpazi("è", 3, Allineamento::Destra), "  è");
}

struct CifreCase {
    double value;
    std::size_t intDigits;
    std::size_t decDigits;
    std::string_view expected;
};

TEST(FormattaCifre, ImpliedDecimalsWithoutSeparator) {
    const std::vector<CifreCase> cases = {
        {8.5, 3, 2, "00850"},   {12, 2, 2, "1200"},       {7.5, 9, 2, "00000000750"},
        {0.05, 1, 2, "005"},                              // the decimals keep their leading zero
        {1234.5, 2, 1, "345"},                            // integer part cut on the left
        {12.345, 2, 2, "1234"},                           // decimals cut, not rounded
        {12.345, 2, 0, "12"},   {0.1 + 0.2, 1, 2, "030"}, // written with 15 significant digits: 0.3
        {0, 2, 2, "0000"},      {-8.5, 3, 2, "00850"},    // no room for a sign: the magnitude
        {1e15, 3, 1, "0000"},                             // never in exponent form
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormattaCifre(c.value, c.intDigits, c.decDigits), c.expected)
            << c.value << " " << c.intDigits << "/" << c.decDigits;
}

TEST(NumeroInTesto, FifteenSignificantDigitsAndTheGivenDecimalMark) {
    EXPECT_EQ(NumeroInTesto(2.0625, ','), "2,0625");
    EXPECT_EQ(NumeroInTesto(16, ','), "16");
    EXPECT_EQ(NumeroInTesto(10.0 / 6.0, ','), "1,66666666666667");
    EXPECT_EQ(NumeroInTesto(0.5, '.'), "0.5");
    EXPECT_EQ(NumeroInTesto(-1.5, ','), "-1,5");
    EXPECT_EQ(NumeroInTesto(-0.0, ','), "0");
    EXPECT_EQ(NumeroInTesto(1.5e-7, ','), "0,00000015");
    EXPECT_EQ(NumeroInTesto(1e16, ','), "10000000000000000");
}

struct OreCentesimiCase {
    std::int64_t hours;
    std::int64_t minutes;
    std::size_t intDigits;
    std::size_t decDigits;
    std::string_view separator;
    std::string_view expected;
    int hundredths;
};

TEST(FormattaOreCentesimi, HoursAndTwoDigitHundredths) {
    const std::vector<OreCentesimiCase> cases = {
        {8, 30, 3, 2, ",", "008,50", 50}, {8, 59, 2, 2, ".", "08.98", 98}, // 98.33 truncated
        {8, 5, 2, 2, "", "0808", 8}, // 8.33 truncated, written "08" (not "80")
        {8, 1, 2, 2, "", "0801", 1},      {8, 0, 2, 2, "", "0800", 0},
        {123, 0, 2, 2, "", "2300", 0}, // hours cut on the left
        {7, 45, 0, 2, "", "75", 75},      {8, 30, 2, 1, ",", "08,5", 50},
        {8, 30, 2, 3, ",", "08,500", 50}, {-1, -30, 2, 2, "", "0150", 50}, // no room for a sign
    };
    for (const auto& c : cases) {
        OreCentesimiFormattate r =
            FormattaOreCentesimi(c.hours, c.minutes, c.intDigits, c.decDigits, c.separator);
        EXPECT_EQ(r.testo, c.expected) << c.hours << ":" << c.minutes;
        EXPECT_EQ(r.centesimi, c.hundredths) << c.hours << ":" << c.minutes;
    }
}

struct MinutiCase {
    std::int64_t minutes;
    BaseMinuti base;
    std::string_view separator;
    std::string_view expected;
};

TEST(FormattaMinuti, BaseSixtyAndBaseHundred) {
    const auto b60 = BaseMinuti::Sessantesimi;
    const auto b100 = BaseMinuti::Centesimi;
    const std::vector<MinutiCase> cases = {
        {510, b60, ":", "08:30"},    {510, b100, ",", "08,50"},
        {-75, b60, ":", "-01:15"},   {-90, b100, "", "-0150"},
        {0, b100, "", "0000"},       {0, b60, ":", "00:00"}, // same width as any other amount
        {59, b100, "", "0098"},                              // 98.33 truncated
        {5, b100, "", "0008"},                               // 8.33 truncated, two digits
        {1, b100, "", "0001"},       {59, b60, ":", "00:59"},
        {65, b60, "", "0105"},       {450, b100, "", "0750"},
        {6000, b60, ":", "100:00"}, // hours are never cut
        {6005, b100, ",", "100,08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormattaMinuti(c.minutes, c.base, c.separator), c.expected) << c.minutes;
}

TEST(MinutiDaTesto, HoursByLengthMinutesLastTwo) {
    const std::vector<std::pair<std::string_view, std::int64_t>> cases = {
        {"8:30", 510},
        {"08:30", 510},
        {"008:30", 510},
        {"0008:30", 510},
        {"00008:30", 510},
        {"-008:30", -510},
        {"-01:30", -90}, // negative minutes, not -60 + 30
        {"-0:45", -45},
        {"123:05", 7385},
        {"000:59", 59},
        {"000:05", 5},
        {"30", 30}, // no hours part
        {"", 0},
        {" 008:30 ", 510},    // blanks around are not characters of the value
        {"000000008:30", 30}, // a length the exports never have: no hours
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(MinutiDaTesto(text), minutes) << '"' << text << '"';
}

TEST(SpaziAlPostoDiZeri, LeadingZerosBecomeBlanks) {
    EXPECT_EQ(SpaziAlPostoDiZeri("0000012345"), "     12345");
    EXPECT_EQ(SpaziAlPostoDiZeri("1000000000"), "1000000000");
    EXPECT_EQ(SpaziAlPostoDiZeri("0102030405"), " 102030405");
    EXPECT_EQ(SpaziAlPostoDiZeri("0000000000"), "          ");
    EXPECT_EQ(SpaziAlPostoDiZeri("00012"), "   12"); // a shorter text keeps its length
}

// ---------------------------------------------------------------------------

TEST(Date, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(Date::isLeapYear(2024));
    EXPECT_TRUE(Date::isLeapYear(2000));
    EXPECT_FALSE(Date::isLeapYear(1900));
    EXPECT_FALSE(Date::isLeapYear(2023));
    EXPECT_EQ(Date::daysInMonth(2024, 2), 29);
    EXPECT_EQ(Date::daysInMonth(2023, 2), 28);
    EXPECT_EQ(Date::daysInMonth(2024, 4), 30);
    EXPECT_EQ(Date::daysInMonth(2024, 12), 31);
    EXPECT_LT((Date{2024, 2, 29}), (Date{2024, 3, 1}));
    EXPECT_EQ((Date{2024, 3, 5}).text(), "05/03/2024");
}

// Regression: two-digit years from 30 were read as the 1900s, so a results file
// of March 2031, which the import accepts and every date field writes as 2031,
// had the weekdays and Saturdays of March 1931.
TEST(DataDaTesto, TwoAndFourDigitYears) {
    struct Case {
        std::string_view text;
        Date expected;
    };
    const std::vector<Case> cases = {
        {"15/03/24", {2024, 3, 15}},   {"01/01/00", {2000, 1, 1}},
        {"31/12/29", {2029, 12, 31}},  {"01/01/30", {2030, 1, 1}},
        {"31/12/99", {2099, 12, 31}},  {"29/02/24", {2024, 2, 29}},
        {"29/02/00", {2000, 2, 29}},   {"15/03/2024", {2024, 3, 15}},
        {"15/03/1999", {1999, 3, 15}}, {"15/03/24 08:00", {2024, 3, 15}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataDaTesto(c.text), c.expected) << c.text;
}

TEST(Date, SaturdaysInMonth) {
    struct Case {
        int year, month, saturdays;
    } cases[] = {
        {2026, 1, 5},                             // starts on a Thursday: the 3rd to the 31st
        {2026, 2, 4}, {2020, 2, 5},               // leap February starting on a Saturday
        {2021, 2, 4},                             // 28 days: always four
        {2031, 3, 5}, {2095, 4, 5}, {2100, 2, 4}, // not leap
    };
    for (const auto& c : cases)
        EXPECT_EQ(saturdaysInMonth(c.year, c.month), c.saturdays) << c.year << "-" << c.month;
}

TEST(HoursResult, TheExportsOwnForm) {
    struct Case {
        bool debit;
        std::int64_t minutes;
        std::string_view text;
    } cases[] = {
        {false, 0, "000:00"},      {false, 510, "008:30"},  {false, 59999, "999:59"},
        {false, 60000, "1000:00"}, {true, 90, "-01:30"},    {true, 0, "-00:00"},
        {true, 5999, "-99:59"},    {true, 6000, "-100:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hoursResult(c.debit, c.minutes), c.text) << c.minutes;
}

TEST(DataDaTesto, TextThatIsNoDateIsRefused) {
    for (std::string_view text : {"29/02/23", "31/04/24", "00/03/24", "15/13/24", "", "15/03/2",
                                  "ab/cd/ef", "  /  /  ", "29/02/1900"}) {
        EXPECT_FALSE(Date::fromText(text).has_value()) << text;
        EXPECT_THROW(DataDaTesto(text), DataNonValida) << text;
    }
    try {
        DataDaTesto("31/02/24");
        FAIL() << "no error";
    } catch (const DataNonValida& e) {
        EXPECT_STREQ(e.what(), "Data non valida: \"31/02/24\"");
        EXPECT_EQ(e.testo(), "31/02/24");
    }
}

TEST(FineMese, LastDayAndFirstOfNextMonth) {
    struct Case {
        Date date;
        Date last;
        Date next;
    };
    const std::vector<Case> cases = {
        {{2024, 2, 15}, {2024, 2, 29}, {2024, 3, 1}}, // leap February
        {{2023, 2, 10}, {2023, 2, 28}, {2023, 3, 1}},
        {{2024, 4, 1}, {2024, 4, 30}, {2024, 5, 1}}, // a 30-day month
        {{2024, 1, 31}, {2024, 1, 31}, {2024, 2, 1}},
        {{2024, 12, 15}, {2024, 12, 31}, {2025, 1, 1}}, // year end
        {{2000, 2, 1}, {2000, 2, 29}, {2000, 3, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FineMese(c.date), c.last) << c.date.text();
        EXPECT_EQ(InizioMeseSuccessivo(c.date), c.next) << c.date.text();
    }
}

TEST(GiornoSettimana, ItalianInitials) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"17/03/24", "D"}, // Sunday
        {"18/03/24", "L"},
        {"19/03/24", "M"},
        {"20/03/24", "M"},
        {"21/03/24", "G"},
        {"22/03/24", "V"},
        {"23/03/24", "S"},
        {"29/02/24", "G"},   // leap day 2024 was a Thursday
        {"01/01/00", "S"},   // 1 January 2000 was a Saturday
        {"31/12/99", "G"},   // 31 December 2099 is a Thursday
        {"01/03/31", "S"},   // 1 March 2031 is a Saturday (1931: a Sunday)
        {"15/03/2024", "V"}, // ten-character text
        {"31/04/24", ""},    // a day the month does not have
        {"", ""},
    };
    for (const auto& [text, initial] : cases)
        EXPECT_EQ(GiornoSettimana(text), initial) << text;
}

struct DataCase {
    std::string_view text;
    int day;
    std::string_view token;
    std::string_view expected;
};

TEST(FormattaData, EveryToken) {
    const std::vector<DataCase> cases = {
        {"15/03/24", 9, "GGMMAAAA", "09032024"},
        {"15/03/24", 9, "GGMMAA", "090324"},
        {"15/03/24", 9, "AAAAMMGG", "20240309"},
        {"15/03/24", 9, "AAMMGG", "240309"},
        {"15/03/24", 9, "SAAMMGG", "3240309"},
        {"15/03/24", 9, "GG/MM/AAAA", "09/03/2024"},
        {"15/03/24", 9, "AAAAMM", "202403"},
        {"15/03/24", 9, "MMGG", "0309"},
        {"15/03/24", 9, "MM", "03"},
        {"15/03/24", 9, "AAAA-MM-GG", "2024-03-09"},
        {"15/03/24", 9, "gg/mm/aaaa", ""}, // tokens are compared exactly
        {"15/03/24", 9, "AAAA/MM/GG", ""},
        {"15/03/24", 9, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormattaData(c.text, c.day, c.token), c.expected) << c.token;
}

TEST(FormattaData, DayNumberAndTextLength) {
    const std::vector<DataCase> cases = {
        {"15/03/24", 15, "AAAAMMGG", "20240315"},
        {"15/03/2024", 0, "GG/MM/AAAA", "15/03/2024"}, // ten characters, day 0: its own day
        {"15/03/2024", 7, "GGMMAA", "070324"},         // ten characters, a day number wins
        {"15/03/24", 0, "GGMMAAAA", "00032024"},       // eight characters: the day number only
        {"15/03/24", 32, "AAMMGG", "240332"},          // a monthly record's day 32
        {"15/03/24", 123, "MMGG", "0323"},             // zero-filled and cut to two
        {"01/12/1999", 0, "AAAAMMGG", "20991201"},     // the century is always "20"
        {"29/02/24", 29, "AAAA-MM-GG", "2024-02-29"},
        {"30/04/2024", 0, "GGMMAAAA", "30042024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormattaData(c.text, c.day, c.token), c.expected)
            << c.text << " " << c.day << " " << c.token;
}

TEST(FormattaDataVuota, EmptyDateGivesBlanksOfTheTokenWidth) {
    const std::vector<DataCase> cases = {
        {"", 0, "AAAAMMGG", "        "},
        {"", 12, "AAAAMMGG", "        "}, // no day without a date
        {"", 0, "GGMMAA", "      "},
        {"", 0, "SAAMMGG", "       "},
        {"", 0, "GG/MM/AAAA", "  /  /    "},
        {"", 0, "AAAA-MM-GG", "    -  -  "},
        {"", 0, "AAAAMM", "      "},
        {"", 0, "MMGG", "    "},
        {"  /  /    ", 5, "AAAAMMGG", "        "}, // the blank mask of the date field
        {"", 0, "XX", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormattaDataVuota(c.text, c.day, c.token), c.expected)
            << '"' << c.text << "\" " << c.day << " " << c.token;
}

TEST(FormattaDataVuota, FourDigitYearWrittenAsItStands) {
    const std::vector<DataCase> cases = {
        {"15/03/2024", 0, "AAAAMMGG", "20240315"},
        {"15/03/1999", 0, "AAAAMMGG", "19990315"},
        {"15/03/1999", 4, "GG/MM/AAAA", "04/03/1999"},
        {"15/03/1999", 0, "AAAAMM", "199903"},
        {"15/03/1999", 0, "MMGG", "0315"},
        {"15/03/1999", 0, "GGMMAAAA", "15031999"},
        {"15/03/1999", 0, "AAMMGG", "990315"},
        {"15/03/1999", 0, "AAAA-MM-GG", "1999-03-15"},
        {"15/03/24", 6, "AAMMGG", "240306"}, // eight characters: as FormattaData
        {"15/03/24", 0, "GGMMAA", "000324"},
        {"15/03/24", 6, "GGMMAAAA", "06032024"},
        {"ab", 6, "AAMMGG", "    06"}, // no month: month and year blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormattaDataVuota(c.text, c.day, c.token), c.expected)
            << c.text << " " << c.day << " " << c.token;
}

} // namespace
