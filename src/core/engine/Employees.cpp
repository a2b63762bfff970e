/*
 * Loads the employees a conversion writes. righeDipendenti reduces the work rows to distinct sets
 * of nine employee columns, and CaricaDipendenti turns each set into a clsDipendente completed
 * from the attendance tables through an Anagrafica, which prepares each statement once and binds
 * it again per person. When the first distinct set has no IDDipendente, every set is looked up by
 * badge and keeps the results file's payroll code. Otherwise the sets are taken in name order and
 * IDDipendente is the person. Expense and ticket amounts come from RIMBORSISPESE_TICKET for the
 * month of the expenses date. Smaller lookups by badge, Matricola, payroll code and date serve the
 * writers directly.
 */
#include "engine/Employees.h"

#include <algorithm>
#include <array>
#include <set>

#include <array>
#include <stdexcept>

#include "engine/Formatting.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

namespace quilvarte::engine {
namespace {

// Every loader here stores its text fields trimmed, through this copy.
std::string trimmed(const db::Statement& row, int column) {
    return std::string(text::trim(row.textView(column)));
}

// Whose payroll code the employee keeps: the attendance database's, or the one
// of the results file (an employee found by badge keeps the exported code).
enum class CodicePaghe { DaAnagrafica, DaRisultati };

// One person's note amount, ticket amount, ticket total and ticket count for a month. All are zero
// when the person has no row for that month.
struct ImportiMese {
    double nota = 0;
    double ticket = 0;
    double ticketTot = 0;
    std::int64_t numeroTicket = 0;
};

// Shared by the one-off lookups and by Anagrafica's prepared statement, so both read the columns
// in the order importiDellaRiga takes them by position. Only the first matching row is ever read.
constexpr std::string_view kSqlImporti =
    "SELECT IMPORTONOTA, IMPORTOTICKET, IMPORTOTICKETTOT, NTICKET "
    "FROM RIMBORSISPESE_TICKET WHERE ID_PERSONA = ? AND MESE = ? AND ANNO = ?";

ImportiMese importiDellaRiga(const db::Statement& r) {
    ImportiMese importi;
    // A null amount reads as 0.
    importi.nota = r.real(0);
    importi.ticket = r.real(1);
    importi.ticketTot = r.real(2);
    importi.numeroTicket = r.integer(3);
    return importi;
}

// Runs the query afresh on each call. The four single-amount functions below each call it
// separately, so reading all four costs four queries, unlike Anagrafica::leggiImporti.
ImportiMese importiDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno) {
    auto r = db.query(kSqlImporti, {idPersona, std::int64_t{mese}, std::int64_t{anno}});
    return r.step() ? importiDellaRiga(r) : ImportiMese{};
}

// The attendance tables an employee is completed from. The statements are
// prepared once and bound again for each employee: a service bureau loads
// thousands of employees per conversion.
class Anagrafica {
public:
    // Holds the database by reference, so an Anagrafica must not outlive it. Its statements are
    // prepared lazily, on first use.
    explicit Anagrafica(const db::Database& db) : db_(db) {}

