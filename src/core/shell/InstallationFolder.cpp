/*
 * Chooses the installation folder for the window. An explicit home wins; next comes the
 * executable's own folder, if it is writable and not named "bin"; otherwise a per-user data folder
 * is created on first use. A failure comes back as an empty folder with a message in problem,
 * never as an exception.
 */
#include "shell/InstallationFolder.h"

#include <unistd.h>

namespace quilvarte::shell {

// Example: xdgDataHome "data" (relative) with userHome "/home/a" gives
// "/home/a/.local/share/quilvarte"; an empty or relative value in both gives an empty path.
std::filesystem::path perUserFolder(std::string_view xdgDataHome, std::string_view userHome) {
    // A relative XDG_DATA_HOME is to be ignored (XDG Base Directory).
    if (std::filesystem::path xdg(xdgDataHome); xdg.is_absolute())
        return xdg / "quilvarte";
    if (std::filesystem::path home(userHome); home.is_absolute())
        return home / ".local" / "share" / "quilvarte";
    return {};
}

bool installedSystemWide(const std::filesystem::path& folder) {
    // access returns nonzero whenever write access cannot be confirmed, including for a folder
    // that does not exist, and each such case counts as system-wide.
    return folder.filename() == "bin" || ::access(folder.c_str(), W_OK) != 0;
}

namespace {

// The system's reason in the window's language, for the reasons an office meets.
std::string italianReason(const std::error_code& ec) {
    // Comparing with std::errc matches by error condition, so the platform's own codes map onto
    // these few phrases; any other error falls back to the system's message.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return "permesso negato";
    if (ec == std::errc::read_only_file_system)
        return "il disco è in sola lettura";
    if (ec == std::errc::no_space_on_device)
        return "il disco è pieno";
    if (ec == std::errc::not_a_directory || ec == std::errc::file_exists)
        return "al suo posto c'è un file";
    return ec.message();
}

} // namespace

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
    // The is_directory test covers a path that create_directories left without error but that is
    // still not a folder; that case gets the "file in its place" wording.
    if (ec || !std::filesystem::is_directory(folder))
        return {{},
                "Impossibile creare la cartella dell'installazione " + folder.string() + ": " +
                    (ec ? italianReason(ec) : std::string("al suo posto c'è un file")) +
                    ". Chiedere a chi amministra il computer di renderla scrivibile per questo "
                    "utente, oppure avviare da un terminale con: quilvarte80 --home CARTELLA."};
    return {folder, {}};
}

} // namespace quilvarte::shell
