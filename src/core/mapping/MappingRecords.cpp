/*
 * Implements the record classes of the mapping tables. Each fromRow builds a record from the
 * current row of an open query, trimming texts and reading nulls as the empty text or 0. Each
 * statement method binds the record's fields as parameters, then either runs a change and returns
 * its row count, or returns the query for the caller to step. Keys read from a table or typed as
 * text are checked against the 32-bit range before narrowing. The layout update has a form that
 * throws and a form that reports a refusal as false, and both share one statement text.
 */
#include "mapping/MappingRecords.h"

#include "text/Numbers.h"
#include "text/Utf8.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace quilvarte::mapping {
namespace {

// The 32-bit key range held as 64-bit values, so that a parsed or stored number can be compared
// against it before it is narrowed.
constexpr std::int64_t kMinKey = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxKey = std::numeric_limits<std::int32_t>::max();

// Shared by both text conversions, so an out-of-range key gets the same message whichever parser
// read it. Being noreturn, its callers need no value after it.
[[noreturn]] void throwOutOfRange(std::string_view property, std::string_view text) {
    throw KeyConversionError(std::string(property), std::string(text),
                             std::string(property) + ": \"" + std::string(text) +
                                 "\" è fuori dall'intervallo dei numeri ammessi");
}

// Widens a key to the 64-bit integer that statement parameters take.
std::int64_t value(std::int32_t v) {
    return v;
}

// Blanks around a stored text are dropped, so a fixed-width code "A12   " reads as "A12".
std::string trimmedText(const db::Statement& row, std::string_view column) {
    return std::string(text::trim(row.text(column)));
}

// A 32-bit integer column of the current row, null as 0.
std::int32_t integerColumn(const db::Statement& row, std::string_view column) {
    // A null number is read as 0, not refused, so a row missing a key gives a record with key 0.
    if (row.isNull(column))
        return 0;
    std::int64_t v = row.integer(column);
    // A stored value beyond 32 bits is a database error rather than a key error, because it came
    // from the table and not from typed text. For example, 3000000000 is refused instead of being
    // wrapped to a negative key.
    if (v < kMinKey || v > kMaxKey)
        throw db::DatabaseError("Errore del database: il campo " + std::string(column) + " vale " +
                                std::to_string(v) + ", fuori dall'intervallo dei numeri ammessi");
    return static_cast<std::int32_t>(v);
}

// One statement text per change, shared by the two variants of the layout update.
constexpr std::string_view kModificaMatriceTracciatoVariabile =
    "UPDATE MATRICE_TRACCIATO_VARIABILE SET CodicePaghe = ?, Descrizione = ?, "
    "CodiceNumericoSecondario = ?, CodicePaghe3 = ?, CodicePaghe4 = ?, CodicePaghe5 = ?, "
    "CodiceOperaio = ?, ConversioneRisultatoTot = ?, ConversioneRisultato = ? "
    "WHERE IDTracciato = ? AND IDVariabile = ?";

} // namespace

// The property and the text are kept apart from the message, so a caller can point at the field
// that held the bad text.
KeyConversionError::KeyConversionError(std::string property, std::string text,
                                       const std::string& message)
    : std::runtime_error(message), property_(std::move(property)), text_(std::move(text)) {}

std::int32_t keyFromText(std::string_view property, std::string_view text) {
    // parseInteger gives nothing for text that is not a whole number. The range check below then
    // refuses numbers that parse but need more than 32 bits, such as "3000000000".
    std::optional<std::int64_t> v = text::parseInteger(text);
    if (!v)
        throw KeyConversionError(std::string(property), std::string(text),
                                 std::string(property) + ": \"" + std::string(text) +
                                     "\" non è un numero");
    if (*v < kMinKey || *v > kMaxKey)
        throwOutOfRange(property, text);
    return static_cast<std::int32_t>(*v);
}

