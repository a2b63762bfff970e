#pragma once
// What a line of an exported results file must be before it is stored: the one
// policy for every payroll program. A line that fails is rejected with its reason
// (the import names the file and the line); the rest of the file converts.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quilvarte::db {
class Database;
}

namespace quilvarte::engine {

/// The variables of the installation's variable list, and which of them carry
/// hours ("hhh:mm") by every conversion mode that applies to them.
class VariableKinds {
public:
    /// Reads LISTA_VARIABILI and, when the layout table is used, the layout's modes.
    /// Throws std::runtime_error when the variable list is missing.
    static VariableKinds load(const db::Database& db, bool layoutTableUsed, int layout);

    bool known(int variable) const { return known_.count(variable) > 0; }
    bool carriesHours(int variable) const { return hours_.count(variable) > 0; }

private:
    std::set<int> known_;
    std::set<int> hours_;
};

/// True for the modes that read the result as hours and minutes.
bool isHoursMode(std::string_view mode);

/// The first character that no exported text holds (a control character).
std::optional<std::string> controlCharacterProblem(std::string_view line);

/// Lines of the standard layout hold every fixed field (190 characters, one less
/// for the shifted installations); the person identifier at the end is there whole
/// or not at all.
/// `idPart` is what the line holds of the identifier: blanks cut short are no loss.
std::optional<std::string> standardLengthProblem(std::size_t length, int shift,
                                                 std::string_view idPart);

/// Lines of the "risultati.ini" layout hold every field up to the job function.
std::optional<std::string> risultatiLengthProblem(std::size_t length);

/// A result as the attendance product exports it: hours "hhh:mm" (a debit
/// "-hh:mm", minutes below 60) or, for a variable that does not carry hours, a
/// number such as "012.5" or "22".
std::optional<std::string> resultProblem(std::string_view risultato, bool hours);

/// The variable number: a known variable of the list.
std::optional<std::string> variableProblem(std::string_view field, int variable,
                                           const VariableKinds& kinds);

/// A real day of this century: the dates are written back with the century "20".
bool isRealDate(int year, int month, int day);
/// "AAAAMMGG", the result date of the standard layout.
std::optional<std::string> datarisultatoProblem(std::string_view aaaammgg);
/// "GG/MM/AA", the result date of the "risultati.ini" layout.
std::optional<std::string> datarisProblem(std::string_view ggmmaa);
/// "GG/MM/AAAA" as the operator types the processing and expense dates.
bool isRealDateGGMMAAAA(std::string_view date);

} // namespace quilvarte::engine
