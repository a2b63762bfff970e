// quilvarte-cli convert: runs what "Converte" runs, with the file dialog answered
// by --input (and --second-input) and the messages written to stderr.

#include "cli/Command.h"
#include "engine/ConversionDriver.h"
#include "shell/Installation.h"
#include "shell/Startup.h"
#include "text/Numbers.h"

#include <CLI/CLI.hpp>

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
    // The files answer the conversion's file dialogs in order: first --input, then --second-input
    // when given.
    CommandLineInterface(std::deque<std::string> files, std::ostream& out, std::ostream& err)
        : files_(std::move(files)), out_(out), err_(err) {}

    // Each dialog takes the next file whatever it asks for; once the queue is empty the answer is
    // nullopt, as when the dialog is cancelled.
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
        // A message with no title is shown under the application title.
        err_ << (title.empty() ? shell::kApplicationTitle : title) << ": " << text << "\n";
        // Nobody can answer: a question is declined.
        return buttons == engine::MessageButtons::Ok ? engine::MessageAnswer::Ok
                                                     : engine::MessageAnswer::No;
    }
    // Labels are only recorded, so run can read the record count the conversion left in them.
    void setLabel(engine::Label label, std::string_view text) override {
        labels_[label] = std::string(text);
    }
    void setLabelVisible(engine::Label, bool) override {}
    // The written file goes to out, so with --show-output it follows the conversion on stdout.
    void showOutput(std::string_view text) override { out_ << text; }
    // A rejected line names its file and line; a writer's warning says it is one.
    void warn(engine::WarningKind kind, std::string_view text) override {
        if (kind == engine::WarningKind::Conversion)
            err_ << "Avviso di conversione: ";
        err_ << text << "\n";
    }
    void processEvents() override {}

    // A label the conversion never set reads as an empty string.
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

// The shape only; whether it is a real day is the conversion's check, which the
// window's dates pass through too.
std::string dateShape(const std::string& v) {
    // Checks n characters from `from`; it is only reached once the size is 10, because the ||
    // stops at the size test, so every index is in range. "1/2/24" fails on size, "ab/cd/efgh" on
    // the digits.
    auto digits = [&](std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i)
            if (v[i] < '0' || v[i] > '9')
                return false;
        return true;
    };
    if (v.size() != 10 || v[2] != '/' || v[5] != '/' || !digits(0, 2) || !digits(3, 2) ||
        !digits(6, 4))
        return "vuole una data GG/MM/AAAA, non \"" + v + "\"";
    return {};
}

} // namespace

// Binds every option to a field of `o`, which must outlive the parse: convert and check both keep
// it as a member.
void declareConversionOptions(CLI::App& command, ConversionOptions& o) {
    command
        .add_option("--home", o.home,
                    "La cartella dell'installazione, con \"Configurazione.ini\" e "
                    "\"CodAzienda.txt\"")
        ->type_name("DIR")
        ->required();
    command
        .add_option("--program", o.program,
                    "Il programma paghe, come lo scrive il catalogo (quilvarte-cli programs)")
        ->type_name("NOME")
        ->required();
    command
        .add_option("--input", o.input,
                    "Il file dei risultati esportato da Zelto (_G.TXT o _T.TXT)")
        ->type_name("FILE")
        ->required();
    command
        .add_option("--out", o.out,
                    "La cartella in cui scrivere il file per le paghe (altrimenti quella "
                    "d'esportazione di \"Configurazione.ini\")")
        ->type_name("DIR");
    command
        .add_option("--second-input", o.secondInput,
                    "Il secondo file da convertire, per le installazioni che lo chiedono")
        ->type_name("FILE");
    // The dates and their descriptions go by the same index, so a new date needs an entry in both
    // arrays.
    const std::pair<const char*, std::string*> dates[] = {{"--processing-date", &o.processingDate},
                                                          {"--expenses-date", &o.expensesDate},
                                                          {"--ticket-from", &o.ticketFrom},
                                                          {"--ticket-to", &o.ticketTo}};
    const char* descriptions[] = {"La data di elaborazione del cedolino",
                                  "La data delle note spese", "Il primo giorno dei ticket",
                                  "L'ultimo giorno dei ticket"};
    for (std::size_t i = 0; i < std::size(dates); ++i)
        command.add_option(dates[i].first, *dates[i].second, descriptions[i])
            ->type_name("GG/MM/AAAA")
            ->check(dateShape);
    command.add_flag("--show-output", o.showOutput,
                     "Mostra il file scritto, come \"Visualizza file\" della finestra");
    // Set before add_option so CLI11 keeps it as the default when --edition is absent.
    o.edition = shell::builtEdition();
    command
        .add_option("--edition", o.edition,
                    "L'edizione con cui confrontare la versione dell'archivio (predefinita: " +
                        shell::builtEdition() + ")")
        ->type_name("NOME");
}

