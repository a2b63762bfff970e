/*
 * Builds the text lines of the code editor's and characteristics window's fixed-pitch lists, and
 * carries out their inserts, updates and deletes on the database. Each list line is made of
 * columns that are trimmed and then cut or filled to a set width. The first 10 characters of a
 * line hold the variable number, which variableOfLine and lineMatchesSearch read back. Codes in
 * force come from CodeLookup with kNoEmployee. Replacement codes per characteristic are read and
 * written separately through the MATRICE_TRACCIATO_CARATTERISTICA rows. Assignments, removals and
 * replacement-code writes each run in one db::Transaction committed after the last step.
 */
#include "mapping/CodeEditorQueries.h"

#include "mapping/CodeLookup.h"
#include "mapping/MappingRecords.h"
#include "shell/WorkSchema.h"
#include "text/Utf8.h"

#include <cctype>

namespace quilvarte::mapping {
namespace {

constexpr std::string_view kLayoutCodesTable = "MATRICE_TRACCIATO_VARIABILE";

// A value of a fixed-pitch list column: trimmed, then cut or filled to the width.
std::string column(std::string_view value, std::size_t width) {
    // For example, the value "  42 " with width 4 gives "42  ". A longer value keeps only its
    // first width characters, so each column starts at a fixed offset.
    return text::padRight(text::trim(value), width);
}

std::string trimmed(const db::Statement& row, std::string_view name) {
    return std::string(text::trim(row.text(name)));
}

void checkWidth(const db::Database& db, std::string_view caption, std::string_view table,
                std::string_view name, std::string_view value) {
    // Widths are counted in characters, not bytes, so accented UTF-8 text is measured as typed. A
    // width of 0 or less skips the check.
    const int width = db::textFieldWidth(db, table, name);
    if (width > 0 && text::charCount(value) > static_cast<std::size_t>(width))
        throw CodeTooLongError(caption, std::string(table), std::string(name), width,
                               std::string(value));
}

// The codes in force for the editor, which has no employee in hand: no
// characteristic replaces them, only the installation and the layout decide.
constexpr std::int64_t kNoEmployee = -1;

// Both failures give none, so the callers show empty codes for this variable instead of failing
// the whole list or detail area.
std::optional<CurrentCodes> codesInForce(CodeLookup& lookup, std::int32_t variable) {
    try {
        return lookup.LeggiCodiciVariabile(variable, kNoEmployee);
    } catch (const UnknownVariableError&) {
        return std::nullopt;
    } catch (const db::DatabaseError&) {
        // The layout table is being rebuilt: nothing in force to show.
        return std::nullopt;
    }
}

std::string listTextOf(std::string_view description) {
    const std::string_view d = text::trim(description);
    const std::size_t n = text::charCount(d);
    // Drops the last two characters of the trimmed description, so "ABC12" (5 characters) becomes
    // "ABC". A description of fewer than two characters becomes empty.
    return std::string(text::left(d, n >= 2 ? n - 2 : 0));
}

} // namespace

// --------------------------------------------------------------- code list

std::string baseListHeader() {
    // The widths match the lines of baseList: 15, 30, 10, 15 and 10. "Conversione Ris" plus five
    // blanks is 20 characters, the width of the result conversion column, and the total conversion
    // caption stays unpadded at the end.
    return column("Zelto", 15) + column("Descrizione", 30) + column("Mensile", 10) +
           column("Continua", 15) + column("LUL", 10) + "Conversione Ris     " +
           "Conversione Ris Tot";
}

std::string layoutListHeader() {
    // The first 10 characters sit over the variable number, the same span that variableOfLine and
    // lineMatchesSearch read from every line.
    return column("Zelto", 10) + column("Descrizione", 30) + std::string(10, ' ') +
           column("Continua", 10) + column("Cod. Paghe", 10);
}

std::vector<std::string> baseList(const db::Database& db, std::int64_t customer,
                                  std::int32_t layout) {
    std::vector<std::string> lines{baseListHeader()};
    CodeLookup lookup(db, customer, layout);
    auto rows = db.query("SELECT VARIABILE, Descrizione FROM LISTA_VARIABILI");
    while (rows.step()) {
        const auto variable = static_cast<std::int32_t>(rows.integer(0));
        // A variable the lookup cannot resolve still gets its line, with every code column blank
        // from a default CurrentCodes.
        const CurrentCodes codes = codesInForce(lookup, variable).value_or(CurrentCodes{});
        lines.push_back(column(std::to_string(variable), 15) + column(rows.text(1), 30) +
                        column(codes.CodicePaghe, 10) + column(codes.CodiceNumericoSecondario, 15) +
                        column(codes.CodicePaghe3, 10) + column(codes.ConversioneRisultato, 20) +
                        std::string(text::trim(codes.ConversioneRisultatoTot)));
    }
    return lines;
}

std::vector<std::string> layoutList(const db::Database& db, std::int32_t layout, bool onlyActive) {
    std::vector<std::string> lines{layoutListHeader()};
    // A database without the layout codes table yields the header alone.
    if (!db.hasTable(kLayoutCodesTable))
        return lines;
    MATRICE_TRACCIATO_VARIABILEC key;
    key.IDTracciato = layout;
    auto rows = key.MATRICE_TRACCIATO_VARIABILETrovaSql1(db);
    while (rows.step()) {
        const auto r = MATRICE_TRACCIATO_VARIABILEC::fromRow(rows);
        if (onlyActive && r.CodicePaghe.empty())
            continue;
        // The variable number fills the first 10 characters, which variableOfLine reads back when
        // a line is picked.
        lines.push_back(column(r.IDVariabileText(), 10) + column(r.Descrizione, 30) +
                        column(r.CodicePaghe, 10) + column(r.CodiceNumericoSecondario, 10) +
                        column(r.CodicePaghe3, 10) + column(r.CodicePaghe4, 10) +
                        column(r.CodicePaghe5, 10) + column(r.CodiceOperaio, 10));
    }
    return lines;
}

std::optional<std::int32_t> variableOfLine(std::string_view line) {
    // Every blank within the first 10 characters is removed, not only the outer ones, so "  42
    // " gives "42". Whatever remains must convert as an IDVariabile key, or the line yields none.
    std::string digits;
    for (char c : text::left(line, 10))
        if (c != ' ')
            digits += c;
    try {
        return keyFromText("IDVariabile", digits);
    } catch (const KeyConversionError&) {
        return std::nullopt;
    }
}

bool lineMatchesSearch(std::string_view line, std::string_view search) {
    // Both sides are trimmed and brought to 10 characters before comparing. For example, the
    // search " 42" matches a line starting "42        ", and a search longer than 10 characters is
    // compared on its first 10 only.
    return text::padRight(text::trim(text::left(line, 10)), 10) ==
           text::padRight(text::trim(search), 10);
}

std::optional<VariableCodesEdit> variableInForce(const db::Database& db, std::int64_t customer,
                                                 std::int32_t layout, std::int32_t variable) {
    VariableCodesEdit shown;
    shown.variable = variable;
    bool known = false;
    auto base = db.query("SELECT Descrizione FROM LISTA_VARIABILI WHERE Variabile = ?",
                         {std::int64_t{variable}});
    // The base list is asked first. The layout row is used only when the base list lacks the
    // variable, the layout number is positive and the layout codes table exists.
    if (base.step()) {
        shown.descrizione = trimmed(base, "Descrizione");
        known = true;
    } else if (layout > 0 && db.hasTable(kLayoutCodesTable)) {
        MATRICE_TRACCIATO_VARIABILEC key;
        key.IDTracciato = layout;
        key.IDVariabile = variable;
        auto row = key.MATRICE_TRACCIATO_VARIABILETrovaSql2(db);
        if (row.step()) {
            shown.descrizione = trimmed(row, "Descrizione");
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    // A known variable whose codes cannot be looked up is still returned, with its description and
    // empty codes.
    CodeLookup lookup(db, customer, layout);
    if (auto codes = codesInForce(lookup, variable)) {
        shown.codicePaghe = codes->CodicePaghe;
        shown.codiceNumericoSecondario = codes->CodiceNumericoSecondario;
        shown.codicePaghe3 = codes->CodicePaghe3;
        shown.codicePaghe4 = codes->CodicePaghe4;
        shown.codicePaghe5 = codes->CodicePaghe5;
        shown.codiceOperaio = codes->CodiceOperaio;
        shown.conversioneRisultato = codes->ConversioneRisultato;
        shown.conversioneRisultatoTot = codes->ConversioneRisultatoTot;
    }
    return shown;
}

// ---------------------------------------------------------------- layouts

std::vector<LayoutEntry> layoutEntries(const db::Database& db) {
    std::vector<LayoutEntry> entries;
    // A database without the TRACCIATO table gives an empty list rather than a query failure.
    if (!db.hasTable("TRACCIATO"))
        return entries;
    auto rows = TRACCIATOC::TRACCIATOTrovaSql0(db);
    while (rows.step()) {
        LayoutEntry e;
        e.id = static_cast<std::int32_t>(rows.integer("IDTracciato"));
        e.description = trimmed(rows, "Descrizione");
        // Rows whose trimmed description is empty are skipped, so those layouts never reach the
        // list.
        if (e.description.empty())
            continue;
        e.listText = listTextOf(e.description);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::int32_t createLayout(db::Database& db, std::string_view idText, std::string_view description) {
    TRACCIATOC r;
    // setIDTracciatoText takes the leading number of idText, and the checks below run on that
    // parsed number.
    r.setIDTracciatoText(idText);
    // Stored as typed: the last two characters belong to the description.
    r.Descrizione = std::string(description);
    // All checks run before any write, in this order: positive number, non-blank description,
    // width of the untrimmed description, then uniqueness. The first failure throws and nothing is
    // inserted.
    if (r.IDTracciato <= 0)
        throw CodeOperationError("Indicare il codice del tracciato: un numero maggiore di 0.");
    if (text::trim(r.Descrizione).empty())
        throw CodeOperationError("Indicare la descrizione del tracciato: il nome del programma "
                                 "paghe seguito da due caratteri.");
    checkWidth(db, "Descrizione del tracciato", "TRACCIATO", "Descrizione", r.Descrizione);
    if (db.scalarInteger("SELECT 1 FROM TRACCIATO WHERE IDTracciato = ?",
                         {std::int64_t{r.IDTracciato}}))
        throw CodeOperationError("Il tracciato " + r.IDTracciatoText() +
                                 " esiste già. Il tracciato non è stato inserito.");
    r.TRACCIATOInserisciSql(db);
    return r.IDTracciato;
}

std::int32_t deleteLayout(db::Database& db, std::string_view idText) {
    TRACCIATOC r;
    r.setIDTracciatoText(idText);
    // EliminaSql1 returns the count of rows removed, so 0 means no layout had this number.
    if (r.TRACCIATOEliminaSql1(db) == 0)
        throw CodeOperationError("Il tracciato " + r.IDTracciatoText() + " non esiste.");
    return r.IDTracciato;
}

shell::VariableCodeCache rebuildLayoutCodes(db::Database& db) {
    // The drop must come before CaricaCodici, which prepares the work schema again and recreates
    // the table empty. A missing table is not dropped, so the call also works on a database that
    // never had one.
    if (db.hasTable(kLayoutCodesTable))
        db.dropTable(kLayoutCodesTable);
    return shell::CaricaCodici(db);
}

// -------------------------------------------------------- characteristics

std::vector<KeyedLine> employeeLines(const db::Database& db) {
    std::vector<KeyedLine> lines;
    auto rows = db.query("SELECT ID_Persona, Nome, Cognome FROM ANAG_PERSONALI");
    while (rows.step())
        lines.push_back({rows.integer(0), trimmed(rows, "Cognome") + " " + trimmed(rows, "Nome")});
    return lines;
}

std::vector<KeyedLine> characteristicLines(const db::Database& db) {
    std::vector<KeyedLine> lines;
    auto rows = CARATTERISTICAC::CARATTERISTICATrovaSql0(db);
    while (rows.step())
        lines.push_back({rows.integer("IDCaratteristica"), trimmed(rows, "Descrizione")});
    return lines;
}

std::vector<KeyedLine> layoutLines(const db::Database& db) {
    std::vector<KeyedLine> lines;
    auto rows = TRACCIATOC::TRACCIATOTrovaSql0(db);
    while (rows.step())
        lines.push_back({rows.integer("IDTracciato"), trimmed(rows, "Descrizione")});
    return lines;
}

std::vector<LayoutVariableLine> layoutVariables(const db::Database& db, std::int32_t layout,
                                                std::optional<std::int32_t> characteristic) {
    std::vector<LayoutVariableLine> lines;
    if (!db.hasTable(kLayoutCodesTable))
        return lines;
    MATRICE_TRACCIATO_VARIABILEC key;
    key.IDTracciato = layout;
    auto rows = key.MATRICE_TRACCIATO_VARIABILETrovaSql1(db);
    while (rows.step()) {
        const auto r = MATRICE_TRACCIATO_VARIABILEC::fromRow(rows);
        LayoutVariableLine line;
        line.variable = r.IDVariabile;
        line.text = column(r.IDVariabileText(), 4) + column(r.Descrizione, 30) +
                    column(r.CodicePaghe, 10) + column(r.CodiceNumericoSecondario, 10) +
                    column(r.CodicePaghe3, 10) + column(r.CodicePaghe4, 10) +
                    column(r.CodicePaghe5, 10) + column(r.CodiceOperaio, 10) +
                    column(r.ConversioneRisultato, 10) + column(r.ConversioneRisultatoTot, 10);
        if (characteristic) {
            MATRICE_TRACCIATO_CARATC c;
            c.IDTracciato = layout;
            c.IDCaratteristica = *characteristic;
            c.IDVariabile = r.IDVariabile;
            // One lookup is made per layout row when a characteristic is chosen. The replacement
            // stays none when no row exists, and becomes an empty string when the row's code is
            // blank.
            auto found = c.MATRICE_TRACCIATO_CARATTERISTICATrovaSql3(db);
            if (found.step())
                line.replacement = trimmed(found, "CodicePaghe");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::int64_t> employeesWith(const db::Database& db, std::int32_t characteristic) {
    MATRICE_DIPE_CARATC key;
    key.IDCaratteristica = characteristic;
    std::vector<std::int64_t> persons;
    auto rows = key.MATRICE_DIPENDENTE_CARATTERISTICATrovaSqlIDCara(db);
    while (rows.step())
        persons.push_back(rows.integer("IDDipendente"));
    return persons;
}

std::optional<std::int32_t> firstCharacteristicOf(const db::Database& db, std::int64_t person) {
    MATRICE_DIPE_CARATC key;
    key.IDDipendente = static_cast<std::int32_t>(person);
    auto rows = key.MATRICE_DIPENDENTE_CARATTERISTICATrovaSql1(db);
    if (!rows.step())
        return std::nullopt;
    return static_cast<std::int32_t>(rows.integer("IDCaratteristica"));
}

std::int32_t insertCharacteristic(db::Database& db, std::string_view idText,
                                  std::string_view description) {
    CARATTERISTICAC r;
    try {
        // A key that does not parse is rethrown as CodeOperationError quoting idText exactly as
        // typed.
        r.setIDCaratteristicaText(idText);
    } catch (const KeyConversionError&) {
        throw CodeOperationError("Codice caratteristica: \"" + std::string(idText) +
                                 "\" non è un numero. La caratteristica non è stata inserita.");
    }
    // The characteristic description is trimmed before the width check and the insert, whereas
    // createLayout stores its description as typed.
    r.Descrizione = std::string(text::trim(description));
    checkWidth(db, "Descrizione della caratteristica", "CARATTERISTICA", "Descrizione",
               r.Descrizione);
    if (db.scalarInteger("SELECT 1 FROM CARATTERISTICA WHERE IDCaratteristica = ?",
                         {std::int64_t{r.IDCaratteristica}}))
        throw CodeOperationError("La caratteristica " + r.IDCaratteristicaText() +
                                 " esiste già. La caratteristica non è stata inserita.");
    r.CARATTERISTICAInserisciSql(db);
    return r.IDCaratteristica;
}

AssignOutcome assignCharacteristic(db::Database& db, std::int32_t characteristic,
                                   const std::vector<std::int64_t>& persons) {
    AssignOutcome outcome;
    // Each person is checked and inserted inside one transaction committed after the loop. A pair
    // that already exists goes to alreadyAssigned and is not inserted again.
    db::Transaction tx(db);
    for (std::int64_t person : persons) {
        MATRICE_DIPE_CARATC r;
        r.IDDipendente = static_cast<std::int32_t>(person);
        r.IDCaratteristica = characteristic;
        if (db.scalarInteger("SELECT 1 FROM MATRICE_DIPENDENTE_CARATTERISTICA "
                             "WHERE IDDipendente = ? AND IDCaratteristica = ?",
                             {person, std::int64_t{characteristic}})) {
            outcome.alreadyAssigned.push_back(person);
            continue;
        }
        r.MATRICE_DIPENDENTE_CARATTERISTICAInserisciSql(db);
        outcome.assigned.push_back(person);
    }
    tx.commit();
    return outcome;
}

std::size_t removeCharacteristic(db::Database& db, std::int32_t characteristic,
                                 const std::vector<std::int64_t>& persons) {
    std::size_t removed = 0;
    db::Transaction tx(db);
    for (std::int64_t person : persons) {
        MATRICE_DIPE_CARATC r;
        r.IDDipendente = static_cast<std::int32_t>(person);
        r.IDCaratteristica = characteristic;
        // Each delete adds the number of rows it removed, and a person without the characteristic
        // adds 0. So the total can be smaller than persons.size().
        removed += static_cast<std::size_t>(r.MATRICE_DIPENDENTE_CARATTERISTICAEliminaSql2(db));
    }
    tx.commit();
    return removed;
}

void storeReplacementCode(db::Database& db, std::int32_t layout, std::int32_t characteristic,
                          std::int32_t variable, std::string_view code) {
    MATRICE_TRACCIATO_CARATC r;
    r.IDTracciato = layout;
    r.IDCaratteristica = characteristic;
    r.IDVariabile = variable;
    r.CodicePaghe = std::string(code);
    // The width check runs before the transaction opens, so a code that is too long throws
    // CodeTooLongError with nothing written.
    checkWidth(db, "Codice paghe", "MATRICE_TRACCIATO_CARATTERISTICA", "CodicePaghe",
               r.CodicePaghe);
    db::Transaction tx(db);
    // Updates the existing row for this layout, characteristic and variable, or inserts one when
    // there is none, both inside the same transaction.
    if (r.MATRICE_TRACCIATO_CARATTERISTICATrovaSql3(db).step())
        r.MATRICE_TRACCIATO_CARATTERISTICAModificaSql3(db);
    else
        r.MATRICE_TRACCIATO_CARATTERISTICAInserisciSql(db);
    tx.commit();
}

bool deleteReplacementCode(db::Database& db, std::int32_t layout, std::int32_t characteristic,
                           std::int32_t variable) {
    MATRICE_TRACCIATO_CARATC r;
    r.IDTracciato = layout;
    r.IDCaratteristica = characteristic;
    r.IDVariabile = variable;
    // True only when the delete removed at least one row.
    return r.MATRICE_TRACCIATO_CARATTERISTICAEliminaSql2(db) > 0;
}

} // namespace quilvarte::mapping
