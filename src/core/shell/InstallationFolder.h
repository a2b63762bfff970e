#pragma once
// Which installation folder the window works on when it is not told: the folder
// of its executable, as the converter always did, unless the executable was
// installed with the system's programs, where nobody keeps an office's data.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarte::shell {

/// The folder chosen, or why there is none.
struct InstallationFolder {
    std::filesystem::path folder; // empty when none could be had
    std::string problem;          // the reason, when folder is empty
};

/// The per-user installation folder: "$XDG_DATA_HOME/quilvarte", else
/// "$HOME/.local/share/quilvarte"; empty when neither variable holds an absolute path.
std::filesystem::path perUserFolder(std::string_view xdgDataHome, std::string_view userHome);

/// Whether an executable in `folder` was installed system-wide: it stands in a
/// "bin" folder (as in /usr/bin), or the user cannot write beside it.
bool installedSystemWide(const std::filesystem::path& folder);

/// The window's installation folder: `home` when given (--home); else the
/// executable's folder, unless installed system-wide; then the per-user folder,
/// created on first use.
InstallationFolder windowInstallationFolder(const std::filesystem::path& executableFolder,
                                            const std::optional<std::filesystem::path>& home,
                                            std::string_view xdgDataHome,
                                            std::string_view userHome);

} // namespace quilvarte::shell
