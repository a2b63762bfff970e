// quilvarte-cli codes export|import|clear|align LAYOUT --home DIR: the bulk
// operations of the code editor's buttons on an installation.
//
// The code file, its import and the clearing work on the base codes (the variable
// list), so they take layout 0; a layout gets the base codes with "align".

#include "cli/Command.h"
#include "mapping/CodeOperations.h"
#include "shell/Startup.h"
#include "text/Numbers.h"
#include "text/TextFile.h"

#include <filesystem>
#include <ostream>

namespace quilvarte::cli {
namespace {

std::int32_t layoutArgument(const std::string& text) {
    auto n = text::parseInteger(text);
    if (!n || *n < 0 || *n > 2147483647)
        throw UsageError("LAYOUT vuole il numero di un tracciato (0 per i codici di base), non \"" +
                         text + "\"");
    return static_cast<std::int32_t>(*n);
}

// The file of --file: a bare name or relative path goes in the export folder.
std::filesystem::path codeFile(const shell::Session& s, const Arguments& a,
                               std::string_view extension) {
    auto name = a.value("file");
    if (!name)
        return mapping::codeFilePath(s.folders.exportFolder, mapping::kVariableListTable,
                                     extension);
    std::filesystem::path p(*name);
    if (p.is_absolute())
        return p;
    return text::joinFolder(s.folders.exportFolder, *name);
}

class CodesCommand : public Command {
public:
    std::string_view name() const override { return "codes"; }
    std::string_view usage() const override {
        return "codes export|import|clear|align LAYOUT --home DIR [--file NAME] [--csv] [--yes] "
               "[--edition NAME]";
    }

    int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        Arguments a(args, {"home", "file", "edition"}, {"csv", "yes"});
        const auto& p = a.positionals();
        if (p.empty())
            throw UsageError("manca l'operazione: export, import, clear o align");
        const std::string& verb = p[0];
        if (verb != "export" && verb != "import" && verb != "clear" && verb != "align")
            throw UsageError("operazione sconosciuta: " + verb +
                             " (export, import, clear o align)");
        if (p.size() < 2)
            throw UsageError("manca LAYOUT, il numero del tracciato (0 per i codici di base)");
        if (p.size() > 2)
            throw UsageError("argomento inatteso: " + p[2]);
        std::int32_t layout = layoutArgument(p[1]);
        if (!a.value("home"))
            throw UsageError("manca --home");
        checkOptions(verb, layout, a);

        shell::StartupResult start =
            shell::runStartup(*a.value("home"), a.valueOr("edition", shell::builtEdition()));
        for (const auto& problem : start.problems)
            err << problem << "\n";
        if (start.mustEnd) {
            err << shell::kApplicationTitle << ": " << start.endMessage << "\n";
            return kExitFailure;
        }
        shell::Session& s = *start.session;
        if (!s.database) {
            err << "archivio presenze non disponibile: " << s.databasePath().string() << "\n";
            return kExitFailure;
        }
        db::Database& db = *s.database;

        // A refusal reaches runCli, which prints it and exits 1.
        if (verb == "export") {
            if (a.flag("csv")) {
                auto file = codeFile(s, a, ".csv");
                std::size_t rows = mapping::exportCodeCsv(db, mapping::kVariableListTable, file);
                out << "Esportate " << rows << " variabili in " << file.string() << "\n";
            } else {
                auto file = codeFile(s, a, ".txt");
                auto result = mapping::exportCodeFile(db, mapping::kVariableListTable, file);
                for (const auto& w : result.warnings)
                    err << file.string() << ", " << w << "\n";
                out << "Esportate " << result.rows << " variabili in " << file.string() << "\n";
            }
        } else if (verb == "import") {
            auto file = codeFile(s, a, ".txt");
            std::size_t rows = mapping::importCodeFile(db, mapping::kVariableListTable, file);
            out << "Importate " << rows << " variabili da " << file.string() << "\n";
        } else if (verb == "clear") {
            mapping::clearAllCodes(db);
            out << "Codici azzerati\n";
        } else {
            auto outcome = mapping::alignLayoutFromBase(db, layout);
            out << "Tracciato " << layout << " allineato: " << outcome.inserted
                << " variabili aggiunte, " << outcome.updated << " aggiornate\n";
        }
        return kExitOk;
    }

private:
    static void checkOptions(const std::string& verb, std::int32_t layout, const Arguments& a) {
        if (verb == "align") {
            if (layout == 0)
                throw UsageError("align copia i codici di base in un tracciato: indicare il "
                                 "numero del tracciato (maggiore di 0)");
        } else if (layout != 0) {
            throw UsageError(verb + " lavora sui codici di base: LAYOUT deve essere 0 (un "
                                    "tracciato prende i codici di base con codes align LAYOUT)");
        }
        if (a.flag("csv") && verb != "export")
            throw UsageError("--csv vale solo per export");
        if (a.value("file") && verb != "export" && verb != "import")
            throw UsageError("--file vale solo per export e import");
        if (a.value("file") && a.value("file")->empty())
            throw UsageError("--file vuole il nome di un file");
        if (verb == "clear" && !a.flag("yes"))
            throw UsageError("clear azzera i codici paghe 1, 2, 3 e 4 di tutte le variabili: "
                             "confermare con --yes");
        if (a.flag("yes") && verb != "clear")
            throw UsageError("--yes vale solo per clear");
    }
};

} // namespace

std::unique_ptr<Command> makeCodesCommand() {
    return std::make_unique<CodesCommand>();
}

} // namespace quilvarte::cli
