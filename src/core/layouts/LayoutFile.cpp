/*
 * Turns the TOML text of an output layout into a Layout, checking every table and key as it goes.
 * The first problem throws LayoutError, naming the source, the TOML line and the dotted key.
 * Reader wraps toml++ lookups into typed reads that give nothing for an absent key and fail on a
 * wrong type, value or range. LayoutReader walks the root in a fixed order and tracks the each of
 * the field and the group of the record being read. readLayout loads a file within a size limit;
 * the remaining free functions check file names, pick body records and list the names sources may
 * use.
 */
#include "layouts/LayoutFile.h"

#include "engine/Formatting.h"
#include "layouts/LayoutSources.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <toml++/toml.h>

namespace quilvarte::layouts {
namespace {

using namespace std::string_view_literals;

// The most fields in a record, and the most entries in the variables list of a kind or of
// each_variables; a choice's variables list has no such limit.
constexpr std::size_t kMaxFields = 500;
// Counted in characters, not bytes, since readFile measures the separator with charCount.
constexpr std::size_t kMaxSeparator = 16;
// Compared with the name's size in bytes by plainFileName.
constexpr std::size_t kMaxFileName = 255;
// Excel's limits: a column is at most 255 characters wide, a number format code
// at most 255 characters long, a sheet name 31 characters.
constexpr std::size_t kMaxColumnWidth = 255;
constexpr std::size_t kMaxExcelFormat = 255;
constexpr std::size_t kMaxSheetName = 31;
// The most header or trailer lines, and record kinds, a layout may describe.
constexpr std::size_t kMaxRecords = 50;

// The conversion modes of the variable list that a layout may name.
constexpr std::string_view kNamedModes[] = {"DaOreAOre",
                                            "DaOreAOreLul",
                                            "DaGiorniAGiorni",
                                            "DaGiorniAGiorniLul",
                                            "DaGiorniAOre",
                                            "DaOreAGiorni",
                                            "DaOreAGiorniTot",
                                            "DaOreAGiorniLul",
                                            "DaMinutiAOreLul",
                                            "3.2",
                                            "32",
                                            "22",
                                            "2.2"};

// The date formats a date field may name. choice matches the text exactly, so "MESE AAAA" and
// "MESE" are different tokens, and the field keeps the token's text rather than its index.
constexpr std::string_view kDateTokens[] = {
    "GGMMAAAA", "GGMMAA",     "AAAAMMGG", "AAMMGG", "SAAMMGG", "GG/MM/AAAA", "AAAAMM",   "MMGG",
    "MM",       "AAAA-MM-GG", "GG",       "G",      "AAAA",    "MESE",       "MESE AAAA"};
// The tokens that carry a whole date: a worksheet's date cell needs day, month and year.
constexpr std::string_view kWholeDateTokens[] = {"GGMMAAAA", "GGMMAA",     "AAAAMMGG",  "AAMMGG",
                                                 "SAAMMGG",  "GG/MM/AAAA", "AAAA-MM-GG"};

// Each name in double quotes, joined by a comma and a blank: {lf, none} gives "lf", "none". An
// empty range gives an empty text.
template <class Range> std::string listOf(const Range& names) {
    std::string out;
    for (std::string_view n : names)
        out += (out.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return out;
}

// Position of the first exact, case-sensitive match, so that choice can pick the enum value at the
// same index of a parallel array; nothing when the name is absent.
template <class Range> std::optional<std::size_t> indexOf(const Range& names, std::string_view n) {
    std::size_t i = 0;
    for (std::string_view x : names) {
        if (x == n)
            return i;
        ++i;
    }
    return std::nullopt;
}

// The name of each table entry, in table order. A position that indexOf finds in the result is
// therefore also the entry's position in the table, which is what member() stores.
template <class Table> std::vector<std::string_view> namesOf(const Table& t) {
    std::vector<std::string_view> out;
    for (const auto& m : t)
        out.push_back(m.name);
    return out;
}

// What a record is: the body; a record of each employee, which has no row; or a
// header or trailer of the file, which have no employee or row.
enum class Part { Header, Employee, Body, EmployeeTrailer, Trailer };

// Typed access to a TOML table for one source. Each reader gives nothing (or nullptr) when the key
// is absent and throws through fail when the key is present with the wrong type, value or range,
// so a caller only has to handle absence.
class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    [[noreturn]] void fail(const toml::node* node, std::string_view key,
                           std::string_view what) const {
        std::string where = source_;
        if (node && node->source().begin.line)
            where += ", riga " + std::to_string(node->source().begin.line);
        if (!key.empty())
            where += ", " + std::string(key);
        throw LayoutError(where + ": " + std::string(what));
    }
    // The same prefix as fail's, kept on a field so that a later message about the field can point
    // back to where it was written.
    std::string where(const toml::node& node, std::string_view key) const {
        return source_ + ", riga " + std::to_string(node.source().begin.line) + ", " +
               std::string(key);
    }

    void onlyKeys(const toml::table& t, std::string_view path,
                  std::initializer_list<std::string_view> allowed) const {
        onlyKeysOf(t, path, std::vector<std::string_view>(allowed));
    }
    // Any key of the table that is missing from allowed fails at that key's own line, and the
    // message lists every allowed name.
    template <class Range>
    void onlyKeysOf(const toml::table& t, std::string_view path, const Range& allowed) const {
        for (const auto& [k, v] : t) {
            if (std::find(allowed.begin(), allowed.end(), k.str()) == allowed.end())
                fail(&v, join(path, k.str()), "chiave sconosciuta; ammesse: " + listOf(allowed));
        }
    }

    // Dotted path of a key: join("file", "name") is "file.name", and join("", "file") is "file".
    static std::string join(std::string_view path, std::string_view key) {
        return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
    }

    // Only a quoted string is accepted. Its length is limited in characters through charCount, so
    // a multibyte character counts once.
    std::optional<std::string> text(const toml::table& t, std::string_view path,
                                    std::string_view key) const {
        const toml::node* n = t.get(key);
        if (!n)
            return std::nullopt;
        if (!n->is_string())
            fail(n, join(path, key), "deve essere un testo tra virgolette");
        std::string v = n->as_string()->get();
        if (text::charCount(v) > kMaxRecordChars)
            fail(n, join(path, key),
                 "testo troppo lungo (al massimo " + std::to_string(kMaxRecordChars) + ")");
        return v;
    }

    // The index of the text within allowed: with {"crlf", "lf", "none"}, "lf" gives 1. A text
    // outside the list fails, and the message shows the list.
    template <class Range>
    std::optional<std::size_t> choice(const toml::table& t, std::string_view path,
                                      std::string_view key, const Range& allowed) const {
        auto v = text(t, path, key);
        if (!v)
            return std::nullopt;
        auto i = indexOf(allowed, *v);
        if (!i)
            fail(t.get(key), join(path, key),
                 "valore \"" + *v + "\" non ammesso; ammessi: " + listOf(allowed));
        return i;
    }

    // Both bounds are inclusive; a float or a quoted number is refused, not converted.
    std::optional<std::int64_t> integer(const toml::table& t, std::string_view path,
                                        std::string_view key, std::int64_t min,
                                        std::int64_t max) const {
        const toml::node* n = t.get(key);
        if (!n)
            return std::nullopt;
        if (!n->is_integer())
            fail(n, join(path, key), "deve essere un numero intero");
        std::int64_t v = n->as_integer()->get();
        if (v < min || v > max)
            fail(n, join(path, key),
                 "deve essere tra " + std::to_string(min) + " e " + std::to_string(max));
        return v;
    }

    std::optional<bool> boolean(const toml::table& t, std::string_view path,
                                std::string_view key) const {
        const toml::node* n = t.get(key);
        if (!n)
            return std::nullopt;
        if (!n->is_boolean())
            fail(n, join(path, key), "deve essere true o false");
        return n->as_boolean()->get();
    }

    // A nested table, or nullptr when absent; any other kind of node under that key, an array of
    // tables included, fails.
    const toml::table* table(const toml::table& t, std::string_view path,
                             std::string_view key) const {
        const toml::node* n = t.get(key);
        if (!n)
            return nullptr;
        if (!n->is_table())
            fail(n, join(path, key), "deve essere una tabella [" + join(path, key) + "]");
        return n->as_table();
    }

    const std::string& source() const { return source_; }

private:
    std::string source_;
};

class LayoutReader {
public:
    LayoutReader(const Reader& r, Layout& layout) : r_(r), layout_(layout) {}

