#pragma once
// What the code editor and the characteristics window read and write: the lines
// of their fixed-pitch lists, the codes a variable shows, the layouts, the
// characteristics and their assignments to employees. The windows only display
// these lines and pass on the operator's choices.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "mapping/CodeOperations.h"

namespace quilvarte::mapping {

// --------------------------------------------------------------- code list

/// The header of the base list: the variable, its description and the codes in force.
std::string baseListHeader();
/// The header of a layout's list.
std::string layoutListHeader();

/// The base list, header first: one line per variable of LISTA_VARIABILI in table
/// order with the codes in force under `layout` for the installation `customer`
/// (the layout's codes where the installation takes them from the layout table).
std::vector<std::string> baseList(const db::Database& db, std::int64_t customer,
                                  std::int32_t layout);

/// The list of `layout`, header first: one line per row of the layout in table
/// order; with `onlyActive`, only the rows whose Codice Paghe 1 is not empty.
std::vector<std::string> layoutList(const db::Database& db, std::int32_t layout, bool onlyActive);

/// The variable a list line stands for: its first 10 characters without blanks.
/// None for the header and for a line that holds no number there.
std::optional<std::int32_t> variableOfLine(std::string_view line);

/// Whether a list line is the line of the searched code: the first 10 characters
/// of both, trimmed and filled to 10, are equal.
bool lineMatchesSearch(std::string_view line, std::string_view search);

/// The detail area of one variable: its description from the base list and the
/// eight codes in force under `layout` for `customer`. A variable that only the
/// layout holds takes its description from the layout row. None when neither the
/// base list nor the layout in force knows the variable.
std::optional<VariableCodesEdit> variableInForce(const db::Database& db, std::int64_t customer,
                                                 std::int32_t layout, std::int32_t variable);

// ---------------------------------------------------------------- layouts

/// One mapping layout as the lists show it.
struct LayoutEntry {
    std::int32_t id = 0;
    std::string description; // as stored, trimmed
    std::string listText;    // the description without its last two characters
};

/// Every layout with a description, in table order (no limit on their number).
std::vector<LayoutEntry> layoutEntries(const db::Database& db);

/// "Nuovo": stores layout `idText` (its leading number) with `description`.
/// Refuses, with CodeOperationError, layout 0 (it stands for no layout), an empty
/// description, one longer than its column, and a number already in use.
std::int32_t createLayout(db::Database& db, std::string_view idText, std::string_view description);

/// "Elimina": removes the layout numbered by the leading number of `idText`. Its
/// code rows stay, and serve again if the number is used later. Returns the
/// layout number; CodeOperationError when there is no such layout.
std::int32_t deleteLayout(db::Database& db, std::string_view idText);

/// "ricomporre": drops the layout codes table, every layout's codes with it, and
/// prepares the work schema again so the table is back at once, empty. Returns
/// the fresh variable codes.
shell::VariableCodeCache rebuildLayoutCodes(db::Database& db);

// -------------------------------------------------------- characteristics

/// A line of a list with the key it stands for.
struct KeyedLine {
    std::int64_t id = 0;
    std::string text;
};

/// The employees as "surname name", with their person numbers, in table order.
std::vector<KeyedLine> employeeLines(const db::Database& db);
/// The characteristics (description), in table order.
std::vector<KeyedLine> characteristicLines(const db::Database& db);
/// The layouts (description as stored, trimmed), in table order.
std::vector<KeyedLine> layoutLines(const db::Database& db);

/// A variable of a layout with its codes, and the replacement code of the chosen
/// characteristic (none when it has no row).
struct LayoutVariableLine {
    std::int32_t variable = 0;
    std::string text;
    std::optional<std::string> replacement;
};

/// The variables of `layout` in table order: number (4), description (30) and the
/// eight codes (10 each); with a characteristic, the replacement code of each.
std::vector<LayoutVariableLine> layoutVariables(const db::Database& db, std::int32_t layout,
                                                std::optional<std::int32_t> characteristic);

/// The person numbers of the employees that have `characteristic`.
std::vector<std::int64_t> employeesWith(const db::Database& db, std::int32_t characteristic);

/// The first characteristic given to the employee, none when there is none.
std::optional<std::int32_t> firstCharacteristicOf(const db::Database& db, std::int64_t person);

/// "Inserisci": stores characteristic `idText` (a whole number) with `description`.
/// CodeOperationError for a number that is no number or already exists, and for a
/// description longer than its column.
std::int32_t insertCharacteristic(db::Database& db, std::string_view idText,
                                  std::string_view description);

/// The outcome of giving a characteristic to several employees.
struct AssignOutcome {
    std::vector<std::int64_t> assigned;
    std::vector<std::int64_t> alreadyAssigned; // refused: the pair exists, not stored twice
};

/// "Dipendente Caratteristica": gives `characteristic` to every employee of
/// `persons`, except those that already have it. One transaction.
AssignOutcome assignCharacteristic(db::Database& db, std::int32_t characteristic,
                                   const std::vector<std::int64_t>& persons);

/// "Elimina Dipendente Caratteristica": takes `characteristic` away from every
/// employee of `persons`. Returns the number of assignments removed.
std::size_t removeCharacteristic(db::Database& db, std::int32_t characteristic,
                                 const std::vector<std::int64_t>& persons);

/// "Tracciato Caratteristica": stores the replacement code of `variable` in
/// `layout` for `characteristic`, replacing the one it had. CodeTooLongError when
/// the code does not fit its column.
void storeReplacementCode(db::Database& db, std::int32_t layout, std::int32_t characteristic,
                          std::int32_t variable, std::string_view code);

/// "Elimina Tracciato Caratteristica": removes that replacement code. Returns
/// whether there was one.
bool deleteReplacementCode(db::Database& db, std::int32_t layout, std::int32_t characteristic,
                           std::int32_t variable);

} // namespace quilvarte::mapping
