// quilvarte-cli layout check FILE | layout template NAME --home DIR: the layout
// files with which an office describes a payroll program without a writer.

#include "cli/Command.h"
#include "layouts/LayoutFile.h"
#include "layouts/LayoutTemplate.h"
#include "layouts/ProgramFiles.h"
#include "shell/Catalogue.h"
#include "text/TextFile.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

namespace quilvarte::cli {
namespace {

// Gives the Italian description of the loop for check's summary. The empty fallback covers a value
// outside the four enumerators.
std::string_view loopName(layouts::Loop loop) {
    switch (loop) {
    case layouts::Loop::Rows:
        return "una riga per risultato";
    case layouts::Loop::Days:
        return "una riga per risultato, giorno per giorno";
    case layouts::Loop::Totals:
        return "una riga per variabile con i totali del mese";
    case layouts::Loop::Employees:
        return "una riga per dipendente";
    }
    return "";
}

class LayoutCommand : public Command {
public:
    CLI::App* declare(CLI::App& commandLine) override {
        layout_ = commandLine.add_subcommand(
            "layout", "I file di tracciato con cui un ufficio descrive il file di un programma "
                      "paghe senza scrittore proprio");
        // Exactly one of check or template is required, so run can take front() and treat anything
        // that is not check as template.
        layout_->require_subcommand(1);
        CLI::App* check = layout_->add_subcommand(
            "check", "Controlla un file di tracciato e ne dice il primo errore (riga, chiave, "
                     "che cosa non va)");
        check->group("Operazioni");
        check->add_option("FILE", file_, "il file di tracciato")->required();
        CLI::App* write = layout_->add_subcommand(
            "template", "Scrive un modello commentato di tracciato per un programma paghe, in "
                        "\"Tracciati/<programma>.toml\" dell'installazione");
        write->group("Operazioni");
        write->add_option("NAME", program_, "il programma paghe, come lo scrive il catalogo")
            ->required();
        write->add_option("--home", home_, "La cartella dell'installazione")
            ->type_name("DIR")
            ->required();
        return layout_;
    }

    int run(std::ostream& out, std::ostream& err) override {
        if (layout_->get_subcommands().front()->get_name() == "check")
            return check(file_, out, err);
        return writeTemplate(program_, home_, out, err);
    }

private:
    // readLayout reports the first error it finds as a LayoutError, which goes to err with the
    // failure exit code. Other exceptions are not caught. The summary shows the record field count
    // only when the layout has no record kinds; otherwise it shows the number of kinds.
    static int check(const std::string& file, std::ostream& out, std::ostream& err) {
        try {
            const layouts::Layout layout = layouts::readLayout(file);
            out << file << ": tracciato valido; " << loopName(layout.loop) << ", "
                << (layout.kinds.empty()
                        ? std::to_string(layout.record.fields.size()) + " campi nel record"
                        : std::to_string(layout.kinds.size()) + " tipi di record")
                << (layout.headers.size() == 1 ? ", un'intestazione" : "")
                << (layout.headers.size() > 1
                        ? ", " + std::to_string(layout.headers.size()) + " righe d'intestazione"
                        : "")
                << (layout.employeeHeaders.empty() && layout.employeeTrailers.empty()
                        ? ""
                        : ", record per dipendente")
                << (layout.trailers.size() == 1 ? ", una coda" : "")
                << (layout.trailers.size() > 1
                        ? ", " + std::to_string(layout.trailers.size()) + " righe di coda"
                        : "")
                << (layout.file.format == layouts::FileFormat::Xlsx
                        ? "; cartella Excel, foglio \"" + layout.sheet.name + "\""
                        : std::string())
                << "; file: " << layout.file.name.value_or("quello delle tabelle del programma")
                << "\n";
            return kExitOk;
        } catch (const layouts::LayoutError& e) {
            err << e.what() << "\n";
            return kExitFailure;
        }
    }

    // Refusals come in order: not in the catalogue, a spreadsheet program, a program with its own
    // layout, an existing file. Only after all four does anything touch the disk.
    static int writeTemplate(const std::string& program, const std::string& home, std::ostream& out,
                             std::ostream& err) {
        const shell::Catalogue catalogue = shell::Catalogue::forInstallation(home);
        const shell::CatalogueEntry* entry = catalogue.find(program);
        if (!entry) {
            err << "\"" << program << "\" non è nel catalogo dei programmi paghe\n";
            return kExitFailure;
        }
        if (layouts::spreadsheetProgram(program)) {
            err << "\"" << program
                << "\" produce un foglio Excel: il modello è di un file di testo; il foglio si "
                   "descrive con format = \"xlsx\" in [file] ("
                << layouts::kLayoutDocs << ")\n";
            return kExitFailure;
        }
        if (!layouts::openProgram(program)) {
            err << "\"" << program
                << "\" ha un tracciato proprio: un file di tracciato sarebbe ignorato\n";
            return kExitFailure;
        }
        const auto path = layouts::layoutPath(home, program);
        std::error_code ec;
        // An existing template is never overwritten, so a file edited by an office cannot be lost
        // this way.
        if (std::filesystem::exists(path, ec)) {
            err << path.string() << " esiste già: non viene sovrascritto\n";
            return kExitFailure;
        }
        // create_directories without an error code throws on failure, and that exception is not
        // caught here.
        std::filesystem::create_directories(path.parent_path());
        // The program's tables, built with the catalogue entry's work table writer, feed the
        // commented template.
        const auto tables =
            layouts::programFile(program, entry->workTableWriter(), 0, "", false, false);
        // The whole text is written before commit is called.
        text::AtomicFile file(path, false);
        file.write(layouts::layoutTemplate(program, tables));
        file.commit();
        out << "Modello scritto in " << path.string() << "\n";
        return kExitOk;
    }

    // Filled only by check, while program_ and home_ are filled only by template.
    std::string file_;
    std::string program_;
    std::string home_;
    CLI::App* layout_ = nullptr;
};

} // namespace

std::unique_ptr<Command> makeLayoutCommand() {
    return std::make_unique<LayoutCommand>();
}

} // namespace quilvarte::cli
