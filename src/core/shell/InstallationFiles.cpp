/*
 * Checks the settings file in the installation folder and then the attendance database, in a fixed
 * order, and returns the first problem it finds as a message for the operator, or nothing. The
 * second function turns a driver's failure to open the database into a message, rewriting only
 * locked or busy reasons.
 */
#include "shell/InstallationFiles.h"

#include "shell/Settings.h"

#include <fstream>

namespace quilvarte::shell {

std::optional<std::string> installationFilesProblem(const std::filesystem::path& home,
                                                    const std::filesystem::path& database) {
    const std::filesystem::path settings = home / std::string(kConfigurationFile);
    // The error_code overloads keep a filesystem error from throwing, so a path that cannot be
    // examined fails the test instead.
    std::error_code ec;
    if (!std::filesystem::exists(settings, ec))
        return "Manca il file " + settings.string() +
               ": senza le cartelle dell'installazione Quilvarte non può partire. Copiare in " +
               home.string() +
               " i file dell'installazione dell'ufficio (Configurazione.ini, CodAzienda.txt), "
               "oppure, per provare, crearvi un'installazione dimostrativa con: quilvarte-cli "
               "init-demo " +
               home.string();
    // The ifstream test catches a settings file that exists and is a regular file but cannot be
    // opened for reading.
    if (!std::filesystem::is_regular_file(settings, ec) || !std::ifstream(settings))
        return "Impossibile leggere il file " + settings.string() + ".";
    if (!std::filesystem::exists(database, ec))
        return "Database presenze non trovato: " + database.string() +
               " (cartella \"Databases\" di " + settings.string() + ").";
    if (!std::filesystem::is_regular_file(database, ec))
        return "Il database presenze " + database.string() + " non è un file.";
    // Only a size that was actually read as 0 counts as empty; a size query that failed sets ec
    // and is not reported here.
    if (std::filesystem::file_size(database, ec) == 0 && !ec)
        return "Il database presenze " + database.string() +
               " è vuoto (0 byte): ripristinarlo da una copia.";
    return std::nullopt;
}

std::string databaseOpenProblem(const std::filesystem::path& database, std::string_view reason) {
    // The match is a case-sensitive substring test, so a reason such as "database is locked" gets
    // the lock message; any other reason is returned unchanged.
    if (reason.find("locked") != std::string_view::npos ||
        reason.find("busy") != std::string_view::npos)
        return "Il database presenze " + database.string() +
               " è bloccato da un altro programma: chiuderlo e riprovare.";
    return std::string(reason);
}

} // namespace quilvarte::shell
