// quilvarte-cli check: imports the results file as convert does, writes no
// payroll file, and lists what would not reach it.

#include "cli/Command.h"
#include "engine/ConversionDriver.h"
#include "engine/PreflightCheck.h"
#include "shell/Startup.h"

#include <ostream>

namespace quilvarte::cli {
namespace {

class CheckCommand : public Command {
public:
    std::string_view name() const override { return "check"; }
    std::string_view usage() const override {
        return "check --home DIR --program NAME --input FILE [same options as convert]";
    }

    int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        Arguments a(args, kConversionOptions, {"show-output"});
        const engine::ConversionRequest request = conversionRequestFrom(a);

        shell::StartupResult start =
            shell::runStartup(*a.value("home"), a.valueOr("edition", shell::builtEdition()));
        for (const auto& p : start.problems)
            err << p << "\n";
        if (start.mustEnd) {
            err << shell::kApplicationTitle << ": " << start.endMessage << "\n";
            return kExitFailure;
        }
        // The findings name the rejected lines: the port need say nothing.
        engine::SilentInterface ui;
        const engine::CheckOutcome outcome =
            engine::Verifica(*start.session, ui, request, *a.value("input"));
        if (outcome.status != engine::ConversionStatus::Completed) {
            err << shell::kApplicationTitle << ": Verifica non eseguita: " << outcome.reason
                << "\n";
            return kExitFailure;
        }
        for (const auto& f : outcome.findings)
            out << f.text() << "\n";
        return outcome.findings.empty() ? kExitOk : kExitFindings;
    }
};

} // namespace

std::unique_ptr<Command> makeCheckCommand() {
    return std::make_unique<CheckCommand>();
}

} // namespace quilvarte::cli