    // The order matters. [file] comes first, since format and separator decide which records are
    // fixed-width or worksheet rows. [loop] precedes the records, whose group, kind and each
    // checks read the loop. The body precedes the employee trailers and trailers, whose
    // field_total looks up body fields. [sheet] comes last, because header = true copies the
    // record's field names.
    void read(const toml::table& root) {
        r_.onlyKeys(root, "",
                    {"file", "loop", "header", "employee_header", "record", "kind",
                     "employee_trailer", "trailer", "sheet"});
        if (const auto* f = r_.table(root, "", "file"))
            readFile(*f);
        if (const auto* l = r_.table(root, "", "loop"))
            readLoop(*l);
        layout_.headers = readRecords(root, "header", Part::Header);
        layout_.employeeHeaders = readRecords(root, "employee_header", Part::Employee);
        readBody(root);
        layout_.employeeTrailers = readRecords(root, "employee_trailer", Part::EmployeeTrailer);
        layout_.trailers = readRecords(root, "trailer", Part::Trailer);
        readSheet(root);
    }

private:
    // The format is read first so that a workbook refuses the text-file keys. mode is read before
    // record_length and line_end, whose checks depend on it.
    void readFile(const toml::table& f) {
        r_.onlyKeys(f, "file",
                    {"name", "mode", "record_length", "line_end", "encoding", "separator", "format",
                     "last_line_end"});
        FileSpec& spec = layout_.file;
        readFileFormat(f);
        if (auto name = r_.text(f, "file", "name")) {
            if (!plainFileName(*name))
                r_.fail(f.get("name"), "file.name",
                        "\"" + *name +
                            "\" non è un semplice nome di file: niente cartelle, \"..\", \"/\", "
                            "\"\\\" o \":\"; il file si crea nella cartella di uscita");
            // A workbook's name must also end in .xlsx as workbookFileName judges it; a text
            // file's name only has to be plain.
            if (spec.format == FileFormat::Xlsx && !workbookFileName(*name))
                r_.fail(f.get("name"), "file.name",
                        "\"" + *name + "\": il nome di una cartella Excel finisce in \".xlsx\"");
            spec.name = *name;
        }
        // "records" maps to OpenMode::Random, the fixed-length record mode that needs
        // record_length.
        if (auto mode =
                r_.choice(f, "file", "mode", std::array{"output"sv, "append"sv, "records"sv}))
            spec.mode = std::array{engine::OpenMode::Output, engine::OpenMode::Append,
                                   engine::OpenMode::Random}[*mode];
        // record_length is refused only when a mode other than "records" is given; with no mode at
        // all it is kept.
        if (auto len = r_.integer(f, "file", "record_length", 1,
                                  static_cast<std::int64_t>(kMaxRecordChars))) {
            if (spec.mode && *spec.mode != engine::OpenMode::Random)
                r_.fail(f.get("record_length"), "file.record_length",
                        "vale solo con mode = \"records\" (record a lunghezza fissa)");
            spec.recordLength = static_cast<std::size_t>(*len);
        }
        // Checked after record_length has been read, whatever order the keys have in the text.
        if (spec.mode == engine::OpenMode::Random && !spec.recordLength)
            r_.fail(f.get("mode"), "file.mode",
                    "mode = \"records\" richiede record_length, la lunghezza di ogni record");
        if (auto end = r_.choice(f, "file", "line_end", std::array{"crlf"sv, "lf"sv, "none"sv}))
            spec.lineEnd = std::array{LineEnd::CrLf, LineEnd::Lf, LineEnd::None}[*end];
        // A line_end other than "none" conflicts with fixed-length records; an absent line_end
        // passes.
        if (spec.mode == engine::OpenMode::Random && spec.lineEnd && *spec.lineEnd != LineEnd::None)
            r_.fail(f.get("line_end"), "file.line_end",
                    "i record a lunghezza fissa si susseguono senza fine riga: usare \"none\"");
        if (auto last = r_.boolean(f, "file", "last_line_end")) {
            const toml::node* at = f.get("last_line_end");
            // The optional lineEnd is compared as written, so with no line_end given only mode =
            // "records" fails here.
            if (spec.mode == engine::OpenMode::Random || spec.lineEnd == LineEnd::None)
                r_.fail(at, "file.last_line_end", "vale solo per righe con fine riga");
            // The next run would write its first line on the end of this one's last.
            if (!*last && spec.mode == engine::OpenMode::Append)
                r_.fail(at, "file.last_line_end",
                        "un file aggiunto in coda (mode = \"append\") chiude ogni riga");
            spec.lastLineEnd = *last;
        }
        // Index 0 is windows-1252, index 1 is utf-8.
        if (auto enc = r_.choice(f, "file", "encoding", std::array{"windows-1252"sv, "utf-8"sv}))
            spec.encoding =
                *enc == 0 ? engine::OutputEncoding::Windows1252 : engine::OutputEncoding::Utf8;
        // Between 1 and 16 characters and without CR or LF. Once set, the separator is also
        // refused inside constants, prefixes and thousands separators by checkWrittenText, because
        // the records are read after this.
        if (auto sep = r_.text(f, "file", "separator")) {
            if (sep->empty() || text::charCount(*sep) > kMaxSeparator)
                r_.fail(f.get("separator"), "file.separator",
                        "il separatore va da 1 a " + std::to_string(kMaxSeparator) + " caratteri");
            if (sep->find_first_of("\r\n") != std::string::npos)
                r_.fail(f.get("separator"), "file.separator",
                        "un separatore non va a capo: le righe ne uscirebbero spezzate");
            spec.separator = *sep;
        }
    }

    // over is read before first_variables so that the days check sees this table's choice. Each
    // first variable is an integer from 0 to 200, kept in the order written.
    void readLoop(const toml::table& l) {
        r_.onlyKeys(l, "loop", {"over", "first_variables", "skip_when_empty"});
        if (auto over = r_.choice(l, "loop", "over",
                                  std::array{"rows"sv, "days"sv, "totals"sv, "employees"sv}))
            layout_.loop = std::array{Loop::Rows, Loop::Days, Loop::Totals, Loop::Employees}[*over];
        if (const toml::node* n = l.get("first_variables")) {
            if (layout_.loop != Loop::Days)
                r_.fail(n, "loop.first_variables", "vale solo con over = \"days\"");
            const toml::array* a = n->as_array();
            if (!a)
                r_.fail(n, "loop.first_variables", "deve essere un elenco di variabili: [51, 52]");
            for (const auto& v : *a) {
                if (!v.is_integer() || v.as_integer()->get() < 0 || v.as_integer()->get() > 200)
                    r_.fail(&v, "loop.first_variables",
                            "ogni variabile è un numero intero da 0 a 200");
                layout_.firstVariables.push_back(static_cast<int>(v.as_integer()->get()));
            }
        }
        // skip_when_empty names one of codeNames() and stores its index. each = "code" fields
        // later require it and compare their code source with it.
        if (auto code = r_.choice(l, "loop", "skip_when_empty", codeNames()))
            layout_.skipEmpty = *code;
    }

