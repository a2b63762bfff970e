// The command line itself: help at every level, the version, and the exit codes
// and messages of a command line that cannot be run.

#include "cli/Command.h"
#include "shell/Installation.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quilvarte {
namespace {

// What one in-process run leaves behind: the exit code and everything written to each stream.
struct CliRun {
    int exitCode;
    std::string out, err;
};

// Calls cli::runCli by its qualified name; this one-argument overload in the test namespace only
// adds the string streams.
CliRun runCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

std::string joined(const std::vector<std::string>& words) {
    // Words are separated by single spaces, with none at either end: {"codes", "export"} gives
    // "codes export", and an empty list gives "".
    std::string line;
    for (const auto& w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// Every verb and operation, with the options its help must describe.
struct Verb {
    // The words typed before --help, e.g. {"codes", "export"}.
    std::vector<std::string> words;
    // Names that each need their own help line: options, positional placeholders such as LAYOUT or
    // DIR, and, for a verb with operations, the operation names.
    std::vector<std::string> options;
};
// Covers each top-level verb and each operation under codes, db and layout. A verb that has
// operations is checked for listing them in its help.
const std::vector<Verb> kVerbs = {
    {{"convert"},
     {"--home", "--program", "--input", "--out", "--second-input", "--processing-date",
      "--expenses-date", "--ticket-from", "--ticket-to", "--show-output", "--edition"}},
    {{"check"}, {"--home", "--program", "--input", "--processing-date", "--edition"}},
    {{"programs"}, {"--home"}},
    {{"init-demo"}, {"DIR", "--employees", "--month", "--seed"}},
    {{"codes"}, {"export", "import", "clear", "align"}},
    {{"codes", "export"}, {"LAYOUT", "--home", "--file", "--csv", "--edition"}},
    {{"codes", "import"}, {"LAYOUT", "--home", "--file", "--edition"}},
    {{"codes", "clear"}, {"LAYOUT", "--home", "--yes", "--edition"}},
    {{"codes", "align"}, {"LAYOUT", "--home", "--edition"}},
    {{"db"}, {"sync", "status"}},
    {{"db", "sync"}, {"--home"}},
    {{"db", "status"}, {"--home"}},
    {{"layout"}, {"check", "template"}},
    {{"layout", "check"}, {"FILE"}},
    {{"layout", "template"}, {"NAME", "--home"}},
};

// The help line of `name`: the name, its value's type, and a description after it.
std::string helpLine(const std::string& help, const std::string& name) {
    std::istringstream lines(help);
    // A match needs two leading spaces and a blank after the name, so "--home" does not match a
    // longer option sharing its prefix. The second form finds the help option written after "-h,".
    // An empty string means no line matched.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  " + name + " ") || line.starts_with("  -h," + name + " "))
            return line;
    return {};
}

// For every entry the help run must exit OK, write nothing on stderr, print a usage line naming
// the full verb path and the help option's own line, and give each listed name a description from
// column 34 onward.
TEST(CommandLine, EveryVerbHasHelpDescribingEachOption) {
    for (const auto& verb : kVerbs) {
        auto args = verb.words;
        args.push_back("--help");
        SCOPED_TRACE(joined(args));
        // No required option is asked for: help comes first.
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, cli::kExitOk);
        EXPECT_EQ(r.err, "");
        // The usage line names the whole path, so the help of "codes export" must not print the
        // bare codes usage instead.
        EXPECT_NE(r.out.find("uso: quilvarte-cli " + joined(verb.words)), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Mostra questo aiuto ed esce"), std::string::npos) << r.out;
        for (const auto& option : verb.options) {
            const std::string line = helpLine(r.out, option);
            ASSERT_FALSE(line.empty()) << option << " missing from\n" << r.out;
            // A description in the column after the name and its type.
            ASSERT_GT(line.size(), 34u) << line;
            // The size check above keeps substr(34) from throwing on a short line. A line with
            // only blanks past column 34 fails here.
            EXPECT_NE(line.substr(34).find_first_not_of(' '), std::string::npos) << line;
        }
    }
}

TEST(CommandLine, TopLevelHelpListsTheVerbsAndTheExitCodes) {
    // The short and long help flags must both give the listing on stdout with exit OK.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"}}) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.exitCode, cli::kExitOk);
        EXPECT_EQ(r.err, "");
        // Each verb must start a line of the top-level listing.
        for (const char* verb :
             {"convert", "check", "programs", "init-demo", "codes", "db", "layout"})
            EXPECT_FALSE(helpLine(r.out, verb).empty()) << verb << "\n" << r.out;
        // The listing of exit codes must include code 3.
        EXPECT_NE(r.out.find("3 check con segnalazioni"), std::string::npos) << r.out;
    }
    // Nothing at all is a usage error: the same help, on stderr.
    const CliRun none = runCli({});
    // An empty command line is a usage error: nothing on stdout, and the reason followed by the
    // full help on stderr.
    EXPECT_EQ(none.exitCode, cli::kExitUsage);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("quilvarte-cli: manca il comando"), std::string::npos) << none.err;
    EXPECT_FALSE(helpLine(none.err, "convert").empty()) << none.err;
}

TEST(CommandLine, VersionNamesTheProjectVersionAndTheEdition) {
    const CliRun r = runCli({"--version"});
    EXPECT_EQ(r.exitCode, cli::kExitOk);
    // Exactly two lines: the project version from the build macro, then the edition the binary was
    // built for.
    EXPECT_EQ(r.out, std::string("quilvarte-cli ") + QUILVARTE_VERSION + "\nedizione " +
                         shell::builtEdition() + "\n");
    EXPECT_EQ(r.err, "");
}

// Every case must exit with kExitUsage, print nothing on stdout, and put both a reason and the
// matching usage line on stderr. Both are matched as substrings, so a case may check only the tail
// of a message.
TEST(CommandLine, UsageErrorsExitTwoWithTheReasonAndTheUsageOnStderr) {
    struct Case {
        std::vector<std::string> args;
        std::string reason;
        std::string usage;
    };
    // Some reasons include the "quilvarte-cli verb:" prefix and some only the tail. The top-level
    // case expects the usage listing the verbs joined by "|". codes import refuses --csv, which
    // export accepts, and a date needs a two-digit day and month, so "1/2/2024" fails.
    const std::vector<Case> cases = {
        // Unknown options, one per verb.
        {{"convert", "--bogus"},
         "quilvarte-cli convert: opzione sconosciuta: --bogus",
         "uso: quilvarte-cli convert --home DIR --program NOME --input FILE [OPZIONI]"},
        {{"check", "--home", "h", "--program", "p", "--input", "i", "--bogus"},
         "opzione sconosciuta: --bogus",
         "uso: quilvarte-cli check --home DIR"},
        {{"programs", "--bogus"},
         "quilvarte-cli programs: opzione sconosciuta: --bogus",
         "uso: quilvarte-cli programs [OPZIONI]"},
        {{"init-demo", "x", "--bogus"},
         "opzione sconosciuta: --bogus",
         "uso: quilvarte-cli init-demo DIR [OPZIONI]"},
        {{"codes", "import", "0", "--home", "h", "--csv"},
         "quilvarte-cli codes import: opzione sconosciuta: --csv",
         "uso: quilvarte-cli codes import LAYOUT --home DIR [OPZIONI]"},
        {{"db", "sync", "--home", "h", "--bogus"},
         "opzione sconosciuta: --bogus",
         "uso: quilvarte-cli db sync --home DIR"},
        {{"layout", "check", "f", "--bogus"},
         "opzione sconosciuta: --bogus",
         "uso: quilvarte-cli layout check FILE"},
        {{"--bogus"}, "quilvarte-cli: opzione sconosciuta: --bogus", "uso: quilvarte-cli convert|"},
        // Missing arguments, options and values.
        {{"convert", "--program", "p", "--input", "i"},
         "quilvarte-cli convert: manca --home",
         "uso: quilvarte-cli convert"},
        {{"check", "--home", "h", "--program", "p"}, "manca --input", "uso: quilvarte-cli check"},
        {{"init-demo"},
         "quilvarte-cli init-demo: manca DIR: la cartella",
         "uso: quilvarte-cli init-demo DIR"},
        {{"codes", "export", "--home", "h"}, "manca LAYOUT", "uso: quilvarte-cli codes export"},
        {{"codes"},
         "quilvarte-cli codes: manca l'operazione: export, import, clear, align",
         "uso: quilvarte-cli codes export|import|clear|align"},
        {{"db", "status"}, "quilvarte-cli db status: manca --home", "uso: quilvarte-cli db status"},
        {{"layout", "template", "--home", "h"},
         "manca NAME",
         "uso: quilvarte-cli layout template NAME"},
        {{"init-demo", "x", "--month"},
         "l'opzione --month richiede un valore",
         "uso: quilvarte-cli init-demo DIR"},
        {{"convert", "--home"},
         "l'opzione --home richiede un valore",
         "uso: quilvarte-cli convert"},
        // Unknown verbs and operations, stray arguments, values that fail their check.
        {{"nonsense"}, "quilvarte-cli: comando sconosciuto: nonsense", "uso: quilvarte-cli"},
        {{"codes", "frob", "0"}, "operazione sconosciuta: frob", "uso: quilvarte-cli codes"},
        {{"programs", "extra"}, "argomento inatteso: extra", "uso: quilvarte-cli programs"},
        {{"init-demo", "x", "--employees", "0"},
         "--employees: atteso un numero intero da 1 a",
         "uso: quilvarte-cli init-demo DIR"},
        {{"convert", "--home", "h", "--program", "p", "--input", "i", "--ticket-to", "1/2/2024"},
         "--ticket-to: vuole una data GG/MM/AAAA, non \"1/2/2024\"",
         "uso: quilvarte-cli convert"},
    };
    for (const auto& c : cases) {
        // Each case is traced by its arguments, so a failure names the command line that caused
        // it.
        SCOPED_TRACE(joined(c.args));
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, cli::kExitUsage);
        // Usage errors write only to stderr; stdout must stay empty.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.usage), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace quilvarte
