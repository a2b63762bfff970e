/*
 * Carries out the code editor's writes to the variable list and the layout codes.
 * alignLayoutFromBase copies every base row into one layout in a single transaction, counting
 * updates and inserts. clearAllCodes blanks base codes and reloads the code cache.
 * saveVariableCodes stores one variable's edit in the base row, the layout row or both. Its
 * parsing and width checks run before its transaction opens, so a bad code throws with nothing
 * written.
 */
#include "mapping/CodeOperations.h"

#include "mapping/MappingRecords.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace quilvarte::mapping {
namespace {

constexpr std::string_view kLayoutCodesTable = "MATRICE_TRACCIATO_VARIABILE";

// Reads the column by name and trims it; every base value copied into the layout goes through here
// as text.
std::string baseText(const db::Statement& row, std::string_view column) {
    return std::string(text::trim(row.text(column)));
}

// A text going to one column, with the editor caption the operator knows it by.
struct Destination {
    std::string_view caption;
    std::string_view column;
    // A reference, so a Destination lives only within the call that builds it from strings
    // outliving it.
    const std::string& value;
};

void checkWidths(const db::Database& db, std::string_view table,
                 const std::vector<Destination>& destinations) {
    for (const auto& d : destinations) {
        // A width of 0 or less is taken as no known limit; lengths count characters, so an
        // accented letter counts once.
        int width = db::textFieldWidth(db, table, d.column);
        // The first destination that is too long throws; those after it are not checked.
        if (width > 0 && text::charCount(d.value) > static_cast<std::size_t>(width))
            throw CodeTooLongError(d.caption, std::string(table), std::string(d.column), width,
                                   d.value);
    }
}

} // namespace

// Table, column, width and code are kept apart from the message, so a caller can use them without
// parsing it.
CodeTooLongError::CodeTooLongError(std::string_view caption, std::string table, std::string column,
                                   int width, std::string code)
    : CodeOperationError(std::string(caption) + ": il codice \"" + code +
                         "\" è troppo lungo per la colonna " + column + " di " + table +
                         " (al massimo " + std::to_string(width) +
                         " caratteri). Il codice non è stato memorizzato."),
      table_(std::move(table)), column_(std::move(column)), width_(width), code_(std::move(code)) {}

AlignOutcome alignLayoutFromBase(db::Database& db, std::int32_t layout) {
    // Layout 0 and negative numbers are refused before the database is read.
    if (layout <= 0)
        throw CodeOperationError(std::string(kSelectLayoutMessage));
    // An empty result means no such layout, which is refused before the transaction opens.
    if (!db.scalarInteger("SELECT 1 FROM TRACCIATO WHERE IDTracciato = ?", {std::int64_t{layout}}))
        throw CodeOperationError(std::string(kSelectLayoutMessage) + ": il tracciato " +
                                 std::to_string(layout) + " non esiste");
    AlignOutcome outcome;
    db::Transaction tx(db);
    auto base = LISTA_VARIABILIC::LISTA_VARIABILITrovaSql0(db);
    while (base.step()) {
        MATRICE_TRACCIATO_VARIABILEC r;
        r.IDTracciato = layout;
        r.setIDVariabileText(baseText(base, "Variabile"));
        r.CodicePaghe = baseText(base, "Codice_paghe");
        r.Descrizione = baseText(base, "Descrizione");
        r.CodiceNumericoSecondario = baseText(base, "CODICE_NUMERICO_SECONDARIO");
        r.CodicePaghe3 = baseText(base, "Codice_paghe3");
        r.CodicePaghe4 = baseText(base, "Codice_paghe4");
        r.CodicePaghe5 = baseText(base, "Codice_paghe5");
        r.CodiceOperaio = baseText(base, "CodiceOperaio");
        r.ConversioneRisultato = baseText(base, "ConversioneRisultato");
        r.ConversioneRisultatoTot = baseText(base, "ConversioneRisultatoTot");
        // When the TrovaSql2 lookup yields a row, that row is updated and counted as updated;
        // otherwise a new row is inserted and counted as inserted.
        if (r.MATRICE_TRACCIATO_VARIABILETrovaSql2(db).step()) {
            r.MATRICE_TRACCIATO_VARIABILEModificaSql(db);
            ++outcome.updated;
        } else {
            r.MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
            ++outcome.inserted;
        }
    }
    // Committed once, after every base row has been copied.
    tx.commit();
    return outcome;
}

shell::VariableCodeCache clearAllCodes(db::Database& db) {
    {
        db::Transaction tx(db);
        // Only these four columns are cleared; the secondary code is set to 0 rather than empty.
        db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = '', CODICE_NUMERICO_SECONDARIO = 0, "
                   "CODICE_PAGHE3 = '', CODICE_PAGHE4 = ''");
        tx.commit();
    }
    // Also brings back a layout table that was dropped to be rebuilt.
    return shell::CaricaCodici(db);
}

// For each customer listed here the result is the opposite of layoutTableUsed for the same layout.
// Any other customer always writes the base row, even where layoutTableUsed is true for a positive
// layout.
bool baseRowWritten(std::int64_t customerNumber, std::int32_t layout) {
    switch (customerNumber) {
    case 6653:
    case 1095:
    case 666:
        return false;
    case 667:
    case 7995:
        return layout == 0;
    case 9172:
        return layout == 0 || layout == 1 || layout == 2;
    case 6809:
        return layout == 0 || layout == 1;
    default:
        return true;
    }
}

