#pragma once
// The two line layouts of the exported results files.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/InputRecord.h"

namespace quilvarte::engine {

/// A line that cannot be stored; the message says why.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A field of a line that cannot be stored; names the field.
class LineFieldError : public LineError {
public:
    LineFieldError(std::string field, const std::string& reason)
        : LineError("campo " + field + ": " + reason), field_(std::move(field)) {}
    const std::string& field() const { return field_; }

private:
    std::string field_;
};

/// The marker file in the applications folder that selects the "risultati.ini" layout.
inline constexpr std::string_view kRisultatiIniMarker = "risultati.ini";

/// The shift of the tail fields of the standard layout: three installations
/// export them one position earlier.
int standardLayoutShift(std::int64_t customerNumber, std::string_view program);

/// Both layouts give the text fields that a line ends inside (the company, the
/// second payroll code) padded with blanks to their width, as the export writes
/// them: a line without its last blanks gives the same row as the line whole.

/// Cuts a line of the standard layout. Dataris is built from Datarisultato.
/// Throws LineError for a line cut short, LineFieldError for a badge or person
/// identifier that is not a number or a result date that is no real day.
ParsedLine parseStandardLine(std::string_view line, int shift);
/// The same into a row that was used before: its texts keep their memory. The
/// row is left half cut when the line is refused.
void parseStandardLine(std::string_view line, int shift, ParsedLine& into);

/// Cuts a line of the "risultati.ini" layout. It carries neither badge nor person
/// identifier: NumeroBadge holds the trimmed CodiceMeccano so that employees of
/// this layout stay apart wherever rows are read by badge. Throws LineError like
/// parseStandardLine.
ParsedLine parseRisultatiLine(std::string_view line);

/// True when a cut line has what every line of a results file has: a variable
/// number and a calendar date where its layout puts them ("AAAAMMGG" in the
/// standard layout, "GG/MM/AA" in the "risultati.ini" one). A file without a single
/// such line is some other file (a code list, a report), not a results file.
bool hasResultsLayout(const ParsedLine& row, bool risultatiLayout);

/// "GG/MM/AA" of an "AAAAMMGG" date.
std::string datarisFromDatarisultato(std::string_view datarisultato);

} // namespace quilvarte::engine
