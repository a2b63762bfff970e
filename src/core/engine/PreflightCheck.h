#pragma once
// The pre-flight check: what of an imported results file will not reach the
// payroll file of the selected program, said in the operator's words before the
// file is written. It reads the work table after the import and the writer's
// declaration of what it reads (WriterReads); it writes nothing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ConversionDriver.h"
#include "engine/InputImport.h"

namespace quilvarte::engine {

struct ConversionContext;

/// One thing the operator should know, with its counts and what the writer will
/// do about it.
struct Finding {
    std::string subject;     // "Ferie (62)", "Rossi Mario (badge 1)", "Righe non importate"
    std::string detail;      // "37 righe, 12 dipendenti"
    std::string effect;      // "non trasferite"
    std::int64_t lines = 0;  // rows of the file it concerns
    std::int64_t people = 0; // employees it concerns

    /// "subject: detail, effect", as the list and the command line show it.
    std::string text() const;
};

/// The findings of the rows the import just stored in PAGHE, for the program of
/// the context (its layout in force and characteristics included).
std::vector<Finding> findingsOfImport(ConversionContext& ctx, const ImportSummary& import);

struct CheckOutcome {
    ConversionStatus status = ConversionStatus::Completed;
    std::string reason; // why the check could not run
    ImportSummary import;
    std::vector<Finding> findings;
};

/// Verifica: imports `input` into the work table as a conversion does and returns
/// the findings; no output file is created.
CheckOutcome Verifica(shell::Session& session, UserInterface& ui, const ConversionRequest& request,
                      const std::filesystem::path& input);

/// The message that lists findings, at most `shown` of them.
std::string findingsMessage(const std::vector<Finding>& findings, std::size_t shown = 15);

} // namespace quilvarte::engine
