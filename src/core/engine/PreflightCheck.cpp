/*
 * Looks over a results file already imported into the work table and lists, as Finding records,
 * what of it the selected payroll program's writer or layout file will leave out, change or stop
 * on. Verifica first goes through the same refusals, installation lock, work-table reset and input
 * preparation as a conversion, then imports the file and passes the import summary to
 * findingsOfImport. findingsOfImport builds a Check. Its constructor looks the program up in the
 * writer registry and, for a program without a writer, loads a layout check. run then adds the
 * rejected lines, the employee findings and the findings of one key-ordered pass over the work
 * rows, in that order. Per-subject Tally maps collect line and employee counts, which addTallies
 * turns into findings.
 */
#include "engine/PreflightCheck.h"

#include "engine/Conversion.h"
#include "engine/ConversionDriver.h"
#include "engine/Employees.h"
#include "engine/OfficeLayouts.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "shell/InstallationLock.h"
#include "shell/WorkSchema.h"
#include "text/Numbers.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace quilvarte::engine {
namespace {

// Effect text shared by rejected lines and by variables that have no code to be written under.
constexpr std::string_view kNotTransferred = "non trasferite";
// At most this many names or rejected lines are spelled out in a detail; any more are shown as ",
// ..." or "; ...".
constexpr std::size_t kNamesListed = 5;
// Value-initialized declaration that judgeVariable reads through when the program has no registry
// entry, so one reference can be bound in either case.
const WriterReads kNoReads{};

// Operator wording for a WhenMissing value; a value outside the three cases gives an empty effect,
// which Finding::text then leaves off.
std::string effectOf(WhenMissing m) {
    switch (m) {
    case WhenMissing::Blank:
        return "scritto con il campo vuoto";
    case WhenMissing::LeftOut:
        return "dipendente non scritto";
    case WhenMissing::Stops:
        return "la conversione si ferma";
    }
    return {};
}

// Caption of an employee field as shown after "Manca "; a value outside the cases gives an empty
// caption.
std::string fieldCaption(EmployeeField f) {
    switch (f) {
    case EmployeeField::CodiceMeccano:
        return "Cod. Meccanografico";
    case EmployeeField::CodiceMeccano2:
        return "Cod. Meccanografico 2";
    case EmployeeField::CompanyCode:
        return "codice azienda per le paghe";
    case EmployeeField::CodiceFiscale:
        return "codice fiscale";
    }
    return {};
}

// Returns a reference to the employee field a writer declares it needs; the company code comes
// from companyCode with the context. A value outside the cases falls back to CodiceMeccano, so
// every path returns a reference.
const std::string& fieldOf(const ConversionContext& ctx, const clsDipendente& d, EmployeeField f) {
    switch (f) {
    case EmployeeField::CodiceMeccano:
        return d.CodiceMeccano;
    case EmployeeField::CodiceMeccano2:
        return d.CodiceMeccano2;
    case EmployeeField::CompanyCode:
        return companyCode(ctx, d);
    case EmployeeField::CodiceFiscale:
        return d.CodiceFiscale;
    }
    return d.CodiceMeccano;
}

// The singular word is used only when n is exactly 1: count(1, "riga", "righe") is "1 riga", while
// count(0, ...) is "0 righe".
std::string count(std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "3 dipendenti: A, B, C" with at most a few names.
std::string peopleList(const std::vector<std::string>& names) {
    // Seven names give "7 dipendenti: " followed by the first five joined with ", " and a closing
    // ", ..."; an empty list gives just "0 dipendenti".
    std::string s = count(static_cast<std::int64_t>(names.size()), "dipendente", "dipendenti");
    for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i)
        s += (i ? ", " : ": ") + names[i];
    if (names.size() > kNamesListed)
        s += ", ...";
    return s;
}

// The codes of a variable that the writer reads; empty when it reads none of them.
std::vector<const std::string*> codesRead(const CurrentCodes& c, unsigned columns) {
    // The pointers point into c, so the result is valid only while c lives; the order is always
    // codes 1, 3, 4, 5, then the worker code.
    std::vector<const std::string*> read;
    if (columns & CodicePaghe)
        read.push_back(&c.CodicePaghe);
    if (columns & CodicePaghe3)
        read.push_back(&c.CodicePaghe3);
    if (columns & CodicePaghe4)
        read.push_back(&c.CodicePaghe4);
    if (columns & CodicePaghe5)
        read.push_back(&c.CodicePaghe5);
    if (columns & CodiceOperaio)
        read.push_back(&c.CodiceOperaio);
    return read;
}

// An empty or blank conversion mode counts as hours, and so do the four named modes; any other
// mode is not expected to hold "hhh:mm" results.
bool expectsHours(std::string_view mode) {
    mode = text::trim(mode);
    return mode.empty() || mode == "DaOreAOre" || mode == "DaOreAOreLul" ||
           mode == "DaOreAGiorniTot" || mode == "DaOreAGiorniLul";
}

// "hhh:mm" with an optional minus sign and minutes below 60.
bool isHoursAndMinutes(std::string_view r) {
    // Example: " -12:30" trims to "-12:30" and loses its sign. The colon is at 2 with two
    // characters after it, every other character is a digit, and the minute tens '3' is below '6',
    // so it passes. "1:5", ":30" and "12:75" each fail.
    r = text::trim(r);
    if (!r.empty() && r.front() == '-')
        r.remove_prefix(1);
    const std::size_t colon = r.find(':');
    if (colon == std::string_view::npos || colon == 0 || r.size() - colon != 3)
        return false;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (i != colon && (r[i] < '0' || r[i] > '9'))
            return false;
    return r[colon + 1] < '6';
}

// A variable 62 with description "Ferie" gives "Ferie (62)". The bound test comes before the codes
// are indexed; a number outside 0..kMaxVariable, or a blank description, gives "Variabile (n)".
std::string variableName(const ConversionContext& ctx, int variable) {
    std::string description;
    if (variable >= 0 && variable <= shell::kMaxVariable)
        description = std::string(text::trim(ctx.session.codes[variable].description));
    if (description.empty())
        description = "Variabile";
    return description + " (" + std::to_string(variable) + ")";
}

// Counts for one finding subject: lines add up, and people is a set, so an employee added again
// under the same subject counts once.
struct Tally {
    std::int64_t lines = 0;
    std::set<std::string> people;
};

// Counts `lines` of `who` under `subject`.
void addTo(std::map<std::string, Tally>& tallies, const std::string& subject, std::int64_t lines,
           const std::string& who) {
    // operator[] creates a zeroed tally the first time a subject is used.
    Tally& entry = tallies[subject];
    entry.lines += lines;
    entry.people.insert(who);
}

void addTallies(std::vector<Finding>& findings, const std::map<std::string, Tally>& tallies,
                std::string_view effect) {
    // std::map iterates subjects in ascending string order, so the findings of one kind come out
    // sorted by subject.
    for (const auto& [subject, t] : tallies) {
        Finding f;
        f.subject = subject;
        f.lines = t.lines;
        f.people = static_cast<std::int64_t>(t.people.size());
        f.detail =
            count(f.lines, "riga", "righe") + ", " + count(f.people, "dipendente", "dipendenti");
        f.effect = std::string(effect);
        findings.push_back(std::move(f));
    }
}

// One check over one import. It holds references to the context and the summary, so it must not
// outlive them.
class Check {
public:
    Check(ConversionContext& ctx, const ImportSummary& import)
        : ctx_(ctx), import_(import), entry_(writerRegistry().find(ctx.program)) {
        // The layout check is loaded here, before run, because judgeVariable tests layout_ for
        // every variable of every employee.
        readLayoutFile();
    }

