#pragma once
// The payroll-program catalogue: the names offered in the program box, each with
// the flag that selects its writer style ("1" work-table writer, "0" record stream).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quilvarte::shell {

inline constexpr std::string_view kCatalogueFile = "CatalogoPaghe.txt";
/// The separator between a program name and its flag in a catalogue entry.
inline constexpr std::string_view kCatalogueSeparator = "\xC2\xB0"; // "°"

struct CatalogueEntry {
    std::string name;
    char flag = '1';
    /// The entry as stored: name, "°", flag.
    std::string text() const { return name + std::string(kCatalogueSeparator) + flag; }
    bool workTableWriter() const { return flag == '1'; }
};

class Catalogue {
public:
    /// The catalogue that ships with the program: every program the converter
    /// describes, in code-point order of the names. Made from the program
    /// descriptions of the writer families (engine/WriterRegistry.cpp).
    static Catalogue builtIn();
    /// A catalogue of these entries, in their order.
    static Catalogue fromEntries(std::vector<CatalogueEntry> entries);
    /// Parses "name°flag" lines; blank lines are skipped. Throws std::runtime_error
    /// naming `source` and the line for a malformed entry or a repeated name.
    static Catalogue parse(const std::vector<std::string>& lines, std::string_view source);
    /// The installation's own catalogue file when `home` has one, else the built-in one.
    /// Throws when the installation's file is unreadable or malformed.
    static Catalogue forInstallation(const std::filesystem::path& home);

    const std::vector<CatalogueEntry>& entries() const { return entries_; }
    std::vector<std::string> names() const;
    /// Exact, case-sensitive lookup by program name.
    const CatalogueEntry* find(std::string_view name) const;
    /// The name selected after filling the program box: the last one.
    std::optional<std::string> initialSelection() const;
    std::size_t size() const { return entries_.size(); }

private:
    void add(CatalogueEntry entry);
    std::vector<CatalogueEntry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace quilvarte::shell