    // Fills the employee of person d.IDPersona from the attendance tables. A table
    // without the person's row leaves its fields as they are.
    void completa(clsDipendente& d, CodicePaghe codice) {
        // Stays empty when ANAG_PRESENZE has no row for the person, which also skips the AZIENDA
        // lookup below.
        std::optional<std::string> azienda;
        {
            auto& p = presenze();
            p.bindAll({d.IDPersona});
            if (p.step()) {
                const ColonnePresenze& c = colonne_;
                // Only the DaAnagrafica path overwrites the payroll code. A badge lookup keeps the
                // code read from the results file.
                if (codice == CodicePaghe::DaAnagrafica)
                    d.CodiceMeccano =
                        trimmed(p, obbligatoria(p, c.meccano, "CODICE_MECCANOGRAFICO"));
                d.CodiceMeccano2 =
                    trimmed(p, obbligatoria(p, c.meccano2, "CODICE_MECCANOGRAFICO2"));
                d.Funzione = trimmed(p, obbligatoria(p, c.funzione, "FUNZIONE"));
                d.DataAssunzione = trimmed(p, obbligatoria(p, c.assunzione, "DATA_ASSUNZIONE"));
                // SCAD_CONTRATTO is optional: its index is negative when the column is absent, and
                // the hiring date just read stands in for it.
                d.DataCessazione = c.scadenza >= 0 ? trimmed(p, c.scadenza) : d.DataAssunzione;
                // The product stores a set flag as -1 or 1.
                d.Turnista = p.integer(obbligatoria(p, c.turnista, "Turnista")) != 0;
                d.PartTime = p.integer(obbligatoria(p, c.partTime, "PartTime")) != 0;
                d.AccantonamentoStraordinari =
                    p.integer(obbligatoria(p, c.accantonamento, "AccantonamentoStraordinario")) !=
                    0;
                azienda = trimmed(p, obbligatoria(p, c.azienda, "AZIENDA"));
            }
            // Each statement is reset after use so that the next person can bind it again.
            p.reset();
        }
        {
            auto& p = preparata(personali_, "SELECT Cognome, Nome, CODICE_FISCALE FROM "
                                            "ANAG_PERSONALI WHERE ID_PERSONA = ?");
            p.bindAll({d.IDPersona});
            if (p.step()) {
                d.cognome = trimmed(p, 0);
                d.Nome = trimmed(p, 1);
                d.CodiceFiscale = trimmed(p, 2);
            }
            p.reset();
        }
        if (azienda) {
            // Company names match regardless of letter case, and only the first matching company
            // is read.
            auto& a = preparata(aziende_, "SELECT CodiceProgrammaPaghe, Filiale, "
                                          "CodClientePagheTotali FROM AZIENDA "
                                          "WHERE AZIENDA = ? COLLATE NOCASE");
            a.bindAll({*azienda});
            if (a.step()) {
                d.CodiceProgrammaPaghe = trimmed(a, 0);
                d.filiale = trimmed(a, 1);
                d.CodClientePagheTotali = trimmed(a, 2);
            }
            a.reset();
        }
    }

    // The person of a badge (ANAG_COMUNICAZIONE); nothing for an unknown badge or
    // one that is not a number (the "risultati.ini" layout keeps a payroll code there).
    std::optional<std::int64_t> personaDelBadge(std::string_view badge) {
        // A badge that does not parse as an integer is never looked up.
        auto numero = text::parseInteger(badge);
        if (!numero)
            return std::nullopt;
        auto& q = preparata(badge_, "SELECT ID_PERSONA FROM ANAG_COMUNICAZIONE "
                                    "WHERE NUMERO_BADGE = ?");
        q.bindAll({*numero});
        std::optional<std::int64_t> persona;
        // A row with a NULL ID_PERSONA counts as an unknown badge.
        if (q.step() && !q.isNull(0))
            persona = q.integer(0);
        q.reset();
        return persona;
    }

    // Without an expenses month the four amount fields keep their values. With one, a person with
    // no row for that month gets all four set to zero.
    void leggiImporti(clsDipendente& d, const std::optional<MeseSpese>& m) {
        if (!m)
            return;
        auto& r = preparata(importi_, kSqlImporti);
        r.bindAll({d.IDPersona, std::int64_t{m->mese}, std::int64_t{m->anno}});
        ImportiMese importi = r.step() ? importiDellaRiga(r) : ImportiMese{};
        r.reset();
        d.importospesa = importi.nota;
        d.ImportoTicketSingolo = importi.ticket;
        d.ImportoTicketTot = importi.ticketTot;
        d.NumeroTicket = importi.numeroTicket;
    }

private:
    // Column positions in the SELECT * result, taken once when the statement is prepared. A
    // negative value marks a column the database lacks.
    struct ColonnePresenze {
        int meccano, meccano2, funzione, assunzione, scadenza, turnista, partTime, accantonamento,
            azienda;
    };

    // Prepares the SQL into the slot on the first call and returns the same statement afterwards.
    // The sql argument is ignored once the slot is filled, so each slot must always be used with
    // one query.
    db::Statement& preparata(std::optional<db::Statement>& slot, std::string_view sql) {
        if (!slot)
            slot.emplace(db_.prepare(sql));
        return *slot;
    }

