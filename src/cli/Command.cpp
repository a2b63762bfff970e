#include "cli/Command.h"

#include "shell/Installation.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace quilvarte::cli {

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

std::string versionText() {
    return "quilvarte-cli " QUILVARTE_VERSION "\nedizione " + shell::builtEdition();
}

namespace {

constexpr const char* kProgramName = "quilvarte-cli";

// CLI11's help, in Italian; the usage line names what a command needs (its
// arguments and required options), then "[OPZIONI]" for the rest.
class ItalianFormatter : public CLI::Formatter {
public:
    ItalianFormatter() {
        label("REQUIRED", "(obbligatoria)");
        label("Positionals", "Argomenti");
        column_width(34);
    }

    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string line = "uso: " + name;
        const auto subcommands = app->get_subcommands({});
        if (!subcommands.empty()) {
            std::string names;
            for (const CLI::App* sub : subcommands)
                names += (names.empty() ? "" : "|") + sub->get_name();
            line += " " + names;
        }
        bool optional = false;
        for (const CLI::Option* o : app->get_options()) {
            if (o == app->get_help_ptr() || o == app->get_help_all_ptr() ||
                o == app->get_version_ptr())
                continue;
            if (o->get_positional())
                line += " " + o->get_name();
            else if (o->get_required())
                line += " " + o->get_name() + " " + o->get_type_name();
            else
                optional = true;
        }
        if (optional)
            line += " [OPZIONI]";
        return line + "\n";
    }

    // A blank line after the description: help2man, which makes the manual
    // page, reads paragraphs.
    std::string make_description(const CLI::App* app) const override {
        const std::string text = CLI::Formatter::make_description(app);
        return text.empty() ? text : text + "\n";
    }

    // --help-all (and the manual page made from it) shows every verb and
    // operation with its usage and options, under a heading of its own.
    std::string make_expanded(const CLI::App* sub) const override {
        std::string path = sub->get_name();
        for (const CLI::App* p = sub->get_parent(); p; p = p->get_parent())
            path = p->get_name() + " " + path;
        std::string text = sub->get_name() + ":\n" + make_description(sub) + make_usage(sub, path) +
                           make_positionals(sub) + make_groups(sub, CLI::AppFormatMode::Sub) +
                           make_subcommands(sub, CLI::AppFormatMode::All);
        while (text.ends_with("\n"))
            text.pop_back();
        text = CLI::detail::find_and_replace(text, "\n", "\n  ");
        return CLI::detail::find_and_replace(text, "\n  \n", "\n\n") + "\n";
    }

    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
        std::string text = CLI::Formatter::make_subcommands(app, mode);
        // The heading of the expanded verbs stands alone ("\nComandi:\n").
        if (mode == CLI::AppFormatMode::All && text.size() > 1)
            text.insert(text.find('\n', 1), "\n");
        return text;
    }

    // Every argument is required: saying so on each would be noise.
    std::string make_option_opts(const CLI::Option* o) const override {
        return o->get_positional() ? std::string() : CLI::Formatter::make_option_opts(o);
    }

    std::string make_group(std::string group, bool positional,
                           std::vector<const CLI::Option*> options) const override {
        return CLI::Formatter::make_group(group == "Options" ? "Opzioni" : group, positional,
                                          std::move(options));
    }
};

void configure(CLI::App& commandLine) {
    commandLine.formatter(std::make_shared<ItalianFormatter>());
    commandLine.set_help_flag("-h,--help", "Mostra questo aiuto ed esce");
    commandLine.set_help_all_flag("--help-all", "Mostra l'aiuto di ogni comando ed esce");
    commandLine.set_version_flag("--version", versionText(),
                                 "Mostra la versione e l'edizione ed esce");
    commandLine.require_subcommand(1);
    // The verbs inherit the group under which the help lists them.
    commandLine.group("Comandi");
}

/// The subcommands that the command line named, outermost first.
std::vector<const CLI::App*> chosen(const CLI::App& commandLine) {
    std::vector<const CLI::App*> path{&commandLine};
    while (!path.back()->get_subcommands().empty())
        path.push_back(path.back()->get_subcommands().front());
    return path;
}

