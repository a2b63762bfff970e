/*
 * Turns numbers, minute counts and dates into the fixed-width texts of the output files, and reads
 * minute counts and dates back from text. Numbers go through writeDecimal, which writes at most 15
 * significant digits without exponent, and through padding helpers that cut or fill to a width.
 * Date texts are split into day, month, century and year pieces, which layout arranges in the
 * order a named token asks for. The helpers write into the caller's stack buffers and return views
 * into them, so each view must be appended before its buffer is written again.
 */
#include "engine/Formatting.h"

#include "text/Numbers.h"
#include "text/Utf8.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace quilvarte::engine {
namespace {

// Room for any double written in full (1e308 without exponent, or the smallest
// subnormal with its 15 significant digits) and for any 64-bit integer.
using NumberBuffer = std::array<char, 400>;

// Returns a view into the caller's buffer. It stays valid only until that buffer is written again.
std::string_view writeInteger(std::int64_t value, char* first, char* last) {
    auto r = std::to_chars(first, last, value);
    return {first, static_cast<std::size_t>(r.ptr - first)};
}

// A whole number with a "0" in front when it has a single character.
std::string_view atLeastTwoDigits(std::int64_t value, std::array<char, 24>& buffer) {
    // Digits are written from the second slot so that buffer[0] stays free for the leading zero. 7
    // becomes "07" without moving anything, while 12 and -5 already have two characters and come
    // back as written.
    std::string_view digits = writeInteger(value, buffer.data() + 1, buffer.data() + buffer.size());
    if (digits.size() >= 2)
        return digits;
    buffer[0] = '0';
    return {buffer.data(), 2};
}

// Appends the last `width` characters of ASCII `digits`, zero-filled on the left.
void appendZeroFilled(std::string& out, std::string_view digits, std::size_t width) {
    // A text that is too long is cut on the left: "12345" at width 3 gives "345", and "7" at width
    // 3 gives "007".
    if (digits.size() >= width) {
        out.append(digits.substr(digits.size() - width));
    } else {
        out.append(width - digits.size(), '0');
        out.append(digits);
    }
}

// Appends the first `width` characters of `digits` followed by zeros.
void appendPaddedRight(std::string& out, std::string_view digits, std::size_t width) {
    // Cut on the right: "8" at width 3 gives "800", and "125" at width 2 gives "12".
    if (digits.size() >= width) {
        out.append(digits.substr(0, width));
    } else {
        out.append(digits);
        out.append(width - digits.size(), '0');
    }
}

// Writes `value` with up to 15 significant digits and a point, without exponent
// and without trailing decimal zeros.
std::string_view writeDecimal(double value, NumberBuffer& buffer) {
    char* first = buffer.data();
    char* last = first + buffer.size();
    // -0 compares equal to 0, so assigning 0 replaces it and the text reads "0".
    if (value == 0)
        value = 0; // no "-0"
    auto r = std::to_chars(first, last, value, std::chars_format::general, 15);
    std::string_view s(first, static_cast<std::size_t>(r.ptr - first));
    // General format switches to an exponent below 1e-4 and from 1e15 on. Only then is the value
    // rewritten in fixed notation.
    std::size_t e = s.find('e');
    if (e == std::string_view::npos)
        return s;
    std::string_view exponentText = s.substr(e + 1);
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // A negative exponent needs 14 - exponent decimals to keep 15 significant digits. 1.5e-07 gets
    // 21 decimals, "0.000000150000000000000", which is trimmed below to "0.00000015". A positive
    // exponent needs no decimals.
    int precision = exponent < 0 ? 14 - exponent : 0;
    r = std::to_chars(first, last, value, std::chars_format::fixed, precision);
    s = std::string_view(first, static_cast<std::size_t>(r.ptr - first));
    // Only a text with a point loses its trailing zeros; without a point, those zeros are integer
    // digits.
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0')
            s.remove_suffix(1);
        if (s.back() == '.')
            s.remove_suffix(1);
    }
    return s;
}

