#include "engine/InputImport.h"

#include <algorithm>

#include "engine/CodeLookup.h"
#include "engine/Conversion.h"
#include "engine/WriterRegistry.h"
#include "shell/WorkSchema.h"
#include "text/Numbers.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <array>
#include <map>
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

// Some exports end every line with a tab after its fields. A tab in the run of
// blanks and tabs that ends a line is no data: the line ends before it. A tab
// anywhere else is inside a field and still refuses the line.
std::string_view withoutTrailingTab(std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t");
    const std::size_t tail = last == std::string_view::npos ? 0 : last + 1;
    const std::size_t tab = line.find('\t', tail);
    return tab == std::string_view::npos ? line : line.substr(0, tab);
}

} // namespace

ImportRules importRulesFor(std::string_view p, std::int64_t customer) {
    const ProgramDescription* program = describedProgram(p);
    return program ? program->importRules(customer) : ImportRules{};
}

InputImport::InputImport(ConversionContext& context, std::filesystem::path shownName)
    : ctx_(context), file_(std::move(shownName)), writer_(writerRegistry().find(context.program)),
      rules_(importRulesFor(context.program, context.customer())),
      shift_(standardLayoutShift(context.customer(), context.program)),
      variables_(VariableKinds::load(context.db(),
                                     layoutTableUsed(context.customer(), context.layoutInForce),
                                     context.layoutInForce)),
      work_(context.session.workRows) {
    // The layout is chosen by the marker's presence; its content is not read.
    std::error_code ec;
    risultatiLayout_ = std::filesystem::exists(
        text::joinFolder(ctx_.session.folders.applications, kRisultatiIniMarker), ec);
    transaction_.emplace(ctx_.db());
    workMark_ = work_.mark();
    workDeletions_ = work_.deletions();
}

InputImport::~InputImport() {
    if (workMark_)
        work_.rollBack(*workMark_, workDeletions_);
}

void InputImport::reject(std::string reason) {
    ctx_.warn(WarningKind::RejectedLine,
              file_.string() + ", riga " + std::to_string(summary_.lines) + ": " + reason);
    listRejected({summary_.lines, std::move(reason)});
}

// Keeps the first rejected lines in line order, as many as the warnings list:
// the count grows with the file, the list does not.
void InputImport::listRejected(RejectedLine line) {
    ++summary_.rejectedLines;
    auto& listed = summary_.rejected;
    const auto limit = static_cast<std::size_t>(ConversionContext::kWarningsListed);
    if (listed.size() == limit && listed.back().line <= line.line)
        return;
    listed.insert(std::upper_bound(
                      listed.begin(), listed.end(), line,
                      [](const RejectedLine& a, const RejectedLine& b) { return a.line < b.line; }),
                  std::move(line));
    if (listed.size() > limit)
        listed.pop_back();
}