    std::vector<Finding> run() {
        // A program with neither its own writer nor an office layout file gets a finding that no
        // file will be produced, but the remaining checks still run.
        const bool layoutFile = hasOfficeLayout(ctx_.session.home, ctx_.program);
        if (!ownWriter() && !layoutFile)
            findings_.push_back({"\"" + ctx_.program + "\"",
                                 "nessun tracciato per questo programma", "nessun file prodotto", 0,
                                 0});
        rejectedLines();
        // With nothing stored there are no rows to judge, so only the earlier findings are
        // returned and employees are never loaded.
        if (import_.stored == 0)
            return findings_;
        // employees_ is set here, before the two passes that dereference it.
        employees_ = &ctx_.dipendenti();
        employeeFindings();
        rowFindings();
        return findings_;
    }

private:
    void rejectedLines() {
        if (import_.rejectedLines == 0)
            return;
        Finding f;
        f.subject = "Righe non importate";
        f.lines = static_cast<std::int64_t>(import_.rejectedLines);
        f.detail = count(f.lines, "riga", "righe");
        // Rejected lines are quoted with their line number and reason, at most kNamesListed of
        // them; the trailing "; ..." depends on rejectedLines, not on the size of the list.
        for (std::size_t i = 0; i < import_.rejected.size() && i < kNamesListed; ++i)
            f.detail += (i ? "; " : ": ") + std::string("riga ") +
                        std::to_string(import_.rejected[i].line) + " " + import_.rejected[i].reason;
        if (import_.rejectedLines > kNamesListed)
            f.detail += "; ...";
        f.effect = std::string(kNotTransferred);
        findings_.push_back(std::move(f));
    }

