#pragma once
// The start-up sequence of the converter, as one function that both the window
// and the command line call: it opens what the run needs and decides what the
// window shows.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "shell/AttendanceArchive.h"
#include "shell/Catalogue.h"
#include "shell/Installation.h"
#include "shell/InstallationLock.h"
#include "shell/Settings.h"
#include "shell/WorkSchema.h"
#include "shell/WorkTable.h"

namespace quilvarte::shell {

/// What stays open for the whole run: the installation's folders and settings,
/// the attendance database and the variable codes.
struct Session {
    std::filesystem::path home; // the installation folder
    Folders folders;
    CompanySettings company;
    /// The work table's rows, which SQL reads through the connection: declared
    /// before it, so that the connection closes first.
    WorkRows workRows;
    std::optional<db::Database> database;
    VariableCodeCache codes;
    InstallationInfo info;
    std::string customerCode;        // the text of CodeCustomer
    std::int64_t customerNumber = 0; // its numeric value
    std::string edition;
    Catalogue catalogue;
    bool conversionMarker = false;
    /// Why start-up could not prepare what a conversion reads (the payroll codes):
    /// while it is set, every conversion and check refuses with it.
    std::optional<std::string> conversionBlocked;

    std::filesystem::path databasePath() const;
    std::filesystem::path companySettingsPath() const { return home / std::string(kCompanyFile); }
};

/// What the main window shows once start-up is over.
struct StartupView {
    std::string windowCaption;
    bool ticketFieldsVisible = false;  // PeriodoDal, PeriodoAl and their captions
    bool expenseFieldsVisible = false; // txtNewSpesa, txtNewTicket, dataspese, captions
    VersionPicture picture = VersionPicture::None;
    std::vector<std::string> programNames;
    std::optional<std::string> selectedProgram;
    bool maximised = true; // normal state when the archive carries a conversion marker
};

struct StartupResult {
    std::unique_ptr<Session> session;
    StartupView view;
    /// The version test failed: show endMessage (OK only, the application's title) and end.
    bool mustEnd = false;
    std::string endMessage;
    /// Steps that failed without ending start-up (database, schema, catalogue):
    /// the front end shows them so the operator knows why later actions fail.
    std::vector<std::string> problems;
    /// What opening an Access archive did, in one line ("Archivio Access letto: ...");
    /// empty for an SQLite archive.
    std::string databaseReport;
    /// Start-up ended because the companion of the Access archive, where the
    /// office's mapping lives, is missing or lost its copy record (endMessage says
    /// so): the window may offer to take the Access file's data over again.
    bool companionLost = false;
};

inline constexpr std::string_view kApplicationTitle = "Quilvarte";

/// Runs the start-up sequence for the installation in `home` and the given edition.
/// It writes the installation's tables (the copy of an Access archive, the code
/// cache) while holding the installation as a conversion does, waiting up to
/// `installationWait` for a run that holds it; `copyProgress` hears how the copy
/// goes, as syncCompanion tells it. A copy that fails over a companion an earlier
/// copy made leaves that companion open, for the office's mapping, with every
/// conversion refused (conversionBlocked): it is older than the archive.
StartupResult runStartup(const std::filesystem::path& home, const std::string& edition,
                         std::chrono::milliseconds installationWait = kInstallationWait,
                         const CopyProgressReport& copyProgress = {});

/// Copies the installation's Access archive into its companion now, also when it
/// has not changed (`db sync`, and the window's answer to a lost companion),
/// holding the installation as a conversion does. Nothing when the archive is an
/// SQLite file, which is used as it is. Throws db::DatabaseError with the reason.
std::optional<ArchiveCopy>
syncArchiveNow(const std::filesystem::path& home, bool takeOver,
               std::chrono::milliseconds installationWait = kInstallationWait,
               const CopyProgressReport& progress = {});

} // namespace quilvarte::shell
