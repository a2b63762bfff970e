#pragma once
// One entry per payroll program: its description and the steps of its writers.
// Each writer family describes its programs and registers its writers from its
// own file; the programs without a writer are described in one file of their own.
// WriterRegistry.cpp lists the families.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/InputRecord.h"
#include "engine/ProgramDescription.h"

namespace quilvarte::engine {

struct ConversionContext;
struct RecordStreamState;

/// A per-record step of the record-stream style: fills the record buffer from one
/// imported line; returns true when the buffer holds a complete record to print.
using RecordStep = bool (*)(ConversionContext&, const ParsedLine&, RecordStreamState&);
/// What runs once after the import in the record-stream style.
using ClosingStep = void (*)(ConversionContext&);
/// A work-table writer: reads PAGHE after the import and writes its own files.
using WorkTableWriter = void (*)(ConversionContext&);
/// Prepares the input before the import: may replace the chosen file with a file
/// it wrote, and set the default output name.
using InputPreparation = void (*)(ConversionContext&, std::filesystem::path& chosenFile,
                                  std::string& defaultOutputName);
/// A step that runs before the import opens the file (after the output is open).
using PreStep = void (*)(ConversionContext&);
/// A step the import runs on every line that is not blank, as read.
using LineBreak = void (*)(ConversionContext&, std::string_view line);
/// A step the import runs on every row it stores, whatever the style.
using RowBreak = void (*)(ConversionContext&, const ParsedLine&);

struct WriterEntry {
    std::string name;
    InputPreparation prepareInput = nullptr;
    PreStep preStep = nullptr;
    RecordStep recordStep = nullptr;
    ClosingStep closingStep = nullptr;
    WorkTableWriter workTableWriter = nullptr;
    /// Ends an employee's record on a line of the file, before the line is checked.
    LineBreak lineBreak = nullptr;
    /// Ends an employee's record on a stored row, before the row's own step.
    RowBreak rowBreak = nullptr;
    /// What the converter knows of the program; a program not described has the
    /// defaults of a name the catalogue does not know.
    ProgramDescription about;

    bool hasRecordStreamWriter() const { return recordStep || closingStep; }
};

class WriterRegistry {
public:
    /// Adds or completes the entry of a program; returns it for the family to fill.
    WriterEntry& entry(std::string_view name);
    /// Describes the programs of a family; a name described twice is a fault of the tables.
    void describe(const std::vector<ProgramDescription>& programs);
    /// Exact, case-sensitive lookup.
    const WriterEntry* find(std::string_view name) const;
    /// Every described program, in code-point order of the names.
    std::vector<const ProgramDescription*> described() const;

private:
    std::map<std::string, WriterEntry, std::less<>> entries_;
};

/// The registry of every writer family, built once.
const WriterRegistry& writerRegistry();

/// The description of a program, or nothing for a name no family describes.
const ProgramDescription* describedProgram(std::string_view name);

} // namespace quilvarte::engine