    // A level of records: one table ([header]) or several lines ([[header]]).
    std::vector<Record> readRecords(const toml::table& root, std::string_view key, Part part) {
        // An absent level gives no records. In messages the entries of an array are named key[1],
        // key[2] and so on, counting from 1.
        std::vector<Record> records;
        const toml::node* n = root.get(key);
        if (!n)
            return records;
        // A workbook has only record rows, so employee headers and trailers are refused here;
        // plain headers and trailers are refused later by readSheet.
        if (layout_.file.format == FileFormat::Xlsx &&
            (part == Part::Employee || part == Part::EmployeeTrailer))
            r_.fail(n, key, "una cartella Excel ha solo le righe dei record");
        if (const toml::table* t = n->as_table()) {
            records.push_back(readRecord(*t, key, part, false));
            return records;
        }
        const toml::array* a = n->as_array();
        // An empty array, an array of plain values or any other type is refused, and the message
        // gives the two accepted spellings.
        if (!a || !a->is_array_of_tables() || a->empty())
            r_.fail(n, key,
                    "si scrive come tabella [" + std::string(key) + "] o come righe [[" +
                        std::string(key) + "]]");
        if (a->size() > kMaxRecords)
            r_.fail(n, key, "troppe righe (al massimo " + std::to_string(kMaxRecords) + ")");
        for (std::size_t i = 0; i < a->size(); ++i)
            records.push_back(readRecord(*a->get(i)->as_table(),
                                         std::string(key) + "[" + std::to_string(i + 1) + "]", part,
                                         false));
        return records;
    }

    // The records written for rows: one [record], or kinds chosen by the variable.
    void readBody(const toml::table& root) {
        const auto* body = root.get("record");
        const auto* kinds = root.get("kind");
        // Exactly one of [record] and [[kind]] must be present.
        if (body && kinds)
            r_.fail(kinds, "kind",
                    "[record] e [[kind]] si escludono: un solo record, o un tipo di record per "
                    "gruppo di variabili");
        if (!kinds) {
            if (!body)
                r_.fail(nullptr, "record",
                        "manca la tabella [record] con i campi del record ([[record.field]])");
            // An array [[record]] is refused, because the single body is one table.
            if (!body->is_table())
                r_.fail(body, "record", "deve essere una tabella [record]");
            layout_.record = readRecord(*body->as_table(), "record", Part::Body, false);
            return;
        }
        const toml::array* a = kinds->as_array();
        if (!a || !a->is_array_of_tables() || a->empty())
            r_.fail(kinds, "kind", "i tipi di record si scrivono come tabelle [[kind]]");
        // Kinds are limited to 50, are refused with the totals and employees loops, and are
        // refused in a workbook.
        if (a->size() > kMaxRecords)
            r_.fail(kinds, "kind",
                    "troppi tipi di record (al massimo " + std::to_string(kMaxRecords) + ")");
        if (layout_.loop == Loop::Totals || layout_.loop == Loop::Employees)
            r_.fail(kinds, "kind", "i tipi di record valgono con over = \"rows\" o \"days\"");
        if (layout_.file.format == FileFormat::Xlsx)
            r_.fail(kinds, "kind", "una cartella Excel ha un solo record: [record]");
        // Each new kind's ranges are compared with every earlier kind's. For example, kind[1] with
        // [100, 128] and kind[2] with [120] overlap, since 100 <= 120 and 120 <= 128, so kind[2]
        // fails.
        for (std::size_t i = 0; i < a->size(); ++i) {
            const std::string key = "kind[" + std::to_string(i + 1) + "]";
            const toml::table& t = *a->get(i)->as_table();
            Record kind = readRecord(t, key, Part::Body, true);
            // A row goes to one kind only: overlapping lists would leave it to chance.
            for (std::size_t k = 0; k < layout_.kinds.size(); ++k)
                for (const auto& [from, to] : kind.variables)
                    for (const auto& [otherFrom, otherTo] : layout_.kinds[k].variables)
                        if (from <= otherTo && otherFrom <= to)
                            r_.fail(t.get("variables"), key + ".variables",
                                    "una variabile è già di kind[" + std::to_string(k + 1) +
                                        "]: ogni variabile ha un solo tipo di record");
            layout_.kinds.push_back(std::move(kind));
        }
    }

    // The allowed keys depend on what is read: a kind also takes name and variables, a body takes
    // group, and a header or trailer takes only length and fields. A kind's name is checked as
    // text but not kept.
    Record readRecord(const toml::table& t, std::string_view path, Part part, bool kind) {
        if (kind)
            r_.onlyKeys(t, path, {"name", "variables", "group", "length", "field"});
        else if (part == Part::Body)
            r_.onlyKeys(t, path, {"group", "length", "field"});
        else
            r_.onlyKeys(t, path, {"length", "field"});
        Record record;
        if (kind) {
            r_.text(t, path, "name");
            if (!t.get("variables"))
                r_.fail(&t, Reader::join(path, "variables"),
                        "un tipo di record dice per quali variabili si scrive: variables = "
                        "[16, [100, 128]]");
            record.variables = readVariables(t, std::string(path), "variables");
        }
        // group needs the rows or days loop, and "period" needs the days loop alone.
        if (auto g =
                r_.choice(t, path, "group", std::array{"row"sv, "day"sv, "period"sv, "month"sv})) {
            record.group = std::array{Group::Row, Group::Day, Group::Period, Group::Month}[*g];
            if (layout_.loop != Loop::Rows && layout_.loop != Loop::Days)
                r_.fail(t.get("group"), Reader::join(path, "group"),
                        "vale solo con over = \"rows\" o \"days\"");
            // A period joins consecutive days: the days loop gives them in order.
            if (record.group == Group::Period && layout_.loop != Loop::Days)
                r_.fail(t.get("group"), Reader::join(path, "group"),
                        "group = \"period\" vale solo con over = \"days\"");
        }
        // Kept for this record's fields, whose readValue and readDay decide by it. A header or
        // trailer cannot set group, so it leaves the record's default here.
        group_ = record.group;
        if (auto len =
                r_.integer(t, path, "length", 1, static_cast<std::int64_t>(kMaxRecordChars))) {
            // length applies only to fixed-width records, where it must be at least the total
            // width of the fields.
            if (!fixedWidth())
                r_.fail(t.get("length"), Reader::join(path, "length"),
                        "vale solo per un record a campi fissi (senza file.separator)");
            record.length = static_cast<std::size_t>(*len);
        }
        const toml::node* n = t.get("field");
        const std::string key = std::string(path) + ".field";
        if (!n)
            r_.fail(&t, key, "nessun campo: ogni campo è una tabella [[" + key + "]]");
        const toml::array* fields = n->as_array();
        if (!fields || !fields->is_array_of_tables())
            r_.fail(n, key, "i campi si scrivono come tabelle [[" + key + "]]");
        if (fields->size() > kMaxFields)
            r_.fail(n, key, "troppi campi (al massimo " + std::to_string(kMaxFields) + ")");
        // Running width of a fixed-width record. checkWidth has already failed any field without a
        // width, and all alternatives share the first one's width, so the first alternative stands
        // for the field. Widths 10, 20 and 5 make 35, which is refused with length = 30 or with
        // record_length = 30.
        std::size_t total = 0;
        bool fixed = fixedWidth();
        for (std::size_t i = 0; i < fields->size(); ++i) {
            const toml::table& f = *fields->get(i)->as_table();
            const std::string fieldKey = key + "[" + std::to_string(i + 1) + "]";
            record.fields.push_back(readField(f, fieldKey, part));
            if (fixed) {
                total += *record.fields.back().alternatives.front().format.width;
                if (total > kMaxRecordChars)
                    r_.fail(&f, fieldKey,
                            "il record supera " + std::to_string(kMaxRecordChars) + " caratteri");
            }
        }
        if (fixed && layout_.file.recordLength && total > *layout_.file.recordLength)
            r_.fail(n, key,
                    "i campi fanno " + std::to_string(total) +
                        " caratteri, più di record_length (" +
                        std::to_string(*layout_.file.recordLength) + ")");
        if (record.length && total > *record.length)
            r_.fail(t.get("length"), Reader::join(path, "length"),
                    "i campi fanno " + std::to_string(total) + " caratteri, più di length (" +
                        std::to_string(*record.length) + ")");
        return record;
    }

