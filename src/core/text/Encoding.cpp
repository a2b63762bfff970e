/*
 * Converts text between UTF-8 and Windows-1252 and checks whether bytes are valid UTF-8. Bytes
 * below 0x80 pass unchanged both ways and are copied in runs. Bytes 0xA0..0xFF equal their code
 * points, and the 32-entry table gives the code points of 0x80..0x9F; decoding indexes the table
 * and encoding searches it. decodeText keeps the bytes when the whole input validates as UTF-8,
 * otherwise it reads them as Windows-1252. The encoding direction decodes through nextCodePoint,
 * which expects valid UTF-8.
 */
#include "text/Encoding.h"

#include <cstdint>

namespace quilvarte::text {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; the five unassigned bytes
// keep their C1 control code point, as Windows itself maps them.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes cp as one to four UTF-8 bytes; for example 0x20AC is below 0x10000, so it becomes the
// three bytes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point of valid UTF-8 at s[i], advancing i.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    // A lead byte from 0xF0 has three continuation bytes, from 0xE0 two, otherwise one; the mask
    // 0x3F >> extra keeps the lead's payload bits (0x1F, 0x0F or 0x07).
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (0x3F >> extra);
    // At the end of the text the loop stops early and returns the bits gathered so far.
    for (int k = 0; k < extra && i < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// Returns the Windows-1252 byte for cp, or -1 when the code page has none.
int windows1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == cp)
            return 0x80 + k;
    return -1;
}

} // namespace

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t min;
        // The lead byte's top bits give the sequence length; a stray continuation byte or a lead
        // from 0xF8 falls to the else branch.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        char32_t cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut short by the end of the text is invalid.
            if (i + k >= n)
                return false;
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below the minimum 0x80), values beyond
        // U+10FFFF and surrogate halves.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    appendUtf8OfWindows1252(out, bytes);
    return out;
}

void appendUtf8OfWindows1252(std::string& out, std::string_view bytes) {
    // The extra 16 bytes leave room for a few high bytes, each of which grows to two or three
    // bytes.
    out.reserve(out.size() + bytes.size() + 16);
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Copy the run of plain ASCII in one go, then convert one high byte.
        std::size_t j = i;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80)
            ++j;
        out.append(bytes.data() + i, j - i);
        if (j == bytes.size())
            break;
        unsigned char c = static_cast<unsigned char>(bytes[j]);
        // Bytes 0x80..0x9F index the table; from 0xA0 the byte is its own code point, so 0xE9
        // becomes U+00E9, written as C3 A9.
        appendUtf8(out, c < 0xA0 ? kHigh[c - 0x80] : c);
        i = j + 1;
    }
}

std::string utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    // Each character becomes exactly one byte, so the output is never longer than the input.
    out.reserve(utf8.size());
    appendWindows1252(out, utf8);
    return out;
}

void appendWindows1252(std::string& out, std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Copy the run of plain ASCII in one go, then convert one character.
        std::size_t j = i;
        while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) < 0x80)
            ++j;
        out.append(utf8.data() + i, j - i);
        if (j == utf8.size())
            break;
        i = j;
        // nextCodePoint moves i past the whole sequence, so the next ASCII run starts after it.
        int b = windows1252Byte(nextCodePoint(utf8, i));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
}

bool fitsWindows1252(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size())
        if (windows1252Byte(nextCodePoint(utf8, i)) < 0)
            return false;
    return true;
}

std::string decodeText(std::string_view bytes) {
    return isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
}

} // namespace quilvarte::text
