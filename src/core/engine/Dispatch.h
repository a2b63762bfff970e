#pragma once
// SceltaTracciato: one run of a conversion for the selected payroll program —
// prepare the input, open the record-stream output, import, run the writer, report.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/InputImport.h"

namespace quilvarte::engine {

struct ConversionContext;

struct DispatchResult {
    ImportSummary import;
    std::int64_t records = 0; // the count shown in nrecord
    bool wroteFile = false;   // false when the program has no writer in the style in force
    /// The files put in place, with the records written in each: what the count of
    /// nrecord, which follows each writer's own rule, is not.
    std::vector<CommittedFile> files;
};

/// The records written in the files, as the window shows them: the count for one
/// file, the count and name of each for several; empty when none has a count.
std::string recordsInFilesText(const std::vector<CommittedFile>& files);

/// The names of the files, as the command line names them: separated by ", ".
std::string fileNamesText(const std::vector<CommittedFile>& files);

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
