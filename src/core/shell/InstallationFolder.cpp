#include "shell/InstallationFolder.h"

#include <unistd.h>

namespace quilvarte::shell {

std::filesystem::path perUserFolder(std::string_view xdgDataHome, std::string_view userHome) {
    // A relative XDG_DATA_HOME is to be ignored (XDG Base Directory).
    if (std::filesystem::path xdg(xdgDataHome); xdg.is_absolute())
        return xdg / "quilvarte";
    if (std::filesystem::path home(userHome); home.is_absolute())
        return home / ".local" / "share" / "quilvarte";
    return {};
}

bool installedSystemWide(const std::filesystem::path& folder) {
    return folder.filename() == "bin" || ::access(folder.c_str(), W_OK) != 0;
}

InstallationFolder windowInstallationFolder(const std::filesystem::path& executableFolder,
                                            const std::optional<std::filesystem::path>& home,
                                            std::string_view xdgDataHome,
                                            std::string_view userHome) {
    if (home)
        return {*home, {}};
    if (!installedSystemWide(executableFolder))
        return {executableFolder, {}};
    const std::filesystem::path folder = perUserFolder(xdgDataHome, userHome);
    if (folder.empty())
        return {{},
                "Cartella dell'installazione non trovata: " + executableFolder.string() +
                    " è dei programmi di sistema e né XDG_DATA_HOME né HOME indicano una cartella "
                    "dell'utente. Avviare con --home CARTELLA."};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        return {{},
                "Impossibile creare la cartella dell'installazione " + folder.string() + ": " +
                    (ec ? ec.message() : std::string("non è una cartella")) +
                    ". Avviare con --home CARTELLA."};
    return {folder, {}};
}

} // namespace quilvarte::shell
