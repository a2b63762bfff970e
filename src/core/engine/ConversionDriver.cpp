/*
 * Runs the conversion command. Converte refuses early when any of these holds: the database is
 * closed, the installation lock cannot be had within the request's wait, conversion is blocked,
 * the archive copy cannot be refreshed, the archive version does not match, no program is
 * selected, a filled date is not a real day, or no output folder is known. It then copies the
 * request into a ConversionContext and asks the operator for the exported file. Each chosen file
 * goes to SceltaTracciato through one local runner, which turns exceptions into a Refused or
 * Failed outcome. Some customer numbers get a second run with secondPass and append set, reading
 * either the totals file beside the daily file or a second file the operator picks.
 */
#include "engine/ConversionDriver.h"

#include "engine/Conversion.h"
#include "engine/InputValidation.h"
#include "engine/WriterRegistry.h"
#include "shell/AttendanceArchive.h"
#include "shell/InstallationLock.h"
#include "shell/WorkSchema.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <algorithm>
#include <chrono>

namespace quilvarte::engine {
namespace {

// One row of TRACCIATO, its description trimmed and shortened so it can be compared with a program
// name as it stands.
struct LayoutName {
    int id;
    std::string name; // the description without its last two characters
};

// Reads every layout in id order. A database without a TRACCIATO table yields an empty list, which
// workTableStyle and layoutInForceFor both treat as no layouts. Example: a trimmed description of
// five characters keeps its first three, and one of one character becomes an empty name.
std::vector<LayoutName> layoutList(const db::Database& db) {
    std::vector<LayoutName> layouts;
    if (!db.hasTable("TRACCIATO"))
        return layouts;
    auto q = db.query("SELECT IDTracciato, Descrizione FROM TRACCIATO ORDER BY IDTracciato");
    while (q.step()) {
        std::string d(text::trim(q.text(1)));
        // Counted in characters, not bytes, so an accented last letter is cut whole.
        std::size_t n = text::charCount(d);
        layouts.push_back(
            {static_cast<int>(q.integer(0)), std::string(text::left(d, n >= 2 ? n - 2 : 0))});
    }
    return layouts;
}

// True means the writers run from the work table, false means record by record. The program's
// catalogue entry sets the starting value, and the last matching entry wins. Any layout in
// TRACCIATO at all forces true, whatever program it names. A described program whose variant for
// the session's customer has a record stream forces false, overriding both.
bool workTableStyle(const shell::Session& s, const std::string& program,
                    const std::vector<LayoutName>& layouts) {
    bool flag = false;
    for (const auto& e : s.catalogue.entries())
        if (e.name == program)
            flag = e.flag == '1';
    if (!layouts.empty())
        flag = true;
    if (const ProgramDescription* described = describedProgram(program))
        if (const CustomerVariant* v = described->variantFor(s.customerNumber);
            v && v->recordStream)
            flag = false;
    return flag;
}

void resetLabels(UserInterface& ui) {
    ui.setLabelVisible(Label::labelMsg, false);
    ui.setLabelVisible(Label::LabelMsgfisso, false);
    ui.setLabel(Label::nrecord, "");
    ui.setLabel(Label::recordsInFile, "");
}

// An answer counts only when it is present, not empty and not ending in "*.*". Any other answer
// skips the first run without a refusal.
bool usableChoice(const std::optional<std::string>& file) {
    return file && !file->empty() && !text::endsWith(*file, "*.*");
}

std::string upper(std::string_view s) {
    return text::toUpper(s);
}

// The exported files come from Windows, where names ignore letter case: the totals
// file of "ris_g.txt" may well be "RIS_T.TXT".
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& wanted) {
    std::error_code ec;
    if (std::filesystem::exists(wanted, ec))
        return wanted;
    std::filesystem::path folder = wanted.parent_path().empty() ? "." : wanted.parent_path();
    const std::string name = upper(wanted.filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (upper(entry.path().filename().string()) == name)
            return entry.path();
    return std::nullopt;
}

} // namespace

// Example: layouts 3 and 7 both named like the program yield 7. With none, the requested id comes
// back unchanged.
int layoutInForceFor(const db::Database& db, const std::string& program, int requested) {
    int layout = requested;
    for (const auto& l : layoutList(db))
        if (l.name == program)
            layout = l.id; // the last match wins
    return layout;
}

void takeRequest(ConversionContext& ctx, const ConversionRequest& request) {
    ctx.program = request.program;
    // The layout is resolved here, not copied: a TRACCIATO row named like the program replaces the
    // one chosen in the code editor.
    ctx.layoutInForce = layoutInForceFor(ctx.db(), request.program, request.layoutInForce);
    ctx.processingDate = request.processingDate;
    ctx.expensesDate = request.expensesDate;
    ctx.ticketFrom = request.ticketFrom;
    ctx.ticketTo = request.ticketTo;
    ctx.showOutput = request.showOutput;
    ctx.preflight = request.preflight;
}

// Only the listed customer numbers get their own title. For one of them the title also depends on
// the program, and every other program of that customer gets the ticket title.
std::string fileDialogTitle(std::int64_t customer, std::string_view program) {
    if (customer == 4005 || customer == 692)
        return "Converte File Paghe -- 1° FILE GIORNALIERO";
    if (customer == 23633)
        return program == "Paghe OSRA Orvendal"
                   ? "Converte File Paghe -- 1° FILE GIORNALIERO (nomefile_G.TXT)"
                   : "Converte File per Ticket";
    return "Converte File Paghe";
}

// Returns nullopt both when nothing changed and when the copy was refreshed. The codes are
// reloaded only when refreshCompanion reports a refresh. Any std::exception from the refresh or
// the reload becomes the refusal text: its message followed by an explanation for the operator.
std::optional<std::string> copyArchiveAgainIfChanged(shell::Session& session) {
    try {
        if (shell::refreshCompanion(session.databasePath()))
            session.codes = shell::CaricaCodici(*session.database);
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what()) +
               "\n\nLa conversione non parte: l'archivio presenze è cambiato dopo l'avvio e non "
               "si è potuto copiare di nuovo. I codici paghe, i tracciati e le caratteristiche "
               "dell'ufficio sono rimasti come erano.";
    }
}

