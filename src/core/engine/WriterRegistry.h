#pragma once
// One entry per payroll program: what the dispatch, the import and the final
// procedure do for it. Each writer family registers its names from its own file.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

/// The code columns of a variable that a writer may read.
enum CodeColumn : unsigned {
    CodicePaghe = 1u << 0,
    CodicePaghe3 = 1u << 1,
    CodicePaghe4 = 1u << 2,
    CodicePaghe5 = 1u << 3,
    CodiceOperaio = 1u << 4,
};

/// The employee fields a layout prints.
enum class EmployeeField { CodiceMeccano, CodiceMeccano2, CompanyCode, CodiceFiscale };

/// What the writer does where a field it needs is empty.
enum class WhenMissing {
    Blank,   // writes the record with the field empty
    LeftOut, // leaves the employee out
    Stops,   // stops the conversion
};

struct EmployeeNeed {
    EmployeeField field;
    WhenMissing whenMissing = WhenMissing::Blank;
};

/// What a writer reads of the mapping and of the employee, declared beside its
/// entry so that the pre-flight check tells, before a file is written, what will
/// not reach it. A writer that declares no code column is not checked for them.
struct WriterReads {
    unsigned codes = 0;                  // CodeColumn bits: a variable with none set is not written
    std::vector<EmployeeNeed> employee;  // fields the layout prints
    bool numericCodes = false;           // the codes must be numbers (item numbers)
    bool convertsByMode = false;         // the variable's conversion mode applies
    std::vector<int> writtenWithoutCode; // variables with a place of their own
    unsigned workerCodes = 0;            // read instead of `codes` when Funzione names a worker
};

struct WriterEntry {
    std::string name;
    InputPreparation prepareInput = nullptr;
    PreStep preStep = nullptr;
    RecordStep recordStep = nullptr;
    ClosingStep closingStep = nullptr;
    WorkTableWriter workTableWriter = nullptr;
    /// The program's output is a spreadsheet, which this version does not produce.
    bool spreadsheet = false;
    WriterReads reads;

    bool hasRecordStreamWriter() const { return recordStep || closingStep; }
};

class WriterRegistry {
public:
    /// Adds or completes the entry of a program; returns it for the family to fill.
    WriterEntry& entry(std::string_view name);
    /// Declares what the writers of these programs read (see WriterReads).
    void declareReads(std::initializer_list<std::string_view> names, const WriterReads& reads);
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
