#pragma once
// The files an installation cannot run without, checked before they are used so
// that the operator reads what is wrong with which file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarte::shell {

/// What keeps the installation in `home` from starting: "Configurazione.ini"
/// missing or unreadable, or an attendance database that is missing, is not a
/// plain file (a pipe would block the reader) or is empty. Nothing when all is well.
std::optional<std::string> installationFilesProblem(const std::filesystem::path& home,
                                                    const std::filesystem::path& database);

/// The message for a database that failed to open, given the driver's reason:
/// a database locked by another program is said so; other reasons already name
/// the file and stand as they are.
std::string databaseOpenProblem(const std::filesystem::path& database, std::string_view reason);

} // namespace quilvarte::shell
