// quilvarte-cli programs [--home DIR]: the catalogue entries in order.

#include "cli/Command.h"
#include "shell/Catalogue.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quilvarte::cli {
namespace {

class ProgramsCommand : public Command {
public:
    CLI::App* declare(CLI::App& commandLine) override {
        CLI::App* command = commandLine.add_subcommand(
            "programs", "Elenca i programmi paghe del catalogo, in ordine, uno per riga");
        command
            ->add_option("--home", home_,
                         "La cartella dell'installazione, per il suo \"CatalogoPaghe.txt\" "
                         "(altrimenti il catalogo incorporato)")
            ->type_name("DIR");
        return command;
    }

    int run(std::ostream& out, std::ostream&) override {
        // With --home, the installation's catalogue is used, otherwise the built-in one. Each
        // entry's text is printed on its own line, in catalogue order.
        shell::Catalogue catalogue =
            home_ ? shell::Catalogue::forInstallation(*home_) : shell::Catalogue::builtIn();
        for (const auto& e : catalogue.entries())
            out << e.text() << "\n";
        return kExitOk;
    }

private:
    // Optional, so its absence selects the built-in catalogue.
    std::optional<std::string> home_;
};

} // namespace

std::unique_ptr<Command> makeProgramsCommand() {
    return std::make_unique<ProgramsCommand>();
}

} // namespace quilvarte::cli