    // each is read before the value, because readValue uses each_ to decide which sources a cell
    // of a pivot line may have. The cell settings are read last, because a date cell checks the
    // alternatives already read.
    Field readField(const toml::table& f, const std::string& key, Part part) {
        Field field;
        field.where = r_.where(f, key);
        const toml::node* choose = f.get("choose");
        // A field's name is free text for the reader; a number written without
        // quotes stands for its digits, as layouts written before names were used
        // may have it.
        if (const toml::node* n = f.get("name"); n && n->is_integer())
            field.name = std::to_string(n->as_integer()->get());
        else
            field.name = r_.text(f, key, "name").value_or("");
        readEach(f, key, part, field);
        // Without choose, the field is one alternative with an empty condition, and every value,
        // format, cell and each key sits on the field itself.
        if (!choose) {
            std::vector<std::string_view> keys(kFieldKeys.begin(), kFieldKeys.end());
            keys.insert(keys.end(), kCellKeys.begin(), kCellKeys.end());
            keys.insert(keys.end(), {"each", "each_variables"});
            r_.onlyKeysOf(f, key, keys);
            FieldFormat format = readFormat(f, key, FieldFormat{});
            field.alternatives.push_back({{}, readValue(f, key, part), format});
            checkWidth(field.alternatives.back(), f, key);
            field.cell = readCell(f, key, field);
            return field;
        }
        // With choose, the field itself keeps only its name, the shared format keys, the cell
        // settings and each; the value keys belong to the alternatives.
        r_.onlyKeys(f, key,
                    {"name", "choose", "width", "align", "pad", "cut", "prefix", "cell",
                     "number_format", "date_format", "column_width", "each", "each_variables"});
        // Each alternative starts from this format and overrides only the keys it sets, so a width
        // given once on the field applies to all of them.
        const FieldFormat shared = readFormat(f, key, FieldFormat{});
        const toml::array* choices = choose->as_array();
        if (!choices || !choices->is_array_of_tables() || choices->empty())
            r_.fail(choose, key + ".choose",
                    "le alternative si scrivono come tabelle [[....field.choose]]");
        // Choosing needs a row to test, so alternatives are refused outside the body.
        if (part != Part::Body)
            r_.fail(choose, key + ".choose",
                    "un'intestazione o una coda non ha righe su cui scegliere");
        for (std::size_t i = 0; i < choices->size(); ++i) {
            const toml::table& c = *choices->get(i)->as_table();
            const std::string ckey = key + ".choose[" + std::to_string(i + 1) + "]";
            std::vector<std::string_view> keys(kFieldKeys.begin(), kFieldKeys.end());
            keys.push_back("sign");
            keys.push_back("variables");
            r_.onlyKeysOf(c, ckey, keys);
            Alternative alt{readCondition(c, ckey), readValue(c, ckey, part),
                            readFormat(c, ckey, shared)};
            checkWidth(alt, c, ckey);
            // Compared as optionals, so two alternatives that both have no width match.
            if (!field.alternatives.empty() &&
                alt.format.width != field.alternatives.front().format.width)
                r_.fail(&c, ckey, "ogni alternativa di un campo deve avere la stessa larghezza");
            field.alternatives.push_back(std::move(alt));
        }
        // The last alternative must have neither sign nor variables, so every row finds an
        // alternative.
        const Condition& last = field.alternatives.back().when;
        if (last.sign != Condition::Sign::Any || !last.variables.empty())
            r_.fail(&choices->back(), key + ".choose[" + std::to_string(choices->size()) + "]",
                    "l'ultima alternativa vale in ogni altro caso: senza sign né variables");
        field.cell = readCell(f, key, field);
        return field;
    }

    // The value and format keys, allowed both on a field and on each alternative; the cell keys
    // and each are added only on a field.
    static constexpr std::array<std::string_view, 20> kFieldKeys = {
        "name",       "source",
        "value",      "format",
        "day",        "variable",
        "convert",    "int_digits",
        "dec_digits", "decimal_separator",
        "centesimal", "width",
        "align",      "pad",
        "cut",        "prefix",
        "start",      "thousands_separator",
        "signed",     "of"};

    // A total of the numbers written in the record fields named `of`: they must
    // all be written with the same decimals, so that the digits add up exactly.
    void readFieldTotal(const toml::table& f, const std::string& key, FieldValue& v) {
        // of must be a non-empty name. Every field with that name counts, in every kind and every
        // alternative. None may be repeated by each. Each must be a converted result, without
        // prefix, with non-zero dec_digits under a conversion mode, and with the same dec_digits
        // and decimal_separator as the first one found.
        auto of = r_.text(f, key, "of");
        const toml::node* at = f.get("of") ? f.get("of") : &f;
        if (!of || of->empty())
            r_.fail(at, key + ".of", "field_total richiede of, il name dei campi da sommare");
        v.of = *of;
        const FieldValue* first = nullptr;
        for (const Record* record : layout_.bodies())
            for (const Field& field : record->fields) {
                if (field.name != v.of)
                    continue;
                if (field.each != Each::None)
                    r_.fail(at, key + ".of",
                            "\"" + v.of + "\" è ripetuto per giorno o per codice: non si somma");
                for (const Alternative& alt : field.alternatives) {
                    const FieldValue& summed = alt.value;
                    const bool number =
                        (summed.source == Source::Result || summed.source == Source::DayResult) &&
                        summed.conversion != Conversion::None;
                    const bool mode = summed.conversion == Conversion::VariableMode ||
                                      summed.conversion == Conversion::TotalsMode ||
                                      summed.conversion == Conversion::NamedMode;
                    if (!number || (mode && summed.decDigits == 0) || !alt.format.prefix.empty())
                        r_.fail(at, key + ".of",
                                "\"" + v.of +
                                    "\" non è sempre un risultato convertito con decimali fissi "
                                    "(convert, e dec_digits con una modalità), senza prefix: non "
                                    "si somma");
                    if (first && (summed.decDigits != first->decDigits ||
                                  summed.decimalSeparator != first->decimalSeparator))
                        r_.fail(at, key + ".of",
                                "i campi \"" + v.of +
                                    "\" non hanno tutti gli stessi decimali (dec_digits, "
                                    "decimal_separator)");
                    first = first ? first : &summed;
                }
            }
        // A name that matches no field at all is refused, so first is set from here on.
        if (!first)
            r_.fail(at, key + ".of", "nessun campo del record ha name = \"" + v.of + "\"");
        // The total is written with the decimals of what it sums, its sign before.
        v.decDigits = first->decDigits;
        v.decimalSeparator = first->decimalSeparator;
        v.sign = SignWritten::Before;
    }

    // A field repeated over the days of the month or the codes in use: a pivot
    // line of the employees loop, or its header.
    void readEach(const toml::table& f, const std::string& key, Part part, Field& field) {
        // Reset for every field, so a previous field's each never carries into this field's
        // sources.
        each_ = Each::None;
        const auto each = r_.choice(f, key, "each", std::array{"day"sv, "code"sv});
        if (!each) {
            if (const toml::node* n = f.get("each_variables"))
                r_.fail(n, key + ".each_variables", "vale solo con each");
            return;
        }
        const toml::node* at = f.get("each");
        // A repeated field needs the employees loop, a body or header record, and a delimited text
        // file.
        if (layout_.loop != Loop::Employees || (part != Part::Body && part != Part::Header))
            r_.fail(at, key + ".each",
                    "vale solo nel record e nell'intestazione di over = \"employees\"");
        if (layout_.file.separator.empty() || layout_.file.format != FileFormat::Text)
            r_.fail(at, key + ".each",
                    "vale solo in un file delimitato (file.separator): le celle sono tante "
                    "quanti i giorni o i codici");
        field.each = *each == 0 ? Each::Day : Each::Code;
        // A per-code field needs the code named by skip_when_empty.
        if (field.each == Each::Code && !layout_.skipEmpty)
            r_.fail(at, key + ".each",
                    "each = \"code\" vuole il codice delle voci: skip_when_empty in [loop]");
        // each_variables sums rows, so a header cannot have it.
        if (f.get("each_variables")) {
            if (part != Part::Body)
                r_.fail(f.get("each_variables"), key + ".each_variables",
                        "un'intestazione non somma righe");
            field.eachVariables = readVariables(f, key, "each_variables");
        }
        // Set only once every check has passed; readValue then reads the field's sources under it.
        each_ = field.each;
    }

