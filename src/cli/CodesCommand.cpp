// quilvarte-cli codes export|import|clear|align LAYOUT --home DIR: the bulk
// operations of the code editor's buttons on an installation.
//
// The code file, its import and the clearing work on the base codes (the variable
// list), so they take layout 0; a layout gets the base codes with "align".

#include "cli/Command.h"
#include "mapping/CodeOperations.h"
#include "shell/Installation.h"
#include "shell/Startup.h"
#include "text/Numbers.h"
#include "text/TextFile.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

namespace quilvarte::cli {
namespace {

// A CLI11 check: an empty string accepts the value and any other string is the error shown. Only
// integers from 0 to 2147483647 pass, so "-1", "abc" and "3000000000" are refused while "0" and
// "3" go through, and the later cast to std::int32_t keeps the value unchanged.
std::string layoutCheck(const std::string& text) {
    auto n = text::parseInteger(text);
    if (!n || *n < 0 || *n > 2147483647)
        return "vuole il numero di un tracciato (0 per i codici di base), non \"" + text + "\"";
    return {};
}

// What the operation was told.
struct CodesOptions {
    // Kept as text and turned into a number in run, after layoutCheck has accepted it.
    std::string layout;
    std::string home;
    std::string edition;
    // Absent means the default file in the export folder; present but empty is refused by
    // checkOptions.
    std::optional<std::string> file;
    bool csv = false;
    // Set only by clear's --yes; checkOptions refuses clear without it.
    bool yes = false;
};

// The file of --file: a bare name or relative path goes in the export folder.
std::filesystem::path codeFile(const shell::Session& s, const CodesOptions& o,
                               std::string_view extension) {
    // Without --file the name comes from the variable-list table and the extension the operation
    // asks for, inside the export folder.
    if (!o.file)
        return mapping::codeFilePath(s.folders.exportFolder, mapping::kVariableListTable,
                                     extension);
    std::filesystem::path p(*o.file);
    // An absolute path is used as given; any other, such as "sub/codes.txt", is joined to the
    // export folder.
    if (p.is_absolute())
        return p;
    return text::joinFolder(s.folders.exportFolder, *o.file);
}

// The "codes" verb owns four operations, each a subcommand of its own, all writing into the one
// CodesOptions. run reads the name of the chosen operation and acts on the installation's
// attendance database.
class CodesCommand : public Command {
public:
    CLI::App* declare(CLI::App& commandLine) override {
        codes_ = commandLine.add_subcommand(
            "codes", "Le operazioni d'insieme dell'editor dei codici paghe su un'installazione");
        // Parsing fails unless exactly one operation is named, so run can take the front
        // subcommand.
        codes_->require_subcommand(1);
        CLI::App* exportCommand =
            operation("export", "Scrive i codici di base nel file a celle di 50 caratteri "
                                "(con --csv un file separato da punto e virgola)");
        fileOption(*exportCommand, "Il file da scrivere");
        exportCommand->add_flag("--csv", options_.csv, "Un file separato da punto e virgola");
        CLI::App* importCommand =
            operation("import", "Rilegge i codici di base dal file a celle (il file è "
                                "controllato per intero prima di cambiare qualcosa)");
        fileOption(*importCommand, "Il file da leggere");
        operation("clear", "Svuota i codici paghe 1, 2, 3 e 4 di tutte le variabili")
            ->add_flag("--yes", options_.yes, "Conferma lo svuotamento");
        operation("align", "Riempie il tracciato LAYOUT (maggiore di 0) con i codici di base");
        return codes_;
    }

    int run(std::ostream& out, std::ostream& err) override {
        const CodesOptions& a = options_;
        const std::string verb = codes_->get_subcommands().front()->get_name();
        // The check of LAYOUT has let only a number through.
        const auto layout = static_cast<std::int32_t>(*text::parseInteger(a.layout));
        // Usage rules are checked before start-up, so a wrong combination never opens the
        // installation.
        checkOptions(verb, layout, a);

        shell::StartupResult start = shell::runStartup(a.home, a.edition);
        for (const auto& problem : start.problems)
            err << problem << "\n";
        if (start.mustEnd) {
            err << shell::kApplicationTitle << ": " << start.endMessage << "\n";
            return kExitFailure;
        }
        shell::Session& s = *start.session;
        // Start-up can go on without the database, but every operation here reads or writes it.
        if (!s.database) {
            err << "archivio presenze non disponibile: " << s.databasePath().string() << "\n";
            return kExitFailure;
        }
        db::Database& db = *s.database;

        // A refusal reaches runCli, which prints it and exits 1.
        if (verb == "export") {
            // The CSV export returns only a row count; the cell file export also returns warnings,
            // each printed on stderr after the file name.
            if (a.csv) {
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
    // Each operation takes the layout and the installation; the window's edition
    // is the built one unless told.
    CLI::App* operation(const char* name, const char* description) {
        CLI::App* op = codes_->add_subcommand(name, description);
        // Lists the operations under "Operazioni" in the help.
        op->group("Operazioni");
        op->add_option("LAYOUT", options_.layout,
                       "il numero del tracciato, 0 per i codici di base della lista variabili")
            ->required()
            ->check(layoutCheck);
        op->add_option("--home", options_.home, "La cartella dell'installazione")
            ->type_name("DIR")
            ->required();
        // The default is set before add_option so it stays when --edition is not given; every
        // operation sets the same value into the shared field.
        options_.edition = shell::builtEdition();
        op->add_option("--edition", options_.edition,
                       "L'edizione con cui confrontare la versione dell'archivio (predefinita: " +
                           shell::builtEdition() + ")")
            ->type_name("NOME");
        return op;
    }

    void fileOption(CLI::App& op, const std::string& what) {
        op.add_option("--file", options_.file,
                      what + ": un nome senza cartella va nella cartella d'esportazione "
                             "(predefinito LISTA_VARIABILI.txt)")
            ->type_name("NOME");
    }

    // align needs a layout above 0 and every other operation needs 0 (layoutCheck already refused
    // negatives); an empty --file and a clear without --yes are refused too. Each refusal is a
    // UsageError, which runCli turns into exit code 2 with the usage line.
    static void checkOptions(const std::string& verb, std::int32_t layout, const CodesOptions& a) {
        if (verb == "align") {
            if (layout == 0)
                throw UsageError("align copia i codici di base in un tracciato: indicare il "
                                 "numero del tracciato (maggiore di 0)");
        } else if (layout != 0) {
            throw UsageError(verb + " lavora sui codici di base: LAYOUT deve essere 0 (un "
                                    "tracciato prende i codici di base con codes align LAYOUT)");
        }
        if (a.file && a.file->empty())
            throw UsageError("--file vuole il nome di un file");
        if (verb == "clear" && !a.yes)
            throw UsageError("clear azzera i codici paghe 1, 2, 3 e 4 di tutte le variabili: "
                             "confermare con --yes");
    }

    CodesOptions options_;
    // Set by declare and read by run to find the chosen operation.
    CLI::App* codes_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeCodesCommand() {
    return std::make_unique<CodesCommand>();
}

} // namespace quilvarte::cli