enum class Token {
    GGMMAAAA,
    GGMMAA,
    AAAAMMGG,
    AAMMGG,
    SAAMMGG,
    GG_MM_AAAA,
    AAAAMM,
    MMGG,
    MM,
    AAAA_MM_GG,
    Unknown
};

// Tokens match exactly and case-sensitively; the switch on length only narrows the comparisons.
// Any other text is Unknown, which both date formatters turn into the empty text.
Token tokenOf(std::string_view t) {
    switch (t.size()) {
    case 2:
        return t == "MM" ? Token::MM : Token::Unknown;
    case 4:
        return t == "MMGG" ? Token::MMGG : Token::Unknown;
    case 6:
        if (t == "GGMMAA")
            return Token::GGMMAA;
        if (t == "AAMMGG")
            return Token::AAMMGG;
        return t == "AAAAMM" ? Token::AAAAMM : Token::Unknown;
    case 7:
        return t == "SAAMMGG" ? Token::SAAMMGG : Token::Unknown;
    case 8:
        if (t == "GGMMAAAA")
            return Token::GGMMAAAA;
        return t == "AAAAMMGG" ? Token::AAAAMMGG : Token::Unknown;
    case 10:
        if (t == "GG/MM/AAAA")
            return Token::GG_MM_AAAA;
        return t == "AAAA-MM-GG" ? Token::AAAA_MM_GG : Token::Unknown;
    default:
        return Token::Unknown;
    }
}

// The pieces a date token is made of; `century` and `yy` make the four-digit year.
struct DateParts {
    std::string_view dd;
    std::string_view mm;
    std::string_view century;
    std::string_view yy;
    std::string_view centuryMark; // the "S" of "SAAMMGG"
};

// Each token joins the pieces in its own order. The separators of GG/MM/AAAA and AAAA-MM-GG are
// the only literal characters added.
std::string layout(Token token, const DateParts& p) {
    std::string out; // at most ten characters: no allocation
    auto add = [&out](auto... parts) { (out.append(parts), ...); };
    switch (token) {
    case Token::GGMMAAAA:
        add(p.dd, p.mm, p.century, p.yy);
        break;
    case Token::GGMMAA:
        add(p.dd, p.mm, p.yy);
        break;
    case Token::AAAAMMGG:
        add(p.century, p.yy, p.mm, p.dd);
        break;
    case Token::AAMMGG:
        add(p.yy, p.mm, p.dd);
        break;
    case Token::SAAMMGG:
        add(p.centuryMark, p.yy, p.mm, p.dd);
        break;
    case Token::GG_MM_AAAA:
        add(p.dd, std::string_view("/"), p.mm, std::string_view("/"), p.century, p.yy);
        break;
    case Token::AAAAMM:
        add(p.century, p.yy, p.mm);
        break;
    case Token::MMGG:
        add(p.mm, p.dd);
        break;
    case Token::MM:
        add(p.mm);
        break;
    case Token::AAAA_MM_GG:
        add(p.century, p.yy, std::string_view("-"), p.mm, std::string_view("-"), p.dd);
        break;
    case Token::Unknown:
        break;
    }
    return out;
}

// The day of a date token: the day number zero-filled to two digits, or for a
// ten-character text and day number 0 the text's own first two characters.
std::string_view dayPart(std::string_view dateText, std::size_t textChars, int dayNumber,
                         std::array<char, 24>& buffer) {
    if (textChars == 10 && dayNumber == 0)
        return text::left(dateText, 2);
    std::string_view digits = atLeastTwoDigits(dayNumber, buffer);
    // Only the last two digits of a larger number stay: 123 gives "23", and 5 gives "05".
    return digits.substr(digits.size() - 2);
}

// The empty text counts as an empty date too, as does a text of only blanks and separators such as
// "  /  /    ".
bool isEmptyDate(std::string_view dateText) {
    for (char c : dateText)
        if (c != ' ' && c != '/' && c != '-')
            return false;
    return true;
}

int twoDigits(std::string_view s, std::size_t at) {
    char a = s[at];
    char b = s[at + 1];
    // -1 marks a non-digit so that Date::fromText can refuse the text. Callers check that the text
    // is long enough for both characters.
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

} // namespace

