#pragma once
// The state of one conversion, passed to the dispatch, the import and every writer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "engine/CodeLookup.h"
#include "engine/Employees.h"
#include "engine/OutputFile.h"
#include "engine/Readers.h"
#include "engine/RecordStream.h"
#include "engine/UserInterface.h"
#include "shell/Startup.h"

namespace quilvarte::engine {

/// What a conversion does with the pre-flight findings of its import.
enum class Preflight {
    Off,  // nothing
    Warn, // tells them as conversion warnings and goes on
    Ask,  // shows them and asks whether to go on (default "No")
};
/// Why `name` cannot be an output file of the output folder (a folder separator, a
/// control character, "..", too long), or nothing when it is a plain file name.
std::optional<std::string> outputNameProblem(std::string_view name);

/// True when two paths name one file (the same file through another spelling or a link).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

struct ConversionContext {
    ConversionContext(shell::Session& s, UserInterface& u) : session(s), ui(u) {}

    shell::Session& session;
    UserInterface& ui;

    std::string program;              // the text of comboPaghe, compared exactly
    int layoutInForce = 0;            // 0: the base codes apply
    std::string processingDate;       // DataElabCedolino, "GG/MM/AAAA" or the empty mask
    std::string expensesDate;         // dataspese
    std::string ticketFrom, ticketTo; // PeriodoDal, PeriodoAl
    bool showOutput = false;          // "Visualizza file"
    bool secondPass = false;
    bool append = false;
    bool workTableStyle = false;
    Preflight preflight = Preflight::Off;
    std::filesystem::path outputFolder; // where output files are created
    /// The files this run reads (the results file, its work copy): never an output.
    std::vector<std::filesystem::path> filesRead;

    // Import state of one run.
    std::int64_t ordinamento = 0;
    bool dispatchOff = false;
    std::string firstResultDate; // "GG/MM/AA" of the first stored row: the reference date
    RecordStreamState stream;
    OutputFile* output = nullptr;       // record-stream output
    OutputFile* secondOutput = nullptr; // the second "Paghe Orpes" output

    std::vector<int> transformedVariables;        // "trasforma.ini", for the OSRA writers
    std::vector<std::filesystem::path> workFiles; // temporary inputs, removed after the run

    // Writer context.
    std::string outputFileName;     // set by a work-table writer to the file it created
    std::int64_t recordCounter = 0; // records written by a work-table writer

    std::int64_t customer() const { return session.customerNumber; }
    db::Database& db() { return *session.database; }
    const shell::CompanySettings& company() const { return session.company; }
    /// The reference date: the first result date of the import.
    const std::string& referenceDate() const { return firstResultDate; }
    /// True when a processing date was typed (the empty mask reads "__/__/____").
    bool hasProcessingDate() const;

    /// Creates an output file in the output folder. It is kept only if the run
    /// succeeds (commitOutputs); a failed run leaves no file under its name.
    OutputFile& createOutput(const std::string& name, OpenMode mode = OpenMode::Output,
                             std::size_t recordLength = 0,
                             OutputEncoding encoding = OutputEncoding::Windows1252);
    /// Creates the file that the program's description names for its work-table
    /// writer (an installation's own name where the description gives one) and
    /// makes it the file to hand over. Where the data names the file, the name is
    /// the description's stem followed by `nameFromData`.
    OutputFile& createDescribedOutput(std::string_view nameFromData = {},
                                      OutputEncoding encoding = OutputEncoding::Windows1252);
    void commitOutputs();
    void discardOutputs();
    /// The database, its companion and lock, the settings files and filesRead.
    std::vector<std::filesystem::path> filesTheInstallationReads() const;
    /// The files that the last commitOutputs() put in place, in the order created.
    const std::vector<CommittedFile>& committedOutputs() const { return committedOutputs_; }

    /// The work table's rows are about to be replaced: what was loaded of them goes.
    void newWorkTableRows();
    /// CaricaDipendenti of this run's rows, loaded once: the pre-flight check and
    /// the writer walk the same employees.
    const std::vector<clsDipendente>& dipendenti();

    /// The code lookup and the readers of this conversion, made on first use.
    CodeLookup& codeLookup();
    Readers& readers();
    /// LeggiCodiciVariabile: the codes in force for a variable and a person. The
    /// first look-up for another person counts an employee done for the progress
    /// display, and is a refresh point.
    CurrentCodes LeggiCodiciVariabile(int variable, std::int64_t personId);

    /// Tells the operator of something the writer could not put in the file (a code it
    /// cannot use, items that did not fit); the lines themselves were imported.
    void warnConversion(std::string_view text) { warn(WarningKind::Conversion, text); }

    /// A warning of this run. Past the first kWarningsListed of one kind they are
    /// only counted, and unlistedWarnings() says how many in one line: a file of a
    /// million bad lines gives a readable list, and memory does not grow with it.
    void warn(WarningKind kind, std::string_view text);
    /// Tells, once, how many warnings of a kind were counted without being listed.
    void tellUnlistedWarnings(WarningKind kind);
    static constexpr std::int64_t kWarningsListed = 100;

    /// The employees walked from now on count for `stage`, from the first: the
    /// check before the writer has a bar of its own, and the writer's starts empty.
    void startEmployeeProgress(Stage stage);

    /// After a work-table writer prints a record: count it, show it, let the window breathe.
    void countRecord();

private:
    std::vector<std::unique_ptr<OutputFile>> outputs_;
    void employeeProgress(std::int64_t personId);
    void resetWriterProgress();
    Stage progressStage_ = Stage::Writer;

    std::vector<CommittedFile> committedOutputs_;
    std::int64_t warnings_[2] = {0, 0}; // given this run, rejected lines and conversion
    std::optional<CodeLookup> lookup_;
    std::optional<Readers> readers_;
    std::optional<std::vector<clsDipendente>> dipendenti_;
    // Writer progress: every writer looks up its codes employee after employee.
    std::optional<std::int64_t> lastPerson_;
    std::int64_t employeesDone_ = 0;
    std::optional<std::int64_t> employeesTotal_;
};

/// The company code a record carries: the employee's company code in the payroll
/// program when there is one, else the "Codice per Paghe" of the window.
inline const std::string& companyCode(const ConversionContext& ctx, const clsDipendente& d) {
    return d.CodiceProgrammaPaghe.empty() ? ctx.company().codCliPaghe : d.CodiceProgrammaPaghe;
}

/// Removes the work copies of the input that a program's preparation made, when
/// the run (or the check) is over, whatever happened.
struct WorkFileCleanup {
    ConversionContext& ctx;
    explicit WorkFileCleanup(ConversionContext& c) : ctx(c) {}
    WorkFileCleanup(const WorkFileCleanup&) = delete;
    WorkFileCleanup& operator=(const WorkFileCleanup&) = delete;
    ~WorkFileCleanup() {
        for (const auto& f : ctx.workFiles) {
            std::error_code ec;
            std::filesystem::remove(f, ec);
        }
        ctx.workFiles.clear();
    }
};

} // namespace quilvarte::engine
