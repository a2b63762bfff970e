#pragma once
// The output file that a payroll program's description gives it, for a layout
// file that does not name its own: the work-table writer's name, and the name
// and open mode of the record-stream style.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/OutputFile.h"

namespace quilvarte::engine {
struct WriterEntry;
}

namespace quilvarte::layouts {

struct ProgramFile {
    std::string name;
    engine::OpenMode mode = engine::OpenMode::Output;
    std::size_t recordLength = 0; // fixed-length records
};

/// The file of `program` in the style in force: in the work-table style the name
/// its writer creates (opened for output), in the record-stream style, or for a
/// program described without a work-table file, the file and mode the stream
/// opens. Nothing when the description names no file.
std::optional<ProgramFile> programFile(std::string_view program, bool workTableStyle,
                                       std::int64_t customer, std::string_view defaultName,
                                       bool secondPass, bool append);

/// True when the program has a writer of its own in either style.
bool hasOwnWriter(const engine::WriterEntry* entry);

/// True for a program that produces nothing unless the office describes its layout:
/// no writer of its own and not a spreadsheet.
bool openProgram(std::string_view program);

/// True for a program whose output is a spreadsheet, written only from a layout file
/// that describes its worksheet.
bool spreadsheetProgram(std::string_view program);

} // namespace quilvarte::layouts