    // The column positions are read only when the statement is first prepared, so colonne_ is
    // filled whenever presenze() has returned.
    db::Statement& presenze() {
        if (!presenze_) {
            // SELECT *: the contract end falls back to the hiring date where a
            // database has no SCAD_CONTRATTO column.
            auto& p = preparata(presenze_, "SELECT * FROM ANAG_PRESENZE WHERE ID_PERSONA = ?");
            colonne_ = {p.columnIndex("CODICE_MECCANOGRAFICO"),
                        p.columnIndex("CODICE_MECCANOGRAFICO2"),
                        p.columnIndex("FUNZIONE"),
                        p.columnIndex("DATA_ASSUNZIONE"),
                        p.columnIndex("SCAD_CONTRATTO"),
                        p.columnIndex("Turnista"),
                        p.columnIndex("PartTime"),
                        p.columnIndex("AccantonamentoStraordinario"),
                        p.columnIndex("AZIENDA")};
        }
        return *presenze_;
    }

    // A column the row must have; a database without it is refused when a
    // person's row is read.
    static int obbligatoria(const db::Statement& p, int i, std::string_view colonna) {
        // Example: a database without a Turnista column gives -1 here. The first person found in
        // ANAG_PRESENZE then fails the whole load, with the statement's SQL in the message. A
        // person without a row never reaches this check.
        if (i < 0)
            throw db::DatabaseError("Errore del database: il campo " + std::string(colonna) +
                                    " manca nel risultato di: " + p.sql());
        return i;
    }

    const db::Database& db_;
    std::optional<db::Statement> presenze_, personali_, aziende_, badge_, importi_;
    ColonnePresenze colonne_{};
};

// Scans every ANAG_PRESENZE row in ID_PERSONA order and returns the first whose trimmed Matricola
// equals the trimmed text. When the searched text parses as an integer, a stored value that parses
// to the same integer also matches, so two spellings of one number, as parseInteger reads them,
// name the same person.
std::optional<std::int64_t> personaDellaMatricola(const db::Database& db,
                                                  std::string_view matricola) {
    std::string_view cercata = text::trim(matricola);
    if (cercata.empty())
        return std::nullopt; // no number names nobody
    auto valore = text::parseInteger(cercata);
    auto r = db.query("SELECT ID_PERSONA, Matricola FROM ANAG_PRESENZE ORDER BY ID_PERSONA");
    while (r.step()) {
        std::string m = trimmed(r, 1);
        if (m == cercata)
            return r.integer(0);
        if (valore) {
            auto v = text::parseInteger(m);
            if (v && *v == *valore)
                return r.integer(0);
        }
    }
    return std::nullopt;
}

// Resolves the Matricola to a person, then reads one text column through the given SQL, which must
// take the person id as its only parameter. An unknown Matricola or a NULL column gives an empty
// string.
std::string colonnaPersonale(const db::Database& db, std::string_view matricola,
                             std::string_view sql) {
    auto persona = personaDellaMatricola(db, matricola);
    if (!persona)
        return {};
    return std::string(text::trim(db.scalarText(sql, {*persona}).value_or("")));
}

// "AAAA-MM-GG", a time may follow.
std::optional<std::chrono::year_month_day> dataIso(std::string_view s) {
    // Only the shape is checked first: at least ten characters, with dashes at positions 4 and 7.
    // Anything after the tenth character is ignored.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    auto anno = text::parseInteger(s.substr(0, 4));
    auto mese = text::parseInteger(s.substr(5, 2));
    auto giorno = text::parseInteger(s.substr(8, 2));
    // Zero or negative months and days are refused before the casts to unsigned. d.ok() then
    // refuses a month above 12 or a 31 in a 30-day month.
    if (!anno || !mese || !giorno || *mese < 1 || *giorno < 1)
        return std::nullopt;
    std::chrono::year_month_day d{std::chrono::year(static_cast<int>(*anno)),
                                  std::chrono::month(static_cast<unsigned>(*mese)),
                                  std::chrono::day(static_cast<unsigned>(*giorno))};
    if (!d.ok())
        return std::nullopt;
    return d;
}

} // namespace

// Takes the month from the fourth and fifth characters and the year from the last four of a
// GG/MM/AAAA date. Example: "15/03/2024" gives month 3, year 2024. Parts that give no positive
// value yield nullopt, which leaves the amounts unread.
std::optional<MeseSpese> MeseDelleSpese(std::string_view dataSpese) {
    MeseSpese m;
    m.mese = static_cast<int>(text::valueOf(text::mid(dataSpese, 4, 2)));
    m.anno = static_cast<int>(text::valueOf(text::right(dataSpese, 4)));
    if (m.mese <= 0 || m.anno <= 0)
        return std::nullopt;
    return m;
}

