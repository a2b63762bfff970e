#include "engine/InputImport.h"

#include "engine/OneOf.h"
#include <algorithm>

#include "engine/CodeLookup.h"
#include "engine/Conversion.h"
#include "engine/WriterRegistry.h"
#include "shell/WorkSchema.h"
#include "text/TextFile.h"
#include "text/Utf8.h"
#include "writers/SingleProcedureWriters.h"

#include <array>
#include <stdexcept>

namespace quilvarte::engine {
namespace {

void showCount(ConversionContext& ctx, Label label) {
    ctx.ui.setLabel(label, std::to_string(ctx.stream.count));
}

// A line of blanks is as empty as an empty line: the export pads, it never
// writes a result of blanks.
bool blankLine(std::string_view line) {
    return text::trim(line).empty();
}

} // namespace

ImportRules importRulesFor(std::string_view p, std::int64_t customer) {
    ImportRules r;
    if (p == "Paghe SCT-STP-WIN-6 giust")
        r.blankBufferWidth = 66;
    else if (p == "Centro Paghe Presenze su paghe (trmovpro)")
        r = {1618, true};
    else if (isOneOf(p, {"Paghe CSS Ravenna", "Paghe CSS e_mens", "Paghe CSS_ARCPRES"}))
        r = {656, true};
    else if (p == "Paghe SCT")
        r.blankBufferWidth = 1450;
    else if (isOneOf(p, {"Paghe SCT - STP-WIN", "Paghe SCT - STP-WIN LUL"}))
        r.blankBufferWidth = 58;
    else if (p == "Paghe WinWay")
        r.blankBufferWidth = 4;
    else if ((p == "Paghe OSRA" && customer != 4005) || p == "Paghe OSRA Nuovo")
        r.blankBufferWidth = 14;
    else if (p == "Paghe PagPartout")
        r = {325, true};

    if (isOneOf(p,
                {"Paghe Seac-Libro Unico F3525", "Paghe Seac-Elab.Cedolino F317",
                 "Centro Paghe Presenze su paghe (trmovpro)", "Centro Paghe Libro Unico (orario)",
                 "DATCO2000 Libro Unico (orario)", "Centro Paghe Libro Unico 2 (orario)",
                 "Paghe Studio Centro", "Studio Centro Rap Voci Mensili (8.50.3)",
                 "Studio Centro Rap LUL (8.50.4)", "Paghe Infoter (FI)", "Paghe Infoter Str. Gio.",
                 "Paghe Infoter (Brescia Service)", "Paghe SIWEB", "Paghe PAYUP"}))
        r.flush = RecordFlush::None;
    else if (p == "Paghe MTSYS")
        r.flush = RecordFlush::PrintLineAndEmpty;
    else if (isOneOf(p, {"Paghe SCT - STP25", "Paghe Gepas 2000.1"}))
        r.flush = RecordFlush::CountThenPrint;

    r.setsDispatchOff =
        isOneOf(p, {"DATCO2000 Libro Unico (orario)", "Paghe CENTRO PAGHE Calendario (Sequenziale)",
                    "Paghe INFOCOM", "Paghe Timbasav", "Paghe CARTO", "Paghe Omnia Competenze",
                    "Paghe Omnia Giornaliero", "Excel Giornaliero", "Paghe PAYUP",
                    "Paghe ANTEX Libro", "Paghe WinPaghe"});
    return r;
}

InputImport::InputImport(ConversionContext& context, std::filesystem::path shownName)
    : ctx_(context), file_(std::move(shownName)), writer_(writerRegistry().find(context.program)),
      rules_(importRulesFor(context.program, context.customer())),
      shift_(standardLayoutShift(context.customer(), context.program)),
      variables_(VariableKinds::load(context.db(),
                                     layoutTableUsed(context.customer(), context.layoutInForce),
                                     context.layoutInForce)) {
    // The layout is chosen by the marker's presence; its content is not read.
    std::error_code ec;
    risultatiLayout_ = std::filesystem::exists(
        text::joinFolder(ctx_.session.folders.applications, kRisultatiIniMarker), ec);
    transaction_.emplace(ctx_.db());
    insert_.emplace(ctx_.db().prepare(
        "INSERT INTO PAGHE (IDDipendente, Datarisultato, Codice, Dataris, CodiceFiscale, "
        "CodiceMeccano, Nominativo, Risultato, Reparto, Matricola, Funzione, Livello, "
        "DesAzienda, Ordinamento, CodiceMeccano2, NumeroBadge) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
}

InputImport::~InputImport() = default;

void InputImport::reject(std::string reason) {
    summary_.rejected.push_back({summary_.lines, reason});
    ctx_.ui.warn(WarningKind::RejectedLine,
                 file_.string() + ", riga " + std::to_string(summary_.lines) + ": " + reason);
}

bool InputImport::storeRow(const ParsedLine& r) {
    // Bound without copies: the row outlives the insert.
    db::Statement& q = *insert_;
    q.clearBindings();
    q.bindInteger(1, r.IDDipendente);
    q.bindTextView(2, r.Datarisultato);
    q.bindInteger(3, r.Codice);
    q.bindTextView(4, r.Dataris);
    q.bindTextView(5, r.CodiceFiscale);
    q.bindTextView(6, r.CodiceMeccano);
    q.bindTextView(7, r.Nominativo);
    q.bindTextView(8, r.risultato);
    q.bindTextView(9, r.Reparto);
    q.bindTextView(10, r.Matricola);
    q.bindTextView(11, r.Funzione);
    q.bindTextView(12, r.livello);
    q.bindTextView(13, r.DesAzienda);
    q.bindInteger(14, ctx_.ordinamento);
    q.bindTextView(15, r.CodiceMeccano2);
    q.bindTextView(16, r.NumeroBadge);
    try {
        insert_->run();
    } catch (const db::DatabaseError& e) {
        std::string why = e.what();
        if (why.find("UNIQUE") != std::string::npos)
            why = "risultato ripetuto (stesso dipendente, data e variabile " +
                  std::to_string(r.Codice) + ")";
        reject("riga non memorizzata: " + why);
        return false;
    }
    ++summary_.stored;
    employees_.add(r.NumeroBadge, r.CodiceFiscale, r.IDDipendente, r.CodiceMeccano, r.Nominativo,
                   r.Matricola, r.CodiceMeccano2, r.DesAzienda, r.livello);
    return true;
}

void InputImport::orpesEmployeeBreak(std::string_view line) {
    OrpesAccumulators& acc = ctx_.stream.orpes;
    std::string key(text::left(line, 50));
    if (key == acc.employeeKey)
        return;
    if (!acc.employeeKey.empty() && !text::trim(acc.text[0]).empty())
        writers::A_OrpesINPUT_1(ctx_);
    acc = OrpesAccumulators{};
    acc.employeeKey = key;
}

void InputImport::drevinEmployeeBreak(const ParsedLine& row) {
    RecordStreamState& s = ctx_.stream;
    if (s.lineCounter == 1)
        s.lastEmployeeKey = row.Matricola;
    if (row.Matricola == s.lastEmployeeKey)
        return;
    printDrevinRecord(ctx_);
    s.buffer.clear();
    s.lastEmployeeKey = row.Matricola;
}

void InputImport::runRecordStep(const ParsedLine& row) {
    if (rules_.setsDispatchOff) {
        ctx_.dispatchOff = true;
        return;
    }
    RecordStreamState& s = ctx_.stream;
    if (rules_.blankBufferWidth > 0 && s.count == 0) {
        s.buffer.assign(rules_.blankBufferWidth, ' ');
        if (rules_.countSetToOne)
            s.count = 1;
    }
    // A per-record step belongs to the record-stream style: in the work-table
    // style it would fill a record nobody prints and warn about it.
    if (!writer_ || !writer_->recordStep || ctx_.workTableStyle)
        return;
    bool ready = writer_->recordStep(ctx_, row, s);
    if (!ready || rules_.flush == RecordFlush::None || !ctx_.output)
        return;
    // An empty buffer holds no record: it is never printed. In a file of
    // fixed-length records the record goes without a line end.
    if (s.buffer.empty())
        return;
    switch (rules_.flush) {
    case RecordFlush::PrintAndCount:
        ctx_.output->printRecord(s.buffer);
        ++s.count;
        showCount(ctx_, Label::nrecord);
        ctx_.ui.processEvents();
        break;
    case RecordFlush::PrintLineAndEmpty:
        ctx_.output->printRecord(s.buffer);
        ++s.count;
        showCount(ctx_, Label::nrecord);
        ctx_.ui.processEvents();
        s.buffer.clear();
        break;
    case RecordFlush::CountThenPrint:
        ++s.count;
        ctx_.output->printRecord(s.buffer);
        break;
    case RecordFlush::None:
        break;
    }
}

void InputImport::ProcessaFileInput(std::string_view line) {
    ++summary_.lines;
    ++ctx_.stream.lineCounter;
    if (!blankLine(line)) {
        ++filledLines_;
        if (ctx_.program == "Paghe Orpes")
            orpesEmployeeBreak(line);
        if (auto row = checkedLine(line)) {
            ++ctx_.ordinamento;
            if (storeRow(*row)) {
                if (ctx_.firstResultDate.empty())
                    ctx_.firstResultDate = row->Dataris;
                if (ctx_.program == "Tracciato Drevin (DOS)")
                    drevinEmployeeBreak(*row);
                if (!ctx_.dispatchOff)
                    runRecordStep(*row);
            }
        }
    }
    showCount(ctx_, Label::labelMsg);
}

std::optional<ParsedLine> InputImport::checkedLine(std::string_view line) {
    if (auto problem = controlCharacterProblem(line)) {
        reject(*problem);
        return std::nullopt;
    }
    std::optional<ParsedLine> row;
    try {
        row = risultatiLayout_ ? parseRisultatiLine(line) : parseStandardLine(line, shift_);
    } catch (const LineError& e) {
        // A line with a variable number and eight digits of date in their places is
        // a results line with a bad value, not a sign of some other kind of file.
        const auto allDigits = [](std::string_view f) {
            return !f.empty() &&
                   std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (!risultatiLayout_ && allDigits(text::mid(line, 72, 3)) &&
            allDigits(text::mid(line, 75, 8)))
            ++resultsLines_;
        reject(e.what());
        return std::nullopt;
    }
    if (hasResultsLayout(*row, risultatiLayout_))
        ++resultsLines_;
    std::string_view codice = risultatiLayout_ ? text::mid(line, 51, 3) : text::mid(line, 72, 3);
    auto problem = variableProblem(codice, row->Codice, variables_);
    if (!problem)
        problem = resultProblem(row->risultato, variables_.carriesHours(row->Codice));
    if (problem) {
        reject(*problem);
        return std::nullopt;
    }
    return row;
}

ImportSummary InputImport::finish() {
    insert_.reset();
    transaction_->commit();
    transaction_.reset();
    ctx_.newWorkTableRows();
    ctx_.importedEmployees = std::move(employees_);
    return summary_;
}

ImportSummary importResultsFile(ConversionContext& context, const std::filesystem::path& file,
                                const std::filesystem::path& shownName) {
    text::LineReader reader(file);
    const std::filesystem::path& named = shownName.empty() ? file : shownName;
    InputImport import(context, named);
    const auto size = static_cast<std::int64_t>(reader.size());
    auto refresh = [&] {
        context.ui.progress(Stage::Import, static_cast<std::int64_t>(reader.bytesRead()), size);
        context.ui.processEvents();
    };
    // A refresh point every few hundred lines: often enough for the bar and for
    // "Annulla", rare enough to cost nothing beside the inserts.
    constexpr std::size_t kLinesPerRefresh = 256;
    std::string line;
    while (reader.next(line)) {
        import.ProcessaFileInput(line);
        if (reader.lineNumber() % kLinesPerRefresh == 0)
            refresh();
    }
    refresh();
    // Nothing of such a file is stored: the import's transaction rolls back.
    if (!import.looksLikeResults())
        throw std::runtime_error(named.string() +
                                 " non è un file di risultati di Zelto: nessuna delle sue " +
                                 std::to_string(reader.lineNumber()) +
                                 " righe ha il numero di variabile e la data al loro posto");
    return import.finish();
}

void printDrevinRecord(ConversionContext& ctx) {
    RecordStreamState& s = ctx.stream;
    if (s.buffer.empty() || !ctx.output)
        return;
    std::string record = text::padRight(s.buffer, 400);
    for (std::size_t part = 0; part < 5; ++part)
        ctx.output->printLine(text::mid(record, part * 80 + 1, 80));
    ++s.count;
    showCount(ctx, Label::nrecord);
    ctx.ui.processEvents();
}

} // namespace quilvarte::engine
