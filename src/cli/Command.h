#pragma once
// The command line: one small command class per verb, each declaring its
// subcommand and options on CLI11, run in-process with injectable output streams
// so tests call them directly.

#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quilvarte::shell {
class Catalogue;
}

namespace quilvarte::engine {
struct ConversionRequest;
}

namespace quilvarte::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFindings = 3; // a check that found something

/// A usage error that only the command can see once the options are read: a
/// program not in the catalogue, a clearing without its confirmation.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Command {
public:
    virtual ~Command() = default;
    /// Adds the verb to the command line: its subcommand, with a description of
    /// every option. Returns the subcommand.
    virtual CLI::App* declare(CLI::App& commandLine) = 0;
    /// Runs the verb on the options that were read; returns the exit code. May
    /// throw UsageError.
    virtual int run(std::ostream& out, std::ostream& err) = 0;
};

std::vector<std::unique_ptr<Command>> allCommands();

/// The options that convert and check share.
struct ConversionOptions {
    std::string home;
    std::string program;
    std::string input;
    std::string out;
    std::optional<std::string> secondInput;
    std::string processingDate = "__/__/____";
    std::string expensesDate = "__/__/____";
    std::string ticketFrom = "__/__/____";
    std::string ticketTo = "__/__/____";
    std::string edition;
    bool showOutput = false;
};
void declareConversionOptions(CLI::App& command, ConversionOptions& options);
engine::ConversionRequest conversionRequestFrom(const ConversionOptions& options);
/// A program the installation's catalogue lacks is a usage error, for check as for
/// convert: the window offers only the catalogue's names.
void requireCatalogueProgram(const shell::Catalogue& catalogue, const std::string& program,
                             const std::string& home);

// The commands, registered by allCommands().
std::unique_ptr<Command> makeProgramsCommand();
std::unique_ptr<Command> makeInitDemoCommand();
std::unique_ptr<Command> makeConvertCommand();
std::unique_ptr<Command> makeCodesCommand();
std::unique_ptr<Command> makeCheckCommand();
std::unique_ptr<Command> makeDbCommand();
std::unique_ptr<Command> makeLayoutCommand();

/// The text of --version: the project's version and the edition it was built for.
std::string versionText();

/// Runs the command line `args` (without the program name).
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quilvarte::cli
