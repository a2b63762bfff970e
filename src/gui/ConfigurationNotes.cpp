#include "ConfigurationNotes.h"

#include "layouts/LayoutFile.h"
#include "layouts/ProgramFiles.h"
#include "shell/Catalogue.h"
#include "text/Utf8.h"

#include <utility>

namespace quilvarte::gui {
namespace {

using Line = std::pair<std::string_view, std::string_view>;

struct KeyNotes {
    std::string_view key;
    std::vector<Line> lines;
};

// Field names are captions of the editor and of the conversion tab, so the operator
// finds the field the line speaks of. The notes of SEAC, INAZ, ZUCCHETTI and
// TEAM SYSTEM are the ones the offices have always had; the others say the same
// kind of thing for their programs.
const std::vector<KeyNotes>& notesTable() {
    static const std::vector<KeyNotes> table{
        {"PAYUP",
         {{"Codice per Paghe", "Codice azienda PayUP"},
          {"Cod. Meccanografico", "Matricola dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"CENTRO PAGHE CALENDARIO",
         {{"Codice per Paghe", "Codice ditta Centro Paghe"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 3", "Causale del calendario giornaliero"}}},
        {"DYLOG",
         {{"Codice per Paghe", "Azienda su Paghe 0001+azienda(4crt) tot 8crt"},
          {"Cod. Meccanografico", "Dipendente 4crt numerico"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"CRONOS11",
         {{"Codice per Paghe", "Codice ditta Cronos"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"WINPAGHE",
         {{"Codice per Paghe", "Codice ditta WinPaghe"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"SEAC",
         {{"Codice per Paghe", "Ufficio+settore+impresa+ditta 11crt (uuuusiiiidd)"},
          {"Cod. Meccanografico", "Reparto+Dipendente 5crt (rrddd)"},
          {"Cod. Paghe 1", "Cod. per Cedolino mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"VUSKEL",
         {{"Codice per Paghe", "Codice ditta Vuskel"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"SIPAG",
         {{"Codice per Paghe", "Codice ditta Sipag"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"STP25",
         {{"Codice per Paghe", "Codice ditta SCT"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"INAZ",
         {{"Cod. Meccanografico", "Codice Dipendente"},
          {"Cod. Meccanografico 2", "Codice Dipendente9"},
          {"Cod. Paghe 1", "Cod. per mensile"},
          {"Cod. Paghe 2", "1 per gestione lungo periodo"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"},
          {"Cod. Paghe 4", "Cod. per LUL giornaliero"}}},
        {"PAGHEFORZA3",
         {{"Codice per Paghe", "Codice ditta Forza 3"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"CSS",
         {{"Codice per Paghe", "Codice ditta CSS"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"OSRA",
         {{"Codice per Paghe", "Codice ditta OSRA"},
          {"Filiale", "Codice filiale OSRA"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Cod. per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"GPSTAR",
         {{"Codice per Paghe", "Codice ditta GPSTAR"},
          {"Cod. Meccanografico 2", "Codice dipendente 5crt numerico"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"ZUCCHETTI",
         {{"Cod. Meccanografico 2", "Codice paghe + n. rapporto"},
          {"Cod. Paghe 1", "Cod. per record 02"},
          {"Cod. Paghe 3", "Cod. per elaborazione giornaliero"},
          {"Cod. Paghe 4", "Elab GG per Venerdì e StrPT"},
          {"Cod. Paghe 5", "Record 02 per UNEBA"}}},
        {"STP-WIN",
         {{"Codice per Paghe", "Codice ditta SCT"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"IPSOA",
         {{"Codice per Paghe", "Codice ditta IPSOA"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"CENTRO PAGHE",
         {{"Codice per Paghe", "Codice ditta Centro Paghe"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"INFOCOM",
         {{"Codice per Paghe", "Codice ditta Infocom"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"ANTEX",
         {{"Codice per Paghe", "Codice ditta Antex"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"CARTO",
         {{"Codice per Paghe", "Codice azienda CARTO"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"CLEOS",
         {{"Codice per Paghe", "Codice ditta Cleos"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"FMVSEP",
         {{"Codice per Paghe", "Codice ditta Data Service"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"FMVORA",
         {{"Codice per Paghe", "Codice ditta Data Service"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce oraria"}}},
        {"GISPAGHE",
         {{"Codice per Paghe", "Codice ditta GisPaghe"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"PAGELLA",
         {{"Codice per Paghe", "Codice ditta Pagella"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"SISTEMI",
         {{"Codice per Paghe", "Codice ditta Sistemi"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"CLSYSTEM",
         {{"Codice per Paghe", "Codice ditta CL System"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"CONSOFT",
         {{"Codice per Paghe", "Codice ditta Consoft"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"ISC",
         {{"Codice per Paghe", "Codice ditta ISC"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"TALENTO",
         {{"Codice per Paghe", "Codice azienda Talento"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"RIL.123",
         {{"Codice per Paghe", "Codice ditta Geril"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
        {"TEAM SYSTEM",
         {{"CodiceMeccano", "Cod. dipendente paghe"},
          {"Cod. Paghe 1", "Cod. per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"TEAMSYSTEM480",
         {{"CodiceMeccano", "Ditta+filiale+dipendente"},
          {"Cod. Paghe 1", "Cod. per mensile"},
          {"Cod. Paghe 3", "Cod. per LUL giornaliero"}}},
        {"SIWEB",
         {{"Codice per Paghe", "Codice ditta SiWeb"},
          {"Cod. Meccanografico", "Codice dipendente"},
          {"Cod. Paghe 1", "Voce per mensile"}}},
    };
    return table;
}

// The editor's code fields retitled for the programs whose codes mean something
// fixed. SEAC and INAZ are the offices' own; ZUCCHETTI and TEAM SYSTEM follow
// their notes, so the field says what its note says.
EditorCaptions captionsFor(std::string_view key) {
    EditorCaptions c;
    if (key == "SEAC") {
        c.codes[0] = "Codice per cedolini";
        c.codes[1] = "Lungo periodo";
        c.codes[2] = "Codice per LUL";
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
    return text::padRight(field, 22) + "-> " + std::string(what);
}

const std::vector<std::string_view>& noteKeys() {
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> k;
        for (const auto& n : notesTable())
            k.push_back(n.key);
        return k;
    }();
    return keys;
}

namespace {

// A catalogue program without a writer produces a file only from the office's
// layout file; a spreadsheet program's layout file describes its worksheet.
void addLayoutLines(std::string_view program, std::vector<std::string>& lines) {
    static const shell::Catalogue catalogue = shell::Catalogue::builtIn();
    if (!catalogue.find(program))
        return;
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
    const std::string name = text::toUpper(program);
    ConfigurationNotes notes;
    for (const auto& n : notesTable()) {
        if (name.find(n.key) == std::string::npos)
            continue;
        notes.key = std::string(n.key);
        for (const auto& [field, what] : n.lines)
            notes.lines.push_back(noteLine(field, what));
        notes.captions = captionsFor(n.key);
        addLayoutLines(program, notes.lines);
        return notes;
    }
    notes.lines.push_back(noteLine("Cod. Paghe 3", "Cod. per LUL giornaliero"));
    addLayoutLines(program, notes.lines);
    return notes;
}

} // namespace quilvarte::gui