// Compares rows column by column, and the first difference decides. Column 2, the IDDipendente
// text, compares by its leading integer, so "10" sorts after "9"; every other column compares byte
// by byte. Rows equal in all columns are equivalent, so the set keeps one copy.
bool RigheDipendenti::PerColonne::operator()(const Riga& a, const Riga& b) const {
    // Text compared byte by byte, as the database does; IDDipendente is a number.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i == 2) {
            auto x = text::leadingInteger(a[i]), y = text::leadingInteger(b[i]);
            if (x != y)
                return x < y;
        } else if (int c = a[i].compare(b[i]); c != 0) {
            return c < 0;
        }
    }
    return false;
}

// A row identical to the one added last is skipped before the set lookup. Repeats that are not
// adjacent are dropped by the set itself. prima_ makes the very first row count even when all its
// columns are empty.
void RigheDipendenti::add(std::string_view numeroBadge, std::string_view codiceFiscale,
                          std::int64_t idDipendente, std::string_view codiceMeccano,
                          std::string_view nominativo, std::string_view matricola,
                          std::string_view codiceMeccano2, std::string_view desAzienda,
                          std::string_view livello) {
    const std::string id = std::to_string(idDipendente);
    const std::array<std::string_view, 9> riga = {numeroBadge,    codiceFiscale, id,
                                                  codiceMeccano,  nominativo,    matricola,
                                                  codiceMeccano2, desAzienda,    livello};
    bool uguale = !prima_;
    for (std::size_t i = 0; uguale && i < riga.size(); ++i)
        uguale = riga[i] == ultima_[i];
    if (uguale)
        return;
    for (std::size_t i = 0; i < riga.size(); ++i)
        ultima_[i].assign(riga[i]);
    prima_ = false;
    distinte_.insert(ultima_);
}

// Counts distinct pairs of IDDipendente text and badge, so two column sets that differ only in,
// say, the name still count as one person. The views point into distinte_, which outlives the
// local set.
std::int64_t RigheDipendenti::people() const {
    std::set<std::pair<std::string_view, std::string_view>> coppie;
    for (const Riga& r : distinte_)
        coppie.emplace(r[2], r[0]);
    return static_cast<std::int64_t>(coppie.size());
}

// Walks the rows from fromRow up to the mark and skips rows that are not live.
RigheDipendenti righeDipendenti(const shell::WorkRows& rows, shell::WorkRows::RowId fromRow) {
    using shell::WorkColumn;
    RigheDipendenti righe;
    // The rows keep each distinct set of a person's columns once and point to it:
    // a row of the set before costs a comparison of addresses.
    const shell::WorkEmployee* prima = nullptr;
    for (auto row = fromRow; row < rows.mark(); ++row) {
        if (!rows.live(row))
            continue;
        const shell::WorkEmployee& e = rows.employee(row);
        // Only consecutive rows sharing one employee object are skipped by address. A set that
        // reappears after another goes on to add, which drops it.
        if (&e == prima)
            continue;
        prima = &e;
        righe.add(e.column(WorkColumn::NumeroBadge), e.column(WorkColumn::CodiceFiscale),
                  e.IDDipendente(), e.column(WorkColumn::CodiceMeccano),
                  e.column(WorkColumn::Nominativo), e.column(WorkColumn::Matricola),
                  e.column(WorkColumn::CodiceMeccano2), e.column(WorkColumn::DesAzienda),
                  e.column(WorkColumn::Livello));
    }
    return righe;
}