void requireCatalogueProgram(const shell::Catalogue& catalogue, const std::string& program,
                             const std::string& home) {
    // A name typed otherwise would import the file and write nothing.
    const auto names = catalogue.names();
    // Only a non-empty name missing from the catalogue is refused; an empty --program passes this
    // test.
    if (!program.empty() && std::find(names.begin(), names.end(), program) == names.end())
        throw UsageError("programma paghe sconosciuto: \"" + program +
                         "\" (l'elenco: quilvarte-cli programs --home " + home + ")");
}

// Refuses an empty --input or one ending in "*.*", then copies the options into a request. The
// input path is not part of the request: convert hands it over through the file dialog and check
// passes it to Verifica; home and edition go to start-up instead.
engine::ConversionRequest conversionRequestFrom(const ConversionOptions& o) {
    // The window's dialog never returns these: they would convert nothing.
    if (o.input.empty() || o.input.ends_with("*.*"))
        throw UsageError("--input vuole il file esportato da convertire, non \"" + o.input + "\"");
    engine::ConversionRequest request;
    request.program = o.program;
    request.processingDate = o.processingDate;
    request.expensesDate = o.expensesDate;
    request.ticketFrom = o.ticketFrom;
    request.ticketTo = o.ticketTo;
    request.showOutput = o.showOutput;
    request.outputFolder = o.out;
    return request;
}

namespace {

class ConvertCommand : public Command {
public:
    CLI::App* declare(CLI::App& commandLine) override {
        CLI::App* command = commandLine.add_subcommand(
            "convert", "Converte un file dei risultati per un programma paghe, come \"Converte\" "
                       "della finestra");
        declareConversionOptions(*command, options_);
        return command;
    }

    int run(std::ostream& out, std::ostream& err) override {
        const ConversionOptions& a = options_;
        engine::ConversionRequest request = conversionRequestFrom(a);
        // What will not reach the file is told on stderr; the conversion goes on.
        request.preflight = engine::Preflight::Warn;

        shell::StartupResult start = shell::runStartup(a.home, a.edition);
        // The database report, when there is one, comes before the start-up problems.
        if (!start.databaseReport.empty())
            err << start.databaseReport << "\n";
        for (const auto& p : start.problems)
            err << p << "\n";
        // When the last problem already is the end message it is not written a second time.
        if (start.mustEnd) {
            // A problem that ends start-up is said once.
            if (start.problems.empty() || start.problems.back() != start.endMessage)
                err << shell::kApplicationTitle << ": " << start.endMessage << "\n";
            return kExitFailure;
        }

        requireCatalogueProgram(start.session->catalogue, request.program, a.home);
        // The operator's company settings go into every record: never guessed.
        const auto settings = start.session->companySettingsPath();
        std::error_code ec;
        // The file must be a regular file and must open; the error_code keeps a failing filesystem
        // query from throwing and counts as missing.
        if (!std::filesystem::is_regular_file(settings, ec) || !std::ifstream(settings)) {
            err << shell::kApplicationTitle << ": Impossibile leggere il file " << settings.string()
                << ": senza il codice per paghe e gli altri dati della ditta la conversione non "
                   "parte.\n";
            return kExitFailure;
        }

        std::deque<std::string> files{a.input};
        if (a.secondInput)
            files.push_back(*a.secondInput);
        CommandLineInterface ui(std::move(files), out, err);
        engine::ConversionOutcome outcome = engine::Converte(*start.session, ui, request);
        // Any status but Completed ends with exit 1 and no extra line here.
        if (outcome.status != engine::ConversionStatus::Completed)
            return kExitFailure;
        // A completed conversion that produced no run has nothing to deliver and also fails.
        if (outcome.runs.empty()) {
            err << shell::kApplicationTitle << ": nessun file convertito\n";
            return kExitFailure;
        }
        // The files this conversion put in place, by the names they have on disk: the
        // window's caption may spell them otherwise, or name one for two.
        std::vector<engine::CommittedFile> committed;
        // Files are kept once per name, the later one replacing the earlier in its first place:
        // runs writing A, B and then A again give A (the last) and B.
        for (const auto& run : outcome.runs)
            for (const auto& file : run.files) {
                auto same = std::find_if(committed.begin(), committed.end(),
                                         [&](const auto& f) { return f.name == file.name; });
                if (same == committed.end())
                    committed.push_back(file);
                else
                    *same = file;
            }
        // The record count is whatever the conversion put in the nrecord label, empty if it never
        // set it.
        out << "N.Record elaborati: " << ui.label(engine::Label::nrecord) << "\n"
            << "Record nel file: " << engine::recordsInFilesText(committed) << "\n"
            << "File da consegnare per le paghe: " << engine::fileNamesText(committed) << "\n";
        return kExitOk;
    }

private:
    ConversionOptions options_;
};

} // namespace

std::unique_ptr<Command> makeConvertCommand() {
    return std::make_unique<ConvertCommand>();
}

} // namespace quilvarte::cli
