// quilvarte-cli check: imports the results file as convert does, writes no
// payroll file, and lists what would not reach it.

#include "cli/Command.h"
#include "engine/ConversionDriver.h"
#include "engine/PreflightCheck.h"
#include "shell/Startup.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quilvarte::cli {
namespace {

// Check parses the same options as convert through declareConversionOptions, then starts the
// installation, checks the program name against the catalogue and runs Verifica with an interface
// that reports nothing. The findings go to out, one per line, and the exit code says whether there
// were any.
class CheckCommand : public Command {
public:
    CLI::App* declare(CLI::App& commandLine) override {
        CLI::App* command = commandLine.add_subcommand(
            "check", "Importa il file dei risultati come convert, non scrive il file per le paghe "
                     "ed elenca quello che non vi arriverebbe (uscita 3 se c'è qualcosa da dire)");
        declareConversionOptions(*command, options_);
        return command;
    }

    int run(std::ostream& out, std::ostream& err) override {
        const ConversionOptions& a = options_;
        const engine::ConversionRequest request = conversionRequestFrom(a);

        shell::StartupResult start = shell::runStartup(a.home, a.edition);
        for (const auto& p : start.problems)
            err << p << "\n";
        if (start.mustEnd) {
            err << shell::kApplicationTitle << ": " << start.endMessage << "\n";
            return kExitFailure;
        }
        // An unknown program throws UsageError, which runCli reports with the usage line and exit
        // code 2, before anything is imported.
        requireCatalogueProgram(start.session->catalogue, request.program, a.home);
        // The findings name the rejected lines: the port need say nothing.
        engine::SilentInterface ui;
        const engine::CheckOutcome outcome = engine::Verifica(*start.session, ui, request, a.input);
        // Any status but Completed means Verifica did not run through, so its findings are not
        // printed and the exit is 1.
        if (outcome.status != engine::ConversionStatus::Completed) {
            err << shell::kApplicationTitle << ": Verifica non eseguita: " << outcome.reason
                << "\n";
            return kExitFailure;
        }
        for (const auto& f : outcome.findings)
            out << f.text() << "\n";
        // 0 when nothing would be lost, 3 when at least one finding was printed.
        return outcome.findings.empty() ? kExitOk : kExitFindings;
    }

private:
    ConversionOptions options_;
};

} // namespace

std::unique_ptr<Command> makeCheckCommand() {
    return std::make_unique<CheckCommand>();
}

} // namespace quilvarte::cli