    // Variables and inclusive ranges: [16, [100, 128]]. The lists of the new keys
    // hold variables of the results file, 0 to 999; a choice's list keeps what
    // it has always taken.
    std::vector<std::pair<int, int>> readVariables(const toml::table& t, const std::string& key,
                                                   std::string_view name, bool anyNumber = false) {
        // Each single number becomes a range of one: [16, [100, 128]] gives (16, 16) and (100,
        // 128). With anyNumber, which a choice's variables use, any int is allowed and the
        // 500-entry limit does not apply.
        std::vector<std::pair<int, int>> out;
        const toml::node* n = t.get(name);
        const std::string where = Reader::join(key, name);
        const toml::array* a = n ? n->as_array() : nullptr;
        if (!a || a->empty())
            r_.fail(n ? n : &t, where,
                    "deve essere un elenco di variabili o di intervalli: [16, [100, 128]]");
        if (!anyNumber && a->size() > kMaxFields)
            r_.fail(n, where, "troppe voci (al massimo " + std::to_string(kMaxFields) + ")");
        // A single entry must be an integer within the bounds; anything else is tried as a
        // two-number range.
        auto bounded = [anyNumber](const toml::node* v) {
            if (!v->is_integer())
                return false;
            const std::int64_t x = v->as_integer()->get();
            return anyNumber ? x >= std::numeric_limits<int>::min() &&
                                   x <= std::numeric_limits<int>::max()
                             : x >= 0 && x <= 999;
        };
        for (const auto& v : *a) {
            if (bounded(&v)) {
                int x = static_cast<int>(v.as_integer()->get());
                out.push_back({x, x});
                continue;
            }
            const toml::array* range = v.as_array();
            if (!range || range->size() != 2 || !bounded(range->get(0)) ||
                !bounded(range->get(1)) ||
                range->get(0)->as_integer()->get() > range->get(1)->as_integer()->get())
                r_.fail(&v, where,
                        anyNumber ? "ogni voce è una variabile o un intervallo [da, a] con da <= a"
                                  : "ogni voce è una variabile da 0 a 999 o un intervallo [da, a] "
                                    "con da <= a");
            out.push_back({static_cast<int>(range->get(0)->as_integer()->get()),
                           static_cast<int>(range->get(1)->as_integer()->get())});
        }
        return out;
    }
    // How a field is written in a worksheet: on the field, for all its alternatives.
    static constexpr std::array<std::string_view, 4> kCellKeys = {"cell", "number_format",
                                                                  "date_format", "column_width"};

    // Absent keys leave the sign as Any and the variables empty, which is the condition that
    // matches every row.
    Condition readCondition(const toml::table& c, const std::string& key) {
        Condition cond;
        if (auto sign = r_.choice(c, key, "sign", std::array{"negative"sv, "positive"sv}))
            cond.sign = *sign == 0 ? Condition::Sign::Negative : Condition::Sign::Positive;
        if (c.get("variables"))
            cond.variables = readVariables(c, key, "variables", true);
        return cond;
    }

    // A value is a constant when source is absent or "constant". A constant requires value, and
    // the keys of other sources are refused. Any other source refuses value.
    FieldValue readValue(const toml::table& f, const std::string& key, Part part) {
        FieldValue v;
        auto source = r_.text(f, key, "source");
        auto constant = r_.text(f, key, "value");
        const toml::node* at = f.get("source") ? f.get("source") : &f;
        if (!source && !constant)
            r_.fail(&f, key, "manca source (da dove viene il valore) o value (un testo fisso)");
        if (!source || *source == "constant") {
            if (!constant)
                r_.fail(at, key + ".value", "source = \"constant\" richiede value");
            v.source = Source::Constant;
            v.constant = *constant;
            checkWrittenText(f.get("value"), key + ".value", v.constant);
            refuseKeys(f, key,
                       {"format", "day", "variable", "convert", "start", "thousands_separator",
                        "signed", "of"},
                       "un testo fisso");
            return v;
        }
        if (constant)
            r_.fail(f.get("value"), key + ".value", "value vale solo per un testo fisso");
        const std::string& s = *source;
        // body is the record written for rows; employee covers every record that belongs to one
        // employee. row needs a body outside the employees loop, where a body line stands for a
        // whole employee. cell marks a body field repeated by each.
        const bool body = part == Part::Body;
        // What the record has: an employee, a row (a cell of a pivot line sums rows).
        const bool employee = body || part == Part::Employee || part == Part::EmployeeTrailer;
        const bool trailer = part == Part::Trailer || part == Part::EmployeeTrailer;
        const bool row = body && layout_.loop != Loop::Employees;
        const bool cell = body && each_ != Each::None;
        // Fails, naming what is missing, with a text that depends on whether the record is a file
        // header or trailer or one per employee.
        auto needs = [&](bool has, std::string_view what) {
            if (!has)
                r_.fail(at, key + ".source",
                        std::string(what) +
                            (part == Part::Header || part == Part::Trailer
                                 ? " non esiste in un'intestazione o in una coda"
                                 : " non esiste in questo record: ne ha uno per dipendente"));
        };
        // Each prefix is cut off by its length ("employee." is 9 characters, "row." 4, "window."
        // 7), so "row.X" looks up "X" among the row fields.
        if (s.starts_with("employee.")) {
            needs(employee, "un dipendente");
            v.source = Source::Employee;
            v.member = member(namesOf(kEmployeeFields), s.substr(9), at, key, "employee.");
        } else if (s.starts_with("row.")) {
            needs(row, "una riga");
            v.source = Source::Row;
            v.member = member(namesOf(kRowFields), s.substr(4), at, key, "row.");
        } else if (auto code = indexOf(codeNames(), s)) {
            // A cell of each code carries its code, in the header too.
            needs(row || each_ == Each::Code, "un codice della variabile");
            if (each_ == Each::Code && *code != *layout_.skipEmpty)
                r_.fail(at, key + ".source",
                        "una cella per codice scrive il codice delle voci, \"" +
                            std::string(codeNames()[*layout_.skipEmpty]) + "\" (skip_when_empty)");
            v.source = Source::Code;
            v.member = *code;
        } else if (s.starts_with("window.")) {
            v.source = Source::Window;
            v.member = member(kWindowSettings, s.substr(7), at, key, "window.");
        } else if (s == "sequence") {
            v.source = Source::Sequence;
            // start may be 0 or 1, and is 1 when absent.
            v.start = static_cast<int>(r_.integer(f, key, "start", 0, 1).value_or(1));
        } else if (s == "company") {
            needs(employee, "l'azienda del dipendente (usare window.CodCliPaghe)");
            v.source = Source::Company;
        } else if (s == "date" || s == "processing_date") {
            v.source = s == "date" ? Source::Date : Source::ProcessingDate;
            auto token = r_.choice(f, key, "format", kDateTokens);
            if (!token)
                r_.fail(at, key + ".format",
                        "una data richiede format, uno di " + listOf(kDateTokens));
            v.dateToken = std::string(kDateTokens[*token]);
            v.day = readDay(f, key, part, v.source == Source::Date);
        } else if (s == "result" || s == "day_result") {
            needs(row || (cell && s == "result"), "un risultato");
            v.source = s == "result" ? Source::Result : Source::DayResult;
            if (v.source == Source::DayResult) {
                if (layout_.loop != Loop::Days)
                    r_.fail(at, key + ".source", "day_result vale solo con over = \"days\"");
                auto var = r_.integer(f, key, "variable", 0, 200);
                if (!var)
                    r_.fail(at, key + ".variable",
                            "day_result richiede variable, la variabile da leggere nel giorno");
                v.variable = static_cast<int>(*var);
            }
            readConversion(f, key, v);
        } else if (s == "variable") {
            needs(row, "una variabile");
            v.source = Source::Variable;
        } else if (s == "record_number") {
            needs(body, "un numero di record");
            v.source = Source::RecordNumber;
        } else if (s == "record_count") {
            if (!trailer)
                r_.fail(at, key + ".source",
                        "record_count vale solo nella coda [trailer] o [employee_trailer]");
            v.source = Source::RecordCount;
        } else if (s == "field_total") {
            if (!trailer)
                r_.fail(at, key + ".source",
                        "field_total vale solo nella coda [trailer] o [employee_trailer]");
            v.source = Source::FieldTotal;
            readFieldTotal(f, key, v);
        } else if (s == "occurrences") {
            // occurrences needs a body outside the employees loop, and there either the totals
            // loop or a record grouped by something other than row.
            if (!body || (layout_.loop != Loop::Totals && group_ == Group::Row) ||
                layout_.loop == Loop::Employees)
                r_.fail(at, key + ".source",
                        "occurrences vale solo con over = \"totals\" o in un record con group");
            v.source = Source::Occurrences;
        } else {
            r_.fail(at, key + ".source",
                    "sorgente \"" + s + "\" sconosciuta; ammesse: employee.<campo>, row.<campo>, " +
                        listOf(codeNames()) +
                        ", \"company\", window.<impostazione>, \"date\", \"processing_date\", "
                        "\"result\", \"day_result\", \"variable\", \"record_number\", "
                        "\"sequence\", \"record_count\", \"field_total\", \"occurrences\", "
                        "\"constant\"");
        }
        // Once the source is known, keys that belong to another source are refused, so no written
        // setting goes unused without notice.
        if (v.source != Source::Result && v.source != Source::DayResult)
            refuseKeys(f, key,
                       {"convert", "int_digits", "dec_digits", "decimal_separator", "centesimal",
                        "thousands_separator", "signed"},
                       "una sorgente che non è un risultato");
        if (v.source != Source::Date && v.source != Source::ProcessingDate)
            refuseKeys(f, key, {"format", "day"}, "una sorgente che non è una data");
        if (v.source != Source::DayResult)
            refuseKeys(f, key, {"variable"}, "una sorgente diversa da day_result");
        if (v.source != Source::Sequence)
            refuseKeys(f, key, {"start"}, "una sorgente diversa da sequence");
        if (v.source != Source::FieldTotal)
            refuseKeys(f, key, {"of"}, "una sorgente diversa da field_total");
        return v;
    }