// ---------------------------------------------------------------------------

std::string RiempiZeri(std::string_view text, std::size_t width) {
    // Trimmed first so that surrounding blanks do not end up between the zeros and the text.
    return text::padLeft(text::trim(text), width, '0');
}

std::string RiempiZeri(std::int64_t value, std::size_t width) {
    std::array<char, 24> buffer;
    std::string out;
    out.reserve(width);
    // Keeps the last `width` digits: 12345 at width 3 gives "345", and 7 gives "007".
    appendZeroFilled(out, writeInteger(value, buffer.data(), buffer.data() + buffer.size()), width);
    return out;
}

std::string RiempiSpazi(std::string_view text, std::size_t width, Allineamento allineamento) {
    std::string_view trimmed = text::trim(text);
    return allineamento == Allineamento::Sinistra ? text::padRight(trimmed, width)
                                                  : text::padLeft(trimmed, width);
}

std::string NumeroInTesto(double value, char decimalMark) {
    NumberBuffer buffer;
    // With 15 significant digits, 0.1 + 0.2 reads "0.3". With ',' as the mark, 1234.5 reads
    // "1234,5".
    std::string out(writeDecimal(value, buffer));
    if (std::size_t point = out.find('.'); point != std::string::npos)
        out[point] = decimalMark;
    return out;
}

std::string FormattaCifre(double value, std::size_t intDigits, std::size_t decDigits) {
    NumberBuffer buffer;
    std::string_view s = writeDecimal(value, buffer);
    // The sign is dropped, so -12.5 formats like 12.5.
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    std::size_t intEnd = 0;
    while (intEnd < s.size() && s[intEnd] >= '0' && s[intEnd] <= '9')
        ++intEnd;

    std::string out;
    out.reserve(intDigits + decDigits);
    // Traced for 12.345 with 5 integer and 2 decimal digits: "12" becomes "00012", then the digits
    // after the point add "34" (cut, not rounded), giving "0001234" with no point.
    appendZeroFilled(out, s.substr(0, intEnd), intDigits);
    std::size_t written = 0;
    for (std::size_t i = intEnd; i < s.size() && written < decDigits; ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            out += s[i];
            ++written;
        }
    }
    // Fewer decimals than asked are filled with zeros: 12 gives "00012" followed by "00".
    out.append(decDigits - written, '0');
    return out;
}

OreCentesimiFormattate FormattaOreCentesimi(std::int64_t hours, std::int64_t minutes,
                                            std::size_t intDigits, std::size_t decDigits,
                                            std::string_view separator) {
    std::array<char, 24> buffer;
    OreCentesimiFormattate result;
    // Truncated, as minutes to hundredths always are: 5 minutes are 8 hundredths.
    std::int64_t hundredths = std::llabs(minutes) * 100 / 60;
    result.centesimi = static_cast<int>(hundredths);

    // Both hours and minutes lose their sign. For 7 hours and 30 minutes, widths 2 and 2 and
    // separator ",", 30 minutes are 50 hundredths, giving "07,50".
    std::string& out = result.testo;
    out.reserve(intDigits + separator.size() + decDigits);
    appendZeroFilled(out, writeInteger(std::llabs(hours), buffer.data(), buffer.data() + 24),
                     intDigits);
    out.append(separator);
    // The hours view was appended above, so the buffer can be reused here. The hundredths get two
    // digits first (8 reads "08") and are then filled on the right: width 3 gives "080".
    appendPaddedRight(out, atLeastTwoDigits(hundredths, buffer), decDigits);
    return result;
}