    void employeeFindings() {
        std::vector<std::string> missing;
        std::map<EmployeeField, std::vector<std::string>> empty;
        // One prepared query, reset and rebound for each employee, tells whether the person exists
        // in ANAG_PRESENZE.
        auto known = ctx_.db().prepare("SELECT 1 FROM ANAG_PRESENZE WHERE ID_PERSONA = ?");
        for (const auto& d : *employees_) {
            // A refresh point: "Annulla" is heard while the check reads.
            ctx_.ui.processEvents();
            known.reset();
            known.bindInteger(1, d.IDPersona);
            // An IDPersona of 0 counts as missing without running the query; for any other id, a
            // query that yields no row marks the employee missing.
            if (d.IDPersona == 0 || !known.step())
                missing.push_back(who(d));
            // Each field the writer declares it needs is tested on every employee; with no
            // registry entry the list is empty and no field is tested.
            for (const EmployeeNeed& need :
                 entry_ ? entry_->about.reads.employee : std::vector<EmployeeNeed>{})
                if (text::trim(fieldOf(ctx_, d, need.field)).empty())
                    empty[need.field].push_back(who(d));
        }
        // The missing-employee finding comes before the per-field ones; its lines count stays 0
        // because it concerns people, not rows.
        if (!missing.empty())
            findings_.push_back({"Dipendenti assenti dall'archivio presenze", peopleList(missing),
                                 "scritti con i soli dati del file", 0,
                                 static_cast<std::int64_t>(missing.size())});
        // Fields are reported in the writer's declared order, not in the map's order.
        for (const EmployeeNeed& need :
             entry_ ? entry_->about.reads.employee : std::vector<EmployeeNeed>{}) {
            const auto it = empty.find(need.field);
            if (it == empty.end())
                continue;
            findings_.push_back({"Manca " + fieldCaption(need.field), peopleList(it->second),
                                 effectOf(need.whenMissing), 0,
                                 static_cast<std::int64_t>(it->second.size())});
            empty.erase(it); // a field declared twice is told once
        }
    }

