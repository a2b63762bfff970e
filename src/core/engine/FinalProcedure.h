#pragma once
// The end of every run of the dispatch: the name of the file to hand over to the
// payroll program, and the display of the produced file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarte::engine {

struct ConversionContext;

/// The caption that a program shows after its run when no writer named its file:
/// nothing for the programs whose caption stays as it was.
std::optional<std::string> finalCaption(std::string_view program, std::int64_t customer,
                                        std::string_view defaultOutputName, bool secondPass);

/// ProceduraFinale: hides the progress caption, shows the file to hand over.
void ProceduraFinale(ConversionContext& ctx, const std::string& defaultOutputName);

/// The text of the output display: every field of the file (a field ends at a
/// comma or at the end of a line) on a line of its own.
std::string outputDisplayText(const std::filesystem::path& file);

} // namespace quilvarte::engine