    // The position of name in names, stored as the value's member. An unknown name fails, listing
    // every allowed name with its prefix.
    template <class Names>
    std::size_t member(const Names& names, std::string_view name, const toml::node* at,
                       const std::string& key, std::string_view prefix) {
        auto i = indexOf(names, name);
        if (!i) {
            std::vector<std::string> full;
            for (std::string_view n : names)
                full.push_back(std::string(prefix) + std::string(n));
            r_.fail(at, key + ".source",
                    "\"" + std::string(prefix) + std::string(name) +
                        "\" sconosciuto; ammessi: " + listOf(full));
        }
        return *i;
    }

    // processing_date takes no day key. For date, a record with a day of its own may leave day
    // out: a body in the rows or days loop that is not grouped by month, or a per-day cell.
    // Otherwise day must be a number from 1 to 31, "first" or "last". "record" and "to" again need
    // a day of the record's own.
    DaySpec readDay(const toml::table& f, const std::string& key, Part part, bool monthDay) {
        DaySpec day;
        const toml::node* n = f.get("day");
        if (!monthDay) {
            if (n)
                r_.fail(n, key + ".day", "la data di elaborazione ha il suo giorno");
            return day;
        }
        // The record's own day: a row's, a merged record's first, a pivot cell's.
        const bool ownDay =
            (part == Part::Body && (layout_.loop == Loop::Rows || layout_.loop == Loop::Days) &&
             group_ != Group::Month) ||
            each_ == Each::Day;
        if (!n) {
            if (!ownDay)
                r_.fail(&f, key + ".day",
                        "qui il record non ha un giorno suo: indicare day = \"first\", \"last\" "
                        "o un numero da 1 a 31");
            return day;
        }
        if (n->is_integer()) {
            // Read again through integer for the 1 to 31 check.
            auto d = r_.integer(f, key, "day", 1, 31);
            day.kind = DaySpec::Number;
            day.number = static_cast<int>(*d);
            return day;
        }
        auto kind = r_.choice(f, key, "day", std::array{"record"sv, "to"sv, "first"sv, "last"sv});
        if (!kind)
            r_.fail(n, key + ".day",
                    "deve essere \"record\", \"to\", \"first\", \"last\" o un numero");
        day.kind = std::array{DaySpec::Record, DaySpec::To, DaySpec::First, DaySpec::Last}[*kind];
        if ((day.kind == DaySpec::Record || day.kind == DaySpec::To) && !ownDay)
            r_.fail(n, key + ".day", "qui il record non ha un giorno suo");
        return day;
    }

    // signed applies only to a real conversion. Without convert, or with "none", the imported
    // result keeps its own sign, so signed is refused.
    void readConversion(const toml::table& f, const std::string& key, FieldValue& v) {
        static constexpr std::array kBuiltIn{"none"sv,  "minutes"sv,       "hundredths"sv,
                                             "count"sv, "variable_mode"sv, "totals_mode"sv};
        auto convert = r_.text(f, key, "convert");
        if (!convert || *convert == "none") {
            // The result as imported keeps its own sign.
            refuseKeys(f, key, {"signed"},
                       "un risultato senza conversione: porta già il suo segno");
        } else if (auto sign = r_.choice(
                       f, key, "signed",
                       std::array{"before"sv, "after"sv, "plus_before"sv, "plus_after"sv})) {
            v.sign = std::array{SignWritten::Before, SignWritten::After, SignWritten::PlusBefore,
                                SignWritten::PlusAfter}[*sign];
        }
        // No convert means no conversion: thousands_separator is refused and nothing more is read.
        if (!convert) {
            refuseKeys(f, key, {"thousands_separator"},
                       "un risultato senza convert: le migliaia si separano in una modalità di "
                       "conversione");
            return;
        }
        // A built-in conversion maps by its index in kBuiltIn; a named mode keeps its text as the
        // mode to apply.
        if (auto i = indexOf(kBuiltIn, *convert)) {
            v.conversion =
                std::array{Conversion::None,  Conversion::Minutes,      Conversion::Hundredths,
                           Conversion::Count, Conversion::VariableMode, Conversion::TotalsMode}[*i];
        } else if (indexOf(kNamedModes, *convert)) {
            v.conversion = Conversion::NamedMode;
            v.mode = *convert;
        } else {
            r_.fail(f.get("convert"), key + ".convert",
                    "conversione \"" + *convert + "\" sconosciuta; ammesse: " + listOf(kBuiltIn) +
                        ", " + listOf(kNamedModes));
        }
        const bool mode = v.conversion == Conversion::VariableMode ||
                          v.conversion == Conversion::TotalsMode ||
                          v.conversion == Conversion::NamedMode;
        // The digit, separator and centesimal keys belong only to the mode conversions:
        // variable_mode, totals_mode and a named mode.
        if (!mode) {
            refuseKeys(f, key,
                       {"int_digits", "dec_digits", "decimal_separator", "centesimal",
                        "thousands_separator"},
                       "una conversione che non è una modalità di conversione");
            return;
        }
        // Both widths run from 0 to kMaxDigits and are 0 when absent. The decimal separator may be
        // empty or one character.
        const auto maxDigits = static_cast<std::int64_t>(kMaxDigits);
        v.intDigits =
            static_cast<std::size_t>(r_.integer(f, key, "int_digits", 0, maxDigits).value_or(0));
        v.decDigits =
            static_cast<std::size_t>(r_.integer(f, key, "dec_digits", 0, maxDigits).value_or(0));
        if (auto sep = r_.text(f, key, "decimal_separator")) {
            if (text::charCount(*sep) > 1)
                r_.fail(f.get("decimal_separator"), key + ".decimal_separator",
                        "al massimo un carattere");
            v.decimalSeparator = *sep;
        }
        v.centesimal = r_.boolean(f, key, "centesimal");
        // One character that is neither a blank, a digit nor the decimal separator, so the digits
        // and their groups stay apart. It may contain no control character and not the file
        // separator.
        if (auto sep = r_.text(f, key, "thousands_separator")) {
            if (text::charCount(*sep) != 1 || (*sep)[0] == ' ' ||
                std::isdigit(static_cast<unsigned char>((*sep)[0])) || *sep == v.decimalSeparator)
                r_.fail(f.get("thousands_separator"), key + ".thousands_separator",
                        "un carattere, non una cifra né un blank, diverso da decimal_separator");
            checkWrittenText(f.get("thousands_separator"), key + ".thousands_separator", *sep);
            v.thousandsSeparator = *sep;
        }
    }