bool InputImport::storeRow(const ParsedLine& r) {
    shell::WorkRowValues v;
    v.IDDipendente = r.IDDipendente;
    v.Datarisultato = r.Datarisultato;
    v.Codice = r.Codice;
    v.Dataris = r.Dataris;
    v.CodiceFiscale = r.CodiceFiscale;
    v.CodiceMeccano = r.CodiceMeccano;
    v.Nominativo = r.Nominativo;
    v.Risultato = r.risultato;
    v.Reparto = r.Reparto;
    v.Matricola = r.Matricola;
    v.Funzione = r.Funzione;
    v.Livello = r.livello;
    v.DesAzienda = r.DesAzienda;
    v.CodiceMeccano2 = r.CodiceMeccano2;
    v.NumeroBadge = r.NumeroBadge;
    v.Ordinamento = ctx_.ordinamento;
    shell::WorkRows::RowId added = 0;
    switch (work_.add(v, &added)) {
    case shell::WorkRows::Refusal::None:
        break;
    case shell::WorkRows::Refusal::Duplicate:
        reject("riga non memorizzata: risultato ripetuto (stesso dipendente, data e variabile " +
               std::to_string(r.Codice) + ")");
        return false;
    case shell::WorkRows::Refusal::TooLong:
    case shell::WorkRows::Refusal::OutOfRange:
        reject("riga non memorizzata: data o risultato fuori misura");
        return false;
    case shell::WorkRows::Refusal::TooMany:
        throw std::runtime_error(file_.string() + ", riga " + std::to_string(summary_.lines) +
                                 ": troppe righe per la tabella di lavoro");
    }
    ++summary_.stored;
    rowLines_.resize(added - *workMark_ + 1);
    rowLines_[added - *workMark_] = static_cast<std::uint32_t>(summary_.lines);
    return true;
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

void InputImport::examineLine(std::string_view exported, LineVerdict& v) const {
    const std::string_view line = withoutTrailingTab(exported);
    v.blank = blankLine(line);
    v.resultsLine = false;
    v.rejection.clear();
    if (v.blank) {
        v.row.reset();
        return;
    }
    if (auto problem = controlCharacterProblem(line)) {
        v.row.reset();
        v.rejection = *problem;
        return;
    }
    try {
        if (risultatiLayout_) {
            v.row = parseRisultatiLine(line);
        } else {
            if (!v.row)
                v.row.emplace();
            parseStandardLine(line, shift_, *v.row);
        }
    } catch (const LineError& e) {
        // A line with a variable number and eight digits of date in their places is
        // a results line with a bad value, not a sign of some other kind of file.
        const auto allDigits = [](std::string_view f) {
            return !f.empty() &&
                   std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        v.resultsLine = !risultatiLayout_ && allDigits(text::mid(line, 72, 3)) &&
                        allDigits(text::mid(line, 75, 8));
        v.row.reset();
        v.rejection = e.what();
        return;
    }
    v.resultsLine = hasResultsLayout(*v.row, risultatiLayout_);
    std::string_view codice = risultatiLayout_ ? text::mid(line, 51, 3) : text::mid(line, 72, 3);
    auto problem = variableProblem(codice, v.row->Codice, variables_);
    if (!problem) {
        ResultReading result = readResult(v.row->risultato, variables_.carriesHours(v.row->Codice));
        problem = std::move(result.problem);
        v.row->risultato = std::move(result.canonical);
    }
    if (problem) {
        v.row.reset();
        v.rejection = *problem;
    }
}

void InputImport::takeLine(std::string_view line, LineVerdict& verdict) {
    ++summary_.lines;
    ++ctx_.stream.lineCounter;
    if (!verdict.blank) {
        ++filledLines_;
        if (writer_ && writer_->lineBreak)
            writer_->lineBreak(ctx_, line);
        if (verdict.resultsLine)
            ++resultsLines_;
        if (!verdict.rejection.empty()) {
            reject(std::move(verdict.rejection));
        } else if (verdict.row) {
            const ParsedLine& row = *verdict.row;
            ++ctx_.ordinamento;
            if (storeRow(row)) {
                if (ctx_.firstResultDate.empty())
                    ctx_.firstResultDate = row.Dataris;
                if (writer_ && writer_->rowBreak)
                    writer_->rowBreak(ctx_, row);
                if (!ctx_.dispatchOff)
                    runRecordStep(row);
            }
        }
    }
    showCount(ctx_, Label::labelMsg);
}

namespace {

// Who an employee of the file is, apart from the badge: the fiscal code, or the
// name where a fiscal code is missing.
std::string_view identity(const RigheDipendenti::Riga& r) {
    const std::string_view cf = text::trim(r[1]);
    return cf.empty() ? text::trim(r[4]) : cf;
}

} // namespace

void InputImport::rejectSharedIdentifiers() {
    // A person identifier names one person of the attendance database: two
    // employees of the file under it would both be given that person's month.
    // One person under two badges (a badge replaced in the month) is no conflict.
    const RigheDipendenti imported =
        righeDipendenti(work_, static_cast<shell::WorkRows::RowId>(*workMark_));
    std::map<std::int64_t, std::vector<const RigheDipendenti::Riga*>> byId;
    for (const auto& r : imported.rows())
        if (const auto id = text::leadingInteger(r[2]); id != 0)
            byId[id].push_back(&r);
    for (const auto& [id, employees] : byId) {
        std::map<std::string, std::string> people; // badge -> name, of differing identities
        const auto& first = *employees.front();
        for (const auto* r : employees)
            if (identity(*r) != identity(first))
                people.emplace((*r)[0], std::string(text::trim((*r)[4])));
        if (people.empty())
            continue;
        people.emplace(first[0], std::string(text::trim(first[4])));
        std::string named;
        for (const auto& [badge, name] : people)
            named += (named.empty() ? "" : ", ") + ("badge " + badge + " " + name);
        const std::string reason = "il numero della persona " + std::to_string(id) +
                                   " è di più dipendenti (" + named + ")";
        // Records already printed line by line cannot be taken back: the run stops.
        if (!ctx_.workTableStyle && writer_ && writer_->recordStep)
            throw std::runtime_error(file_.string() + ": " + reason +
                                     ": correggere l'esportazione e convertire di nuovo");
        std::vector<shell::WorkRows::RowId> rows;
        for (shell::WorkRows::PersonId person : work_.personsWithId(id))
            for (shell::WorkRows::RowId row : work_.rowsOf(person))
                if (row >= *workMark_)
                    rows.push_back(row);
        std::sort(rows.begin(), rows.end());
        for (shell::WorkRows::RowId row : rows) {
            work_.remove(row);
            listRejected({rowLines_[row - *workMark_], "riga scartata: " + reason});
        }
        summary_.stored -= rows.size();
        ctx_.warn(WarningKind::RejectedLine,
                  file_.string() + ": " + reason + ": scartate le loro " +
                      std::to_string(rows.size()) + " righe" +
                      (rows.empty() ? ""
                                    : ", dalla riga " +
                                          std::to_string(rowLines_[rows.front() - *workMark_])));
    }
}

ImportSummary InputImport::finish() {
    rejectSharedIdentifiers();
    transaction_->commit();
    workMark_.reset();
    transaction_.reset();
    ctx_.newWorkTableRows();
    return summary_;
}

ImportSummary importResultsFile(ConversionContext& context, const std::filesystem::path& file,
                                const std::filesystem::path& shownName) {
    text::LineReader reader(file);
    const std::filesystem::path& named = shownName.empty() ? file : shownName;
    InputImport import(context, named);
    const auto size = static_cast<std::int64_t>(reader.size());
    std::uintmax_t bytesRead = 0;
    auto refresh = [&] {
        context.ui.progress(Stage::Import, static_cast<std::int64_t>(bytesRead), size);
        context.ui.processEvents();
    };
    // A refresh point every few hundred lines: often enough for the bar and for
    // "Annulla", rare enough to cost nothing beside the inserts.
    constexpr std::size_t kLinesPerRefresh = 256;
    std::size_t lines = 0;
    // One line and one verdict, reused: reading allocates almost nothing after
    // the first lines. (Reading on a thread of its own beside the storing gained
    // nothing measurable on two cores.)
    std::string line;
    LineVerdict verdict;
    while (reader.next(line)) {
        import.examineLine(line, verdict);
        import.takeLine(line, verdict);
        bytesRead = reader.bytesRead();
        if (++lines % kLinesPerRefresh == 0)
            refresh();
    }
    refresh();
    // Nothing of such a file is stored: the import's transaction rolls back.
    if (!import.looksLikeResults())
        throw std::runtime_error(
            named.string() + " non è un file di risultati di Zelto: nessuna delle sue " +
            std::to_string(lines) + " righe ha il numero di variabile e la data al loro posto");
    return import.finish();
}

} // namespace quilvarte::engine