    // One pass over the work table in its key order, an employee's rows together:
    // the days outside the month, then the variables, judged once per employee.
    void rowFindings() {
        // The month and year are the last five characters of the reference date; each row's date
        // slice, taken by text::mid at 4 for 5, is compared with them.
        const std::string monthYear(text::right(ctx_.referenceDate(), 5)); // "MM/AA"
        // Work rows are keyed by IDDipendente and badge; this map finds the loaded employee for
        // each person in the work table.
        std::map<std::pair<std::int64_t, std::string>, const clsDipendente*> byRows;
        for (const auto& d : *employees_)
            byRows[{d.IDDipendente, d.NumeroBadge}] = &d;

        VariableTallies tallies;
        std::int64_t outsideLines = 0, outsidePeople = 0;
        std::map<int, VariableLines> variables; // of the employee being read
        std::optional<std::pair<std::int64_t, std::string>> employee;
        bool employeeOutside = false;
        // Flushes the person just read: it counts them once if any of their rows was outside the
        // month, then judges each variable they had. A person with no loaded employee still counts
        // toward outside days, but their variables are not judged. The first call, made before any
        // person has been read, does nothing.
        auto closeEmployee = [&] {
            if (!employee)
                return;
            outsidePeople += employeeOutside ? 1 : 0;
            if (const auto it = byRows.find(*employee); it != byRows.end())
                for (const auto& [variable, lines] : variables)
                    judgeVariable(tallies, *it->second, variable, lines);
            variables.clear();
            employeeOutside = false;
        };
        const shell::WorkRows& rows = ctx_.session.workRows;
        // Persons arrive in the table's key order, so all rows of one person are seen together and
        // closeEmployee runs once per person.
        for (auto person : rows.personsInKeyOrder()) {
            ctx_.ui.processEvents();
            closeEmployee();
            employee.emplace(rows.personId(person), std::string(rows.personBadge(person)));
            for (auto r : rows.rowsOf(person)) {
                if (text::mid(rows.dataris(r), 4, 5) != monthYear) {
                    ++outsideLines;
                    employeeOutside = true;
                }
                // For each variable code it counts the lines, the results that fail the hours
                // pattern and the results that start with "-" after trimming.
                VariableLines& v = variables[rows.codice(r)];
                ++v.lines;
                if (!isHoursAndMinutes(rows.risultato(r)))
                    ++v.notHours;
                if (text::startsWith(text::trim(rows.risultato(r)), "-"))
                    ++v.negative;
            }
        }
        // The last person has no successor to trigger the flush, so it is closed here.
        closeEmployee();

        // The outside-month finding comes first, then the tallies in this fixed order, whatever
        // order they were gathered in.
        if (outsideLines > 0) {
            Finding f;
            f.subject = "Giorni fuori dal mese del file (" + monthYear + ")";
            f.lines = outsideLines;
            f.people = outsidePeople;
            f.detail = count(f.lines, "riga", "righe") + ", " +
                       count(f.people, "dipendente", "dipendenti");
            f.effect = "non trasferite dove il tracciato legge i giorni del mese";
            findings_.push_back(std::move(f));
        }
        addTallies(findings_, tallies.unknown, "la conversione si ferma");
        addTallies(findings_, tallies.unmapped, kNotTransferred);
        addTallies(findings_, tallies.codeTooLong, "la conversione si ferma");
        addTallies(findings_, tallies.signDropped, "scritti senza segno: da controllare");
        addTallies(findings_, tallies.notNumbers, "variabile non scritta");
        addTallies(findings_, tallies.noHoursPerDay, "la conversione si ferma");
        addTallies(findings_, tallies.notHours, "scritti come si trovano: da controllare");
    }

    // Row counts of one variable for one employee, filled during the pass and read by
    // judgeVariable.
    struct VariableLines {
        std::int64_t lines = 0;
        std::int64_t notHours = 0; // results that are not "hhh:mm"
        std::int64_t negative = 0;
    };
    // One map per kind of finding, keyed by subject; only judgeByLayout fills the last two.
    struct VariableTallies {
        std::map<std::string, Tally> unmapped, unknown, notNumbers, noHoursPerDay, notHours;
        std::map<std::string, Tally> codeTooLong, signDropped; // layout files
    };

    // A program has its own writer when its registry entry has either a work-table writer or a
    // record-stream writer.
    bool ownWriter() const {
        return entry_ && (entry_->workTableWriter || entry_->hasRecordStreamWriter());
    }

    // A program without a writer runs its layout file: the check reads what the
    // layout leaves out from the file itself. A file that cannot be read is the
    // conversion's to refuse, with its own message.
    void readLayoutFile() {
        // Programs with their own writer, or marked as spreadsheet, never get a layout check, so
        // layout_ stays empty for them.
        if (ownWriter() || (entry_ && entry_->about.spreadsheet))
            return;
        layout_ = officeLayoutCheck(ctx_);
    }

    // What the layout file makes of one employee's rows of one variable: rows its
    // skip_when_empty leaves out, codes longer than their field, negative results
    // through a conversion that drops the sign with no alternative chosen by sign.
    void judgeByLayout(VariableTallies& t, const CurrentCodes& codes, int variable,
                       const VariableLines& rows, const std::string& employee) {
        // Each tally credits the employee's lines for this variable, or their negative rows, to a
        // subject.
        auto tally = [&employee](std::map<std::string, Tally>& m, const std::string& subject,
                                 std::int64_t lines) { addTo(m, subject, lines, employee); };
        const LayoutJudgement judged = layout_->judge(codes, variable);
        // A variable the layout leaves out is reported only as not transferred; its code widths
        // and signs are not judged.
        if (judged.leftOut) {
            tally(t.unmapped, variableName(ctx_, variable), rows.lines);
            return;
        }
        for (const auto& c : judged.codesTooLong)
            tally(t.codeTooLong,
                  variableName(ctx_, variable) + ": il codice paghe \"" + c.code +
                      "\" non sta nei " + std::to_string(c.width) + " caratteri del campo",
                  rows.lines);
        // Only negative results are counted, so a variable with none gives no sign finding even
        // when the layout drops signs.
        if (judged.dropsSign && rows.negative > 0)
            tally(t.signDropped, variableName(ctx_, variable) + ": risultati negativi",
                  rows.negative);
    }

