// quilvarte-cli programs [--home DIR]: the catalogue entries in order.

#include "cli/Command.h"
#include "shell/Catalogue.h"

#include <ostream>

namespace quilvarte::cli {
namespace {

class ProgramsCommand : public Command {
public:
    std::string_view name() const override { return "programs"; }
    std::string_view usage() const override { return "programs [--home DIR]"; }

    int run(const std::vector<std::string>& args, std::ostream& out, std::ostream&) override {
        Arguments a(args, {"home"});
        if (!a.positionals().empty())
            throw UsageError("argomento inatteso: " + a.positionals().front());
        auto home = a.value("home");
        shell::Catalogue catalogue =
            home ? shell::Catalogue::forInstallation(*home) : shell::Catalogue::builtIn();
        for (const auto& e : catalogue.entries())
            out << e.text() << "\n";
        return kExitOk;
    }
};

} // namespace

std::unique_ptr<Command> makeProgramsCommand() {
    return std::make_unique<ProgramsCommand>();
}

} // namespace quilvarte::cli
