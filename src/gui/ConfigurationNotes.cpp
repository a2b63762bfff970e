/*
 * Builds the configuration notes of a payroll program. notesFor asks the engine for the program's
 * key and its field/text pairs, formats each pair with noteLine and picks the editor captions by
 * that key. It then appends layout-file lines for catalogue programs that spreadsheetProgram or
 * openProgram accepts. The key list and the catalogue are each built once, as function-local
 * statics, and reused on later calls.
 */
#include "ConfigurationNotes.h"

#include "engine/ProgramDescription.h"
#include "layouts/LayoutFile.h"
#include "layouts/ProgramFiles.h"
#include "shell/Catalogue.h"
#include "text/Utf8.h"

namespace quilvarte::gui {
namespace {

// The editor's code fields retitled for the programs whose codes mean something
// fixed. SEAC and INAZ are the offices' own; ZUCCHETTI and TEAM SYSTEM follow
// their notes, so the field says what its note says.
EditorCaptions captionsFor(std::string_view key) {
    // Starts from the default captions, so only the entries set below change: for ZUCCHETTI,
    // codes[1] stays "Codice Paghe 2".
    EditorCaptions c;
    if (key == "SEAC") {
        c.codes[0] = "Codice per cedolini";
        c.codes[1] = "Lungo periodo";
        c.codes[2] = "Codice per LUL";
        // SEAC keeps the default fifth caption and hides the fourth field instead of renaming it.
        c.code4Used = false;
    } else if (key == "INAZ") {
        c.codes = {"Codice per cedolini", "Lungo periodo", "Codice per LUL",
                   "Codice per supplemetari", "Codice per intermedi"};
    } else if (key == "ZUCCHETTI") {
        c.codes[0] = "Codice per record 02";
        c.codes[2] = "Codice giornaliero";
        c.codes[3] = "Giornaliero Venerdì e StrPT";
        c.codes[4] = "Record 02 per UNEBA";
    } else if (key == "TEAM SYSTEM") {
        c.codes[0] = "Codice per mensile";
        c.codes[2] = "Codice per LUL";
    }
    return c;
}

} // namespace

std::string noteLine(std::string_view field, std::string_view what) {
    // For example, "Tracciato" is padded with blanks to 22 characters and then followed by "-> "
    // and the text.
    return text::padRight(field, 22) + "-> " + std::string(what);
}

const std::vector<std::string_view>& noteKeys() {
    // The engine's list is fetched on the first call only; every later call returns the same
    // vector.
    static const std::vector<std::string_view> keys = engine::notesKeys();
    return keys;
}

namespace {

// A catalogue program without a writer produces a file only from the office's
// layout file; a spreadsheet program's layout file describes its worksheet.
void addLayoutLines(std::string_view program, std::vector<std::string>& lines) {
    static const shell::Catalogue catalogue = shell::Catalogue::builtIn();
    // A program not in the built-in catalogue gets no layout lines.
    if (!catalogue.find(program))
        return;
    // The spreadsheet test comes first, so a program that passes both tests gets only the
    // worksheet lines.
    if (layouts::spreadsheetProgram(program)) {
        lines.push_back(noteLine("Tracciato", "foglio Excel, nessuno incluso: descriverlo in " +
                                                  std::string(layouts::kLayoutFolder) + "/" +
                                                  layouts::layoutFileName(program) +
                                                  " (format = \"xlsx\") nella cartella "
                                                  "dell'installazione"));
        lines.push_back(noteLine("Formato del tracciato", std::string(layouts::kLayoutDocs)));
    } else if (layouts::openProgram(program)) {
        lines.push_back(noteLine("Tracciato", "nessuno incluso: descriverlo in " +
                                                  std::string(layouts::kLayoutFolder) + "/" +
                                                  layouts::layoutFileName(program) +
                                                  " nella cartella dell'installazione"));
        lines.push_back(
            noteLine("Formato del tracciato", std::string(layouts::kLayoutDocs) +
                                                  "; modello: quilvarte-cli layout template"));
    }
}

} // namespace

ConfigurationNotes notesFor(std::string_view program) {
    ConfigurationNotes notes;
    notes.key = std::string(engine::notesKeyOf(program));
    for (const auto& [field, what] : engine::configurationNotesFor(program))
        notes.lines.push_back(noteLine(field, what));
    notes.captions = captionsFor(notes.key);
    // Captions depend only on the key, so an unmatched program keeps the defaults, and the layout
    // lines always follow the engine's notes.
    addLayoutLines(program, notes.lines);
    return notes;
}

} // namespace quilvarte::gui
