/*
 * Resolves the payroll codes of an attendance variable during one conversion, caching each
 * database read. codesOf takes the codes either from the layout table or from LISTA_VARIABILI, as
 * layoutTableUsed decides from customer and layout. LeggiCodiciVariabile then overlays the code of
 * the person's first characteristic, but only when the layout has characteristic codes. Each cache
 * lasts as long as the CodeLookup, so rows changed during its life are not seen.
 */
#include "mapping/CodeLookup.h"

#include "text/Utf8.h"

namespace quilvarte::mapping {
namespace {

// Trims through a view of the column text and returns a fresh string.
std::string trimmed(const db::Statement& row, int column) {
    return std::string(text::trim(row.textView(column)));
}

} // namespace

UnknownVariableError::UnknownVariableError(int variable)
    : std::runtime_error("La variabile " + std::to_string(variable) +
                         " non è nell'elenco delle variabili (LISTA_VARIABILI)"),
      variable_(variable) {}

// Customers listed here have their own rule; for any other customer, a positive layout uses the
// layout table. E.g. customer 6809 gives false for layout 1 and true for layout 2, while 666, 1095
// and 6653 use it even for layout 0.
bool layoutTableUsed(std::int64_t customer, int t) {
    switch (customer) {
    case 666:
    case 1095:
    case 6653:
        return true;
    case 667:
    case 7995:
        return t != 0;
    case 9172:
    case 26500:
        return t != 0 && t != 1 && t != 2;
    case 6809:
        return t != 0 && t != 1;
    default:
        return t > 0;
    }
}

CodeLookup::CodeLookup(const db::Database& db, std::int64_t customer, int layout)
    : db_(db), layout_(layout), useLayout_(layoutTableUsed(customer, layout)) {
    // Both tables must exist; otherwise characteristics_ stays false and no characteristic query
    // is ever made.
    if (db_.hasTable("MATRICE_TRACCIATO_CARATTERISTICA") &&
        db_.hasTable("MATRICE_DIPENDENTE_CARATTERISTICA"))
        characteristics_ =
            db_.scalarInteger("SELECT count(*) FROM MATRICE_TRACCIATO_CARATTERISTICA "
                              "WHERE IDTracciato = ?",
                              {std::int64_t{layout}})
                .value_or(0) > 0;
}

const CurrentCodes& CodeLookup::codesOf(int v) {
    auto found = codes_.find(v);
    if (found != codes_.end())
        return found->second;
    CurrentCodes c;
    if (useLayout_) {
        // A layout without a row for the variable gives no codes at all: the
        // previous variable's codes would put another item in the payroll file.
        auto row = db_.query("SELECT CodicePaghe, CodiceNumericoSecondario, CodicePaghe3, "
                             "CodicePaghe4, CodicePaghe5, CodiceOperaio, ConversioneRisultato, "
                             "ConversioneRisultatoTot FROM MATRICE_TRACCIATO_VARIABILE "
                             "WHERE IDTracciato = ? AND IDVariabile = ?",
                             {std::int64_t{layout_}, std::int64_t{v}});
        // With no row, c stays empty, and that empty set is cached like any other.
        if (row.step())
            c = {trimmed(row, 0), trimmed(row, 1), trimmed(row, 2), trimmed(row, 3),
                 trimmed(row, 4), trimmed(row, 5), trimmed(row, 6), trimmed(row, 7)};
    } else {
        auto base = db_.query("SELECT CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, "
                              "CODICE_PAGHE4, CODICE_PAGHE5, CodiceOperaio, "
                              "ConversioneRisultato, ConversioneRisultatoTot FROM LISTA_VARIABILI "
                              "WHERE VARIABILE = ?",
                              {std::int64_t{v}});
        // Thrown before caching, so a later call for the same variable queries again.
        if (!base.step())
            throw UnknownVariableError(v);
        // The secondary code comes from an integer column and is written in decimal; a null gives
        // an empty string.
        c = {trimmed(base, 0), base.isNull(1) ? std::string() : std::to_string(base.integer(1)),
             trimmed(base, 2), trimmed(base, 3),
             trimmed(base, 4), trimmed(base, 5),
             trimmed(base, 6), trimmed(base, 7)};
    }
    // emplace returns the stored element, and unordered_map keeps element references valid across
    // later inserts.
    return codes_.emplace(v, std::move(c)).first->second;
}

std::optional<std::int64_t> CodeLookup::firstCharacteristic(std::int64_t personId) {
    auto found = personCharacteristic_.find(personId);
    if (found != personCharacteristic_.end())
        return found->second;
    // The employee's first characteristic row, in the order the rows were assigned.
    auto c = db_.scalarInteger("SELECT IDCaratteristica FROM MATRICE_DIPENDENTE_CARATTERISTICA "
                               "WHERE IDDipendente = ? ORDER BY rowid LIMIT 1",
                               {personId});
    // A person without characteristics is cached too, so the query runs once per person.
    personCharacteristic_.emplace(personId, c);
    return c;
}

CurrentCodes CodeLookup::LeggiCodiciVariabile(int v, std::int64_t personId) {
    CurrentCodes c = codesOf(v);
    if (!characteristics_)
        return c;
    auto characteristic = firstCharacteristic(personId);
    if (!characteristic)
        return c;
    auto key = std::make_pair(*characteristic, v);
    auto found = overrides_.find(key);
    if (found == overrides_.end()) {
        // A row whose code is empty replaces the two codes with nothing.
        auto code = db_.scalarText("SELECT ifnull(CodicePaghe, '') FROM "
                                   "MATRICE_TRACCIATO_CARATTERISTICA WHERE IDTracciato = ? AND "
                                   "IDCaratteristica = ? AND IDVariabile = ?",
                                   {std::int64_t{layout_}, *characteristic, std::int64_t{v}});
        if (code)
            code = std::string(text::trim(*code));
        // A missing row is cached as empty, so each (characteristic, variable) pair is queried
        // once.
        found = overrides_.emplace(key, code).first;
    }
    // A found row replaces only CodicePaghe and CodicePaghe3, both with the same code; the other
    // six values stay those of codesOf.
    if (found->second) {
        c.CodicePaghe = *found->second;
        c.CodicePaghe3 = *found->second;
    }
    return c;
}

} // namespace quilvarte::mapping
