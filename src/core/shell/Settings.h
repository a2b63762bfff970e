#pragma once
// The installation's settings files: "Configurazione.ini" (the three folders),
// "CodAzienda.txt" (the operator's payroll settings) and the conversion markers.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::shell {

inline constexpr std::string_view kConfigurationFile = "Configurazione.ini";
inline constexpr std::string_view kCompanyFile = "CodAzienda.txt";
/// The payroll program chosen last, one line, beside "CodAzienda.txt".
inline constexpr std::string_view kLastProgramFile = "ProgrammaPaghe.txt";
inline constexpr std::string_view kAttendanceDatabase = "ZELTO.MDB";

/// Folders read from "Configurazione.ini"; each as the file writes it.
struct Folders {
    std::string applications; // "Applicazioni       :"
    std::string databases;    // "Databases          :"
    std::string exportFolder; // "Export             :"
};

/// Reads "Configurazione.ini": the key is the first 20 characters of a line
/// without surrounding blanks, compared exactly; the value is the rest of the
/// line without surrounding blanks; the last line of a key wins. A folder given
/// relative is taken relative to `home`. A missing or unreadable file gives empty
/// folders (reading stops where it failed).
Folders readConfiguration(const std::filesystem::path& file,
                          const std::filesystem::path& home = {});

/// Parses the lines of "Configurazione.ini" (no folder resolution).
Folders parseConfiguration(const std::vector<std::string>& lines);

/// The operator's payroll settings, one per line of "CodAzienda.txt".
struct CompanySettings {
    std::string codCliPaghe; // "Co&dice per Paghe:"
    std::string filiale;     // "Filiale:"
    bool centesimi = false;  // "In centesimi"
    std::string cf;          // "CF azienda:"
    std::string newSpesa;    // code for expense amounts
    std::string newTicket;   // code for meal tickets
};

/// Reads "CodAzienda.txt": lines are taken whole; only a third line of exactly
/// "1" ticks "In centesimi". A missing file, or missing lines, leave fields empty.
CompanySettings readCompanySettings(const std::filesystem::path& file);

/// Writes "CodAzienda.txt" (six lines, CR LF) through a temporary file, so a
/// failed write leaves the previous file intact. Throws on failure.
void writeCompanySettings(const std::filesystem::path& file, const CompanySettings& settings);

/// The payroll program chosen last; nothing when the file is missing, unreadable
/// or empty.
std::optional<std::string> readLastProgram(const std::filesystem::path& file);
/// Writes the program's name as the file's one line, replacing it safely. Throws on
/// failure.
void writeLastProgram(const std::filesystem::path& file, std::string_view program);

/// True when one of "conv50.ini", "conv60.ini", "conv70.ini", "conv80.ini" is in
/// the databases folder: the archive has been converted to a newer version.
bool hasConversionMarker(std::string_view databasesFolder);

} // namespace quilvarte::shell
