#pragma once
// One small record class per mapping table: a row held in memory and the
// statements that store and find it. The class and statement names are those of
// the mapping tables (table name, "C"; table name and the statement's role).
//
// Every value goes into a statement as a bound parameter, so a quote inside a
// payroll code or a description is stored as typed. Statements that change data
// run at once and return the number of rows they changed; statements that read
// return the open query, which the caller walks with step().
//
// Keys are 32-bit: the attendance product's 16-bit type is no domain limit.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/Database.h"

namespace quilvarte::mapping {

/// A key typed as text (a window field, a list line) that is no usable number.
class KeyConversionError : public std::runtime_error {
public:
    KeyConversionError(std::string property, std::string text, const std::string& message);

    /// The key the text was meant for, e.g. "IDVariabile".
    const std::string& property() const { return property_; }
    /// The text as given.
    const std::string& text() const { return text_; }

private:
    std::string property_;
    std::string text_;
};

/// The key that the whole text spells (blanks around it allowed). Throws
/// KeyConversionError naming `property` for any other text, the empty text
/// included, and for a number that does not fit in 32 bits.
std::int32_t keyFromText(std::string_view property, std::string_view text);

/// The numeric value of the text's leading digits rounded half to even, 0 when it
/// has none ("12abc" is 12, "" is 0, "2.5" is 2). Throws KeyConversionError only
/// for a number that does not fit in 32 bits.
std::int32_t keyFromLeadingDigits(std::string_view property, std::string_view text);

/// A key in plain decimal, as lists and fields show it.
inline std::string keyText(std::int32_t key) {
    return std::to_string(key);
}

/// A row of the attendance product's variable list with its base payroll codes.
/// The table's rows belong to the product: the converter only finds them.
struct LISTA_VARIABILIC {
    std::int32_t VARIABILE = 0;
    std::string Descrizione;
    std::int32_t AGGIORNA_STATISTICA = 0;
    std::int32_t CODICE_NUMERICO_SECONDARIO = 0;
    std::string CODICE_PAGHE;
    std::string CODICE_PAGHE3;
    std::string CODICE_PAGHE4;
    std::string CODICE_PAGHE5;
    std::string CodiceOperaio;

    std::string VARIABILEText() const { return keyText(VARIABILE); }
    /// Requires a whole number; throws KeyConversionError otherwise.
    void setVARIABILEText(std::string_view text) { VARIABILE = keyFromText("VARIABILE", text); }

    /// The record of the current row of a query on LISTA_VARIABILI: texts trimmed,
    /// a null as the empty text or 0.
    static LISTA_VARIABILIC fromRow(const db::Statement& row);

    /// Every variable.
    static db::Statement LISTA_VARIABILITrovaSql0(const db::Database& db);
    /// The variable numbered VARIABILE.
    db::Statement LISTA_VARIABILITrovaSql1(const db::Database& db) const;
};

/// A mapping layout: its number and the payroll program it serves (the program
/// name followed by two further characters).
struct TRACCIATOC {
    std::int32_t IDTracciato = 0;
    std::string Descrizione;

    std::string IDTracciatoText() const { return keyText(IDTracciato); }
    /// Takes the leading number of the text, 0 when there is none.
    void setIDTracciatoText(std::string_view text) {
        IDTracciato = keyFromLeadingDigits("IDTracciato", text);
    }

    int TRACCIATOInserisciSql(db::Database& db) const;
    int TRACCIATOEliminaSql1(db::Database& db) const;
    /// Every layout.
    static db::Statement TRACCIATOTrovaSql0(const db::Database& db);
};

/// The full payroll-code set of one variable in one layout.
struct MATRICE_TRACCIATO_VARIABILEC {
    std::string CodiceNumericoSecondario;
    std::string CodiceOperaio;
    std::string CodicePaghe3;
    std::string CodicePaghe4;
    std::string CodicePaghe5;
    std::string ConversioneRisultato;
    std::string ConversioneRisultatoTot;
    std::int32_t IDTracciato = 0;
    std::int32_t IDVariabile = 0;
    std::string CodicePaghe;
    std::string Descrizione;

