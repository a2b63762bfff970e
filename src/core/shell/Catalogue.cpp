/*
 * Builds a catalogue of payroll programs from entries or from "name°flag" text lines, keeping the
 * entries in their given order in a vector with a name-to-position map beside it for lookup. Every
 * entry goes through add, which keeps the two in step; parse rejects bad lines and repeated names
 * before adding, and forInstallation chooses between the installation's file and the built-in
 * list.
 */
#include "shell/Catalogue.h"

#include "text/TextFile.h"
#include "text/Utf8.h"

#include <stdexcept>

namespace quilvarte::shell {

Catalogue Catalogue::fromEntries(std::vector<CatalogueEntry> entries) {
    Catalogue c;
    for (auto& e : entries)
        c.add(std::move(e));
    return c;
}

Catalogue Catalogue::parse(const std::vector<std::string>& lines, std::string_view source) {
    Catalogue c;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (text::trim(line).empty())
            continue;
        // Line numbers in messages are 1-based and count blank lines too, so they match the line's
        // place in the file.
        std::string where = std::string(source) + ", riga " + std::to_string(i + 1);
        // The entry ends with "°" and one flag character, "0" or "1".
        std::size_t n = text::charCount(line);
        // Counting code points, not bytes, matters because "°" takes two bytes in UTF-8; a count
        // of at least 3 leaves one name character before separator and flag, e.g. "ABC°1" is 5
        // characters, name "ABC".
        if (n < 3 || text::mid(line, n - 1, 1) != kCatalogueSeparator)
            throw std::runtime_error(where + ": la voce \"" + line +
                                     "\" non termina con \"°\" e il flag 0 o 1");
        std::string_view flag = text::right(line, 1);
        if (flag != "0" && flag != "1")
            throw std::runtime_error(where + ": il flag della voce \"" + line +
                                     "\" deve essere 0 o 1");
        // The name is everything before the separator, untrimmed, so leading or trailing spaces
        // stay part of it and of later lookups.
        std::string name(text::left(line, n - 2));
        // add uses emplace, which keeps the first position for a repeated key, so without this
        // check a second entry would be stored but never found.
        if (c.find(name))
            throw std::runtime_error(where + ": il programma \"" + name +
                                     "\" compare più di una volta");
        c.add({name, flag[0]});
    }
    return c;
}

Catalogue Catalogue::forInstallation(const std::filesystem::path& home) {
    std::filesystem::path file = home / std::string(kCatalogueFile);
    std::error_code ec;
    // The error_code overload makes an unreadable location count as no file instead of throwing;
    // an empty home is tested first because home / file would otherwise name the file relative to
    // the current directory.
    if (home.empty() || !std::filesystem::exists(file, ec))
        return builtIn();
    return parse(text::readLines(file), file.string());
}

void Catalogue::add(CatalogueEntry entry) {
    index_.emplace(entry.name, entries_.size());
    entries_.push_back(std::move(entry));
}

std::vector<std::string> Catalogue::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.name);
    return out;
}

const CatalogueEntry* Catalogue::find(std::string_view name) const {
    // The map is keyed by std::string, so the view is copied for the lookup; the returned pointer
    // addresses an element of entries_.
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::string> Catalogue::initialSelection() const {
    if (entries_.empty())
        return std::nullopt;
    return entries_.back().name;
}

} // namespace quilvarte::shell
