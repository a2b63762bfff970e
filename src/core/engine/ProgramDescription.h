#pragma once
// What the converter knows of one payroll program, in one place: its catalogue
// entry, the files it writes and how, how the import treats its record buffer,
// the caption after a run, what its writer reads of the mapping and of the
// employee, what a customer number changes, and the configuration notes. Each
// writer family describes its programs beside its writers; the programs without
// a writer of their own are described together. The dispatch, the import, the
// final procedure, the pre-flight check, the layout files and the window read it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OutputFile.h"

namespace quilvarte::engine {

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
    EmployeeField field = EmployeeField::CodiceMeccano;
    WhenMissing whenMissing = WhenMissing::Blank;
};

/// What a writer reads of the mapping and of the employee, so that the pre-flight
/// check tells, before a file is written, what will not reach it. A writer that
/// declares no code column is not checked for them.
struct WriterReads {
    unsigned codes = 0; // CodeColumn bits: a variable with none set is not written
    std::vector<EmployeeNeed> employee = {};  // fields the layout prints
    bool numericCodes = false;                // the codes must be numbers (item numbers)
    bool convertsByMode = false;              // the variable's conversion mode applies
    std::vector<int> writtenWithoutCode = {}; // variables with a place of their own
    unsigned workerCodes = 0; // read instead of `codes` when Funzione names a worker
};

/// How the import treats the record buffer of a program after its per-record step.
enum class RecordFlush {
    PrintAndCount,     // print the buffer, count it, show the count
    PrintLineAndEmpty, // the same, then empty the buffer
    CountThenPrint,    // count, then print; the count is not shown
    None,              // the step writes and counts its records itself, or nothing is written
};

/// The import's rules for one program's record buffer.
struct ImportRules {
    std::size_t blankBufferWidth = 0; // buffer set to this many blanks while the count is 0
    bool countSetToOne = false;       // ... and the count then set to 1
    RecordFlush flush = RecordFlush::PrintAndCount;
    bool setsDispatchOff = false; // work-table programs that stop the per-record comparisons
};

/// The file that a program not described, or described without one, writes in
/// the record-stream style.
inline constexpr std::string_view kDefaultStreamFile = "Paghe.txt";

/// The file that the record-stream style opens before the import.
struct StreamFile {
    std::string_view name = kDefaultStreamFile; // empty: the name the input preparation gave
    OpenMode mode = OpenMode::Output;
    std::size_t recordLength = 0;        // fixed-length records, for OpenMode::Random
    std::string_view secondRunName = {}; // the file of the second run, where it differs
    std::string_view pairedName = {};    // a second file written beside it
    bool appendsWhenAsked = false;       // opened for append when the conversion appends
};

/// The file that the work-table writer creates.
struct TableFile {
    std::string_view name = {};   // empty: the writer names it from the data
    std::string_view stem = {};   // how a name made from the data begins
    std::size_t recordLength = 0; // records that follow each other without line ends
};

/// What the window's caption shows after a run when no writer named its file.
enum class CaptionRule {
    Unchanged,     // the caption stays as it was
    Text,          // `text` (`secondRunText` on the second run, where given)
    RunFile,       // the name the input preparation gave the run
    RunFileShort,  // the same, its last forty characters after "..."
    DailyWorkbook, // the run's name without its extension, then "-giornate.xls"
};

struct Caption {
    CaptionRule rule = CaptionRule::Unchanged;
    std::string_view text = {};
    std::string_view secondRunText = {};
};

/// What the installation of one customer number does otherwise.
struct CustomerVariant {
    std::int64_t customer = 0;
    std::string_view streamName = {};        // the record-stream file's name instead
    std::string_view tableName = {};         // the work-table file's name instead
    std::optional<CaptionRule> caption = {}; // the caption's rule instead
    std::optional<ImportRules> import = {};  // the import's rules instead
    bool recordStream = false;               // the record-stream style, whatever else says
};

/// A line of the configuration notes: a field of the editor or of the conversion
/// tab, and what the office puts in it.
struct NoteLine {
    std::string_view field = {};
    std::string_view what = {};
};

struct ProgramDescription {
    std::string_view name = {};
    /// The built-in catalogue's flag: '1' runs the work-table writer, '0' the record stream.
    char catalogueFlag = '0';
    /// Nothing where the program's writers open their own files.
    std::optional<StreamFile> stream = StreamFile{};
    /// Nothing where the work-table style keeps the record-stream file.
    std::optional<TableFile> table = {};
    ImportRules import = {};
    Caption caption = {};
    WriterReads reads = {};
    /// The notes, where the program has its own; else the notes of its name's key.
    std::vector<NoteLine> notes = {};
    std::vector<CustomerVariant> variants = {};
    /// The output is a spreadsheet, written only from a layout file that describes it.
    bool spreadsheet = false;

    /// The variant of `customer`, if the program has one.
    const CustomerVariant* variantFor(std::int64_t customer) const;
    /// The import's rules for `customer`.
    ImportRules importRules(std::int64_t customer) const;
};

/// The facts of a run that choose among a description's files and captions.
struct RunFacts {
    std::int64_t customer = 0;
    std::string_view runFile = {}; // the name the input preparation gave the run
    bool secondRun = false;
    bool append = false;
};

struct StreamOutputSpec {
    std::string fileName;
    OpenMode mode = OpenMode::Output;
    std::size_t recordLength = 0; // fixed-length records, for OpenMode::Random
    std::string secondFileName;   // a second output ("Paghe Orpes")
};

/// The record-stream output of a described program: nothing where its writers
/// open their own files.
std::optional<StreamOutputSpec> streamOutputOf(const ProgramDescription& program,
                                               const RunFacts& run);

/// The caption of a described program after its run; nothing where it stays.
std::optional<std::string> captionOf(const ProgramDescription& program, const RunFacts& run);

/// The file the work-table writer of a described program creates, with the
/// length of its records where they have no line ends: nothing where the
/// description keeps the stream's file, an empty name where the data names it.
std::optional<TableFile> tableFileOf(const ProgramDescription& program, std::int64_t customer);

/// The code column's caption in the editor, as the notes name it.
std::string_view codeColumnCaption(CodeColumn column);

/// The configuration notes of a described program: its own or its key's lines,
/// without a line that asks for a code column its writer does not read.
std::vector<NoteLine> configurationNotesOf(const ProgramDescription& program);

/// The notes of a program name: the description's where there is one, else the
/// notes of the first key the upper-cased name contains.
std::vector<NoteLine> configurationNotesFor(std::string_view program);

/// The key of the notes that a name's notes come from; empty when none matches.
std::string_view notesKeyOf(std::string_view program);

/// Every key of the notes, in the order they are tried.
std::vector<std::string_view> notesKeys();

} // namespace quilvarte::engine
