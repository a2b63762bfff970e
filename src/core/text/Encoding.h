#pragma once
// The two encodings of the files the converter exchanges: UTF-8 inside the
// program, Windows-1252 in most files of the attendance product and the payroll
// programs.

#include <string>
#include <string_view>

namespace quilvarte::text {

bool isValidUtf8(std::string_view bytes);

std::string windows1252ToUtf8(std::string_view bytes);
/// The same, appended to `out` (whose capacity a reader of many lines reuses).
void appendUtf8OfWindows1252(std::string& out, std::string_view bytes);

/// Windows-1252 bytes of UTF-8 text; a character the code page lacks becomes "?".
std::string utf8ToWindows1252(std::string_view utf8);
/// The same, appended to `out` (no temporary string on hot paths).
void appendWindows1252(std::string& out, std::string_view utf8);

/// True when every character of the UTF-8 text exists in Windows-1252.
bool fitsWindows1252(std::string_view utf8);

/// UTF-8 text of file bytes: the bytes themselves when they are valid UTF-8,
/// otherwise read as Windows-1252.
std::string decodeText(std::string_view bytes);

} // namespace quilvarte::text