    // What the writer will make of one employee's rows of one variable.
    void judgeVariable(VariableTallies& t, const clsDipendente& d, int variable,
                       const VariableLines& rows) {
        // With no registry entry, the writer's reads are kNoReads.
        const WriterReads& reads = entry_ ? entry_->about.reads : kNoReads;
        const std::string employee = who(d);
        auto tally = [&employee](std::map<std::string, Tally>& m, const std::string& subject,
                                 std::int64_t lines) { addTo(m, subject, lines, employee); };

        CurrentCodes codes;
        try {
            // Codes are read per variable and person; a variable absent from the variable list is
            // reported and not judged further.
            codes = ctx_.LeggiCodiciVariabile(variable, d.IDPersona);
        } catch (const UnknownVariableError&) {
            tally(t.unknown,
                  "Variabile " + std::to_string(variable) + " assente dalla lista delle variabili",
                  rows.lines);
            return;
        }
        // When a layout check is loaded, it replaces every writer-declaration test below.
        if (layout_) {
            judgeByLayout(t, codes, variable, rows, employee);
            return;
        }
        if (reads.codes == 0)
            return; // the writer declares nothing to check against
        // OSRA-style layouts read the worker code for workers.
        const bool worker =
            reads.workerCodes != 0 && text::toUpper(d.Funzione).find("OPERA") != std::string::npos;
        const auto read = codesRead(codes, worker ? reads.workerCodes : reads.codes);
        const bool coded = std::any_of(
            read.begin(), read.end(), [](const std::string* c) { return !text::trim(*c).empty(); });
        // Variables in writtenWithoutCode have a place in the file without any code, so a blank
        // code is not a finding for them.
        const bool ownPlace =
            std::find(reads.writtenWithoutCode.begin(), reads.writtenWithoutCode.end(), variable) !=
            reads.writtenWithoutCode.end();
        if (!coded) {
            if (!ownPlace)
                tally(t.unmapped, variableName(ctx_, variable), rows.lines);
            return;
        }
        // Each non-blank code that fails integer parsing gets its own subject, which names the
        // code.
        if (reads.numericCodes)
            for (const std::string* c : read)
                if (!text::trim(*c).empty() && !text::parseInteger(text::trim(*c)))
                    tally(t.notNumbers,
                          variableName(ctx_, variable) + ": il codice paghe \"" +
                              std::string(text::trim(*c)) + "\" non è un numero",
                          rows.lines);
        // The hours-per-day test runs only for writers that convert by mode and for modes that
        // need it; its answer is cached per person.
        if (reads.convertsByMode && modeNeedsHoursPerDay(codes.ConversioneRisultato))
            if (auto problem = hoursPerDayProblem(d.IDPersona))
                tally(t.noHoursPerDay, variableName(ctx_, variable) + ": " + *problem, rows.lines);
        // The hours-pattern test skips variables 100 and above and variable 71, and it counts only
        // the failing rows, not all the lines.
        if (variable < 100 && variable != 71 && expectsHours(codes.ConversioneRisultato) &&
            rows.notHours > 0)
            tally(t.notHours,
                  variableName(ctx_, variable) + ": risultati che non sono ore \"hhh:mm\"",
                  rows.notHours);
    }

    // What is wrong with a person's hours per day, read once per person.
    std::optional<std::string> hoursPerDayProblem(std::int64_t personId) {
        // try_emplace inserts an empty answer on the first request for a person, and later
        // requests return that cached answer without reading again. A zero or negative daily-hours
        // value and an ErroreConversione thrown while reading give different messages.
        auto [it, fresh] = hoursPerDay_.try_emplace(personId);
        if (fresh) {
            try {
                if (OreGiornaliere(ctx_.readers().BasecalcFerie(personId)) <= 0)
                    it->second = "ore giornaliere 0 nei dati di calcolo";
            } catch (const ErroreConversione&) {
                it->second = "ore giornaliere fuori misura nei dati di calcolo";
            }
        }
        return it->second;
    }

    ConversionContext& ctx_;
    const ImportSummary& import_;
    // Cached hours-per-day problem per person; nullopt means no problem was found.
    std::map<std::int64_t, std::optional<std::string>> hoursPerDay_;
    const WriterEntry* entry_;
    std::unique_ptr<LayoutCheck> layout_; // the layout file a program without writer runs
    // Set by run only when rows were stored.
    const std::vector<clsDipendente>* employees_ = nullptr;
    std::vector<Finding> findings_;
};

} // namespace

