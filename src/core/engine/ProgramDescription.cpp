/*
 * Answers questions about a payroll program's description: which customer variant applies, and
 * which import rules, output stream, caption and table file a run gets. It also gives the
 * configuration notes to show the office. Each answer starts from the program's own settings and
 * lets the first CustomerVariant matching the run's customer override a name, rule or caption. The
 * notes come from the program's own notes, or else from a built-in table matched by a key found in
 * the uppercased program name, or else from a default. They are then trimmed to the code columns
 * the writer declares it reads and completed with the usual meaning of any read column they omit.
 */
#include "engine/ProgramDescription.h"

#include "engine/WriterRegistry.h"
#include "text/Utf8.h"

#include <array>

namespace quilvarte::engine {

// Linear search: when two variants share a customer the first in the list is used, and nullptr
// means the program's defaults apply.
const CustomerVariant* ProgramDescription::variantFor(std::int64_t customer) const {
    for (const auto& v : variants)
        if (v.customer == customer)
            return &v;
    return nullptr;
}

ImportRules ProgramDescription::importRules(std::int64_t customer) const {
    const CustomerVariant* v = variantFor(customer);
    // A variant without its own import rules falls back to the program's.
    return v && v->import ? *v->import : import;
}

std::optional<StreamOutputSpec> streamOutputOf(const ProgramDescription& program,
                                               const RunFacts& run) {
    // A program without a stream file has no stream output.
    if (!program.stream)
        return std::nullopt;
    const StreamFile& s = *program.stream;
    // The name is chosen by priority, lowest first: the run file when the stream has no name, then
    // the stream's name, then the second-run name on a second run. The customer variant's stream
    // name wins over all of them.
    std::string_view name = s.name.empty() ? run.runFile : s.name;
    if (run.secondRun && !s.secondRunName.empty())
        name = s.secondRunName;
    if (const CustomerVariant* v = program.variantFor(run.customer); v && !v->streamName.empty())
        name = v->streamName;
    // Append is used only when the stream allows it and the run asks for it; otherwise the
    // stream's own mode applies.
    const OpenMode mode = s.appendsWhenAsked && run.append ? OpenMode::Append : s.mode;
    return StreamOutputSpec{std::string(name), mode, s.recordLength, std::string(s.pairedName)};
}

std::optional<std::string> captionOf(const ProgramDescription& program, const RunFacts& run) {
    // A variant may change the caption rule but not its texts, which always come from the program.
    CaptionRule rule = program.caption.rule;
    if (const CustomerVariant* v = program.variantFor(run.customer); v && v->caption)
        rule = *v->caption;
    switch (rule) {
    case CaptionRule::Unchanged:
        return std::nullopt;
    case CaptionRule::Text:
        return std::string(run.secondRun && !program.caption.secondRunText.empty()
                               ? program.caption.secondRunText
                               : program.caption.text);
    case CaptionRule::RunFile:
        return std::string(run.runFile);
    case CaptionRule::RunFileShort:
        // The caption shows "..." followed by the last 40 characters of the run file.
        return "..." + std::string(text::right(run.runFile, 40));
    case CaptionRule::DailyWorkbook: {
        // The name comes from the spreadsheet writer; without it the caption stays.
        const std::size_t n = text::charCount(run.runFile);
        if (n < 4)
            return std::nullopt;
        return std::string(text::left(run.runFile, n - 4)) + "-giornate.xls";
    }
    }
    // Reached only for a rule value outside the listed cases.
    return std::nullopt;
}

std::optional<TableFile> tableFileOf(const ProgramDescription& program, std::int64_t customer) {
    if (!program.table)
        return std::nullopt;
    // A copy, so the variant's name never alters the program's description.
    TableFile file = *program.table;
    if (const CustomerVariant* v = program.variantFor(customer); v && !v->tableName.empty())
        file.name = v->tableName;
    return file;
}

// These captions are also the names note lines use; columnAskedFor compares them text for text.
std::string_view codeColumnCaption(CodeColumn column) {
    switch (column) {
    case CodicePaghe:
        return "Cod. Paghe 1";
    case CodicePaghe3:
        return "Cod. Paghe 3";
    case CodicePaghe4:
        return "Cod. Paghe 4";
    case CodicePaghe5:
        return "Cod. Paghe 5";
    case CodiceOperaio:
        return "Cod. Operaio";
    }
    return {};
}

namespace {

// A key to search for in program names, and the note lines shown for programs whose name contains
// it.
struct KeyNotes {
    std::string_view key;
    std::vector<NoteLine> lines;
};

// Field names are captions of the editor and of the conversion tab, so the operator
// finds the field the line speaks of. The notes of SEAC, INAZ, ZUCCHETTI and
// TEAM SYSTEM are the ones the offices have always had; the others say the same
// kind of thing for their programs. A program whose name holds a key takes its
// notes, less the codes its writer does not read.
const std::vector<KeyNotes>& keyNotes() {
    // Built on the first call and kept for the rest of the run. Order matters: keyNotesOf takes
    // the first key contained in the name, so a key that contains a shorter one must come before
    // it, as the two keys sharing a prefix here do. Lines that name fields other than codes 1, 3,
    // 4 and 5 are never filtered out by configurationNotesOf.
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

const KeyNotes* keyNotesOf(std::string_view program) {
    // Matching is by substring on the uppercased name, so keys must be written in upper case;
    // nullptr means no key occurs in the name.
    const std::string name = text::toUpper(program);
    for (const auto& n : keyNotes())
        if (name.find(n.key) != std::string::npos)
            return &n;
    return nullptr;
}

// Without a key, the one code every daily writer reads.
const std::vector<NoteLine> kDefaultNotes{{"Cod. Paghe 3", "Cod. per LUL giornaliero"}};

// What codes 1 and 3 usually hold, for a writer that reads one its notes leave out.
const std::vector<NoteLine> kUsualCodeNotes{{"Cod. Paghe 1", "Voce per mensile"},
                                            {"Cod. Paghe 3", "Cod. per LUL giornaliero"}};

// The code column a note line asks for, or 0 for a line about another field.
unsigned columnAskedFor(const NoteLine& line) {
    // Only codes 1, 3, 4 and 5 are matched: a line naming "Cod. Paghe 2" or "Cod. Operaio" yields
    // 0 and is treated as being about another field.
    for (CodeColumn c : {CodicePaghe, CodicePaghe3, CodicePaghe4, CodicePaghe5})
        if (line.field == codeColumnCaption(c))
            return c;
    return 0;
}

} // namespace

std::vector<NoteLine> configurationNotesOf(const ProgramDescription& program) {
    const KeyNotes* key = keyNotesOf(program.name);
    // Source priority: the program's own notes when it has any, then the key table, then the
    // default line.
    const std::vector<NoteLine>& lines = !program.notes.empty() ? program.notes
                                         : key                  ? key->lines
                                                                : kDefaultNotes;
    // A writer that declares its code columns reads no other: a line asking for
    // one of those would have the office fill a code that never reaches the file.
    const unsigned read = program.reads.codes | program.reads.workerCodes;
    std::vector<NoteLine> out;
    unsigned asked = 0;
    for (const auto& line : lines) {
        const unsigned column = columnAskedFor(line);
        // Example: read holds code 3 only; a line for "Cod. Paghe 1" is dropped, while a line for
        // "Cod. Paghe 3" or for "Cod. Meccanografico" is kept.
        if (read != 0 && column != 0 && (read & column) == 0)
            continue;
        // asked records the code columns covered by the kept lines, and lines about other fields
        // add 0. With read holding codes 1 and 3 and only the default code 3 line kept, the usual
        // code 1 line is appended after it.
        asked |= column;
        out.push_back(line);
    }
    // The monthly or daily code that the writer reads and the notes leave out is
    // asked for with its usual meaning: without it the office would not know to
    // fill it.
    for (const auto& usual : kUsualCodeNotes)
        if ((read & columnAskedFor(usual)) != 0 && (asked & columnAskedFor(usual)) == 0)
            out.push_back(usual);
    return out;
}

std::vector<NoteLine> configurationNotesFor(std::string_view program) {
    // A described program gets filtered notes; any other name gets the key table's lines or the
    // default line, unfiltered.
    if (const ProgramDescription* d = describedProgram(program))
        return configurationNotesOf(*d);
    const KeyNotes* key = keyNotesOf(program);
    return key ? key->lines : kDefaultNotes;
}

std::string_view notesKeyOf(std::string_view program) {
    const KeyNotes* key = keyNotesOf(program);
    // Empty view when no key occurs in the name.
    return key ? key->key : std::string_view{};
}

std::vector<std::string_view> notesKeys() {
    // Keys in table order, which is the order keyNotesOf tries them.
    std::vector<std::string_view> keys;
    for (const auto& n : keyNotes())
        keys.push_back(n.key);
    return keys;
}

} // namespace quilvarte::engine