ConversionOutcome Converte(shell::Session& session, UserInterface& ui,
                           const ConversionRequest& request) {
    // The outcome starts as Completed with the requested layout. refuse shows a critical message,
    // marks the outcome Refused with the text as reason and returns a copy, so each guard below is
    // one return.
    ConversionOutcome outcome;
    outcome.layoutInForce = request.layoutInForce;
    auto refuse = [&](const std::string& text, const std::string& title) {
        ui.showMessage(text, title, MessageIcon::Critical, MessageButtons::Ok);
        outcome.status = ConversionStatus::Refused;
        outcome.reason = text;
        return outcome;
    };

    if (!session.database)
        return refuse("Il database presenze non è aperto: la conversione non può partire.",
                      "Attenzione");
    // Held to the end of the conversion: the work table is the installation's, not ours.
    // While another run holds it, the operator is told so and may still cancel.
    auto lock = shell::InstallationLock::acquire(session.folders.databases, session.home.string(),
                                                 std::chrono::milliseconds(0));
    // The first attempt does not wait. Only a refusal with a positive installationWait starts the
    // polling loop, so a zero wait refuses at once.
    if (std::holds_alternative<shell::InstallationLock::Refusal>(lock) &&
        request.installationWait.count() > 0) {
        ui.setLabel(Label::labelMsg, "In attesa che finisca l'altra conversione "
                                     "sull'installazione...");
        ui.setLabelVisible(Label::labelMsg, true);
        const auto until = std::chrono::steady_clock::now() + request.installationWait;
        // Each pass lets the window process events, then retries with a wait clamped between 0 and
        // 200 ms until the lock is had or the deadline passes. Example: with 1000 ms left the
        // retry waits 200 ms; with 50 ms left it waits 50 ms.
        do {
            ui.processEvents();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            lock = shell::InstallationLock::acquire(
                session.folders.databases, session.home.string(),
                std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(200)));
        } while (std::holds_alternative<shell::InstallationLock::Refusal>(lock) &&
                 std::chrono::steady_clock::now() < until);
        // Clears the waiting text whether or not the lock was had.
        ui.setLabel(Label::labelMsg, "");
    }
    if (auto* refusal = std::get_if<shell::InstallationLock::Refusal>(&lock))
        return refuse(refusal->reason, "Attenzione");
    if (session.conversionBlocked)
        return refuse(*session.conversionBlocked, "Attenzione");
    if (auto stale = copyArchiveAgainIfChanged(session))
        return refuse(*stale, "Attenzione");
    // With the converted-archive marker set, only a version whose first three characters are "8.0"
    // may go on.
    if (session.conversionMarker && text::left(session.info.versione, 3) != "8.0")
        return refuse("ATTENZIONE archivio già convertito a Zelto8.0 - E' necessario "
                      "l'aggiornamento di programma.",
                      "Informazione");
    // Renewed only once the lock is held and the archive copy is current.
    shell::freshWorkTable(*session.database, session.workRows);
    // The program is checked before the dates, so an empty program is reported even when a date is
    // also wrong. Each date below is tested only when it differs from the empty mask, so untouched
    // date boxes never refuse.
    if (request.program.empty())
        return refuse("Selezionare il programma paghe utilizzato.", "Attenzione");
    // A date the writers would print must be a real day: the mask alone lets 99/99/9999 by.
    for (const auto& [date, caption] :
         {std::pair{&request.processingDate, "Data di elaborazione"},
          std::pair{&request.expensesDate, "Data delle spese"},
          std::pair{&request.ticketFrom, "Ticket dal"}, std::pair{&request.ticketTo, "Ticket al"}})
        if (*date != kEmptyDateMask && !isRealDateGGMMAAAA(*date))
            return refuse(std::string(caption) + " non valida: \"" + *date +
                              "\" (serve un giorno vero, GG/MM/AAAA).",
                          "Attenzione");

    // The context is built only after every guard has passed. From here on the outcome reports the
    // resolved layout, even when a later run fails.
    ConversionContext ctx(session, ui);
    takeRequest(ctx, request);
    outcome.layoutInForce = ctx.layoutInForce;
    // Without an export folder the file would land wherever the program happens to run.
    if (request.outputFolder.empty() && text::trim(session.folders.exportFolder).empty())
        return refuse("In " + std::string(shell::kConfigurationFile) +
                          " manca la riga \"Export             :\": non si sa in quale cartella "
                          "scrivere il file per le paghe.",
                      "Attenzione");
    // A folder given in the request wins over the configured export folder. The guard above
    // ensures that at least one of them is not blank.
    ctx.outputFolder = !request.outputFolder.empty()
                           ? request.outputFolder
                           : text::joinFolder(session.folders.exportFolder, "");
    resetLabels(ui);

    // The dialog opens on the export folder with a "*.*" pattern, which an unchanged answer still
    // ends with; usableChoice rejects such an answer.
    std::optional<std::string> chosen = ui.chooseFile(
        {fileDialogTitle(session.customerNumber, request.program),
         text::joinFolder(session.folders.exportFolder, "*.*").string(), std::string(kFileFilter)});
    ui.setLabelVisible(Label::LAbelscorrimento, true);
    ui.setLabelVisible(Label::labelMsg, true);
    ui.processEvents();

    // Decided once, after the dialog and before any run, so every run of this conversion uses the
    // same style.
    ctx.workTableStyle = workTableStyle(session, request.program, layoutList(*session.database));

    // The file is taken by value because SceltaTracciato may replace the path with a prepared
    // file. On success the run's result is appended. On either exception the context's outputs are
    // discarded and status and reason are set. A false return tells the caller to return at once,
    // so later runs never start.
    auto run = [&](std::filesystem::path file) {
        try {
            outcome.runs.push_back(SceltaTracciato(ctx, file));
            return true;
        } catch (const ConversionDeclined& e) {
            // The operator has just said no: nothing more to tell.
            ctx.discardOutputs();
            outcome.status = ConversionStatus::Refused;
            outcome.reason = e.what();
            return false;
        } catch (const std::exception& e) {
            ctx.discardOutputs();
            outcome.status = ConversionStatus::Failed;
            outcome.reason = e.what();
            ui.showMessage(std::string("Conversione interrotta: ") + e.what(), "Attenzione",
                           MessageIcon::Critical, MessageButtons::Ok);
            return false;
        }
    };

    // A first-run failure returns before the second-run branches. An unusable choice is not a
    // failure and still reaches them.
    if (usableChoice(chosen)) {
        ui.setLabel(Label::labelMsg, "Elaborazione in corso.....");
        if (!run(*chosen))
            return outcome;
    } else {
        ui.setLabel(Label::labelMsg, "");
    }

    const std::int64_t customer = session.customerNumber;
    // The totals run needs a non-empty answer but not a usable one. An answer ending in "*.*" that
    // was skipped above still comes here and is then reported by the name check below.
    if ((customer == 23633 || customer == 692) &&
        (request.program == "Paghe OSRA Orvendal" ||
         request.program == "Paghe OSRA Nuova Orsa M.") &&
        chosen && !chosen->empty()) {
        // Both flags are set before the second run and never cleared here. The writers see them
        // through the context.
        ctx.secondPass = ctx.append = true;
        resetLabels(ui);
        std::optional<std::string> totals;
        if (text::endsWith(upper(*chosen), "_G.TXT")) {
            // Example: "exp/ris_g.txt" upper-cases to end in "_G.TXT". Dropping its last six
            // characters and adding "_T.TXT" gives "exp/ris_T.TXT", which findIgnoringCase can
            // match as "RIS_T.TXT".
            std::string name = chosen->substr(0, chosen->size() - 6) + "_T.TXT";
            if (auto found = findIgnoringCase(name))
                totals = found->string();
            else
                ui.showMessage("file (" + name + ") non trovato", shell::kApplicationTitle,
                               MessageIcon::None, MessageButtons::Ok);
        } else {
            ui.showMessage("Impossibile trovare file di totali per giornaliero (" + *chosen + ")",
                           shell::kApplicationTitle, MessageIcon::None, MessageButtons::Ok);
        }
        ui.processEvents();
        // A missing totals file is only reported, and the conversion still ends Completed with the
        // first run alone.
        if (totals && !run(*totals))
            return outcome;
    }

    // This customer always gets the second dialog, even when the first answer produced no run. An
    // absent or empty answer ends the conversion without a refusal.
    if (customer == 1109) {
        ctx.secondPass = ctx.append = true;
        resetLabels(ui);
        std::optional<std::string> second =
            ui.chooseFile({"Converte File Paghe -- 2° FILE MENSILE", "", std::string(kFileFilter)});
        ui.processEvents();
        if (second && !second->empty() && !run(*second))
            return outcome;
    }
    // Still Completed here, whether two runs, one or none took place.
    return outcome;
}

} // namespace quilvarte::engine