SaveOutcome saveVariableCodes(db::Database& db, std::int64_t customerNumber, std::int32_t layout,
                              const VariableCodesEdit& edit) {
    SaveOutcome outcome;
    outcome.baseRowWritten = baseRowWritten(customerNumber, layout);
    outcome.codiceNumericoSecondario = edit.codiceNumericoSecondario;

    std::optional<std::int64_t> secondario;
    // Only the base row needs a numeric secondary code. "" becomes "0", also in the returned
    // outcome; "12" gives 12; "1a" is refused.
    if (outcome.baseRowWritten) {
        if (outcome.codiceNumericoSecondario.empty())
            outcome.codiceNumericoSecondario = "0";
        secondario = text::parseInteger(outcome.codiceNumericoSecondario);
        if (!secondario)
            throw CodeOperationError("Codice Paghe 2: \"" + outcome.codiceNumericoSecondario +
                                     "\" non è un numero. Il codice non è stato memorizzato.");
        // The secondary code is absent from these checks because it goes to the base row as an
        // integer.
        checkWidths(db, "LISTA_VARIABILI",
                    {{"Descrizione", "Descrizione", edit.descrizione},
                     {"Codice Paghe 1", "CODICE_PAGHE", edit.codicePaghe},
                     {"Codice Paghe 3", "CODICE_PAGHE3", edit.codicePaghe3},
                     {"Codice Paghe 4", "CODICE_PAGHE4", edit.codicePaghe4},
                     {"Voce maggiorazione per accantonamento", "CODICE_PAGHE5", edit.codicePaghe5},
                     {"Voce per operai", "CodiceOperaio", edit.codiceOperaio},
                     {"Conversione risultato", "ConversioneRisultato", edit.conversioneRisultato},
                     {"Conversione risultato totali", "ConversioneRisultatoTot",
                      edit.conversioneRisultatoTot}});
    }

    // The layout row gets the same edit, its secondary code as text, including a "0" substituted
    // above.
    MATRICE_TRACCIATO_VARIABILEC r;
    r.IDTracciato = layout;
    r.IDVariabile = edit.variable;
    r.CodicePaghe = edit.codicePaghe;
    r.CodiceNumericoSecondario = outcome.codiceNumericoSecondario;
    r.CodicePaghe3 = edit.codicePaghe3;
    r.CodicePaghe4 = edit.codicePaghe4;
    r.CodicePaghe5 = edit.codicePaghe5;
    r.CodiceOperaio = edit.codiceOperaio;
    r.ConversioneRisultatoTot = edit.conversioneRisultatoTot;
    r.ConversioneRisultato = edit.conversioneRisultato;
    r.Descrizione = edit.descrizione;

    // The layout row is checked only where there is one to write.
    bool layoutRowExists = false;
    // Without the layout table no lookup is made, and only the base row can be written.
    if (db.hasTable(kLayoutCodesTable))
        layoutRowExists = r.MATRICE_TRACCIATO_VARIABILETrovaSql2(db).step();
    if (layoutRowExists)
        checkWidths(db, kLayoutCodesTable,
                    {{"Descrizione", "Descrizione", r.Descrizione},
                     {"Codice Paghe 1", "CodicePaghe", r.CodicePaghe},
                     {"Codice Paghe 2", "CodiceNumericoSecondario", r.CodiceNumericoSecondario},
                     {"Codice Paghe 3", "CodicePaghe3", r.CodicePaghe3},
                     {"Codice Paghe 4", "CodicePaghe4", r.CodicePaghe4},
                     {"Voce maggiorazione per accantonamento", "CodicePaghe5", r.CodicePaghe5},
                     {"Voce per operai", "CodiceOperaio", r.CodiceOperaio},
                     {"Conversione risultato", "ConversioneRisultato", r.ConversioneRisultato},
                     {"Conversione risultato totali", "ConversioneRisultatoTot",
                      r.ConversioneRisultatoTot}});

    db::Transaction tx(db);
    // secondario is set whenever baseRowWritten is true, so the dereference below has a value.
    if (outcome.baseRowWritten)
        db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = ?, Descrizione = ?, "
                   "CODICE_NUMERICO_SECONDARIO = ?, CODICE_PAGHE3 = ?, CODICE_PAGHE4 = ?, "
                   "CODICE_PAGHE5 = ?, CodiceOperaio = ?, ConversioneRisultato = ?, "
                   "ConversioneRisultatoTot = ? WHERE Variabile = ?",
                   {edit.codicePaghe, edit.descrizione, *secondario, edit.codicePaghe3,
                    edit.codicePaghe4, edit.codicePaghe5, edit.codiceOperaio,
                    edit.conversioneRisultato, edit.conversioneRisultatoTot,
                    std::int64_t{edit.variable}});
    if (layoutRowExists) {
        try {
            // The count of changed rows from ModificaSql decides layoutRowWritten; a database
            // error leaves it unset.
            outcome.layoutRowWritten = r.MATRICE_TRACCIATO_VARIABILEModificaSql(db) > 0;
        } catch (const db::DatabaseError&) {
            // The layout row keeps its values; the base row is still stored.
        }
    }
    tx.commit();
    return outcome;
}

} // namespace quilvarte::mapping