std::int32_t keyFromLeadingDigits(std::string_view property, std::string_view text) {
    // Checked before rounding: a long run of digits is far beyond any integer type.
    double v = text::valueOf(text);
    // The negated comparison also refuses a NaN, which a plain greater-than test would let
    // through. The loose bound only keeps the rounding below within the 64-bit range.
    if (!(std::fabs(v) < 4.0e9))
        throwOutOfRange(property, text);
    // The exact check comes after rounding: 2147483647.6 passes the loose bound, rounds to
    // 2147483648 and is refused. "2.5" rounds to 2 and "3.5" to 4.
    std::int64_t rounded = text::roundHalfEven(v);
    if (rounded < kMinKey || rounded > kMaxKey)
        throwOutOfRange(property, text);
    return static_cast<std::int32_t>(rounded);
}

// ------------------------------------------------------------ LISTA_VARIABILI

LISTA_VARIABILIC LISTA_VARIABILIC::fromRow(const db::Statement& row) {
    LISTA_VARIABILIC r;
    // Columns are read by name, so the column order of SELECT * does not matter.
    r.VARIABILE = integerColumn(row, "VARIABILE");
    r.Descrizione = trimmedText(row, "Descrizione");
    r.AGGIORNA_STATISTICA = integerColumn(row, "AGGIORNA_STATISTICA");
    // The base list keeps the second code as a number, while the layout table keeps the same code
    // as text (see the layout fromRow).
    r.CODICE_NUMERICO_SECONDARIO = integerColumn(row, "CODICE_NUMERICO_SECONDARIO");
    r.CODICE_PAGHE = trimmedText(row, "CODICE_PAGHE");
    r.CODICE_PAGHE3 = trimmedText(row, "CODICE_PAGHE3");
    r.CODICE_PAGHE4 = trimmedText(row, "CODICE_PAGHE4");
    r.CODICE_PAGHE5 = trimmedText(row, "CODICE_PAGHE5");
    r.CodiceOperaio = trimmedText(row, "CodiceOperaio");
    return r;
}

// Static because it needs no key, unlike the lookup by VARIABILE below.
db::Statement LISTA_VARIABILIC::LISTA_VARIABILITrovaSql0(const db::Database& db) {
    return db.query("SELECT * FROM LISTA_VARIABILI");
}

db::Statement LISTA_VARIABILIC::LISTA_VARIABILITrovaSql1(const db::Database& db) const {
    return db.query("SELECT * FROM LISTA_VARIABILI WHERE Variabile = ?", {value(VARIABILE)});
}

// ------------------------------------------------------------------ TRACCIATO

int TRACCIATOC::TRACCIATOInserisciSql(db::Database& db) const {
    // INSERT ... SELECT with bound values adds exactly one row holding them.
    return db.execute("INSERT INTO TRACCIATO (IDTracciato, Descrizione) SELECT ?, ?",
                      {value(IDTracciato), Descrizione});
}

int TRACCIATOC::TRACCIATOEliminaSql1(db::Database& db) const {
    // Deletes only the TRACCIATO row. Rows of other tables that name this layout are not touched
    // here.
    return db.execute("DELETE FROM TRACCIATO WHERE IDTracciato = ?", {value(IDTracciato)});
}

db::Statement TRACCIATOC::TRACCIATOTrovaSql0(const db::Database& db) {
    return db.query("SELECT * FROM TRACCIATO");
}

// ------------------------------------------------ MATRICE_TRACCIATO_VARIABILE

