#include "text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quilvarte::text {
namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Eight bytes at a time, as one word: a line of the export is some 220 bytes,
// and a byte at a time is a tenth of a conversion.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;

std::uint64_t word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether a byte of the word is below n (n at most 0x80). The borrow can mark a
// wrong byte, never a word without one.
bool hasByteBelow(std::uint64_t w, unsigned n) {
    return ((w - kOnes * n) & ~w & kHighs) != 0;
}

bool hasByte(std::uint64_t w, unsigned char b) {
    return hasByteBelow(w ^ (kOnes * b), 1);
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if (!isContinuation(c))
            ++n;
    return n;
}

std::size_t byteOffset(std::string_view s, std::size_t chars) {
    if (chars == 0)
        return 0;
    // The exported lines are mostly ASCII: where the first `chars` bytes are,
    // they are the characters, and only what follows them needs a look.
    const std::size_t ascii = std::min(chars, s.size());
    if (isAscii(s.substr(0, ascii))) {
        std::size_t i = ascii;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
            ++i;
        return i;
    }
    std::size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
            ++i;
        --chars;
    }
    return i;
}

bool isAscii(std::string_view s) {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8)
        high |= word(s.data() + i);
    for (; i < s.size(); ++i)
        high |= static_cast<unsigned char>(s[i]);
    return !(high & kHighs);
}

std::optional<std::size_t> findControlCharacter(std::string_view s) {
    // Whole words without one are passed over; the byte is then found one at a
    // time from the first word that has one.
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const std::uint64_t w = word(s.data() + i);
        if (hasByteBelow(w, 0x20) || hasByte(w, 0x7F))
            break;
    }
    for (; i < s.size(); ++i)
        if (isControl(static_cast<unsigned char>(s[i])))
            return i;
    return std::nullopt;
}

std::string_view mid(std::string_view s, std::size_t pos, std::size_t count) {
    if (pos == 0)
        pos = 1;
    std::size_t start = byteOffset(s, pos - 1);
    std::string_view rest = s.substr(start);
    return rest.substr(0, byteOffset(rest, count));
}

std::string_view mid(std::string_view s, std::size_t pos) {
    if (pos == 0)
        pos = 1;
    return s.substr(byteOffset(s, pos - 1));
}

std::string_view left(std::string_view s, std::size_t count) {
    return s.substr(0, byteOffset(s, count));
}

std::string_view right(std::string_view s, std::size_t count) {
    std::size_t n = charCount(s);
    if (count >= n)
        return s;
    return s.substr(byteOffset(s, n - count));
}

std::string padRight(std::string_view s, std::size_t width, char fill) {
    std::string out(left(s, width));
    std::size_t n = charCount(out);
    if (n < width)
        out.append(width - n, fill);
    return out;
}

std::string padLeft(std::string_view s, std::size_t width, char fill) {
    std::string_view kept = right(s, width);
    std::size_t n = charCount(kept);
    std::string out;
    if (n < width)
        out.assign(width - n, fill);
    out.append(kept);
    return out;
}

std::string_view trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

std::string_view trimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

std::string_view trim(std::string_view s) {
    return trimRight(trimLeft(s));
}

std::string toUpper(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < s.size()) {
            // U+00E0..U+00FE (but U+00F7, division sign) map to U+00C0..U+00DE.
            unsigned char d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7)
                d = static_cast<unsigned char>(d - 0x20);
            out += static_cast<char>(c);
            out += static_cast<char>(d);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace quilvarte::text
