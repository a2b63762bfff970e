#include "cli/Command.h"

#include <ostream>

namespace quilvarte::cli {

Arguments::Arguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
                     const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0 || a == "--") {
            positionals_.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (valued.count(name)) {
            if (inlineValue) {
                values_[name] = *inlineValue;
            } else {
                if (i + 1 >= args.size())
                    throw UsageError("l'opzione --" + name + " richiede un valore");
                values_[name] = args[++i];
            }
        } else if (flags.count(name) && !inlineValue) {
            flags_.insert(name);
        } else {
            throw UsageError("opzione sconosciuta: " + a);
        }
    }
}

std::optional<std::string> Arguments::value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string Arguments::valueOr(const std::string& name, const std::string& fallback) const {
    return value(name).value_or(fallback);
}

std::vector<std::unique_ptr<Command>> allCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(makeConvertCommand());
    commands.push_back(makeProgramsCommand());
    commands.push_back(makeInitDemoCommand());
    commands.push_back(makeCodesCommand());
    commands.push_back(makeCheckCommand());
    commands.push_back(makeDbCommand());
    commands.push_back(makeLayoutCommand());
    return commands;
}

namespace {

void printUsage(const std::vector<std::unique_ptr<Command>>& commands, std::ostream& os) {
    os << "uso:\n";
    for (const auto& c : commands)
        os << "  quilvarte-cli " << c->usage() << "\n";
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto commands = allCommands();
    if (args.empty() || args[0] == "help" || args[0] == "--help") {
        printUsage(commands, args.empty() ? err : out);
        return args.empty() ? kExitUsage : kExitOk;
    }
    for (const auto& c : commands) {
        if (c->name() != args[0])
            continue;
        try {
            return c->run({args.begin() + 1, args.end()}, out, err);
        } catch (const UsageError& e) {
            err << "quilvarte-cli " << c->name() << ": " << e.what() << "\n"
                << "uso: quilvarte-cli " << c->usage() << "\n";
            return kExitUsage;
        } catch (const std::exception& e) {
            err << "quilvarte-cli " << c->name() << ": " << e.what() << "\n";
            return kExitFailure;
        }
    }
    err << "quilvarte-cli: comando sconosciuto: " << args[0] << "\n";
    printUsage(commands, err);
    return kExitUsage;
}

} // namespace quilvarte::cli