MATRICE_TRACCIATO_VARIABILEC MATRICE_TRACCIATO_VARIABILEC::fromRow(const db::Statement& row) {
    MATRICE_TRACCIATO_VARIABILEC r;
    r.CodiceNumericoSecondario = trimmedText(row, "CodiceNumericoSecondario");
    r.CodiceOperaio = trimmedText(row, "CodiceOperaio");
    r.CodicePaghe3 = trimmedText(row, "CodicePaghe3");
    r.CodicePaghe4 = trimmedText(row, "CodicePaghe4");
    r.CodicePaghe5 = trimmedText(row, "CodicePaghe5");
    r.ConversioneRisultato = trimmedText(row, "ConversioneRisultato");
    r.ConversioneRisultatoTot = trimmedText(row, "ConversioneRisultatoTot");
    // Keys go through integerColumn, so a key stored beyond 32 bits is refused rather than
    // truncated.
    r.IDTracciato = integerColumn(row, "IDTracciato");
    r.IDVariabile = integerColumn(row, "IDVariabile");
    r.CodicePaghe = trimmedText(row, "CodicePaghe");
    r.Descrizione = trimmedText(row, "Descrizione");
    return r;
}

int MATRICE_TRACCIATO_VARIABILEC::MATRICE_TRACCIATO_VARIABILEInserisciSql(db::Database& db) const {
    // Column list and bound values run in the same order. A new column must be added to both at
    // the same position.
    return db.execute(
        "INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, CodicePaghe, "
        "Descrizione, CodiceNumericoSecondario, CodicePaghe3, CodicePaghe4, CodicePaghe5, "
        "CodiceOperaio, ConversioneRisultatoTot, ConversioneRisultato) "
        "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?",
        {value(IDTracciato), value(IDVariabile), CodicePaghe, Descrizione, CodiceNumericoSecondario,
         CodicePaghe3, CodicePaghe4, CodicePaghe5, CodiceOperaio, ConversioneRisultatoTot,
         ConversioneRisultato});
}

int MATRICE_TRACCIATO_VARIABILEC::MATRICE_TRACCIATO_VARIABILEModificaSql(db::Database& db) const {
    // The nine values to set are bound first and the two keys last, matching the placeholders of
    // the shared text. An update that matches no row changes nothing and returns 0.
    return db.execute(kModificaMatriceTracciatoVariabile,
                      {CodicePaghe, Descrizione, CodiceNumericoSecondario, CodicePaghe3,
                       CodicePaghe4, CodicePaghe5, CodiceOperaio, ConversioneRisultatoTot,
                       ConversioneRisultato, value(IDTracciato), value(IDVariabile)});
}

bool MATRICE_TRACCIATO_VARIABILEC::MATRICE_TRACCIATO_VARIABILEModificaSql2(db::Database& db) const {
    try {
        // The row count is discarded, so true also means success when no row matched.
        MATRICE_TRACCIATO_VARIABILEModificaSql(db);
        return true;
    } catch (const db::DatabaseError&) {
        return false;
    }
}

db::Statement
MATRICE_TRACCIATO_VARIABILEC::MATRICE_TRACCIATO_VARIABILETrovaSql1(const db::Database& db) const {
    // Returns every variable row of one layout, found by IDTracciato alone.
    return db.query("SELECT * FROM MATRICE_TRACCIATO_VARIABILE WHERE IDTracciato = ?",
                    {value(IDTracciato)});
}

db::Statement
MATRICE_TRACCIATO_VARIABILEC::MATRICE_TRACCIATO_VARIABILETrovaSql2(const db::Database& db) const {
    return db.query(
        "SELECT * FROM MATRICE_TRACCIATO_VARIABILE WHERE IDTracciato = ? AND IDVariabile = ?",
        {value(IDTracciato), value(IDVariabile)});
}

// ------------------------------------------------------------- CARATTERISTICA

int CARATTERISTICAC::CARATTERISTICAInserisciSql(db::Database& db) const {
    return db.execute("INSERT INTO CARATTERISTICA (IDCaratteristica, Descrizione) SELECT ?, ?",
                      {value(IDCaratteristica), Descrizione});
}

db::Statement CARATTERISTICAC::CARATTERISTICATrovaSql0(const db::Database& db) {
    return db.query("SELECT * FROM CARATTERISTICA");
}

// ------------------------------------------ MATRICE_DIPENDENTE_CARATTERISTICA

