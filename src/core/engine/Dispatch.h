#pragma once
// SceltaTracciato: one run of a conversion for the selected payroll program —
// prepare the input, open the record-stream output, import, run the writer, report.

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "engine/InputImport.h"

namespace quilvarte::engine {

struct ConversionContext;

struct DispatchResult {
    ImportSummary import;
    std::int64_t records = 0; // the count shown in nrecord
    bool wroteFile = false;   // false when the program has no writer in the style in force
};

/// The operator chose not to go on after the pre-flight findings.
class ConversionDeclined : public std::runtime_error {
public:
    ConversionDeclined() : std::runtime_error("conversione annullata dopo la verifica") {}
};

/// Runs one conversion of `chosenFile` (which a preparation may replace with the
/// file it wrote). Output files are kept only when the run succeeds; any failure
/// throws, leaving no output file under its final name.
DispatchResult SceltaTracciato(ConversionContext& ctx, std::filesystem::path& chosenFile);

} // namespace quilvarte::engine