std::string FormattaMinuti(std::int64_t minutes, BaseMinuti base, std::string_view separator) {
    const bool negative = minutes < 0;
    const std::int64_t t = std::llabs(minutes);
    const std::int64_t hours = t / 60;
    const std::int64_t rest = t % 60;
    // For -135 minutes there are 2 hours and 15 minutes left over. With ":" as separator this is
    // written "-02:15" in sixtieths or "-02:25" in hundredths (15 * 100 / 60, truncated).
    const std::int64_t second = base == BaseMinuti::Sessantesimi ? rest : rest * 100 / 60;

    std::array<char, 24> buffer;
    std::string out;
    out.reserve(6 + separator.size());
    if (negative)
        out += '-';
    // The hours are appended before the buffer is reused for the second part.
    out.append(atLeastTwoDigits(hours, buffer));
    out.append(separator);
    out.append(atLeastTwoDigits(second, buffer));
    return out;
}

std::int64_t MinutiDaTesto(std::string_view s) {
    s = text::trim(s);
    const bool negative = !s.empty() && s.front() == '-';
    if (negative)
        s.remove_prefix(1);
    // Counted in characters, not bytes. Lengths 4 to 8 read hours from the left; any other length
    // reads only the minutes from the last two characters, so "45" is 45.
    const std::size_t n = text::charCount(s);
    std::int64_t hours = 0;
    if (n == 4) {
        // "8:30": the hours run up to the ":".
        std::size_t colon = s.find(':');
        hours = text::leadingInteger(s.substr(0, colon == std::string_view::npos ? 0 : colon + 1));
    } else if (n >= 5 && n <= 8) {
        // "08:30" takes its hours from "08" and "123:45" from "123": everything except the
        // separator and the two minute characters.
        hours = text::leadingInteger(text::left(s, n - 3));
    }
    // The last two characters are the minutes: "-08:30" gives 8 * 60 + 30 = 510, negated to -510.
    const std::int64_t total = hours * 60 + text::leadingInteger(text::right(s, 2));
    return negative ? -total : total;
}

std::string hoursResult(bool debit, std::int64_t minutes) {
    std::array<char, 24> buffer;
    std::string out;
    out.reserve(7);
    if (debit)
        out += '-';
    const std::string_view hours =
        writeInteger(minutes / 60, buffer.data(), buffer.data() + buffer.size());
    // Hours are zero-filled to two digits for a debit and to three otherwise: 90 minutes give
    // "-01:30" or "001:30".
    out.append(hours.size() < (debit ? 2u : 3u) ? (debit ? 2u : 3u) - hours.size() : 0, '0');
    out.append(hours);
    out += ':';
    out.append(atLeastTwoDigits(minutes % 60, buffer));
    return out;
}

std::string SpaziAlPostoDiZeri(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only leading zeros become blanks: "0012" gives "  12", and "000" gives "   ".
        if (c != '0')
            break;
        c = ' ';
    }
    return out;
}

// ---------------------------------------------------------------------------

int Date::weekday() const {
    // c_encoding counts from Sunday as 0 to Saturday as 6, the order of the initials in
    // GiornoSettimana.
    return static_cast<int>(std::chrono::weekday(std::chrono::sys_days(calendar())).c_encoding());
}

int saturdaysInMonth(int year, int month) {
    using namespace std::chrono;
    const year_month ym =
        std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)};
    const std::chrono::weekday first{sys_days(ym / 1)};
    // The first Saturday falls on day 1 + (Saturday - first weekday); the rest
    // follow every seven days up to the month's last day.
    const int firstSaturday = 1 + static_cast<int>((Saturday - first).count());
    const int lastDay = static_cast<int>(static_cast<unsigned>((ym / last).day()));
    // Weekday subtraction wraps to 0..6. When day 1 is a Thursday, the difference is 2, the first
    // Saturday is day 3, and a 31-day month has (31 - 3) / 7 + 1 = 5 Saturdays.
    return (lastDay - firstSaturday) / 7 + 1;
}

std::string Date::text() const {
    std::string out;
    out.reserve(10);
    std::array<char, 24> buffer;
    appendZeroFilled(out, writeInteger(day, buffer.data(), buffer.data() + 24), 2);
    out += '/';
    appendZeroFilled(out, writeInteger(month, buffer.data(), buffer.data() + 24), 2);
    out += '/';
    appendZeroFilled(out, writeInteger(year, buffer.data(), buffer.data() + 24), 4);
    return out;
}

