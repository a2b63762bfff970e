#pragma once
// The small formatters that every payroll layout uses: fixed-width fields,
// implied-decimal numbers, hours and minutes, dates and their tokens.
//
// All of them are pure and cheap: text comes in as a view, one string goes out.
// Widths count characters, so an accented letter takes one position. Numbers are
// written without any locale: the decimal mark is always the one asked for.

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quilvarte::engine {

// ---------------------------------------------------------------------------
// Fixed-width fields

/// The trimmed text preceded by zeros and cut to its last `width` characters:
/// "123456" to 4 is "3456", "" to 3 is "000", any text to 0 is "".
std::string RiempiZeri(std::string_view text, std::size_t width);
/// The same for a whole number written in full ("-5" to 3 is "0-5").
std::string RiempiZeri(std::int64_t value, std::size_t width);

enum class Allineamento { Sinistra, Destra };

/// The trimmed text in `width` characters filled with blanks: left-aligned it is
/// cut on the right, right-aligned it is cut on the left.
std::string RiempiSpazi(std::string_view text, std::size_t width,
                        Allineamento allineamento = Allineamento::Sinistra);

// ---------------------------------------------------------------------------
// Numbers, hours and minutes

/// A number written with up to 15 significant digits and `decimalMark` before
/// the decimals, never in exponent form: 2.0625 is "2,0625", 16 is "16".
std::string NumeroInTesto(double value, char decimalMark);

/// Implied-decimal digits: the integer part zero-filled to `intDigits` (cut on
/// the left), then the decimal digits padded with zeros to `decDigits` and cut
/// there; no separator. 8.5 with 3 and 2 is "00850". The decimals are cut, not
/// rounded. A negative value gives its magnitude: the field has no room for a sign.
std::string FormattaCifre(double value, std::size_t intDigits, std::size_t decDigits);

struct OreCentesimiFormattate {
    std::string testo; // hours, separator, hundredths
    int centesimi = 0; // the minutes turned into hundredths of an hour (truncated)
};

/// Hours and minutes as hours and hundredths: the hours zero-filled to
/// `intDigits` (cut on the left), `separator`, then the hundredths as two digits
/// padded with zeros to `decDigits` and cut there. 8 h 05 min with 2 and 2 is
/// "08" "08", not "08" "80". Signs are dropped: the field has no room for them.
OreCentesimiFormattate FormattaOreCentesimi(std::int64_t hours, std::int64_t minutes,
                                            std::size_t intDigits, std::size_t decDigits,
                                            std::string_view separator);

enum class BaseMinuti { Sessantesimi = 60, Centesimi = 100 };

/// Minutes as hours (at least two digits), `separator` and either the minutes
/// (base 60) or the hundredths of an hour, truncated (base 100), two digits each;
/// "-" in front of a negative amount. 510 is "08:30" in base 60 with ":" and
/// "08,50" in base 100 with ",".
std::string FormattaMinuti(std::int64_t minutes, BaseMinuti base, std::string_view separator);

/// The minutes of an hours-and-minutes text: "8:30", "08:30", "008:30",
/// "0008:30" and "00008:30" are 510; a leading "-" makes them negative
/// ("-01:30" is -90). The minutes are always the last two characters.
std::int64_t MinutiDaTesto(std::string_view text);

/// The export's text of `minutes` (not negative) of hours: "hhh:mm", or "-hh:mm"
/// for a debit; more hours than the digits hold are written in full.
std::string hoursResult(bool debit, std::int64_t minutes);

/// The text with its leading zeros turned into blanks, length unchanged:
/// "0000012345" is "     12345", an all-zero text is all blanks.
std::string SpaziAlPostoDiZeri(std::string_view text);

// ---------------------------------------------------------------------------
// Dates

/// A calendar date of the proleptic Gregorian calendar, kept as three numbers so
/// that writers can build one from a period's year and month and any day number;
/// the reckoning (length of a month, weekday, validity) is std::chrono's. Member
/// order makes the defaulted comparison chronological.
struct Date {
    int year = 2000;
    int month = 1;
    int day = 1;

    friend constexpr bool operator==(const Date&, const Date&) = default;
    friend constexpr auto operator<=>(const Date&, const Date&) = default;

    constexpr std::chrono::year_month_day calendar() const {
        return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
               std::chrono::day{static_cast<unsigned>(day)};
    }
    static constexpr bool isLeapYear(int y) { return std::chrono::year{y}.is_leap(); }
    static constexpr int daysInMonth(int y, int m) {
        const auto last =
            std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} / std::chrono::last;
        return static_cast<int>(static_cast<unsigned>(last.day()));
    }
    constexpr bool isValid() const { return year >= 1 && year <= 9999 && calendar().ok(); }

    /// The year of a two-digit year "AA": always of the 2000s, the century every
    /// date field writes ("20") and the one the import checks a day against.
    static constexpr int yearOfTwoDigits(int yy) { return 2000 + yy; }

    /// 0 for Sunday, 1 for Monday, ..., 6 for Saturday.
    int weekday() const;
    /// "GG/MM/AAAA", the form every date formatter here accepts.
    std::string text() const;

    /// Reads "GG/MM/AA" (a two-digit year by yearOfTwoDigits) or "GG/MM/AAAA" by
    /// position, the separators not checked; anything after the year (a time of
    /// day) is ignored. Nothing when the text is no real date.
    static std::optional<Date> fromText(std::string_view text);
};

/// The Saturdays of a month (4 or 5).
int saturdaysInMonth(int year, int month);

/// A date text that names no real day (31/02, month 13, letters, too short).
class DataNonValida : public std::runtime_error {
public:
    explicit DataNonValida(std::string_view text);
    const std::string& testo() const { return text_; }

private:
    std::string text_;
};

/// The date of a "GG/MM/AA" or "GG/MM/AAAA" text; throws DataNonValida.
Date DataDaTesto(std::string_view text);

/// The last day of the month of `date`.
Date FineMese(const Date& date);
/// The first day of the month after `date`.
Date InizioMeseSuccessivo(const Date& date);

/// The Italian weekday initial of a date text: "D" Sunday, "L", "M", "M", "G",
/// "V", "S" Saturday. Empty for a day the month does not have: writers walk day
/// numbers 1 to 31 in every month and test the initial of each.
std::string_view GiornoSettimana(std::string_view dateText);

/// A date written in the layout of `token`: "GGMMAAAA", "GGMMAA", "AAAAMMGG",
/// "AAMMGG", "SAAMMGG" ("3" for the century), "GG/MM/AAAA", "AAAAMM", "MMGG",
/// "MM", "AAAA-MM-GG"; any other token gives the empty text.
///
/// The month and year come from `dateText` ("GG/MM/AA" or "GG/MM/AAAA"; only the
/// last two year digits are used and the century is always written "20"). The
/// day is `dayNumber`, zero-filled to two digits: writers pass the day they are
/// writing, combined with the month of the period. Only for a ten-character text
/// does a day number of 0 mean "the text's own day"; an eight-character text
/// with day number 0 gives day "00".
std::string FormattaData(std::string_view dateText, int dayNumber, std::string_view token);

/// As FormattaData, but the year of a ten-character text is written as it
/// stands (a year of 1999 stays 1999) and an empty date, one that holds only
/// blanks and date separators, gives the token's layout in blanks ("AAAAMMGG"
/// gives eight blanks, "GG/MM/AAAA" gives "  /  /    "), whatever the day number.
/// For a text shorter than four characters month and year are blanks.
std::string FormattaDataVuota(std::string_view dateText, int dayNumber, std::string_view token);

} // namespace quilvarte::engine
