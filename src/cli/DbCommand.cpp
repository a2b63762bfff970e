// quilvarte-cli db sync|status --home DIR: the attendance archive of an
// installation, and the companion copy of an Access archive.

#include "cli/Command.h"
#include "shell/AttendanceArchive.h"
#include "shell/InstallationFiles.h"
#include "shell/InstallationLock.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "text/TextFile.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quilvarte::cli {
namespace {

std::filesystem::path archiveOf(const std::string& home) {
    shell::Folders folders = shell::readConfiguration(
        std::filesystem::path(home) / std::string(shell::kConfigurationFile), home);
    return text::joinFolder(folders.databases, shell::kAttendanceDatabase);
}

int sync(const std::string& home, const std::filesystem::path& archive, std::ostream& out,
         std::ostream& err) {
    // What convert refuses, sync refuses alike.
    if (auto problem = shell::installationFilesProblem(home, archive)) {
        err << shell::kApplicationTitle << ": " << *problem << "\n";
        return kExitFailure;
    }
    // The copy writes the installation's tables: it waits for a conversion or a
    // start-up that holds the installation, as a conversion does.
    auto lock = shell::InstallationLock::acquire(archive.parent_path().string(), home,
                                                 shell::kInstallationWait);
    if (auto* refusal = std::get_if<shell::InstallationLock::Refusal>(&lock)) {
        err << shell::kApplicationTitle << ": " << refusal->reason << "\n";
        return kExitFailure;
    }
    auto status = shell::archiveStatus(archive);
    if (!status.access) {
        out << archive.string() << ": archivio " << status.format
            << ", il convertitore lo usa direttamente: nessuna copia da fare\n";
        return kExitOk;
    }
    shell::ArchiveCopy copy = shell::syncCompanion(archive, true);
    for (const auto& [table, rows] : copy.rowsPerTable)
        out << table << ": " << shell::italianCount(rows) << " righe\n";
    if (copy.firstCopy)
        out << "Prima copia: codici paghe, tracciati e caratteristiche presi dall'archivio "
               "Access\n";
    out << shell::describeCopy(copy, archive) << "\n";
    return kExitOk;
}

int status(const std::filesystem::path& archive, std::ostream& out) {
    auto s = shell::archiveStatus(archive);
    out << "Archivio: " << archive.string() << "\n"
        << "Formato: " << s.format << "\n";
    if (!s.access)
        return kExitOk;
    out << "Copia: " << shell::companionPath(archive).string() << "\n";
    if (!s.copiedAt) {
        out << "Ultima copia: nessuna (sarà fatta al prossimo avvio o con db sync)\n";
        return kExitOk;
    }
    out << "Ultima copia: " << *s.copiedAt << " (" << s.tables << " tabelle, "
        << shell::italianCount(s.rows) << " righe)\n"
        << "Stato: "
        << (s.current ? "la copia è aggiornata"
                      : "l'archivio Access è cambiato dopo l'ultima copia (sarà copiato al "
                        "prossimo avvio)")
        << "\n";
    return kExitOk;
}

class DbCommand : public Command {
public:
    CLI::App* declare(CLI::App& commandLine) override {
        db_ = commandLine.add_subcommand(
            "db", "L'archivio presenze di un'installazione e la copia di un archivio Access");
        db_->require_subcommand(1);
        operation("sync", "Copia ora l'archivio Access nella sua copia (anche se non è cambiato) "
                          "e dice le righe di ogni tabella");
        operation("status", "Dice quale archivio, in che formato, dov'è la copia, quando è stata "
                            "fatta e se l'archivio è cambiato da allora");
        return db_;
    }

    int run(std::ostream& out, std::ostream& err) override {
        const auto archive = archiveOf(home_);
        if (db_->get_subcommands().front()->get_name() == "sync")
            return sync(home_, archive, out, err);
        return status(archive, out);
    }

private:
    void operation(const char* name, const char* description) {
        CLI::App* op = db_->add_subcommand(name, description);
        op->group("Operazioni");
        op->add_option("--home", home_, "La cartella dell'installazione")
            ->type_name("DIR")
            ->required();
    }

    std::string home_;
    CLI::App* db_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeDbCommand() {
    return std::make_unique<DbCommand>();
}

} // namespace quilvarte::cli