    // Starts from the format given (the defaults or a field's shared format) and overrides only
    // what this table sets; width runs from 1 to kMaxRecordChars.
    FieldFormat readFormat(const toml::table& f, const std::string& key, FieldFormat format) {
        if (auto w = r_.integer(f, key, "width", 1, static_cast<std::int64_t>(kMaxRecordChars)))
            format.width = static_cast<std::size_t>(*w);
        if (auto a = r_.choice(f, key, "align", std::array{"left"sv, "right"sv}))
            format.align = *a == 0 ? Align::Left : Align::Right;
        if (auto p = r_.choice(f, key, "pad", std::array{" "sv, "0"sv})) {
            format.pad = *p == 0 ? ' ' : '0';
            // Zeros fill on the left; a zero pad without alignment is right-aligned.
            if (format.pad == '0' && !f.get("align"))
                format.align = Align::Right;
        }
        // Checked on the resulting format, so a zero pad combined with an inherited left alignment
        // fails too. pad = "0" alone gives right alignment; pad = "0" with align = "left" fails.
        if (format.pad == '0' && format.align == Align::Left)
            r_.fail(f.get("align") ? f.get("align") : &f, key + ".align",
                    "gli zeri riempiono a sinistra: pad = \"0\" vuole align = \"right\"");
        if (auto c = r_.choice(f, key, "cut", std::array{"left"sv, "right"sv}))
            format.cut = *c == 0 ? Cut::Left : Cut::Right;
        if (auto p = r_.text(f, key, "prefix")) {
            format.prefix = *p;
            checkWrittenText(f.get("prefix"), key + ".prefix", format.prefix);
        }
        return format;
    }

    // In a fixed-width record, a missing width is derived where possible. A constant takes its
    // character count, at least 1, so "ABC" is 3 wide and an empty constant is 1. A date whose
    // token dateOfVaryingLength does not flag takes the token's length in characters. Any other
    // field without a width fails there.
    void checkWidth(Alternative& alt, const toml::table& f, const std::string& key) {
        FieldFormat& format = alt.format;
        if (!format.width && alt.value.source == Source::Constant && fixedWidth())
            format.width = std::max<std::size_t>(text::charCount(alt.value.constant), 1);
        // A date is as wide as its token.
        if (!format.width && !alt.value.dateToken.empty() &&
            !dateOfVaryingLength(alt.value.dateToken) && fixedWidth())
            format.width = text::charCount(alt.value.dateToken);
        if (!format.width && fixedWidth())
            r_.fail(&f, key + ".width",
                    "in un record a campi fissi ogni campo ha una larghezza (width); per un "
                    "file delimitato indicare file.separator");
        // A prefix must leave room for at least one character of the value.
        if (!format.prefix.empty() && format.width &&
            text::charCount(format.prefix) >= *format.width)
            r_.fail(f.get("prefix") ? f.get("prefix") : &f, key + ".prefix",
                    "il prefisso deve essere più corto della larghezza del campo");
    }

    // A text the layout writes as it stands: a line break or a tab in it would
    // break the record, the separator would shift every later field.
    void checkWrittenText(const toml::node* at, const std::string& key, std::string_view text) {
        // Bytes below 0x20 and the byte 0x7F are refused. The file separator, once set in [file],
        // is refused anywhere inside the text.
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                r_.fail(at, key,
                        "contiene un carattere di controllo (a capo, tabulazione...): un record "
                        "ne uscirebbe spezzato");
        const std::string& sep = layout_.file.separator;
        if (!sep.empty() && text.find(sep) != std::string_view::npos)
            r_.fail(at, key, "contiene il separatore \"" + sep + "\" del file");
    }

    // Fails at the first listed key that is present, naming the key and what it does not apply to.
    void refuseKeys(const toml::table& f, const std::string& key,
                    std::initializer_list<std::string_view> keys, std::string_view what) {
        for (std::string_view k : keys)
            if (const toml::node* n = f.get(k))
                r_.fail(n, Reader::join(key, k),
                        std::string(k) + " non vale per " + std::string(what));
    }

    // Fields of a fixed-width record need a width; a delimited file or a worksheet
    // takes each value as it is.
    bool fixedWidth() const {
        return layout_.file.separator.empty() && layout_.file.format == FileFormat::Text;
    }

    // Read first: a workbook has no records, line ends or encoding to set.
    void readFileFormat(const toml::table& f) {
        // An absent format or "text" leaves the file format unchanged; "xlsx" refuses mode,
        // record_length, line_end, encoding and separator.
        auto format = r_.choice(f, "file", "format", std::array{"text"sv, "xlsx"sv});
        if (!format || *format == 0)
            return;
        layout_.file.format = FileFormat::Xlsx;
        for (std::string_view k : {"mode", "record_length", "line_end", "encoding", "separator"})
            if (const toml::node* n = f.get(k))
                r_.fail(n, Reader::join("file", k),
                        std::string(k) +
                            " non vale per una cartella Excel (format = \"xlsx\"): ogni record "
                            "è una riga del foglio");
    }

    // [sheet] is refused unless the format is xlsx. A workbook in turn refuses [header] and
    // [trailer] and needs a [sheet] with a valid name.
    void readSheet(const toml::table& root) {
        const toml::table* sheet = r_.table(root, "", "sheet");
        if (layout_.file.format != FileFormat::Xlsx) {
            if (sheet)
                r_.fail(sheet, "sheet",
                        "vale solo per una cartella Excel: indicare format = \"xlsx\" in [file]");
            return;
        }
        for (std::string_view part : {"header", "trailer"})
            if (const toml::node* n = root.get(part))
                r_.fail(n, part,
                        "una cartella Excel non ha record d'intestazione o di coda: la riga dei "
                        "titoli si indica con header in [sheet]");
        if (!sheet)
            r_.fail(root.get("file")->as_table()->get("format"), "file.format",
                    "una cartella Excel richiede la tabella [sheet] con name, il nome del foglio");
        r_.onlyKeys(*sheet, "sheet", {"name", "header"});
        auto name = r_.text(*sheet, "sheet", "name");
        if (!name)
            r_.fail(sheet, "sheet.name", "manca il nome del foglio: name = \"...\"");
        if (auto problem = sheetNameProblem(*name))
            r_.fail(sheet->get("name"), "sheet.name",
                    "\"" + *name + "\" non è un nome di foglio di Excel: " + *problem);
        layout_.sheet.name = *name;
        readCaptions(*sheet);
    }

    // Excel's rules for a sheet name, checked before anything runs.
    static std::optional<std::string> sheetNameProblem(std::string_view name) {
        // From 1 to 31 characters, none of [ ] : * ? / \, no apostrophe at either end, and not
        // history in any ASCII letter case. So "Dati:1", "'Dati" and "History" all fail.
        const std::size_t chars = text::charCount(name);
        if (chars == 0 || chars > kMaxSheetName)
            return "da 1 a " + std::to_string(kMaxSheetName) + " caratteri";
        if (name.find_first_of("[]:*?/\\") != std::string_view::npos)
            return "non può contenere [ ] : * ? / \\";
        if (name.front() == '\'' || name.back() == '\'')
            return "non può cominciare né finire con un apostrofo";
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "history")
            return "Excel lo riserva per sé";
        return std::nullopt;
    }

