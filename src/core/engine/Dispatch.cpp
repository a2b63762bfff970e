#include "engine/Dispatch.h"

#include "engine/AperturaFileOutput.h"
#include "engine/Conversion.h"
#include "engine/FinalProcedure.h"
#include "engine/InputPreparation.h"
#include "engine/OfficeLayouts.h"
#include "engine/PreflightCheck.h"
#include "engine/WriterRegistry.h"
#include "shell/WorkTable.h"
#include "text/TextFile.h"

namespace quilvarte::engine {
namespace {

// Removes the temporary inputs of a run, whatever its outcome.
void openStreamOutput(ConversionContext& ctx, const std::string& defaultName) {
    auto spec =
        streamOutputFor(ctx.program, ctx.customer(), defaultName, ctx.secondPass, ctx.append);
    if (!spec)
        return;
    if (spec->fileName.empty())
        throw std::runtime_error("Nessun nome per il file di uscita di \"" + ctx.program + "\"");
    ctx.output = &ctx.createOutput(spec->fileName, spec->mode, spec->recordLength);
    if (!spec->secondFileName.empty())
        ctx.secondOutput = &ctx.createOutput(spec->secondFileName, OpenMode::Output);
}

void tellNoWriter(ConversionContext& ctx) {
    const std::string hint = officeLayoutHint(ctx.session.home, ctx.program);
    ctx.ui.showMessage("Nessun file prodotto: per \"" + ctx.program +
                           "\" non esiste un tracciato " +
                           (ctx.workTableStyle ? "dalla tabella di lavoro" : "record per record") +
                           ". I risultati sono stati importati." + (hint.empty() ? "" : " " + hint),
                       "Informazione", MessageIcon::Information, MessageButtons::Ok);
}

// The findings of the import, before the writer runs: told, or asked about.
void preflight(ConversionContext& ctx, const ImportSummary& import) {
    std::vector<Finding> findings;
    ctx.startEmployeeProgress(Stage::Check);
    {
        db::Transaction tx(ctx.db());
        findings = findingsOfImport(ctx, import);
        tx.commit();
    }
    // The bar follows the writer from its first employee, not the check's last.
    ctx.startEmployeeProgress(Stage::Writer);
    if (findings.empty())
        return;
    if (ctx.preflight == Preflight::Warn) {
        for (const auto& f : findings)
            ctx.warnConversion("Verifica: " + f.text());
        return;
    }
    const MessageAnswer answer =
        ctx.ui.showMessage(findingsMessage(findings) + "\n\nProcedere con la conversione?",
                           "Verifica", MessageIcon::Exclamation, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        throw ConversionDeclined();
}

} // namespace

std::string recordsInFilesText(const std::vector<CommittedFile>& files) {
    std::vector<const CommittedFile*> counted;
    for (const auto& f : files)
        if (f.records)
            counted.push_back(&f);
    if (counted.size() == 1)
        return std::to_string(*counted.front()->records);
    std::string text;
    for (const CommittedFile* f : counted)
        text += (text.empty() ? "" : ", ") + std::to_string(*f->records) + " in " + f->name;
    return text;
}

std::string fileNamesText(const std::vector<CommittedFile>& files) {
    std::string text;
    for (const auto& f : files)
        text += (text.empty() ? "" : ", ") + f.name;
    return text;
}

DispatchResult SceltaTracciato(ConversionContext& ctx, std::filesystem::path& chosenFile) {
    WorkFileCleanup cleanup{ctx};
    const std::filesystem::path shownFile = chosenFile; // before a preparation replaces it
    const WriterEntry* entry = writerRegistry().find(ctx.program);
    std::string defaultName;
    DispatchResult result;

    // Under the installation's lock no other run writes here: what a killed run
    // left behind (hidden temporary outputs, work copies of the input) goes now.
    text::removeStaleTemporaries(ctx.outputFolder);
    for (const char* workFile : kWorkFileNames) {
        std::error_code ec;
        std::filesystem::remove(ctx.outputFolder / workFile, ec);
    }

    if (entry && entry->prepareInput)
        entry->prepareInput(ctx, chosenFile, defaultName);
    ctx.filesRead = {shownFile, chosenFile};

    const bool streamWriter = !ctx.workTableStyle && entry && entry->hasRecordStreamWriter();
    const bool tableWriter = ctx.workTableStyle && entry && entry->workTableWriter;
    // An office's layout file for a program without a writer, checked before the import.
    const auto layout = officeLayoutFor(ctx, entry, defaultName);
    if (streamWriter)
        openStreamOutput(ctx, defaultName);

    // Each run's rows replace the previous run's: a second run of the same
    // conversion (the totals after the days) must not read the first one's rows.
    ctx.session.workRows.clear();
    ctx.newWorkTableRows();
    ctx.stream = RecordStreamState{};
    ctx.ordinamento = 0;
    ctx.dispatchOff = false;
    ctx.firstResultDate.clear();
    if (entry && entry->preStep && !ctx.workTableStyle)
        entry->preStep(ctx);

    // A layout file that describes the workbook writes it.
    const bool workbook = layout && layout->workbook();
    if ((ctx.customer() == 89 || (entry && entry->about.spreadsheet)) && !workbook)
        ctx.ui.showMessage("Le cartelle Excel di questa conversione non vengono prodotte da "
                           "questa versione di Quilvarte.",
                           "Informazione", MessageIcon::Information, MessageButtons::Ok);

    result.import = importResultsFile(ctx, chosenFile, shownFile);
    ctx.tellUnlistedWarnings(WarningKind::RejectedLine);
    const std::string counts = std::to_string(result.import.lines) + " righe lette, " +
                               std::to_string(result.import.stored) + " memorizzate, " +
                               std::to_string(result.import.rejectedLines) + " scartate";
    // Nothing to convert: the previous file stays rather than an empty one.
    if (result.import.stored == 0)
        throw std::runtime_error(shownFile.string() + ": nessuna riga da convertire" +
                                 (result.import.rejectedLines == 0 ? "" : " (" + counts + ")"));
    if (result.import.rejectedLines != 0)
        ctx.ui.warn(WarningKind::RejectedLine, shownFile.filename().string() + ": " + counts);

    if (ctx.preflight != Preflight::Off)
        preflight(ctx, result.import);

    {
        // One transaction around the writer: its thousands of reads keep their lock
        // and the page cache instead of taking and checking them statement by statement.
        db::Transaction tx(ctx.db());
        if (layout)
            layout->write(ctx);
        else if (tableWriter)
            entry->workTableWriter(ctx);
        else if (streamWriter && entry->closingStep)
            entry->closingStep(ctx);
        tx.commit();
    }
    ctx.tellUnlistedWarnings(WarningKind::Conversion);
    ctx.commitOutputs();
    result.files = ctx.committedOutputs();
    if (workbook)
        for (auto& f : result.files)
            f.records.reset();
    result.wroteFile = tableWriter || streamWriter || layout != nullptr;
    if (!result.wroteFile)
        tellNoWriter(ctx);

    // A workbook is no text to show.
    if ((tableWriter || layout) && ctx.showOutput && !workbook && !ctx.outputFileName.empty())
        ctx.ui.showOutput(outputDisplayText(ctx.outputFolder / ctx.outputFileName));

    result.records = ctx.recordCounter != 0 ? ctx.recordCounter : ctx.stream.count;
    ctx.ui.setLabel(Label::nrecord, std::to_string(result.records));
    ctx.ui.setLabel(Label::recordsInFile, recordsInFilesText(result.files));
    ctx.ui.processEvents();

    ProceduraFinale(ctx, defaultName);
    ctx.recordCounter = 0;
    return result;
}

} // namespace quilvarte::engine
