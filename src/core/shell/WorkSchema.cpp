/*
 * Defines the tables the converter needs in the attendance database, brings an existing database
 * up to them, and loads each variable's payroll codes into a cache indexed by variable number.
 * CaricaCodici is the entry point. It requires LISTA_VARIABILI; then, in one immediate
 * transaction, it creates missing tables, drops an old PAGHE, adds missing columns and deletes
 * variables above kMaxVariable. Only after the commit does it read the codes through
 * loadVariableCodes. The table functions build a new TableDef on each call, while the lists of
 * added fields are built once.
 */
#include "shell/WorkSchema.h"

#include "text/Utf8.h"

#include <algorithm>
#include <cctype>

namespace quilvarte::shell {
namespace {

using db::FieldDef;
using db::FieldType;

// Integer helpers pass size 0; a column is optional unless required is set.
FieldDef text(std::string name, int size, bool required = false) {
    return {std::move(name), FieldType::Text, size, required};
}
FieldDef int16(std::string name, bool required = false) {
    return {std::move(name), FieldType::Int16, 0, required};
}
FieldDef int32(std::string name, bool required = false) {
    return {std::move(name), FieldType::Int32, 0, required};
}

// A shared empty entry, so that a lookup of a variable out of range still returns a reference.
const VariableCodes kNoCodes{};

} // namespace

const VariableCodes& VariableCodeCache::operator[](int variable) const {
    // Valid variables run from 0 to kMaxVariable inclusive; -1 or kMaxVariable + 1 get kNoCodes.
    if (variable < 0 || variable > kMaxVariable)
        return kNoCodes;
    return codes_[static_cast<std::size_t>(variable)];
}

db::TableDef pagheTable() {
    // The columns SQL sees (the rows live in memory: WorkTable.h), and the key
    // that the rows keep unique. It tells employees apart even when the line
    // carries no person identifier (badge, or the payroll code for the
    // "risultati.ini" layout held in NumeroBadge), and days apart even when only
    // Dataris is filled.
    return {"PAGHE",
            {int32("IDDipendente", true), text("Datarisultato", 50, true), int16("Codice", true),
             text("Dataris", 50, true), text("CodiceFiscale", 16), text("CodiceMeccano", 10),
             text("Nominativo", 50), text("Risultato", 50), text("Reparto", 50),
             text("Matricola", 50), text("Funzione", 50), text("Livello", 50),
             text("DesAzienda", 50), text("CodiceMeccano2", 50), text("NumeroBadge", 10, true),
             int32("Ordinamento")},
            {"IDDipendente", "NumeroBadge", "Dataris", "Datarisultato", "Codice"},
            true};
}

db::TableDef tracciatoTable() {
    return {"TRACCIATO", {int16("IDTracciato", true), text("Descrizione", 40)}, {"IDTracciato"}};
}

db::TableDef matriceTracciatoVariabileTable() {
    return {"MATRICE_TRACCIATO_VARIABILE",
            {int16("IDTracciato", true), int16("IDVariabile", true), text("CodicePaghe", 20),
             text("Descrizione", 50), text("ConversioneRisultato", 20),
             text("CodiceNumericoSecondario", 20), text("CodicePaghe3", 20),
             text("CodicePaghe4", 20), text("CodicePaghe5", 20), text("CodiceOperaio", 20),
             text("ConversioneRisultatoTot", 20)},
            {"IDTracciato", "IDVariabile"}};
}

db::TableDef caratteristicaTable() {
    return {"CARATTERISTICA",
            {int16("IDCaratteristica", true), text("Descrizione", 50)},
            {"IDCaratteristica"}};
}

// With no key and no required columns, this definition does not stop duplicate or empty
// employee-characteristic pairs.
db::TableDef matriceDipendenteCaratteristicaTable() {
    return {"MATRICE_DIPENDENTE_CARATTERISTICA",
            {int32("IDDipendente"), int16("IDCaratteristica")},
            {}};
}

db::TableDef matriceTracciatoCaratteristicaTable() {
    return {"MATRICE_TRACCIATO_CARATTERISTICA",
            {int16("IDTracciato", true), int16("IDCaratteristica", true),
             int16("IDVariabile", true), text("CodicePaghe", 20)},
            {"IDTracciato", "IDCaratteristica", "IDVariabile"}};
}

db::TableDef pagheConfigurazioneTable() {
    return {"PAGHE_CONFIGURAZIONE",
            {text("CodCliente", 20, true), int16("NumeroColonna", true),
             text("CampoProvenienza", 50), text("CampoDestinazione", 50),
             text("CodTipoFormattazione", 1), int16("Lunghezza"), text("NomeTabellaDominio", 20),
             text("NomeCampoDominio", 20)},
            {"CodCliente", "NumeroColonna"}};
}

// Columns that an older MATRICE_TRACCIATO_VARIABILE may lack; CaricaCodici adds only those
// missing. The names differ from the LISTA_VARIABILI ones below, so the two lists cannot be
// shared.
const std::vector<FieldDef>& matriceTracciatoVariabileAddedFields() {
    static const std::vector<FieldDef> fields = {text("ConversioneRisultato", 20),
                                                 text("Descrizione", 50),
                                                 text("CodiceNumericoSecondario", 20),
                                                 text("CodicePaghe3", 20),
                                                 text("CodicePaghe4", 20),
                                                 text("CodicePaghe5", 20),
                                                 text("CodiceOperaio", 20),
                                                 text("ConversioneRisultatoTot", 20)};
    return fields;
}

const std::vector<FieldDef>& listaVariabiliAddedFields() {
    static const std::vector<FieldDef> fields = {
        text("CODICE_PAGHE", 4),          int16("CODICE_NUMERICO_SECONDARIO"),
        text("CODICE_PAGHE3", 8),         text("CODICE_PAGHE4", 8),
        text("CODICE_PAGHE5", 10),        text("CodiceOperaio", 10),
        text("ConversioneRisultato", 20), text("ConversioneRisultatoTot", 20)};
    return fields;
}

// hasField is tried first; a second pass compares every existing column through
// db::sameIdentifier, so a column that matches only under that comparison is not added twice.
// Returns true only when a column was added.
bool ensureField(db::Database& db, std::string_view table, const FieldDef& field) {
    if (db.hasField(table, field.name))
        return false;
    for (const auto& existing : db.fields(table))
        if (db::sameIdentifier(existing.name, field.name))
            return false;
    db.addField(table, field);
    return true;
}

VariableCodeCache CaricaCodici(db::Database& db) {
    // Checked before the transaction opens, so a database without the list is left untouched.
    if (!db.hasTable("LISTA_VARIABILI"))
        throw db::DatabaseError("Nel database presenze manca la tabella LISTA_VARIABILI, "
                                "l'elenco delle variabili a cui vanno i codici paghe");
    {
        // Every schema change below takes effect together at tx.commit(); the codes are read only
        // after this block has closed.
        db::Transaction tx(db, db::Database::Begin::Immediate);
        if (!db.hasTable("TRACCIATO"))
            db.createTable(tracciatoTable());
        if (!db.hasTable("MATRICE_TRACCIATO_VARIABILE"))
            db.createTable(matriceTracciatoVariabileTable());
        for (auto def : {caratteristicaTable(), matriceDipendenteCaratteristicaTable(),
                         matriceTracciatoCaratteristicaTable()})
            if (!db.hasTable(def.name))
                db.createTable(def);

        // Older versions kept the work table in the attendance database itself.
        if (db.hasTable("PAGHE"))
            db.dropTable("PAGHE");

        for (const auto& f : matriceTracciatoVariabileAddedFields())
            ensureField(db, "MATRICE_TRACCIATO_VARIABILE", f);

        // Removes rows the cache could not hold, for example variable 201 when kMaxVariable is
        // 200; negative numbers are not deleted, only skipped by loadVariableCodes.
        db.execute("DELETE FROM LISTA_VARIABILI WHERE Variabile > ?", {std::int64_t{kMaxVariable}});

        for (const auto& f : listaVariabiliAddedFields())
            ensureField(db, "LISTA_VARIABILI", f);
        tx.commit();
    }
    return loadVariableCodes(db);
}

VariableCodeCache loadVariableCodes(const db::Database& db) {
    VariableCodeCache cache;
    // Column indices below follow this select list: 0 VARIABILE, 1 Descrizione, 2 to 6 the payroll
    // codes.
    auto rows = db.query("SELECT VARIABILE, Descrizione, CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO, "
                         "CODICE_PAGHE3, CODICE_PAGHE4, CODICE_PAGHE5 FROM LISTA_VARIABILI");
    while (rows.step()) {
        std::int64_t v = rows.integer(0);
        if (v < 0 || v > kMaxVariable)
            continue; // cannot be held; the rows above 200 were deleted at start-up
        // Rows that share a variable number update the same entry, so a later row overwrites only
        // its non-null fields.
        VariableCodes& c = cache.at(static_cast<int>(v));
        auto value = [&](int col) { return std::string(text::trim(rows.text(col))); };
        if (!rows.isNull(2))
            c.codicePaghe = value(2);
        // The secondary code is read as an integer and stored as decimal text, so 7 becomes "7".
        if (!rows.isNull(3))
            c.codiceNumericoSecondario = std::to_string(rows.integer(3));
        if (!rows.isNull(4))
            c.codicePaghe3 = value(4);
        if (!rows.isNull(5))
            c.codicePaghe4 = value(5);
        c.codicePaghe5 = value(6);
        if (!rows.isNull(1))
            c.description = value(1);
    }
    return cache;
}

} // namespace quilvarte::shell