int MATRICE_DIPE_CARATC::MATRICE_DIPENDENTE_CARATTERISTICAInserisciSql(db::Database& db) const {
    // Adds one employee-characteristic link. The same pair can be removed with EliminaSql2.
    return db.execute("INSERT INTO MATRICE_DIPENDENTE_CARATTERISTICA "
                      "(IDDipendente, IDCaratteristica) SELECT ?, ?",
                      {value(IDDipendente), value(IDCaratteristica)});
}

int MATRICE_DIPE_CARATC::MATRICE_DIPENDENTE_CARATTERISTICAEliminaSql2(db::Database& db) const {
    return db.execute("DELETE FROM MATRICE_DIPENDENTE_CARATTERISTICA "
                      "WHERE IDDipendente = ? AND IDCaratteristica = ?",
                      {value(IDDipendente), value(IDCaratteristica)});
}

db::Statement
MATRICE_DIPE_CARATC::MATRICE_DIPENDENTE_CARATTERISTICATrovaSql1(const db::Database& db) const {
    // Finds by employee only, so IDCaratteristica is ignored here.
    return db.query("SELECT * FROM MATRICE_DIPENDENTE_CARATTERISTICA WHERE IDDipendente = ?",
                    {value(IDDipendente)});
}

db::Statement
MATRICE_DIPE_CARATC::MATRICE_DIPENDENTE_CARATTERISTICATrovaSqlIDCara(const db::Database& db) const {
    // Finds by characteristic only, so IDDipendente is ignored here.
    return db.query("SELECT * FROM MATRICE_DIPENDENTE_CARATTERISTICA WHERE IDCaratteristica = ?",
                    {value(IDCaratteristica)});
}

// ------------------------------------------- MATRICE_TRACCIATO_CARATTERISTICA

int MATRICE_TRACCIATO_CARATC::MATRICE_TRACCIATO_CARATTERISTICAInserisciSql(db::Database& db) const {
    return db.execute(
        "INSERT INTO MATRICE_TRACCIATO_CARATTERISTICA "
        "(IDTracciato, IDCaratteristica, IDVariabile, CodicePaghe) SELECT ?, ?, ?, ?",
        {value(IDTracciato), value(IDCaratteristica), value(IDVariabile), CodicePaghe});
}

int MATRICE_TRACCIATO_CARATC::MATRICE_TRACCIATO_CARATTERISTICAModificaSql3(db::Database& db) const {
    // Only CodicePaghe changes. The three keys pick the row, and the count tells whether it
    // existed.
    return db.execute(
        "UPDATE MATRICE_TRACCIATO_CARATTERISTICA SET CodicePaghe = ? "
        "WHERE IDTracciato = ? AND IDCaratteristica = ? AND IDVariabile = ?",
        {CodicePaghe, value(IDTracciato), value(IDCaratteristica), value(IDVariabile)});
}

int MATRICE_TRACCIATO_CARATC::MATRICE_TRACCIATO_CARATTERISTICAEliminaSql2(db::Database& db) const {
    // The three keys pick the one replacement code to remove.
    return db.execute("DELETE FROM MATRICE_TRACCIATO_CARATTERISTICA "
                      "WHERE IDTracciato = ? AND IDCaratteristica = ? AND IDVariabile = ?",
                      {value(IDTracciato), value(IDCaratteristica), value(IDVariabile)});
}

db::Statement
MATRICE_TRACCIATO_CARATC::MATRICE_TRACCIATO_CARATTERISTICATrovaSql3(const db::Database& db) const {
    // Looks up the replacement code of one variable, layout and characteristic, using the same
    // three keys as the update and the delete.
    return db.query("SELECT * FROM MATRICE_TRACCIATO_CARATTERISTICA "
                    "WHERE IDTracciato = ? AND IDCaratteristica = ? AND IDVariabile = ?",
                    {value(IDTracciato), value(IDCaratteristica), value(IDVariabile)});
}

} // namespace quilvarte::mapping
