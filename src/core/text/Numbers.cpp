/*
 * Reads numbers out of text in two ways. valueOf tolerantly takes the number a text begins with,
 * and leadingInteger rounds that value half to even, saturating beyond 64 bits. parseInteger
 * accepts only a text that is wholly one integer. italianCount formats a count with a dot every
 * three digits.
 */
#include "text/Numbers.h"

#include <cmath>

namespace quilvarte::text {

double valueOf(std::string_view s) {
    double value = 0;
    double scale = 0; // 0 before the decimal point, then 0.1, 0.01, ...
    bool negative = false;
    bool sawSign = false;
    bool sawDigit = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // A sign counts only once and only before any digit or decimal point; in "-+5" the second
        // sign ends the scan, so the value is zero.
        if ((c == '-' || c == '+') && !sawSign && !sawDigit && scale == 0) {
            sawSign = true;
            negative = c == '-';
            continue;
        }
        // A second point ends the number: "1.2.3" reads as 1.2.
        if (c == '.' && scale == 0) {
            scale = 0.1;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        sawDigit = true;
        if (scale == 0) {
            value = value * 10 + (c - '0');
        } else {
            // For "3.25" the value is 3, then 0.2 at scale 0.1, then 0.05 at scale 0.01.
            value += (c - '0') * scale;
            scale /= 10;
        }
    }
    return negative ? -value : value;
}

std::int64_t roundHalfEven(double v) {
    // A number beyond 64 bits (twenty digits in a file) has no integer to round
    // to: it saturates, where a plain conversion would be undefined.
    constexpr double kLimit = 9223372036854775807.0; // 2^63, the first double out of range
    // In the default rounding mode nearbyint rounds a half to the even neighbour, so 2.5 gives 2.
    const double rounded = std::nearbyint(v);
    if (std::isnan(rounded))
        return 0;
    if (rounded >= kLimit)
        return INT64_MAX;
    if (rounded < -kLimit)
        return INT64_MIN;
    return static_cast<std::int64_t>(rounded);
}

std::int64_t leadingInteger(std::string_view s) {
    return roundHalfEven(valueOf(s));
}

std::optional<std::int64_t> parseInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    std::size_t digitsStart = i;
    std::int64_t v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Checked before multiplying: above this bound one more digit could overflow, so the text
        // is refused rather than wrapped.
        if (v > (INT64_MAX - 9) / 10)
            return std::nullopt;
        v = v * 10 + (s[i++] - '0');
    }
    if (i == digitsStart)
        return std::nullopt;
    while (i < s.size() && s[i] == ' ')
        ++i;
    // Only spaces may follow the digits; "12 3" or "12x" gives nothing.
    if (i != s.size())
        return std::nullopt;
    return negative ? -v : v;
}

std::string italianCount(std::int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes before each digit whose remaining count is a multiple of three: in "52310"
        // (five digits) it goes before index 2, giving "52.310".
        if (i && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

} // namespace quilvarte::text