    // The first row of the sheet: the captions listed, or the fields' names.
    void readCaptions(const toml::table& sheet) {
        // With header = true, each body field must have a name, which becomes its caption; an
        // array needs exactly one caption per field; false gives none. The fields come from
        // [record], the only body a workbook can have.
        const toml::node* n = sheet.get("header");
        if (!n)
            return;
        const auto& fields = layout_.record.fields;
        if (n->is_boolean()) {
            if (!n->as_boolean()->get())
                return;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].name.empty())
                    r_.fail(n, "sheet.header",
                            "header = true prende i titoli dai name dei campi, e "
                            "record.field[" +
                                std::to_string(i + 1) + "] non ha name");
                layout_.sheet.header.push_back(fields[i].name);
            }
            return;
        }
        const toml::array* captions = n->as_array();
        if (!captions)
            r_.fail(n, "sheet.header",
                    "deve essere true (i name dei campi), false o un elenco di titoli");
        if (captions->size() != fields.size())
            r_.fail(n, "sheet.header",
                    std::to_string(captions->size()) + " titoli per " +
                        std::to_string(fields.size()) + " campi: ne serve uno per campo");
        for (const auto& c : *captions) {
            if (!c.is_string() || text::charCount(c.as_string()->get()) > kMaxRecordChars)
                r_.fail(&c, "sheet.header",
                        "ogni titolo è un testo tra virgolette (al massimo " +
                            std::to_string(kMaxRecordChars) + " caratteri)");
            layout_.sheet.header.push_back(c.as_string()->get());
        }
    }

    // Outside a workbook every cell key is refused. In a workbook, number_format applies only to a
    // number cell and date_format only to a date cell, which defaults to dd/mm/yyyy. Every
    // alternative of a date cell must be a date or processing date with a whole-date token, all
    // with the same token, and without width, prefix, pad, cut or an alignment other than left.
    Cell readCell(const toml::table& f, const std::string& key, const Field& field) {
        Cell cell;
        if (layout_.file.format != FileFormat::Xlsx) {
            refuseKeys(f, key, {"cell", "number_format", "date_format", "column_width"},
                       "un file di testo: solo con format = \"xlsx\" in [file]");
            return cell;
        }
        if (auto kind = r_.choice(f, key, "cell", std::array{"text"sv, "number"sv, "date"sv}))
            cell.kind = std::array{Cell::Kind::Text, Cell::Kind::Number, Cell::Kind::Date}[*kind];
        if (auto w =
                r_.integer(f, key, "column_width", 1, static_cast<std::int64_t>(kMaxColumnWidth)))
            cell.columnWidth = static_cast<std::size_t>(*w);
        if (cell.kind == Cell::Kind::Number)
            cell.numberFormat = excelFormat(f, key, "number_format").value_or("");
        else
            refuseKeys(f, key, {"number_format"}, "una cella che non è cell = \"number\"");
        if (cell.kind != Cell::Kind::Date) {
            refuseKeys(f, key, {"date_format"}, "una cella che non è cell = \"date\"");
            return cell;
        }
        cell.dateFormat = excelFormat(f, key, "date_format").value_or("dd/mm/yyyy");
        for (const auto& alt : field.alternatives) {
            const FieldValue& v = alt.value;
            if ((v.source != Source::Date && v.source != Source::ProcessingDate) ||
                !indexOf(kWholeDateTokens, v.dateToken))
                r_.fail(f.get("cell"), key + ".cell",
                        "cell = \"date\" vuole una data intera: source = \"date\" o "
                        "\"processing_date\" con format uno di " +
                            listOf(kWholeDateTokens));
            if (v.dateToken != field.alternatives.front().value.dateToken)
                r_.fail(f.get("cell"), key + ".cell",
                        "le alternative di una cella data scrivono la data con lo stesso format");
            const FieldFormat& fmt = alt.format;
            if (fmt.width || !fmt.prefix.empty() || fmt.pad != ' ' || fmt.cut != Cut::Default ||
                fmt.align != Align::Left)
                r_.fail(f.get("cell"), key + ".cell",
                        "una data si scrive come data di Excel, senza width, align, pad, cut o "
                        "prefix: il suo aspetto lo dà date_format");
        }
        return cell;
    }

    // A number or date format code of Excel, handed to the workbook as it is.
    std::optional<std::string> excelFormat(const toml::table& f, const std::string& key,
                                           std::string_view name) const {
        // An absent code stays absent; a code that is present must be 1 to 255 characters.
        auto code = r_.text(f, key, name);
        if (code && (code->empty() || text::charCount(*code) > kMaxExcelFormat))
            r_.fail(f.get(name), Reader::join(key, name),
                    "da 1 a " + std::to_string(kMaxExcelFormat) + " caratteri");
        return code;
    }

    // Both are references, so the Reader and the Layout must outlive the LayoutReader.
    const Reader& r_;
    Layout& layout_;
    Each each_ = Each::None;   // the field being read is repeated over this
    Group group_ = Group::Row; // the record being read stands for these rows
};

} // namespace

// A TOML syntax error becomes a LayoutError with its line and column. source names the text in
// every message and is kept in the layout.
Layout parseLayout(std::string_view text, std::string_view source) {
    Reader reader(source);
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        throw LayoutError(std::string(source) + ", riga " + std::to_string(e.source().begin.line) +
                          ", colonna " + std::to_string(e.source().begin.column) +
                          ": il testo non è TOML valido: " + std::string(e.description()));
    }
    Layout layout;
    layout.source = std::string(source);
    LayoutReader(reader, layout).read(root);
    return layout;
}

// A path that is not a regular file is refused before it is opened. So is one whose status cannot
// be read, since ec takes that error and is_regular_file then gives false.
Layout readLayout(const std::filesystem::path& file) {
    constexpr std::size_t kMaxLayoutBytes = 1'000'000;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw LayoutError(file.string() + ": il file del tracciato non è un file normale");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw LayoutError(file.string() + ": il file del tracciato non si può leggere");
    // Read up to one byte past the limit, whatever the file claims to hold.
    std::string bytes(kMaxLayoutBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // gcount gives the bytes actually read, so having read 1,000,001 bytes means the file holds
    // more than the limit.
    if (bytes.size() > kMaxLayoutBytes)
        throw LayoutError(file.string() + ": il file del tracciato è troppo grande (più di " +
                          std::to_string(kMaxLayoutBytes) + " byte)");
    return parseLayout(bytes, file.string());
}

// True when the name ends in .xlsx in any letter case and has something before it: "Paghe.XLSX" is
// true, ".xlsx" alone is false. Each character is lowered and compared with the lowercase
// extension.
bool workbookFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".xlsx";
    if (name.size() <= kExtension.size())
        return false;
    const std::string_view end = name.substr(name.size() - kExtension.size());
    return std::equal(end.begin(), end.end(), kExtension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::string layoutFileName(std::string_view program) {
    std::string name(program);
    for (char& c : name)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos ||
            static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return name + ".toml";
}

// Under home, in the layout folder, with the name that layoutFileName builds.
std::filesystem::path layoutPath(const std::filesystem::path& home, std::string_view program) {
    return home / std::string(kLayoutFolder) / layoutFileName(program);
}

// Accepts 1 to 255 bytes, with no "..", no slash, backslash or colon, no control byte, and nothing
// that trimming would remove. For example, "a..b.txt" fails for its "..".
bool plainFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileName || name == "." || name == "..")
        return false;
    if (name.find("..") != std::string_view::npos)
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return text::trim(name) == name;
}

// The kinds in order, or the single [record] when there are none, so the list is never empty.
std::vector<const Record*> Layout::bodies() const {
    std::vector<const Record*> out;
    for (const auto& k : kinds)
        out.push_back(&k);
    if (out.empty())
        out.push_back(&record);
    return out;
}

// Without kinds, the single record serves every variable. Otherwise the result is the kind whose
// range holds the variable, of which there is at most one, since readBody refuses overlaps.
// nullptr when no kind lists it.
const Record* Layout::recordFor(int variable) const {
    if (kinds.empty())
        return &record;
    for (const auto& k : kinds)
        for (const auto& [from, to] : k.variables)
            if (variable >= from && variable <= to)
                return &k;
    return nullptr;
}

// Built on the first call and returned by reference afterwards. These lists keep the order of
// their tables, so positions match the member indexes that readValue stores.
const std::vector<std::string_view>& employeeFieldNames() {
    static const auto names = namesOf(kEmployeeFields);
    return names;
}
const std::vector<std::string_view>& rowFieldNames() {
    static const auto names = namesOf(kRowFields);
    return names;
}
const std::vector<std::string_view>& codeNames() {
    static const auto names = namesOf(kCodes);
    return names;
}
const std::vector<std::string_view>& windowSettingNames() {
    static const std::vector<std::string_view> names(kWindowSettings.begin(),
                                                     kWindowSettings.end());
    return names;
}

} // namespace quilvarte::layouts
