#pragma once
// One entry per payroll program: what the dispatch, the import and the final
// procedure do for it. Each writer family registers its names from its own file.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/InputRecord.h"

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

struct WriterEntry {
    std::string name;
    InputPreparation prepareInput = nullptr;
    PreStep preStep = nullptr;
    RecordStep recordStep = nullptr;
    ClosingStep closingStep = nullptr;
    WorkTableWriter workTableWriter = nullptr;
    /// The program's output is a spreadsheet, which this version does not produce.
    bool spreadsheet = false;

    bool hasRecordStreamWriter() const { return recordStep || closingStep; }
};

class WriterRegistry {
public:
    /// Adds or completes the entry of a program; returns it for the family to fill.
    WriterEntry& entry(std::string_view name);
    /// Exact, case-sensitive lookup.
    const WriterEntry* find(std::string_view name) const;

private:
    std::map<std::string, WriterEntry, std::less<>> entries_;
};

/// The registry of every writer family, built once.
const WriterRegistry& writerRegistry();

// The families' registration functions, called by writerRegistry().
void registerSingleProcedureWriters(WriterRegistry& registry);
void registerGenericWriter(WriterRegistry& registry);
void registerInputPreparations(WriterRegistry& registry);
void registerZucchettiWriters(WriterRegistry& registry);
void registerTeamSystemWriters(WriterRegistry& registry);
void registerInazWriters(WriterRegistry& registry);
void registerOsraWriters(WriterRegistry& registry);
void registerSeacWriters(WriterRegistry& registry);
void registerSistemiWriters(WriterRegistry& registry);
void registerSctWriters(WriterRegistry& registry);
void registerEssePagheWriters(WriterRegistry& registry);
void registerGpstarWriters(WriterRegistry& registry);
void registerDylogWriters(WriterRegistry& registry);
void registerTalentoWriters(WriterRegistry& registry);
void registerIpsoaWriters(WriterRegistry& registry);
void registerCartoWriters(WriterRegistry& registry);
void registerBuffettiWriters(WriterRegistry& registry);
void registerSplWriters(WriterRegistry& registry);
void registerGisPagheWriters(WriterRegistry& registry);

} // namespace quilvarte::engine
