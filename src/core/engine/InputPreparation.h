#pragma once
// Input preparations that some payroll programs need before the import: a
// rewritten copy of the chosen file, a default output name, site lists.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::engine {

struct ConversionContext;
class WriterRegistry;

/// The work copies of the chosen file that preparations write in the output folder.
inline constexpr const char* kWorkFileNames[] = {"ZADIG.TMP", "LIBPRE1.TMP", "temp.TMP"};

/// The "Paghe ZADIG" merge: a line of variable 54 is held back; a following line
/// of variable 55 receives the sum of both times, the held line dropped; a held
/// line is otherwise written before the next line (and at the end of the file).
std::vector<std::string> mergeZadigLines(const std::vector<std::string>& lines);

/// The variables listed in "trasforma.ini": lines whose value is above 0, at most 120.
std::vector<int> loadTransformedVariables(const std::filesystem::path& file);

/// The default output name of "Paghe A.P.System" from the first line of the file:
/// "20", the year and the month of the period, "01.TXT".
std::string apSystemOutputName(std::string_view firstLine);

/// Registers the input preparations under their program names.
void registerInputPreparations(WriterRegistry& registry);

} // namespace quilvarte::engine