std::optional<Date> Date::fromText(std::string_view s) {
    // The day is read at characters 0-1 and the month at 3-4. The separators at 2 and 5 are not
    // checked, so "05.03.24" is read as well.
    if (s.size() < 8)
        return std::nullopt;
    Date d;
    d.day = twoDigits(s, 0);
    d.month = twoDigits(s, 3);
    const int high = twoDigits(s, 6);
    // A four-digit year needs digits at 8-9. Otherwise the two digits at 6-7 go through
    // yearOfTwoDigits, even for a ten-character text whose last two characters are not digits.
    const int low = s.size() >= 10 ? twoDigits(s, 8) : -1;
    if (d.day < 0 || d.month < 0 || high < 0)
        return std::nullopt;
    if (low >= 0)
        d.year = high * 100 + low;
    else
        d.year = yearOfTwoDigits(high);
    // A refused date gives nothing rather than throwing; DataDaTesto turns that into
    // DataNonValida.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

DataNonValida::DataNonValida(std::string_view text)
    : std::runtime_error("Data non valida: \"" + std::string(text) + "\""), text_(text) {}

Date DataDaTesto(std::string_view text) {
    if (auto d = Date::fromText(text))
        return *d;
    throw DataNonValida(text);
}

Date FineMese(const Date& date) {
    return {date.year, date.month, Date::daysInMonth(date.year, date.month)};
}

Date InizioMeseSuccessivo(const Date& date) {
    // December rolls over to 1 January of the next year.
    return date.month == 12 ? Date{date.year + 1, 1, 1} : Date{date.year, date.month + 1, 1};
}

std::string_view GiornoSettimana(std::string_view dateText) {
    static constexpr std::string_view initials[] = {"D", "L", "M", "M", "G", "V", "S"};
    auto d = Date::fromText(dateText);
    // An unreadable date gives the empty view rather than throwing.
    return d ? initials[d->weekday()] : std::string_view();
}

std::string FormattaData(std::string_view dateText, int dayNumber, std::string_view token) {
    const Token t = tokenOf(token);
    if (t == Token::Unknown)
        return {};
    std::array<char, 24> buffer;
    DateParts p;
    // For "15/03/2024", day 0 and "AAAAMMGG": day "15" from the text, month "03", century "20" and
    // year "24" give "20240315". An eight-character text with day 0 gets day "00".
    p.dd = dayPart(dateText, text::charCount(dateText), dayNumber, buffer);
    p.mm = text::mid(dateText, 4, 2);
    // The century is always "20", even for a ten-character text. The year piece is the text's last
    // two characters, and SAAMMGG always starts with "3".
    p.century = "20";
    p.yy = text::right(dateText, 2);
    p.centuryMark = "3";
    return layout(t, p);
}

std::string FormattaDataVuota(std::string_view dateText, int dayNumber, std::string_view token) {
    const Token t = tokenOf(token);
    if (t == Token::Unknown)
        return {};
    DateParts p;
    if (isEmptyDate(dateText)) {
        // Each piece becomes blanks of its own width, so "GG/MM/AAAA" gives "  /  /    " and
        // "SAAMMGG" gives seven blanks.
        p = {"  ", "  ", "  ", "  ", " "};
        return layout(t, p);
    }
    std::array<char, 24> buffer;
    const std::size_t chars = text::charCount(dateText);
    p.dd = dayPart(dateText, chars, dayNumber, buffer);
    p.mm = text::mid(dateText, 4, 2);
    p.centuryMark = "3";
    // Unlike FormattaData, a ten-character text keeps its own century: "15/03/1999" has century
    // "19".
    if (chars == 10) {
        std::string_view year = text::right(dateText, 4);
        p.century = text::left(year, 2);
        p.yy = text::right(year, 2);
    } else {
        p.century = "20";
        p.yy = text::right(dateText, 2);
        // A text too short to hold a month gets blanks for both month and year.
        if (p.mm.empty())
            p.mm = p.yy = "  ";
    }
    return layout(t, p);
}

} // namespace quilvarte::engine