// Example: subject "Ferie (62)", detail "37 righe, 12 dipendenti" and effect "non trasferite" give
// "Ferie (62): 37 righe, 12 dipendenti, non trasferite"; empty parts are left off together with
// their separators.
std::string Finding::text() const {
    std::string s = subject;
    if (!detail.empty())
        s += ": " + detail;
    if (!effect.empty())
        s += ", " + effect;
    return s;
}

std::vector<Finding> findingsOfImport(ConversionContext& ctx, const ImportSummary& import) {
    // The Check lives only for this call.
    return Check(ctx, import).run();
}

// With 20 findings and shown 15, the message lists 15 lines and ends with "... e altre 5"; with
// shown 0 it lists none and ends with the full count.
std::string findingsMessage(const std::vector<Finding>& findings, std::size_t shown) {
    std::string text = "Verifica prima della conversione:";
    for (std::size_t i = 0; i < findings.size() && i < shown; ++i)
        text += "\n- " + findings[i].text();
    if (findings.size() > shown)
        text += "\n... e altre " + std::to_string(findings.size() - shown);
    return text;
}

CheckOutcome Verifica(shell::Session& session, UserInterface& ui, const ConversionRequest& request,
                      const std::filesystem::path& input) {
    CheckOutcome outcome;
    // Refusals are checked in this order: database closed, conversion blocked, no program chosen,
    // lock refused, archive copy changed; each one returns before the work table is touched.
    if (!session.database) {
        outcome.status = ConversionStatus::Refused;
        outcome.reason = "Il database presenze non è aperto: la verifica non può partire.";
        return outcome;
    }
    if (session.conversionBlocked) {
        outcome.status = ConversionStatus::Refused;
        outcome.reason = *session.conversionBlocked;
        return outcome;
    }
    if (request.program.empty()) {
        outcome.status = ConversionStatus::Refused;
        outcome.reason = "Selezionare il programma paghe utilizzato.";
        return outcome;
    }
    // The check imports what convert would: the same lock, the same output folder
    // for the program's work copies, the same preparation of the input.
    auto lock = shell::InstallationLock::acquire(session.folders.databases, session.home.string(),
                                                 request.installationWait);
    // lock stays in scope until the function returns, so the whole import and check run while it
    // is held.
    if (auto* refusal = std::get_if<shell::InstallationLock::Refusal>(&lock)) {
        outcome.status = ConversionStatus::Refused;
        outcome.reason = refusal->reason;
        return outcome;
    }
    // A non-empty result from copyArchiveAgainIfChanged is taken as the refusal reason.
    if (auto stale = copyArchiveAgainIfChanged(session)) {
        outcome.status = ConversionStatus::Refused;
        outcome.reason = *stale;
        return outcome;
    }
    ConversionContext ctx(session, ui);
    takeRequest(ctx, request);
    // When the request has no output folder, the session's export folder is used.
    ctx.outputFolder = !request.outputFolder.empty()
                           ? request.outputFolder
                           : text::joinFolder(session.folders.exportFolder, "");
    // The rows are read back from the work table: no per-record step runs.
    ctx.workTableStyle = true;
    WorkFileCleanup cleanup{ctx};
    try {
        // The work table is emptied before the import, so the findings see only this file's rows.
        shell::freshWorkTable(*session.database, session.workRows);
        std::filesystem::path prepared = input;
        std::string defaultName;
        // A registered prepareInput may rewrite the path to import and set a default name; the
        // original input is still passed to the import.
        if (const WriterEntry* entry = writerRegistry().find(ctx.program);
            entry && entry->prepareInput)
            entry->prepareInput(ctx, prepared, defaultName);
        outcome.import = importResultsFile(ctx, prepared, input);
        // Findings are gathered inside one transaction, which is committed only when they
        // complete; an exception goes to the catch and skips the commit.
        db::Transaction tx(ctx.db());
        outcome.findings = findingsOfImport(ctx, outcome.import);
        tx.commit();
    } catch (const std::exception& e) {
        // Any exception from the reset, preparation, import or check becomes Failed with its
        // message; outcome.import holds a summary only if the import itself returned.
        outcome.status = ConversionStatus::Failed;
        outcome.reason = e.what();
    }
    return outcome;
}

} // namespace quilvarte::engine
