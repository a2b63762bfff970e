/*
 * Keeps the attendance product's tables and one stored query as a single SQLite script in a raw
 * string constant, and offers it two ways: as text for callers that run or inspect it themselves,
 * and applied to a given database. Both paths read the same constant, so the returned text and
 * what createAttendanceSchema builds cannot differ. The script is plain CREATE TABLE and CREATE
 * VIEW statements. The tables come first and the view last, after RISULTATI_VIRTUALI, the table it
 * selects from.
 */
#include "shell/AttendanceSchema.h"

#include "db/Database.h"

namespace quilvarte::shell {
namespace {

// Kept in step with the attendance product's schema; extra tables and columns
// in a customer's database are ignored by the converter.
constexpr std::string_view kSchema =
    R"SQL(-- The attendance product's own tables, as the converter reads them, in SQLite form.
--
-- This is the contract between the converter and an attendance database: every
-- database the converter is pointed at (a demo one, a test fixture, a customer's)
-- has at least these tables and columns. Extra tables and columns may exist and
-- must be ignored. The converter creates its own tables and columns (PAGHE, the
-- layout tables, the payroll-code columns of LISTA_VARIABILI) when missing.
--
-- Conventions
--   * Identifiers compare case-insensitively (SQLite does), so Descrizione and
--     DESCRIZIONE name the same column.
--   * Dates are ISO-8601 text 'AAAA-MM-GG'; a time part ' HH:MM:SS' may follow
--     and is ignored where only the day matters. NULL means "no date".
--   * Flags are integers: 0 false, any other value true (the attendance product
--     writes -1 or 1).
--   * Text is UTF-8.
--   * BASE_GIORNALIERA (daily base of a day profile) is in minutes: 480 is 8 hours.

CREATE TABLE INFO (
    CODICE_CLIENTE  TEXT,      -- installation's customer number, e.g. '04005'
    RAGIONE_SOCIALE TEXT,      -- company name shown in the window caption
    TIPO_SOFTWARE   TEXT,      -- product and major version, e.g. 'ZELTO8 ...'
    VERSIONE        TEXT       -- version text, e.g. '8.0.12'
);

CREATE TABLE LISTA_VARIABILI (
    VARIABILE           INTEGER PRIMARY KEY,   -- attendance variable number, 1..200
    Descrizione         TEXT,
    AGGIORNA_STATISTICA INTEGER DEFAULT 0
    -- The converter adds CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3,
    -- CODICE_PAGHE4, CODICE_PAGHE5, CodiceOperaio, ConversioneRisultato and
    -- ConversioneRisultatoTot when they are missing. A database may already have them.
);

CREATE TABLE RISULTATI_MENSILI (
    ID_PERSONA       INTEGER,
    NUMERO_VARIABILE INTEGER,
    DATA_FINE_MESE   TEXT,     -- last day of the month the total belongs to
    RIS_MESE         INTEGER
);

CREATE TABLE RISULTATI_VIRTUALI (
    ID_PERSONA       INTEGER,
    NUMERO_VARIABILE INTEGER,
    DATA_RIS_GIORNO  TEXT,
    RIS_GIORNO       INTEGER
);

CREATE TABLE GIUSTIFICATIVI (              -- absence periods
    ID_PERSONA        INTEGER,
    CODICE_GIUSTIF    INTEGER,             -- a LISTA_VARIABILI.VARIABILE
    DATA_INIZIO_GIUST TEXT,
    DATA_FINE_GIUST   TEXT,
    QUANTITA          REAL
);

CREATE TABLE GIUSTIF_GENERICA (
    CODICE_GIUSTIF INTEGER PRIMARY KEY,
    ATTIVO_SABATO  INTEGER DEFAULT 0,
    ATTIVO_FESTIVO INTEGER DEFAULT 0
);

CREATE TABLE FESTIVITA (                   -- public holidays
    DATA_FESTIVITA TEXT
);

CREATE TABLE ANAG_COMUNICAZIONE (          -- badge number to person
    NUMERO_BADGE INTEGER,
    ID_PERSONA   INTEGER
);

CREATE TABLE ANAG_PRESENZE (               -- person's attendance and contract data
    ID_PERSONA                  INTEGER PRIMARY KEY,
    CODICE_MECCANOGRAFICO       TEXT,      -- employee's code in the payroll program
    CODICE_MECCANOGRAFICO2      TEXT,      -- second payroll code
    Matricola                   TEXT,      -- employee number
    FUNZIONE                    TEXT,      -- job function, e.g. 'OPERAIO', 'IMPIEGATO'
    AZIENDA                     TEXT,      -- the person's company, an AZIENDA.AZIENDA
    DATA_ASSUNZIONE             TEXT,      -- hiring date
    SCAD_CONTRATTO              TEXT,      -- contract end, NULL when open-ended
    Turnista                    INTEGER DEFAULT 0,
    PartTime                    INTEGER DEFAULT 0,
    AccantonamentoStraordinario INTEGER DEFAULT 0   -- overtime set-aside
);

CREATE TABLE ANAG_PERSONALI (
    ID_PERSONA     INTEGER PRIMARY KEY,
    Cognome        TEXT,
    Nome           TEXT,
    CODICE_FISCALE TEXT
);

CREATE TABLE ANAG_CALCOLO (
    ID_PERSONA     INTEGER PRIMARY KEY,
    GRUPPO_ORARIO  INTEGER,                -- work-schedule group, a GRPCAL_PARAMETRI row
    BASECALC_FERIE REAL                    -- hours per day used to turn hours into days
);

CREATE TABLE GRPCAL_PARAMETRI (            -- day profile of each weekday of a schedule group
    GRUPPO_ORARIO INTEGER PRIMARY KEY,
    GIORNO_0 INTEGER,                      -- Monday
    GIORNO_1 INTEGER,
    GIORNO_2 INTEGER,
    GIORNO_3 INTEGER,
    GIORNO_4 INTEGER,
    GIORNO_5 INTEGER,
    GIORNO_6 INTEGER                       -- Sunday
);

CREATE TABLE DAY_PARAMETRI (
    RIFERIMENTO_GIORNO INTEGER PRIMARY KEY,
    BASE_GIORNALIERA   INTEGER             -- minutes
);

CREATE TABLE AZIENDA (                     -- companies and their payroll settings
    AZIENDA               TEXT PRIMARY KEY,
    RAGIONE_SOCIALE       TEXT,
    CodiceProgrammaPaghe  TEXT,            -- company code in the payroll program, often empty
    Filiale               TEXT,
    CodClientePagheTotali TEXT
);

CREATE TABLE RIMBORSISPESE_TICKET (        -- expense and meal-ticket amounts of a month
    ID_PERSONA       INTEGER,
    MESE             INTEGER,
    ANNO             INTEGER,
    IMPORTONOTA      REAL,
    IMPORTOTICKET    REAL,
    IMPORTOTICKETTOT REAL,
    NTICKET          INTEGER
);

-- Employee characteristics: owned by the attendance database; the converter
-- maintains their rows but does not define them (it creates them when missing).
CREATE TABLE CARATTERISTICA (
    IDCaratteristica INTEGER PRIMARY KEY,
    Descrizione      TEXT
);

CREATE TABLE MATRICE_DIPENDENTE_CARATTERISTICA (
    IDDipendente     INTEGER,
    IDCaratteristica INTEGER
);

CREATE TABLE MATRICE_TRACCIATO_CARATTERISTICA (
    IDTracciato      INTEGER,
    IDCaratteristica INTEGER,
    IDVariabile      INTEGER,
    CodicePaghe      TEXT,
    PRIMARY KEY (IDTracciato, IDCaratteristica, IDVariabile)
);

-- The stored query kept open for the run; its content is the database's business.
CREATE VIEW EstrapolaDatiPeriodo AS
    SELECT ID_PERSONA, NUMERO_VARIABILE, DATA_RIS_GIORNO, RIS_GIORNO FROM RISULTATI_VIRTUALI;
)SQL";

} // namespace

// The view points into kSchema, a constexpr view of a string literal with static storage, so it
// stays valid for the whole run and needs no copy; its size stops before the literal's terminating
// NUL.
std::string_view attendanceSchemaSql() {
    return kSchema;
}

// Precondition: none of the script's names exist in db yet, since no CREATE statement carries IF
// NOT EXISTS and SQLite fails such a statement for a name already taken. On success the database
// holds the 18 tables and the view EstrapolaDatiPeriodo.
void createAttendanceSchema(db::Database& db) {
    // The transaction is opened before any statement runs so the whole script counts as one unit
    // of work; tx is a local object, committed in one place only, after the script has run.
    db::Transaction tx(db);
    // The script holds many statements and SQL comment lines and is passed whole. Some rules it
    // sets up: INTEGER PRIMARY KEY columns such as LISTA_VARIABILI.VARIABILE and
    // ANAG_PRESENZE.ID_PERSONA become the SQLite rowid, so a repeated value is rejected;
    // MATRICE_TRACCIATO_CARATTERISTICA rejects a repeated (IDTracciato, IDCaratteristica,
    // IDVariabile) triple; the result, absence, holiday and ticket tables have no key, so
    // identical rows may coexist.
    db.executeScript(kSchema);
    // Reached only when executeScript returned without throwing; when it throws, the exception
    // leaves this function with tx never committed.
    tx.commit();
}

} // namespace quilvarte::shell
