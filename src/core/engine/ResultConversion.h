#pragma once
// Result conversion: an attendance result (hours and minutes, days, minutes)
// rewritten by the conversion mode of its variable into the number text that
// the payroll file expects.
//
// Pure functions: the one fact about the person that a conversion needs, the
// hours per day of the calculation record, comes in as an argument.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quilvarte::engine {

/// A result that cannot be converted. The message is for the operator; the
/// caller adds whose result it was.
class ErroreConversione : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Hours per day of 0 (or less) where a mode turns hours into days.
class OreGiornaliereNonValide : public ErroreConversione {
public:
    explicit OreGiornaliereNonValide(std::int64_t hours);
    std::int64_t ore() const { return hours_; }

private:
    std::int64_t hours_;
};

/// The hours per day of a person: the calculation record's holiday base
/// (BASECALC_FERIE) rounded to a whole number, a half to the even neighbour;
/// 8 when the person has no calculation record or the value is missing.
std::int64_t OreGiornaliere(std::optional<double> basecalcFerie);

/// Whether ConvertiRisultato divides by the hours per day in `mode`
/// ("DaOreAGiorni", "DaOreAGiorniTot", "DaOreAGiorniLul"), so that a writer reads
/// the person's calculation record only where it counts.
bool modeNeedsHoursPerDay(std::string_view mode);

/// Hours and minutes "hhh:mm" as hours and hundredths: the first three
/// characters, `separator`, then the minutes as two digits of hundredths,
/// truncated. "008:30" with "," is "008,50"; 59 minutes are 98, 5 minutes 08.
std::string OreCentesimali(std::string_view value, std::string_view separator);

/// Rewrites the result `value` by the conversion `mode`:
///
/// - "DaOreAOre", "DaOreAOreLul": hours are the first three characters, the
///   decimals the last two ("008:30" with 2 and 2 digits is "0830").
/// - "DaGiorniAGiorni": whole part and decimals either side of the point.
/// - "DaGiorniAGiorniLul": the last two characters as whole days.
/// - "DaGiorniAOre": as "DaGiorniAGiorni"; without any width the whole part alone.
/// - "DaOreAGiorni": without any width the value divided by the hours per day,
///   written in full with a decimal comma; with widths the digits either side of
///   the point (a value without a point counts as decimals only), not divided.
/// - "DaOreAGiorniTot", "DaOreAGiorniLul": the whole hours (before the point, or
///   the first three characters) divided by the hours per day and rounded, a
///   half to the even neighbour; the decimals stay.
/// - "DaMinutiAOreLul": minutes to hours and hundredths, truncated (1025 is 17
///   and 08); without any width the hours written in full with a decimal comma.
/// - "3.2", "32": the value without ":"; "22": the same, characters 2 to 6;
///   "2.2": the value's characters 2 to 6. Then, when a width is not 0, that
///   many zeros in front (integer) and after it (decimal).
/// - any other mode, the empty one too: only those zeros.
///
/// Fixed fields are the whole part zero-filled to `intDigits` (cut on the left),
/// `separator`, then the decimal digits as written, padded with zeros to
/// `decDigits` and cut there. A negative result fills them with its magnitude.
/// `centesimal` first turns an "hhh:mm" value into hours and hundredths.
/// `basecalcFerie` is the person's holiday base as read (nothing when missing);
/// it matters only to the modes that divide by the hours per day, which throw
/// OreGiornaliereNonValide when it rounds to 0 or less.
std::string ConvertiRisultato(std::string_view mode, std::string_view value, bool centesimal,
                              std::size_t intDigits, std::size_t decDigits,
                              std::string_view separator, std::optional<double> basecalcFerie);

/// A result as a number by a conversion mode, before any width is applied: the
/// magnitude's whole digits (no leading zeros, "0" at least) and the decimal
/// digits as the mode gives them (the divided value of "DaOreAGiorni" and
/// "DaMinutiAOreLul" written in full). Nothing for the modes that only place
/// digits ("3.2", "32", "22", "2.2", and an unknown mode). For writers that must
/// never cut a value: they apply their widths and refuse what does not fit.
struct ModeValue {
    std::string whole;
    std::string decimals;
};
std::optional<ModeValue> ValoreDelModo(std::string_view mode, std::string_view value,
                                       bool centesimal, std::optional<double> basecalcFerie);

} // namespace quilvarte::engine