// Produces one employee per distinct column set, so a person whose columns differ between rows,
// for instance in Livello, appears more than once. The expenses month is parsed once for all of
// them.
std::vector<clsDipendente> CaricaDipendenti(const db::Database& db, const shell::WorkRows& rows,
                                            std::string_view dataSpese) {
    const RigheDipendenti righe = righeDipendenti(rows);
    const auto mese = MeseDelleSpese(dataSpese);
    std::vector<clsDipendente> dipendenti;
    Anagrafica anagrafica(db);
    using Riga = RigheDipendenti::Riga;
    const auto& distinte = righe.rows();
    // Also keeps distinte.begin() below from being read on an empty set.
    if (distinte.empty())
        return dipendenti;
    dipendenti.reserve(distinte.size());
    auto dipendenteDaRiga = [](const Riga& r) {
        clsDipendente d;
        d.NumeroBadge = std::string(text::trim(r[0]));
        d.CodiceFiscale = std::string(text::trim(r[1]));
        d.IDDipendente = text::leadingInteger(r[2]);
        d.CodiceMeccano = std::string(text::trim(r[3]));
        d.Nominativo = std::string(text::trim(r[4]));
        d.Matricola = std::string(text::trim(r[5]));
        d.CodiceMeccano2 = std::string(text::trim(r[6]));
        d.DesAzienda = std::string(text::trim(r[7]));
        d.livello = std::string(text::trim(r[8]));
        return d;
    };

    // The first distinct employee tells which loader serves.
    if (text::leadingInteger(distinte.begin()->at(2)) == 0) {
        // The results file carried no person identifier: find each person by badge.
        for (const Riga& r : distinte) {
            // Taken in the set's order, badge first. The amounts are read even when no person was
            // found for the badge.
            clsDipendente d = dipendenteDaRiga(r);
            if (auto persona = anagrafica.personaDelBadge(d.NumeroBadge)) {
                d.IDPersona = *persona;
                anagrafica.completa(d, CodicePaghe::DaRisultati);
            }
            anagrafica.leggiImporti(d, mese);
            dipendenti.push_back(std::move(d));
        }
        return dipendenti;
    }

    // By name; the other columns (the set's order) only make the order total.
    std::vector<const Riga*> perNome;
    for (const Riga& r : distinte)
        perNome.push_back(&r);
    // The stable sort keeps the set's order among equal Nominativo values, so equal names stay
    // ordered by badge, then fiscal code and so on.
    std::stable_sort(perNome.begin(), perNome.end(),
                     [](const Riga* a, const Riga* b) { return (*a)[4] < (*b)[4]; });
    for (const Riga* r : perNome) {
        clsDipendente d = dipendenteDaRiga(*r);
        // IDDipendente is the person id itself here, so no badge lookup is needed.
        d.IDPersona = d.IDDipendente;
        anagrafica.completa(d, CodicePaghe::DaAnagrafica);
        anagrafica.leggiImporti(d, mese);
        dipendenti.push_back(std::move(d));
    }
    return dipendenti;
}

// Builds its own Anagrafica per call, so each lookup prepares its statements again. An unknown or
// non-numeric badge returns an employee with only the trimmed badge set. Nominativo is joined with
// a space even when both parts are empty.
clsDipendente DipendenteFind1(const db::Database& db, std::string_view numeroBadge) {
    clsDipendente d;
    d.NumeroBadge = std::string(text::trim(numeroBadge));
    Anagrafica anagrafica(db);
    auto persona = anagrafica.personaDelBadge(d.NumeroBadge);
    if (!persona)
        return d;
    d.IDPersona = *persona;
    anagrafica.completa(d, CodicePaghe::DaAnagrafica);
    d.Nominativo = d.cognome + " " + d.Nome;
    return d;
}

// Each of the two name lookups resolves the Matricola on its own, scanning ANAG_PRESENZE each
// time.
std::string DipendenteCognome(const db::Database& db, std::string_view matricola) {
    return colonnaPersonale(db, matricola,
                            "SELECT Cognome FROM ANAG_PERSONALI WHERE ID_PERSONA = ?");
}

std::string DipendenteNome(const db::Database& db, std::string_view matricola) {
    return colonnaPersonale(db, matricola, "SELECT Nome FROM ANAG_PERSONALI WHERE ID_PERSONA = ?");
}

double ImportoNotaDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno) {
    return importiDelMese(db, idPersona, mese, anno).nota;
}

double ImportoTicketDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno) {
    return importiDelMese(db, idPersona, mese, anno).ticket;
}

double ImportoTicketTotDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno) {
    return importiDelMese(db, idPersona, mese, anno).ticketTot;
}

std::int64_t NumeroTicketDelMese(const db::Database& db, std::int64_t idPersona, int mese,
                                 int anno) {
    return importiDelMese(db, idPersona, mese, anno).numeroTicket;
}