    std::string IDTracciatoText() const { return keyText(IDTracciato); }
    /// Requires a whole number; throws KeyConversionError otherwise.
    void setIDTracciatoText(std::string_view text) {
        IDTracciato = keyFromText("IDTracciato", text);
    }
    std::string IDVariabileText() const { return keyText(IDVariabile); }
    /// Requires a whole number; throws KeyConversionError otherwise.
    void setIDVariabileText(std::string_view text) {
        IDVariabile = keyFromText("IDVariabile", text);
    }

    /// The record of the current row of a query on MATRICE_TRACCIATO_VARIABILE:
    /// texts trimmed, a null as the empty text.
    static MATRICE_TRACCIATO_VARIABILEC fromRow(const db::Statement& row);

    int MATRICE_TRACCIATO_VARIABILEInserisciSql(db::Database& db) const;
    /// Rewrites the eight codes and the description of (IDTracciato, IDVariabile).
    /// A database error reaches the caller as db::DatabaseError.
    int MATRICE_TRACCIATO_VARIABILEModificaSql(db::Database& db) const;
    /// The same change for the code editor's save, which carries on whatever the
    /// database says: a refused change is swallowed and the row keeps its values.
    /// Returns false when the database refused it.
    bool MATRICE_TRACCIATO_VARIABILEModificaSql2(db::Database& db) const;
    /// The rows of layout IDTracciato.
    db::Statement MATRICE_TRACCIATO_VARIABILETrovaSql1(const db::Database& db) const;
    /// The row of (IDTracciato, IDVariabile).
    db::Statement MATRICE_TRACCIATO_VARIABILETrovaSql2(const db::Database& db) const;
};

/// An employee characteristic, e.g. a contract type paid under other items.
struct CARATTERISTICAC {
    std::int32_t IDCaratteristica = 0;
    std::string Descrizione;

    std::string IDCaratteristicaText() const { return keyText(IDCaratteristica); }
    /// Requires a whole number; throws KeyConversionError otherwise.
    void setIDCaratteristicaText(std::string_view text) {
        IDCaratteristica = keyFromText("IDCaratteristica", text);
    }

    int CARATTERISTICAInserisciSql(db::Database& db) const;
    /// Every characteristic.
    static db::Statement CARATTERISTICATrovaSql0(const db::Database& db);
};

/// One characteristic of one employee (person identifier).
struct MATRICE_DIPE_CARATC {
    std::int32_t IDDipendente = 0;
    std::int32_t IDCaratteristica = 0;

    int MATRICE_DIPENDENTE_CARATTERISTICAInserisciSql(db::Database& db) const;
    int MATRICE_DIPENDENTE_CARATTERISTICAEliminaSql2(db::Database& db) const;
    /// The characteristics of employee IDDipendente, in the order they were given.
    db::Statement MATRICE_DIPENDENTE_CARATTERISTICATrovaSql1(const db::Database& db) const;
    /// The employees of characteristic IDCaratteristica.
    db::Statement MATRICE_DIPENDENTE_CARATTERISTICATrovaSqlIDCara(const db::Database& db) const;
};

/// The replacement payroll code of one variable, in one layout, for the employees
/// of one characteristic.
struct MATRICE_TRACCIATO_CARATC {
    std::int32_t IDTracciato = 0;
    std::int32_t IDCaratteristica = 0;
    std::int32_t IDVariabile = 0;
    std::string CodicePaghe;

    int MATRICE_TRACCIATO_CARATTERISTICAInserisciSql(db::Database& db) const;
    /// Rewrites CodicePaghe of (IDTracciato, IDCaratteristica, IDVariabile).
    int MATRICE_TRACCIATO_CARATTERISTICAModificaSql3(db::Database& db) const;
    int MATRICE_TRACCIATO_CARATTERISTICAEliminaSql2(db::Database& db) const;
    /// The row of (IDTracciato, IDCaratteristica, IDVariabile).
    db::Statement MATRICE_TRACCIATO_CARATTERISTICATrovaSql3(const db::Database& db) const;
};

} // namespace quilvarte::mapping
