#pragma once
// Reading numbers out of text the way the attendance exports and the settings
// files need it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarte::text {

/// The numeric value of the number that text begins with, 0 when it begins with none.
/// Blanks, tabs and line feeds are skipped wherever they stand (" 1 2a" is 12), a
/// sign and one decimal point are taken; the rest of the text is ignored.
double valueOf(std::string_view s);

/// Rounds to the nearest integer, a half to the even neighbour (2.5 is 2, 3.5 is 4).
std::int64_t roundHalfEven(double v);

/// valueOf() rounded half to even: "leading digits" keys and codes.
std::int64_t leadingInteger(std::string_view s);

/// The integer that the whole text spells (optional sign and blanks around it),
/// nothing for any other text, the empty text included.
std::optional<std::int64_t> parseInteger(std::string_view s);

/// A count with the Italian thousands separator: 52310 gives "52.310".
std::string italianCount(std::int64_t n);

} // namespace quilvarte::text
