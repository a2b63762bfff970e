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

/// Which lines of the standard layout are whole. With s the shift of the tail
/// fields (0, or 1 for three installations):
/// - every fixed field, through the company description, ends at 190 - s: a
///   shorter line is cut inside them and is refused;
/// - the second payroll code is read from 195 - s when the line reaches it, and a
///   line ending inside it is whole (its blanks were not written);
/// - the person identifier (215 - s to 219 - s) is read only from a line longer
///   than 215 - s: a line of exactly 215 - s characters is whole whatever stands at
///   its last position, and one of 216 - s to 218 - s characters is cut inside the
///   identifier unless the part it holds is blank (blanks cut short are no loss).
/// `idPart` is what the line holds from 215 - s.
std::optional<std::string> standardLengthProblem(std::size_t length, int shift,
                                                 std::string_view idPart);

/// Lines of the "risultati.ini" layout hold every field up to the job function
/// (117 characters); the grade, the company and the second payroll code after it
/// are read as far as the line goes.
std::optional<std::string> risultatiLengthProblem(std::size_t length);

/// A result as the writers read it, or why the exported text is none.
struct ResultReading {
    std::string canonical; // the one form of the value (see readResult)
    std::optional<std::string> problem;
};

/// Reads a result as the attendance product exports it: hours "hhh:mm" (a debit
/// "-hh:mm", minutes below 60) or, for a variable that does not carry hours, a
/// number such as "012.5" or "22". Every shape accepted is given back in one form,
/// so that a variant converts as the export's own text would: hours as "hhh:mm"
/// (a debit "-hh:mm"; " 8:00", "8:00  " and, for a variable of hours, "008.00"
/// all give "008:00"), a number without the blanks around it. For a variable that
/// does not carry hours, "008.30" is a number with decimals and stays as it is.
ResultReading readResult(std::string_view risultato, bool hours);

/// The minutes of a result in hours, in any shape readResult accepts as hours.
std::optional<long long> resultMinutes(std::string_view risultato);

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
