#pragma once
// The configuration notes of the conversion tab: for the selected payroll program,
// which Zelto field or editor field must hold which code of that program, and the
// captions the editor's code fields take for it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::gui {

/// The heading line shown above the notes.
inline constexpr std::string_view kNotesHeading =
    "Codice Zelto          -> Codice Programma Paghe                     ";

/// The captions of the editor's five code fields (Codice Paghe 1 to 5).
struct EditorCaptions {
    std::array<std::string, 5> codes{"Codice Paghe 1", "Codice Paghe 2", "Codice Paghe 3",
                                     "Codice Paghe 4", "Voce maggiorazione per accantonamento"};
    /// False where the program has no use for Codice Paghe 4: its caption is hidden
    /// and the field `Text_codice4` is turned off.
    bool code4Used = true;
};

struct ConfigurationNotes {
    std::string key;                // the key that matched, empty when none did
    std::vector<std::string> lines; // each "field padded to 22" + "-> " + what to enter
    EditorCaptions captions;
};

/// The keys in the order they are tried against the upper-cased program name.
const std::vector<std::string_view>& noteKeys();

/// The notes of a payroll program: the first key contained in its upper-cased
/// name selects them; without a match, the single line about Codice Paghe 3.
ConfigurationNotes notesFor(std::string_view program);

/// One note line: the field name padded with blanks to 22 characters, "-> ", the text.
std::string noteLine(std::string_view field, std::string_view what);

} // namespace quilvarte::gui
