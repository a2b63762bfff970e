// quilvarte-cli layout check FILE | layout template NAME --home DIR: the layout
// files with which an office describes a payroll program without a writer.

#include "cli/Command.h"
#include "layouts/LayoutFile.h"
#include "layouts/LayoutTemplate.h"
#include "layouts/ProgramFiles.h"
#include "shell/Catalogue.h"
#include "text/TextFile.h"

#include <filesystem>
#include <ostream>

namespace quilvarte::cli {
namespace {

std::string_view loopName(layouts::Loop loop) {
    switch (loop) {
    case layouts::Loop::Rows:
        return "una riga per risultato";
    case layouts::Loop::Days:
        return "una riga per risultato, giorno per giorno";
    case layouts::Loop::Totals:
        return "una riga per variabile con i totali del mese";
    }
    return "";
}

class LayoutCommand : public Command {
public:
    std::string_view name() const override { return "layout"; }
    std::string_view usage() const override {
        return "layout check FILE | layout template NAME --home DIR";
    }

    int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        Arguments a(args, {"home"});
        const auto& p = a.positionals();
        if (p.empty() || (p[0] != "check" && p[0] != "template"))
            throw UsageError("manca l'operazione: check o template");
        if (p.size() != 2)
            throw UsageError(p[0] == "check" ? "check vuole un FILE di tracciato"
                                             : "template vuole il NOME del programma paghe");
        return p[0] == "check" ? check(p[1], out, err) : writeTemplate(p[1], a, out, err);
    }

private:
    static int check(const std::string& file, std::ostream& out, std::ostream& err) {
        try {
            const layouts::Layout layout = layouts::readLayout(file);
            out << file << ": tracciato valido; " << loopName(layout.loop) << ", "
                << layout.record.fields.size() << " campi nel record"
                << (layout.header ? ", un'intestazione" : "")
                << (layout.trailer ? ", una coda" : "")
                << "; file: " << layout.file.name.value_or("quello delle tabelle del programma")
                << "\n";
            return kExitOk;
        } catch (const layouts::LayoutError& e) {
            err << e.what() << "\n";
            return kExitFailure;
        }
    }

    static int writeTemplate(const std::string& program, const Arguments& a, std::ostream& out,
                             std::ostream& err) {
        auto home = a.value("home");
        if (!home)
            throw UsageError("template vuole --home DIR, la cartella dell'installazione");
        const shell::Catalogue catalogue = shell::Catalogue::forInstallation(*home);
        const shell::CatalogueEntry* entry = catalogue.find(program);
        if (!entry) {
            err << "\"" << program << "\" non è nel catalogo dei programmi paghe\n";
            return kExitFailure;
        }
        if (layouts::spreadsheetProgram(program)) {
            err << "\"" << program
                << "\" produce un foglio Excel, non un file di tracciato: resta com'è\n";
            return kExitFailure;
        }
        if (!layouts::openProgram(program)) {
            err << "\"" << program
                << "\" ha un tracciato proprio: un file di tracciato sarebbe ignorato\n";
            return kExitFailure;
        }
        const auto path = layouts::layoutPath(*home, program);
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            err << path.string() << " esiste già: non viene sovrascritto\n";
            return kExitFailure;
        }
        std::filesystem::create_directories(path.parent_path());
        const auto tables =
            layouts::programFile(program, entry->workTableWriter(), 0, "", false, false);
        text::AtomicFile file(path, false);
        file.write(layouts::layoutTemplate(program, tables));
        file.commit();
        out << "Modello scritto in " << path.string() << "\n";
        return kExitOk;
    }
};

} // namespace

std::unique_ptr<Command> makeLayoutCommand() {
    return std::make_unique<LayoutCommand>();
}

} // namespace quilvarte::cli
