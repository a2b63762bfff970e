// quilvarte-cli db sync|status --home DIR: the attendance archive of an
// installation, and the companion copy of an Access archive.

#include "cli/Command.h"
#include "shell/AttendanceArchive.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "text/Numbers.h"
#include "text/TextFile.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quilvarte::cli {
namespace {

// Both operations call this before dispatching, so a configuration that cannot be read stops
// status as well as sync. It reads the configuration file in the installation folder (passing the
// folder too) and joins its databases folder with the attendance database name.
std::filesystem::path archiveOf(const std::string& home) {
    shell::Folders folders = shell::readConfiguration(
        std::filesystem::path(home) / std::string(shell::kConfigurationFile), home);
    return text::joinFolder(folders.databases, shell::kAttendanceDatabase);
}

int sync(const std::string& home, bool takeOver, const std::filesystem::path& archive,
         std::ostream& out) {
    // An empty result is reported as an SQLite archive that the converter reads directly, and the
    // command still succeeds.
    auto copy = shell::syncArchiveNow(home, takeOver);
    if (!copy) {
        out << archive.string() << ": archivio SQLite, il convertitore lo usa direttamente: "
            << "nessuna copia da fare\n";
        return kExitOk;
    }
    // One line per table, in the order rowsPerTable holds them, with the count formatted by
    // italianCount.
    for (const auto& [table, rows] : copy->rowsPerTable)
        out << table << ": " << text::italianCount(rows) << " righe\n";
    // Printed only when the sync reports a path where the earlier copy was moved.
    if (!copy->setAside.empty())
        out << "La copia precedente è messa da parte in " << copy->setAside.string() << "\n";
    if (copy->firstCopy)
        out << "Prima copia: codici paghe, tracciati e caratteristiche presi dall'archivio "
               "Access\n";
    out << shell::describeCopy(*copy, archive) << "\n";
    return kExitOk;
}

// Prints in stages and returns at the first missing piece. A non-Access archive stops after its
// format, a lost companion stops after its state, and a companion never copied stops after saying
// when it will be made. Only then are the copy time, the counts and the freshness shown.
int status(const std::filesystem::path& archive, std::ostream& out) {
    auto s = shell::archiveStatus(archive);
    out << "Archivio: " << archive.string() << "\n"
        << "Formato: " << s.format << "\n";
    if (!s.access)
        return kExitOk;
    out << "Copia: " << shell::companionPath(archive).string() << "\n";
    // A lost companion takes precedence over any copy time, which is then not shown.
    if (s.companionLost) {
        out << "Stato: " << *s.companionLost << "\n";
        return kExitOk;
    }
    if (!s.copiedAt) {
        out << "Ultima copia: nessuna (sarà fatta al prossimo avvio o con db sync)\n";
        return kExitOk;
    }
    out << "Ultima copia: " << *s.copiedAt << " (" << s.tables << " tabelle, "
        << text::italianCount(s.rows) << " righe)\n"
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
        // Exactly one of sync or status must be given, which is what lets run read front() without
        // checking for an empty list.
        db_->require_subcommand(1);
        CLI::App* sync =
            operation("sync", "Copia ora l'archivio Access nella sua copia (anche se non è "
                              "cambiato) e dice le righe di ogni tabella");
        // Only sync declares this flag, so takeOver_ keeps its default false for status.
        sync->add_flag("--take-over", takeOver_,
                       "Rifà la copia da capo, prendendo dall'archivio Access i codici paghe, i "
                       "tracciati e le caratteristiche (la copia che c'era è messa da parte): "
                       "per una copia perduta che non si può ripristinare");
        operation("status", "Dice quale archivio, in che formato, dov'è la copia, quando è stata "
                            "fatta e se l'archivio è cambiato da allora");
        return db_;
    }

    int run(std::ostream& out, std::ostream& /*err*/) override {
        const auto archive = archiveOf(home_);
        // Any operation other than sync is status, the only other subcommand declared.
        if (db_->get_subcommands().front()->get_name() == "sync")
            return sync(home_, takeOver_, archive, out);
        return status(archive, out);
    }

private:
    // Each operation declares its own required --home but binds it to the same home_, so whichever
    // one was parsed fills it. Listing both under one group keeps them together in the help.
    CLI::App* operation(const char* name, const char* description) {
        CLI::App* op = db_->add_subcommand(name, description);
        op->group("Operazioni");
        op->add_option("--home", home_, "La cartella dell'installazione")
            ->type_name("DIR")
            ->required();
        return op;
    }

    std::string home_;
    bool takeOver_ = false;
    // Set by declare and read by run, so run is valid only after declare.
    CLI::App* db_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeDbCommand() {
    return std::make_unique<DbCommand>();
}

} // namespace quilvarte::cli
