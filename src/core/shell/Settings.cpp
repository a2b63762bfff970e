/*
 * Reads and writes the installation's small text settings files. parseConfiguration splits each
 * configuration line into a fixed-width key and a value, and readConfiguration then anchors
 * relative folders at home. The company and last-program files are line based. Read failures give
 * empty defaults instead of exceptions, while writes go through text::writeLinesPreservingText.
 */
#include "shell/Settings.h"

#include "text/TextFile.h"
#include "text/Utf8.h"

#include <vector>

namespace quilvarte::shell {

Folders parseConfiguration(const std::vector<std::string>& lines) {
    Folders folders;
    for (const auto& line : lines) {
        // Keys are compared verbatim, inner blanks and colon included. A line that matches no key
        // is skipped, and a later line with the same key overwrites the earlier one.
        std::string_view key = text::trim(text::left(line, 20));
        std::string value(text::trim(text::mid(line, 21)));
        if (key == "Applicazioni       :")
            folders.applications = value;
        else if (key == "Databases          :")
            folders.databases = value;
        else if (key == "Export             :")
            folders.exportFolder = value;
    }
    return folders;
}

namespace {

// Backslashes become slashes only to test and join. An absolute folder is returned exactly as
// written, and an empty folder stays empty, so its absence can still be detected. Example:
// "Dati\DB" with home "/srv/q" gives "/srv/q/Dati/DB".
std::string resolve(const std::string& folder, const std::filesystem::path& home) {
    if (folder.empty() || home.empty())
        return folder;
    std::string slashed = folder;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    if (std::filesystem::path(slashed).is_absolute())
        return folder;
    return (home / slashed).string();
}

} // namespace

Folders readConfiguration(const std::filesystem::path& file, const std::filesystem::path& home) {
    Folders folders;
    // If readLines throws, every folder is returned empty and nothing is resolved.
    try {
        folders = parseConfiguration(text::readLines(file));
    } catch (const std::exception&) {
        return folders;
    }
    folders.applications = resolve(folders.applications, home);
    folders.databases = resolve(folders.databases, home);
    folders.exportFolder = resolve(folders.exportFolder, home);
    return folders;
}

CompanySettings readCompanySettings(const std::filesystem::path& file) {
    CompanySettings s;
    std::vector<std::string> lines;
    try {
        lines = text::readLines(file);
    } catch (const std::exception&) {
        return s;
    }
    // Short files are padded with empty lines to six, so the indexing below stays in range; lines
    // beyond the sixth are ignored.
    lines.resize(std::max<std::size_t>(lines.size(), 6));
    s.codCliPaghe = lines[0];
    s.filiale = lines[1];
    s.centesimi = lines[2] == "1";
    s.cf = lines[3];
    s.newSpesa = lines[4];
    s.newTicket = lines[5];
    return s;
}

void writeCompanySettings(const std::filesystem::path& file, const CompanySettings& s) {
    text::writeLinesPreservingText(
        file, {s.codCliPaghe, s.filiale, s.centesimi ? "1" : "0", s.cf, s.newSpesa, s.newTicket});
}

std::optional<std::string> readLastProgram(const std::filesystem::path& file) {
    try {
        const auto lines = text::readLines(file);
        // An empty first line counts as no program remembered.
        if (!lines.empty() && !lines.front().empty())
            return lines.front();
    } catch (const std::exception&) {
        // No choice remembered: the catalogue's own selection stands.
    }
    return std::nullopt;
}

void writeLastProgram(const std::filesystem::path& file, std::string_view program) {
    text::writeLinesPreservingText(file, {std::string(program)});
}

bool hasConversionMarker(std::string_view databasesFolder) {
    // With the error_code overload, a marker that cannot be examined counts as absent, and the
    // first one found ends the search.
    for (const char* name : {"conv50.ini", "conv60.ini", "conv70.ini", "conv80.ini"}) {
        std::error_code ec;
        if (std::filesystem::exists(text::joinFolder(databasesFolder, name), ec))
            return true;
    }
    return false;
}

} // namespace quilvarte::shell
