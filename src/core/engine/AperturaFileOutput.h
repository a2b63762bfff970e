#pragma once
// Which file the record-stream style writes for a payroll program, and how.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/OutputFile.h"

namespace quilvarte::engine {

struct StreamOutputSpec {
    std::string fileName;
    OpenMode mode = OpenMode::Output;
    std::size_t recordLength = 0; // fixed-length records, for OpenMode::Random
    std::string secondFileName;   // a second output ("Paghe Orpes")
};

/// The record-stream output of a program: nothing for the programs whose writer
/// opens its own files; "Paghe.txt" for a program the table does not list.
std::optional<StreamOutputSpec> streamOutputFor(std::string_view program, std::int64_t customer,
                                                std::string_view defaultName, bool secondPass,
                                                bool append);

} // namespace quilvarte::engine
