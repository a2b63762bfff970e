#pragma once
// Character-aware cutting and padding of UTF-8 text. Every width and position of
// a record layout counts characters, so an accented letter is one position.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarte::text {

/// Number of characters (code points) in UTF-8 text.
std::size_t charCount(std::string_view s);

/// Byte offset of the character at index `chars` (0-based); s.size() when past the end.
std::size_t byteOffset(std::string_view s, std::size_t chars);

/// The characters from 1-based position `pos`, at most `count` of them; empty when
/// pos lies past the end. Like the classic Mid().
std::string_view mid(std::string_view s, std::size_t pos, std::size_t count);
/// The characters from 1-based position `pos` to the end.
std::string_view mid(std::string_view s, std::size_t pos);
std::string_view left(std::string_view s, std::size_t count);
std::string_view right(std::string_view s, std::size_t count);

/// Cut to `width` characters keeping the left part, or pad with `fill` on the right.
std::string padRight(std::string_view s, std::size_t width, char fill = ' ');
/// Cut to `width` characters keeping the right part, or pad with `fill` on the left.
std::string padLeft(std::string_view s, std::size_t width, char fill = ' ');

/// Whether every byte is ASCII (below 0x80).
bool isAscii(std::string_view s);
/// Where the first control character is (a byte below 0x20, or DEL), if any.
std::optional<std::size_t> findControlCharacter(std::string_view s);

/// Removes leading and trailing blanks (spaces only, as the classic Trim()).
std::string_view trim(std::string_view s);
std::string_view trimLeft(std::string_view s);
std::string_view trimRight(std::string_view s);

/// Upper case of ASCII letters and of the accented letters of Latin-1.
std::string toUpper(std::string_view s);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

} // namespace quilvarte::text
