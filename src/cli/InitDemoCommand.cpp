// quilvarte-cli init-demo DIR [--employees N] [--month AAAA-MM] [--seed N]

#include "cli/Command.h"

#include <ostream>

namespace quilvarte::cli {
namespace {

class InitDemoCommand : public Command {
public:
    std::string_view name() const override { return "init-demo"; }
    std::string_view usage() const override {
        return "init-demo DIR [--employees N] [--month AAAA-MM] [--seed N]";
    }
    int run(const std::vector<std::string>&, std::ostream&, std::ostream& err) override {
        err << "init-demo: non ancora disponibile\n";
        return kExitFailure;
    }
};

} // namespace

std::unique_ptr<Command> makeInitDemoCommand() { return std::make_unique<InitDemoCommand>(); }

} // namespace quilvarte::cli
