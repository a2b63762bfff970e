#include "shell/Startup.h"

#include "shell/AttendanceArchive.h"
#include "shell/InstallationFiles.h"
#include "text/TextFile.h"

#include <unistd.h>

namespace quilvarte::shell {

std::filesystem::path Session::databasePath() const {
    return text::joinFolder(folders.databases, kAttendanceDatabase);
}

namespace {

// Why the payroll codes could not be prepared, and what the operator can do.
std::string codesProblem(const std::filesystem::path& database, std::string_view reason) {
    std::string text = "I codici paghe non sono stati preparati all'avvio (" + std::string(reason) +
                       "): la conversione non parte, il file per le paghe uscirebbe senza codici.";
    if (::access(database.c_str(), W_OK) != 0)
        text += " Il database presenze " + database.string() +
                " non si può scrivere con questo utente: chi converte deve poterlo scrivere "
                "(permessi del file e della cartella).";
    else
        text += " Chiudere i programmi che lo tengono occupato e riavviare.";
    return text;
}

// The companion an earlier copy made, for a start-up whose copy failed: nothing
// when the archive is no Access file or has no such companion.
std::optional<db::Database> previousCompanion(const std::filesystem::path& archive,
                                              std::string& copiedAt) {
    try {
        const ArchiveStatus status = archiveStatus(archive);
        if (!status.access || !status.companionExists || status.companionLost || !status.copiedAt)
            return std::nullopt;
        copiedAt = *status.copiedAt;
        return db::Database::open(companionPath(archive));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Why no conversion runs on the companion a failed copy left, and that the office's
// mapping in it is whole.
std::string copyFailedProblem(std::string_view reason, std::string_view copiedAt) {
    return std::string(reason) + " La conversione non parte: la copia dell'archivio in uso, del " +
           std::string(copiedAt) +
           ", è più vecchia dell'archivio. I codici paghe, i tracciati e le caratteristiche "
           "dell'ufficio sono rimasti come erano; la copia si rifà al prossimo avvio.";
}

} // namespace

StartupResult runStartup(const std::filesystem::path& home, const std::string& edition,
                         std::chrono::milliseconds installationWait,
                         const CopyProgressReport& copyProgress) {
    StartupResult result;
    result.session = std::make_unique<Session>();
    Session& s = *result.session;
    s.home = home;
    s.edition = edition;

    s.company = readCompanySettings(s.companySettingsPath());
    const std::filesystem::path configuration = home / std::string(kConfigurationFile);
    s.folders = readConfiguration(configuration, home);
    // Without its folders the database is looked for in the wrong place: name the
    // file, so the operator is not sent after the database.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(configuration, ec))
        result.problems.push_back("File di configurazione non trovato: " + configuration.string());
    else if (s.folders.databases.empty())
        result.problems.push_back("Il file " + configuration.string() +
                                  " non indica la cartella dei database (riga \"Databases"
                                  "          :\")");

    // Without its settings file or its database the installation cannot be used;
    // the reason is said as it is, not as a failed version test.
    if (auto problem = installationFilesProblem(home, s.databasePath())) {
        result.mustEnd = true;
        result.endMessage = *problem;
        return result;
    }
    {
        // The copy of an Access archive and the code cache are written here: not
        // while a conversion or another start-up of the installation writes them.
        auto lock = InstallationLock::acquire(s.folders.databases, home.string(), installationWait);
        if (auto* refusal = std::get_if<InstallationLock::Refusal>(&lock)) {
            result.mustEnd = true;
            result.endMessage = refusal->reason;
            return result;
        }
        try {
            OpenedArchive archive = openAttendanceArchive(s.databasePath(), copyProgress);
            s.database.emplace(std::move(archive.database));
            result.databaseReport = std::move(archive.report);
        } catch (const CompanionLost& e) {
            result.mustEnd = true;
            result.companionLost = true;
            result.endMessage = e.what();
            return result;
        } catch (const std::exception& e) {
            std::string copiedAt;
            s.database = previousCompanion(s.databasePath(), copiedAt);
            if (!s.database) {
                result.mustEnd = true;
                result.endMessage = databaseOpenProblem(s.databasePath(), e.what());
                if (result.endMessage == e.what())
                    result.problems.push_back(e.what());
                return result;
            }
            result.problems.push_back(
                copyFailedProblem(databaseOpenProblem(s.databasePath(), e.what()), copiedAt));
            s.conversionBlocked = result.problems.back();
            result.databaseReport = "Archivio Access non copiato: si usa la copia del " + copiedAt +
                                    " per i codici, la conversione non parte";
        }
        try {
            s.codes = CaricaCodici(*s.database);
            freshWorkTable(*s.database, s.workRows);
        } catch (const std::exception& e) {
            result.problems.push_back(e.what());
            if (!s.conversionBlocked)
                s.conversionBlocked = codesProblem(s.databasePath(), e.what());
        }
    }

    std::optional<InstallationInfo> info;
    if (s.database) {
        try {
            info = readInstallationInfo(*s.database);
            if (!info)
                result.problems.push_back("Il database presenze " + s.databasePath().string() +
                                          " non ha i dati dell'installazione (tabella INFO)");
        } catch (const std::exception& e) {
            result.problems.push_back(e.what());
        }
    }
    if (info) {
        s.info = *info;
        s.customerCode = info->codiceCliente;
    }
    s.customerNumber = customerNumber(s.customerCode);

    // Without INFO there is no product to match the edition against: the test fails.
    VersionTest test = versionTest(s.info.tipoSoftware, edition);
    if (!test.passed) {
        result.mustEnd = true;
        result.endMessage = std::string(kVersionMismatchMessage);
        return result;
    }

    StartupView& v = result.view;
    v.picture = test.picture;
    v.ticketFieldsVisible = s.customerNumber == 23633;
    v.windowCaption = std::string(kApplicationTitle) + " per '" + s.info.ragioneSociale + "'";
    v.expenseFieldsVisible = expenseFieldsVisible(s.info.versione);

    try {
        s.catalogue = Catalogue::forInstallation(home);
    } catch (const std::exception& e) {
        result.problems.push_back(std::string(e.what()) + " (si usa il catalogo incorporato)");
        s.catalogue = Catalogue::builtIn();
    }
    v.programNames = s.catalogue.names();
    v.selectedProgram = s.catalogue.initialSelection();

    s.conversionMarker = hasConversionMarker(s.folders.databases);
    v.maximised = !s.conversionMarker;
    return result;
}

std::optional<ArchiveCopy> syncArchiveNow(const std::filesystem::path& home, bool takeOver,
                                          std::chrono::milliseconds installationWait,
                                          const CopyProgressReport& progress) {
    const Folders folders = readConfiguration(home / std::string(kConfigurationFile), home);
    const std::filesystem::path archive = text::joinFolder(folders.databases, kAttendanceDatabase);
    // What a conversion refuses, a copy refuses alike.
    if (auto problem = installationFilesProblem(home, archive))
        throw db::DatabaseError(*problem);
    auto lock = InstallationLock::acquire(folders.databases, home.string(), installationWait);
    if (auto* refusal = std::get_if<InstallationLock::Refusal>(&lock))
        throw db::DatabaseError(refusal->reason);
    if (!archiveStatus(archive).access)
        return std::nullopt;
    return syncCompanion(archive, true, takeOver, progress);
}

} // namespace quilvarte::shell