// Parses a GG/MM/AA date by fixed positions. It then follows ANAG_CALCOLO to the person's
// timetable group, GRPCAL_PARAMETRI to that group's day profile for the weekday, and DAY_PARAMETRI
// to the profile's daily base. A missing link at any step gives nullopt, while a malformed date
// throws.
std::optional<int> BaseGiornaliera(const db::Database& db, std::int64_t idPersona,
                                   std::string_view dataGGMMAA) {
    using namespace std::chrono;
    auto giorno = text::parseInteger(text::mid(dataGGMMAA, 1, 2));
    auto mese = text::parseInteger(text::mid(dataGGMMAA, 4, 2));
    auto anno = text::parseInteger(text::mid(dataGGMMAA, 7, 2));
    // The length check refuses a date too short to hold the year part. Date::yearOfTwoDigits turns
    // the two-digit year into a full one before d.ok() checks the day.
    bool valida = giorno && mese && anno && *giorno >= 1 && *mese >= 1 && *anno >= 0 &&
                  text::charCount(dataGGMMAA) >= 8;
    year_month_day data{};
    if (valida) {
        data = year_month_day{year(Date::yearOfTwoDigits(static_cast<int>(*anno))),
                              month(static_cast<unsigned>(*mese)),
                              day(static_cast<unsigned>(*giorno))};
        valida = data.ok();
    }
    if (!valida)
        throw std::invalid_argument("Data non valida: \"" + std::string(dataGGMMAA) +
                                    "\" (atteso GG/MM/AA)");

    // The timetable group names one day profile per weekday, Monday first.
    static constexpr std::array<std::string_view, 7> kColonne = {
        "GIORNO_0", "GIORNO_1", "GIORNO_2", "GIORNO_3", "GIORNO_4", "GIORNO_5", "GIORNO_6"};
    // iso_encoding gives 1 for Monday through 7 for Sunday, so subtracting one picks GIORNO_0 for
    // Monday and GIORNO_6 for Sunday. The column name comes from this fixed table because a column
    // cannot be bound as a parameter.
    const auto colonna = kColonne[weekday(sys_days(data)).iso_encoding() - 1];

    auto gruppo = db.scalarInteger("SELECT GRUPPO_ORARIO FROM ANAG_CALCOLO WHERE ID_PERSONA = ?",
                                   {idPersona});
    if (!gruppo)
        return std::nullopt;
    auto profilo = db.scalarInteger("SELECT " + std::string(colonna) +
                                        " FROM GRPCAL_PARAMETRI WHERE GRUPPO_ORARIO = ?",
                                    {*gruppo});
    if (!profilo)
        return std::nullopt;
    auto base = db.scalarInteger(
        "SELECT BASE_GIORNALIERA FROM DAY_PARAMETRI WHERE RIFERIMENTO_GIORNO = ?", {*profilo});
    if (!base)
        return std::nullopt;
    return static_cast<int>(*base);
}

// Finds the first person, by ID_PERSONA, whose trimmed payroll code equals the trimmed code
// regardless of case, and reports whether that person's contract has ended. An unknown code or an
// empty end gives false. An end that is not AAAA-MM-GG throws a DatabaseError naming the code.
bool Licenziato(const db::Database& db, std::string_view codicePaghe,
                std::chrono::year_month_day oggi) {
    std::string codice(text::trim(codicePaghe));
    if (codice.empty())
        return false; // no code names nobody
    // The first person with that code, as a walk through the presences would find.
    auto r = db.query("SELECT SCAD_CONTRATTO FROM ANAG_PRESENZE "
                      "WHERE TRIM(CODICE_MECCANOGRAFICO) = ? COLLATE NOCASE "
                      "ORDER BY ID_PERSONA LIMIT 1",
                      {codice});
    if (!r.step())
        return false;
    std::string scadenza = trimmed(r, 0);
    if (scadenza.empty())
        return false; // open-ended contract
    auto fine = dataIso(scadenza);
    if (!fine)
        throw db::DatabaseError("Scadenza del contratto non valida per il codice paghe " + codice +
                                ": \"" + scadenza + "\" (ANAG_PRESENZE.SCAD_CONTRATTO)");
    // An end equal to oggi already counts as ended.
    return *fine <= oggi;
}

} // namespace quilvarte::engine