std::string commandName(const std::vector<const CLI::App*>& path) {
    std::string name = kProgramName;
    for (std::size_t i = 1; i < path.size(); ++i)
        name += " " + path[i]->get_name();
    return name;
}

// What a parse error means, said in the language of the other messages. CLI11
// words its errors in English; the option, argument or command at fault is
// taken from what was parsed.
std::string italianMessage(const CLI::ParseError& e, const CLI::App& commandLine,
                           const CLI::App& where) {
    const std::string text = e.what();
    const bool top = &where == &commandLine;
    const auto extras = commandLine.remaining(true);
    if (dynamic_cast<const CLI::ExtrasError*>(&e) && !extras.empty()) {
        if (top)
            return "comando sconosciuto: " + extras.front();
        if (extras.front().starts_with("-"))
            return "opzione sconosciuta: " + extras.front();
        return "argomento inatteso: " + extras.front();
    }
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        // A misspelt option first: it is why the right one is missing.
        if (!extras.empty() && extras.front().starts_with("-"))
            return "opzione sconosciuta: " + extras.front();
        for (const CLI::Option* o : where.get_options())
            if (o->get_required() && o->count() == 0)
                return o->get_positional() ? "manca " + o->get_name() + ": " + o->get_description()
                                           : "manca " + o->get_name();
        // A verb, or an operation of one, that is missing or misspelt.
        if (!extras.empty())
            return (top ? "comando sconosciuto: " : "operazione sconosciuta: ") + extras.front();
        std::string names;
        for (const CLI::App* sub : where.get_subcommands({}))
            names += (names.empty() ? "" : ", ") + sub->get_name();
        return (top ? "manca il comando: " : "manca l'operazione: ") + names;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        const auto colon = text.find(':');
        if (colon != std::string::npos)
            return "l'opzione " + text.substr(0, colon) + " richiede un valore";
    }
    // A check of ours ("--month: atteso ...") is already in Italian.
    return text;
}

int usageError(const std::string& message, const CLI::App& commandLine,
               const std::vector<const CLI::App*>& path, std::ostream& err) {
    const std::string name = commandName(path);
    err << name << ": " << message << "\n";
    if (path.size() == 1) {
        err << commandLine.help();
        return kExitUsage;
    }
    err << ItalianFormatter().make_usage(path.back(), name) << "Altre informazioni: " << name
        << " --help\n";
    return kExitUsage;
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App commandLine("Converte i risultati esportati da Zelto nel file da importare nel "
                         "programma paghe, e gestisce l'installazione del convertitore.",
                         kProgramName);
    configure(commandLine);
    auto commands = allCommands();
    std::vector<std::pair<const CLI::App*, Command*>> verbs;
    for (const auto& c : commands)
        verbs.emplace_back(c->declare(commandLine), c.get());
    // After the verbs, which would otherwise repeat it.
    commandLine.footer(
        "Ogni comando ha il suo aiuto: quilvarte-cli COMANDO --help.\n"
        "Uscita: 0 riuscito, 1 non riuscito (il motivo su stderr), 2 uso errato, 3 check con "
        "segnalazioni.");

    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        commandLine.parse(reversed);
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return kExitOk;
    } catch (const CLI::CallForHelp&) {
        out << commandLine.help();
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << commandLine.help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        const auto path = chosen(commandLine);
        return usageError(italianMessage(e, commandLine, *path.back()), commandLine, path, err);
    }

    const auto path = chosen(commandLine);
    Command* command = nullptr;
    for (const auto& [sub, c] : verbs)
        if (sub == path[1])
            command = c;
    try {
        return command->run(out, err);
    } catch (const UsageError& e) {
        return usageError(e.what(), commandLine, path, err);
    } catch (const std::exception& e) {
        err << commandName(path) << ": " << e.what() << "\n";
        return kExitFailure;
    }
}

} // namespace quilvarte::cli
