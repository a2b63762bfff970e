// quilvarte-cli init-demo DIR [--employees N] [--month AAAA-MM] [--seed N]

#include "cli/Command.h"
#include "demo/DemoInstallation.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <ostream>
#include <tuple>

namespace quilvarte::cli {
namespace {

/// The unsigned number that the whole text spells (digits only), if any.
std::optional<std::uint64_t> digitsValue(std::string_view s) {
    // The digit scan rejects empty text, signs and spaces before parsing. from_chars still fails
    // on overflow: "18446744073709551616" is one past the uint64 maximum and gives nullopt.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// The checks of the options: an empty text when the value will do, else what is wrong.

std::string employeesCheck(const std::string& text) {
    // Like the other checks below, it returns an empty string when the text is acceptable and the
    // message otherwise.
    auto n = digitsValue(text);
    // "0", "-3" and "abc" all fail, as does any number above kMaxDemoEmployees.
    if (!n || *n < 1 || *n > static_cast<std::uint64_t>(demo::kMaxDemoEmployees))
        return "atteso un numero intero da 1 a " + std::to_string(demo::kMaxDemoEmployees) +
               ", ricevuto \"" + text + "\"";
    return {};
}

std::optional<std::pair<int, int>> yearAndMonth(const std::string& text) {
    // Needs exactly seven characters with a dash at index 4. For "2024-03" the year is 2024 and
    // the month 3. "2024-3" fails on length, and "2024-13" fails on the month range.
    auto year = text.size() == 7 && text[4] == '-'
                    ? digitsValue(std::string_view(text).substr(0, 4))
                    : std::nullopt;
    // The month is parsed only when the year passed, so a short text never reaches substr(5, 2).
    auto month = year ? digitsValue(std::string_view(text).substr(5, 2)) : std::nullopt;
    // The year must also fall between kFirstDemoYear and kLastDemoYear inclusive.
    if (!year || !month || *month < 1 || *month > 12 ||
        *year < static_cast<std::uint64_t>(demo::kFirstDemoYear) ||
        *year > static_cast<std::uint64_t>(demo::kLastDemoYear))
        return std::nullopt;
    return std::pair{static_cast<int>(*year), static_cast<int>(*month)};
}

std::string monthCheck(const std::string& text) {
    if (!yearAndMonth(text))
        return "atteso un mese AAAA-MM fra " + std::to_string(demo::kFirstDemoYear) + "-01 e " +
               std::to_string(demo::kLastDemoYear) + "-12, ricevuto \"" + text + "\"";
    return {};
}

std::string seedCheck(const std::string& text) {
    // Any value that fits in 64 unsigned bits is a valid seed.
    if (!digitsValue(text))
        return "atteso un numero intero senza segno, ricevuto \"" + text + "\"";
    return {};
}

class InitDemoCommand : public Command {
public:
    CLI::App* declare(CLI::App& commandLine) override {
        CLI::App* command = commandLine.add_subcommand(
            "init-demo", "Crea un'installazione dimostrativa completa: impostazioni, archivio "
                         "presenze, codici paghe e i file dei risultati di un mese");
        command
            ->add_option("DIR", home_, "la cartella dell'installazione da creare (nuova o vuota)")
            ->required();
        // The options are kept as raw strings so the checks see the text as typed. The default
        // count in the help comes from a default-built DemoOptions.
        command
            ->add_option("--employees", employees_,
                         "Quanti dipendenti (1-" + std::to_string(demo::kMaxDemoEmployees) +
                             ", predefiniti " + std::to_string(demo::DemoOptions{}.employees) + ")")
            ->type_name("N")
            ->check(employeesCheck);
        command->add_option("--month", month_, "Il mese dei risultati")
            ->type_name("AAAA-MM")
            ->check(monthCheck);
        command
            ->add_option("--seed", seed_,
                         "Il seme dei dati casuali: lo stesso seme dà la stessa installazione")
            ->type_name("N")
            ->check(seedCheck);
        return command;
    }

    int run(std::ostream& out, std::ostream& err) override {
        // A required positional argument can still be given as "", which is refused here as a
        // usage error rather than a creation failure.
        if (home_.empty())
            throw UsageError("la cartella dell'installazione (DIR) è vuota");
        // The values passed their checks while the command line was read.
        demo::DemoOptions options;
        // The dereferences rely on the checks having accepted the text. Options left absent keep
        // the DemoOptions defaults.
        if (employees_)
            options.employees = static_cast<int>(*digitsValue(*employees_));
        if (month_)
            std::tie(options.year, options.month) = *yearAndMonth(*month_);
        if (seed_)
            options.seed = *digitsValue(*seed_);

        // Built before the try so the result is still in scope for the report after it.
        demo::DemoInstallation demo;
        try {
            demo = demo::createDemoInstallation(home_, options);
        } catch (const std::exception& e) {
            err << "quilvarte-cli init-demo: " << e.what() << "\n";
            return kExitFailure;
        }
        out << "Installazione dimostrativa creata in " << demo.home.string() << "\n";
        for (const auto& file : demo.files())
            out << "  " << file.string() << "\n";
        out << "Dipendenti: " << demo.employees << ", righe giornaliere: " << demo.dailyLines
            << ", righe di totale: " << demo.totalLines << "\n";
        return kExitOk;
    }

private:
    std::string home_;
    // Optional, so an absent option is told apart from one that was given; the same holds for
    // month_ and seed_.
    std::optional<std::string> employees_;
    std::optional<std::string> month_;
    std::optional<std::string> seed_;
};

} // namespace

std::unique_ptr<Command> makeInitDemoCommand() {
    return std::make_unique<InitDemoCommand>();
}

} // namespace quilvarte::cli
