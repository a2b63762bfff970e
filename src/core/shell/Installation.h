#pragma once
// What the attendance database says about the installation (table INFO), the
// customer code that selects site variants, and the edition/version test.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarte::db {
class Database;
}

namespace quilvarte::shell {

/// The first row of INFO, values trimmed, Null as empty text.
struct InstallationInfo {
    std::string codiceCliente;
    std::string ragioneSociale;
    std::string tipoSoftware;
    std::string versione;
};

/// Reads the first row of INFO; nothing when the table or the row is missing.
std::optional<InstallationInfo> readInstallationInfo(const db::Database& db);

/// The numeric value of the leading digits of a customer code ("023633x" is 23633).
std::int64_t customerNumber(std::string_view codeCustomer);

/// The edition of an executable: its base name, upper-cased ("QUILVARTE80").
std::string editionOf(const std::filesystem::path& executable);

/// The edition this build was made for.
std::string builtEdition();

inline constexpr std::string_view kVersionMismatchMessage =
    "Quilvarte non adatto per la versione di Zelto in uso";

enum class VersionPicture { None, Image70, Image80 };

struct VersionTest {
    bool passed = false;
    VersionPicture picture = VersionPicture::None;
};

/// The version test: the product named by TIPO_SOFTWARE must match the edition
/// ("ZELTO6" with "QUILVARTE60", "ZELTO7" with "QUILVARTE70", "ZELTO8" with
/// "QUILVARTE80"); anything else fails.
VersionTest versionTest(std::string_view tipoSoftware, std::string_view edition);

/// The expense-note fields are shown only for installations of versions 5.0 to 8.0.
bool expenseFieldsVisible(std::string_view installationVersion);

} // namespace quilvarte::shell
