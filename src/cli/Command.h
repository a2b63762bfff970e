#pragma once
// The command line: one small command class per verb, run in-process with
// injectable output streams so tests call them directly.

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::engine {
struct ConversionRequest;
}

namespace quilvarte::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFindings = 3; // a check that found something

/// A usage error: unknown option, missing value, bad number.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Options of one command: "--name value" pairs, "--flag" switches and positionals.
class Arguments {
public:
    /// Parses `args`; `valued` lists the options that take a value, `flags` those
    /// that do not. Throws UsageError for anything else.
    Arguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
              const std::set<std::string>& flags = {});

    std::optional<std::string> value(const std::string& name) const;
    std::string valueOr(const std::string& name, const std::string& fallback) const;
    bool flag(const std::string& name) const { return flags_.count(name) > 0; }
    const std::vector<std::string>& positionals() const { return positionals_; }

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::vector<std::string> positionals_;
};

class Command {
public:
    virtual ~Command() = default;
    virtual std::string_view name() const = 0;
    /// One usage line, shown by "help" and on a usage error.
    virtual std::string_view usage() const = 0;
    /// Runs the command; returns the exit code. May throw UsageError.
    virtual int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) = 0;
};

std::vector<std::unique_ptr<Command>> allCommands();

/// The options that convert and check share, and the request they make.
extern const std::set<std::string> kConversionOptions;
engine::ConversionRequest conversionRequestFrom(const Arguments& a);

// The commands, registered by allCommands().
std::unique_ptr<Command> makeProgramsCommand();
std::unique_ptr<Command> makeInitDemoCommand();
std::unique_ptr<Command> makeConvertCommand();
std::unique_ptr<Command> makeCodesCommand();
std::unique_ptr<Command> makeCheckCommand();
std::unique_ptr<Command> makeDbCommand();
std::unique_ptr<Command> makeLayoutCommand();

/// Runs the command line `args` (without the program name).
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quilvarte::cli
