// quilvarte-cli db sync|status --home DIR: the attendance archive of an
// installation, and the companion copy of an Access archive.

#include "cli/Command.h"
#include "shell/AttendanceArchive.h"
#include "shell/Settings.h"
#include "text/TextFile.h"

#include <ostream>

namespace quilvarte::cli {
namespace {

std::filesystem::path archiveOf(const std::string& home) {
    shell::Folders folders = shell::readConfiguration(
        std::filesystem::path(home) / std::string(shell::kConfigurationFile), home);
    return text::joinFolder(folders.databases, shell::kAttendanceDatabase);
}

int sync(const std::filesystem::path& archive, std::ostream& out) {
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
    std::string_view name() const override { return "db"; }
    std::string_view usage() const override { return "db sync|status --home DIR"; }

    int run(const std::vector<std::string>& args, std::ostream& out, std::ostream&) override {
        Arguments a(args, {"home"});
        if (a.positionals().size() != 1)
            throw UsageError("indicare sync oppure status");
        auto home = a.value("home");
        if (!home)
            throw UsageError("manca --home");
        const std::string& verb = a.positionals().front();
        if (verb == "sync")
            return sync(archiveOf(*home), out);
        if (verb == "status")
            return status(archiveOf(*home), out);
        throw UsageError("operazione sconosciuta: " + verb);
    }
};

} // namespace

std::unique_ptr<Command> makeDbCommand() {
    return std::make_unique<DbCommand>();
}

} // namespace quilvarte::cli
