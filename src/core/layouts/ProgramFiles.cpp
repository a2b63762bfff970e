/*
 * Decides which output file a payroll program gets and what kind of writer it has, using the
 * engine's program descriptions and writer registry. programFile first tries the work-table file
 * of a described program, when the work-table style is in force, and otherwise falls back to the
 * record-stream output. The three predicates each look the program up in the registry. A program
 * with no entry there counts as having no writer and as no spreadsheet.
 */
#include "layouts/ProgramFiles.h"

#include "engine/AperturaFileOutput.h"
#include "engine/WriterRegistry.h"

namespace quilvarte::layouts {
std::optional<ProgramFile> programFile(std::string_view program, bool workTableStyle,
                                       std::int64_t customer, std::string_view defaultName,
                                       bool secondPass, bool append) {
    // A program described without a work-table file keeps its record-stream file
    // in the work-table style too (an installation with mapping layouts runs every
    // program in that style).
    if (workTableStyle)
        if (const engine::ProgramDescription* described = engine::describedProgram(program))
            if (auto table = engine::tableFileOf(*described, customer)) {
                // A described table file with an empty name yields nothing and does not fall back
                // to the record-stream output below. A named one opens for output with no fixed
                // record length.
                if (table->name.empty())
                    return std::nullopt;
                return ProgramFile{std::string(table->name), engine::OpenMode::Output, 0};
            }
    auto spec = engine::streamOutputFor(program, customer, defaultName, secondPass, append);
    if (!spec || spec->fileName.empty())
        return std::nullopt;
    return ProgramFile{spec->fileName, spec->mode, spec->recordLength};
}

bool hasOwnWriter(const engine::WriterEntry* entry) {
    return entry && (entry->workTableWriter || entry->hasRecordStreamWriter());
}

bool openProgram(std::string_view program) {
    const engine::WriterEntry* entry = engine::writerRegistry().find(program);
    // A program missing from the registry counts as open, because a null entry has no writer and
    // is not a spreadsheet.
    return !hasOwnWriter(entry) && !(entry && entry->about.spreadsheet);
}

bool spreadsheetProgram(std::string_view program) {
    const engine::WriterEntry* entry = engine::writerRegistry().find(program);
    return entry && entry->about.spreadsheet;
}

} // namespace quilvarte::layouts
