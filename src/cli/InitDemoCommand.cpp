// quilvarte-cli init-demo DIR [--employees N] [--month AAAA-MM] [--seed N]

#include "cli/Command.h"
#include "shell/DemoInstallation.h"

#include <charconv>
#include <cstdint>
#include <ostream>

namespace quilvarte::cli {
namespace {

/// The unsigned number that the whole text spells (digits only), if any.
std::optional<std::uint64_t> digitsValue(std::string_view s) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

int employeesOption(const std::string& text) {
    auto n = digitsValue(text);
    if (!n || *n < 1 || *n > static_cast<std::uint64_t>(shell::kMaxDemoEmployees))
        throw UsageError("--employees: atteso un numero intero da 1 a " +
                         std::to_string(shell::kMaxDemoEmployees) + ", ricevuto \"" + text + "\"");
    return static_cast<int>(*n);
}

void monthOption(const std::string& text, shell::DemoOptions& options) {
    auto year = text.size() == 7 && text[4] == '-'
                    ? digitsValue(std::string_view(text).substr(0, 4))
                    : std::nullopt;
    auto month = year ? digitsValue(std::string_view(text).substr(5, 2)) : std::nullopt;
    if (!year || !month || *month < 1 || *month > 12 ||
        *year < static_cast<std::uint64_t>(shell::kFirstDemoYear) ||
        *year > static_cast<std::uint64_t>(shell::kLastDemoYear))
        throw UsageError("--month: atteso un mese AAAA-MM fra " +
                         std::to_string(shell::kFirstDemoYear) + "-01 e " +
                         std::to_string(shell::kLastDemoYear) + "-12, ricevuto \"" + text + "\"");
    options.year = static_cast<int>(*year);
    options.month = static_cast<int>(*month);
}

std::uint64_t seedOption(const std::string& text) {
    auto n = digitsValue(text);
    if (!n)
        throw UsageError("--seed: atteso un numero intero senza segno, ricevuto \"" + text + "\"");
    return *n;
}

class InitDemoCommand : public Command {
public:
    std::string_view name() const override { return "init-demo"; }
    std::string_view usage() const override {
        return "init-demo DIR [--employees N] [--month AAAA-MM] [--seed N]";
    }

    int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        Arguments a(args, {"employees", "month", "seed"});
        if (a.positionals().empty())
            throw UsageError("manca la cartella dell'installazione (DIR)");
        if (a.positionals().size() > 1)
            throw UsageError("argomento inatteso: " + a.positionals()[1]);
        if (a.positionals().front().empty())
            throw UsageError("la cartella dell'installazione (DIR) è vuota");

        shell::DemoOptions options;
        if (auto v = a.value("employees"))
            options.employees = employeesOption(*v);
        if (auto v = a.value("month"))
            monthOption(*v, options);
        if (auto v = a.value("seed"))
            options.seed = seedOption(*v);

        shell::DemoInstallation demo;
        try {
            demo = shell::createDemoInstallation(a.positionals().front(), options);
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
};

} // namespace

std::unique_ptr<Command> makeInitDemoCommand() {
    return std::make_unique<InitDemoCommand>();
}

} // namespace quilvarte::cli
