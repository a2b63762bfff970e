#include "engine/Conversion.h"

#include "engine/WriterRegistry.h"
#include "shell/AttendanceArchive.h"
#include "shell/InstallationLock.h"
#include "text/Numbers.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <algorithm>
#include <stdexcept>

namespace quilvarte::engine {

bool ConversionContext::hasProcessingDate() const {
    std::string_view d = text::trim(processingDate);
    return !d.empty() && d != "__/__/____";
}

OutputFile& ConversionContext::createOutput(const std::string& name, OpenMode mode,
                                            std::size_t recordLength, OutputEncoding encoding) {
    // Names built from data (company codes, periods, the first line of the input)
    // must stay a plain file name in the output folder.
    if (auto problem = outputNameProblem(name))
        throw std::runtime_error("Nome del file di uscita non valido: \"" + name + "\" (" +
                                 *problem + ")");
    // An export folder that is also the databases folder, or the folder of the
    // results file, must not let the payroll file replace what the installation
    // reads: the office's mapping would be gone, the next run would fail.
    const std::filesystem::path target = outputFolder / name;
    for (const auto& read : filesTheInstallationReads())
        if (sameFile(target, read))
            throw std::runtime_error("Il file di uscita " + target.string() +
                                     " è un file che l'installazione legge (" + read.string() +
                                     "): scegliere un altro nome o un'altra cartella di uscita");
    outputs_.push_back(
        std::make_unique<OutputFile>(outputFolder / name, mode, recordLength, encoding));
    return *outputs_.back();
}

OutputFile& ConversionContext::createDescribedOutput(std::string_view nameFromData,
                                                     OutputEncoding encoding) {
    // The name lives in the description alone: a writer that serves several
    // programs writes each one's file, and an installation's own name reaches it.
    const ProgramDescription* described = describedProgram(program);
    const auto table = described ? tableFileOf(*described, customer()) : std::nullopt;
    std::string name;
    if (table && table->name.empty()) {
        name = std::string(table->stem) + std::string(nameFromData);
    } else if (table && nameFromData.empty()) {
        name = table->name;
    } else if (described && !table && nameFromData.empty()) {
        // A description without a work-table file keeps the record-stream one.
        if (auto stream = streamOutputOf(*described, {customer(), {}, secondPass, append}))
            name = stream->fileName;
    }
    if (name.empty())
        throw std::logic_error("la descrizione di \"" + program +
                               "\" non dà il nome del file del suo tracciato");
    outputFileName = name;
    return createOutput(name, OpenMode::Output, 0, encoding);
}

std::vector<std::filesystem::path> ConversionContext::filesTheInstallationReads() const {
    const std::filesystem::path database = session.databasePath();
    std::vector<std::filesystem::path> files = {
        database,
        shell::companionPath(database),
        shell::companionMarkerPath(database),
        text::joinFolder(session.folders.databases, shell::kInstallationLockFile),
        session.home / std::string(shell::kConfigurationFile),
        session.companySettingsPath(),
    };
    files.insert(files.end(), filesRead.begin(), filesRead.end());
    return files;
}

void ConversionContext::commitOutputs() {
    // A run that writes two files replaces both or neither: every file is written
    // out and synced (where a full disk fails) before the first one is renamed,
    // and when a later rename fails, the files already renamed get their previous
    // content back.
    for (auto& f : outputs_)
        f->prepare();
    std::vector<text::PreviousContent> previous;
    if (outputs_.size() > 1)
        for (const auto& f : outputs_)
            previous.emplace_back(f->target());
    committedOutputs_.clear();
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        try {
            outputs_[i]->commit();
        } catch (const std::exception& e) {
            bool restored = true;
            for (std::size_t done = 0; done < i; ++done)
                restored = previous[done].restore() && restored;
            committedOutputs_.clear();
            if (restored)
                throw;
            throw std::runtime_error(std::string(e.what()) +
                                     "; i file già sostituiti non si sono potuti ripristinare");
        }
        committedOutputs_.push_back({outputs_[i]->name(), outputs_[i]->recordsInFile()});
    }
    outputs_.clear();
    output = secondOutput = nullptr;
    resetWriterProgress();
}

void ConversionContext::discardOutputs() {
    outputs_.clear();
    output = secondOutput = nullptr;
    resetWriterProgress();
}

void ConversionContext::warn(WarningKind kind, std::string_view text) {
    if (++warnings_[static_cast<int>(kind)] <= kWarningsListed)
        ui.warn(kind, text);
}

void ConversionContext::tellUnlistedWarnings(WarningKind kind) {
    std::int64_t& given = warnings_[static_cast<int>(kind)];
    if (given > kWarningsListed)
        ui.warn(kind, "... e altri " + text::italianCount(given - kWarningsListed) +
                          (kind == WarningKind::RejectedLine ? " avvisi di righe non importate"
                                                             : " avvisi della conversione") +
                          ", non elencati uno per uno");
    given = 0;
}

void ConversionContext::resetWriterProgress() {
    // A second run of the conversion writes another file, with its own employees.
    lastPerson_.reset();
    employeesDone_ = 0;
    employeesTotal_.reset();
}

CodeLookup& ConversionContext::codeLookup() {
    if (!lookup_)
        lookup_.emplace(db(), customer(), layoutInForce);
    return *lookup_;
}

void ConversionContext::newWorkTableRows() {
    dipendenti_.reset();
}

const std::vector<clsDipendente>& ConversionContext::dipendenti() {
    if (!dipendenti_)
        dipendenti_ = CaricaDipendenti(db(), session.workRows, expensesDate);
    return *dipendenti_;
}

Readers& ConversionContext::readers() {
    if (!readers_)
        readers_.emplace(db(), session.workRows, customer());
    return *readers_;
}

void ConversionContext::employeeProgress(std::int64_t personId) {
    if (lastPerson_ == personId)
        return;
    lastPerson_ = personId;
    if (!employeesTotal_)
        employeesTotal_ = static_cast<std::int64_t>(session.workRows.livePersons());
    // A legend looked up after the employees may count one more: the bar stops full.
    employeesDone_ = std::min(employeesDone_ + 1, *employeesTotal_);
    ui.progress(progressStage_, employeesDone_, *employeesTotal_);
    ui.processEvents();
}

void ConversionContext::startEmployeeProgress(Stage stage) {
    progressStage_ = stage;
    lastPerson_.reset();
    employeesDone_ = 0;
    if (employeesTotal_)
        ui.progress(stage, 0, *employeesTotal_);
}

CurrentCodes ConversionContext::LeggiCodiciVariabile(int variable, std::int64_t personId) {
    employeeProgress(personId);
    CurrentCodes codes = codeLookup().LeggiCodiciVariabile(variable, personId);
    ui.setLabel(Label::labelMsg, std::to_string(variable));
    return codes;
}

void ConversionContext::countRecord() {
    ++recordCounter;
    ui.setLabel(Label::nrecord, std::to_string(recordCounter));
    ui.processEvents();
}

std::optional<std::string> outputNameProblem(std::string_view name) {
    if (name.empty())
        return "vuoto";
    if (name == "." || name == "..")
        return "non è il nome di un file";
    for (char c : name) {
        if (c == '/' || c == '\\')
            return "contiene un separatore di cartelle";
        if (static_cast<unsigned char>(c) < 0x20 || c == ':')
            return "contiene un carattere che un nome di file non può avere";
    }
    if (name.size() > 255)
        return "più lungo di 255 caratteri";
    return std::nullopt;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    if (ec)
        return false;
    const auto cb = std::filesystem::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

} // namespace quilvarte::engine
