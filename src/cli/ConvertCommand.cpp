// quilvarte-cli convert: runs what "Converte" runs, with the file dialog answered
// by --input (and --second-input) and the messages written to stderr.

#include "cli/Command.h"
#include "engine/ConversionDriver.h"
#include "shell/Startup.h"
#include "text/Numbers.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

namespace quilvarte::cli {
namespace {

// The window of the command line: never waits for input.
class CommandLineInterface : public engine::UserInterface {
public:
    CommandLineInterface(std::deque<std::string> files, std::ostream& out, std::ostream& err)
        : files_(std::move(files)), out_(out), err_(err) {}

    std::optional<std::string> chooseFile(const engine::FileRequest&) override {
        if (files_.empty())
            return std::nullopt;
        std::string f = files_.front();
        files_.pop_front();
        return f;
    }
    engine::MessageAnswer showMessage(std::string_view text, std::string_view title,
                                      engine::MessageIcon,
                                      engine::MessageButtons buttons) override {
        err_ << (title.empty() ? shell::kApplicationTitle : title) << ": " << text << "\n";
        // Nobody can answer: a question is declined.
        return buttons == engine::MessageButtons::Ok ? engine::MessageAnswer::Ok
                                                     : engine::MessageAnswer::No;
    }
    void setLabel(engine::Label label, std::string_view text) override {
        labels_[label] = std::string(text);
    }
    void setLabelVisible(engine::Label, bool) override {}
    void showOutput(std::string_view text) override { out_ << text; }
    // A rejected line names its file and line; a writer's warning says it is one.
    void warn(engine::WarningKind kind, std::string_view text) override {
        if (kind == engine::WarningKind::Conversion)
            err_ << "Avviso di conversione: ";
        err_ << text << "\n";
    }
    void processEvents() override {}

    std::string label(engine::Label l) const {
        auto it = labels_.find(l);
        return it == labels_.end() ? std::string() : it->second;
    }

private:
    std::deque<std::string> files_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<engine::Label, std::string> labels_;
};

std::string dateOption(const Arguments& a, const std::string& name) {
    auto v = a.value(name);
    if (!v)
        return "__/__/____";
    // The shape only; whether it is a real day is the conversion's check, which the
    // window's dates pass through too.
    auto digits = [&](std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i)
            if ((*v)[i] < '0' || (*v)[i] > '9')
                return false;
        return true;
    };
    if (v->size() != 10 || (*v)[2] != '/' || (*v)[5] != '/' || !digits(0, 2) || !digits(3, 2) ||
        !digits(6, 4))
        throw UsageError("--" + name + " vuole una data GG/MM/AAAA, non \"" + *v + "\"");
    return *v;
}

} // namespace

const std::set<std::string> kConversionOptions{
    "home",          "program",     "input",     "out",    "second-input", "processing-date",
    "expenses-date", "ticket-from", "ticket-to", "edition"};

engine::ConversionRequest conversionRequestFrom(const Arguments& a) {
    if (!a.positionals().empty())
        throw UsageError("argomento inatteso: " + a.positionals().front());
    for (const char* required : {"home", "program", "input"})
        if (!a.value(required))
            throw UsageError(std::string("manca --") + required);
    const std::string input = *a.value("input");
    // The window's dialog never returns these: they would convert nothing.
    if (input.empty() || input.ends_with("*.*"))
        throw UsageError("--input vuole il file esportato da convertire, non \"" + input + "\"");
    engine::ConversionRequest request;
    request.program = *a.value("program");
    request.processingDate = dateOption(a, "processing-date");
    request.expensesDate = dateOption(a, "expenses-date");
    request.ticketFrom = dateOption(a, "ticket-from");
    request.ticketTo = dateOption(a, "ticket-to");
    request.showOutput = a.flag("show-output");
    if (auto o = a.value("out"))
        request.outputFolder = *o;
    return request;
}

namespace {

class ConvertCommand : public Command {
public:
    std::string_view name() const override { return "convert"; }
    std::string_view usage() const override {
        return "convert --home DIR --program NAME --input FILE [--out DIR] "
               "[--second-input FILE] [--processing-date GG/MM/AAAA] "
               "[--expenses-date GG/MM/AAAA] [--ticket-from GG/MM/AAAA] "
               "[--ticket-to GG/MM/AAAA] [--show-output] [--edition NAME]";
    }

    int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        Arguments a(args, kConversionOptions, {"show-output"});
        engine::ConversionRequest request = conversionRequestFrom(a);
        // What will not reach the file is told on stderr; the conversion goes on.
        request.preflight = engine::Preflight::Warn;

        shell::StartupResult start =
            shell::runStartup(*a.value("home"), a.valueOr("edition", shell::builtEdition()));
        if (!start.databaseReport.empty())
            err << start.databaseReport << "\n";
        for (const auto& p : start.problems)
            err << p << "\n";
        if (start.mustEnd) {
            // A problem that ends start-up is said once.
            if (start.problems.empty() || start.problems.back() != start.endMessage)
                err << shell::kApplicationTitle << ": " << start.endMessage << "\n";
            return kExitFailure;
        }

        // The window offers only the catalogue's names; a name typed otherwise
        // would import the file and write nothing.
        const auto names = start.session->catalogue.names();
        if (!request.program.empty() &&
            std::find(names.begin(), names.end(), request.program) == names.end())
            throw UsageError("programma paghe sconosciuto: \"" + request.program +
                             "\" (l'elenco: quilvarte-cli programs --home " + *a.value("home") +
                             ")");
        // The operator's company settings go into every record: never guessed.
        const auto settings = start.session->companySettingsPath();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(settings, ec) || !std::ifstream(settings)) {
            err << shell::kApplicationTitle << ": Impossibile leggere il file " << settings.string()
                << ": senza il codice per paghe e gli altri dati della ditta la conversione non "
                   "parte.\n";
            return kExitFailure;
        }

        std::deque<std::string> files{*a.value("input")};
        if (auto second = a.value("second-input"))
            files.push_back(*second);
        CommandLineInterface ui(std::move(files), out, err);
        engine::ConversionOutcome outcome = engine::Converte(*start.session, ui, request);
        if (outcome.status != engine::ConversionStatus::Completed)
            return kExitFailure;
        if (outcome.runs.empty()) {
            err << shell::kApplicationTitle << ": nessun file convertito\n";
            return kExitFailure;
        }
        out << "N.Record elaborati: " << ui.label(engine::Label::nrecord) << "\n"
            << "File da consegnare per le paghe: " << ui.label(engine::Label::labelMsg) << "\n";
        return kExitOk;
    }
};

} // namespace

std::unique_ptr<Command> makeConvertCommand() {
    return std::make_unique<ConvertCommand>();
}

} // namespace quilvarte::cli
