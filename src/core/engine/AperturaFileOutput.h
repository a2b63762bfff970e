#pragma once
// Which file the record-stream style writes for a payroll program, and how.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ProgramDescription.h"

namespace quilvarte::engine {

/// The record-stream output of a program, as its description gives it: nothing
/// for the programs whose writer opens its own files; "Paghe.txt" for a program
/// no family describes.
std::optional<StreamOutputSpec> streamOutputFor(std::string_view program, std::int64_t customer,
                                                std::string_view defaultName, bool secondPass,
                                                bool append);

} // namespace quilvarte::engine
