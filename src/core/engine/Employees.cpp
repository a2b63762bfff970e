#include "engine/Employees.h"

#include <array>
#include <stdexcept>

#include "text/Numbers.h"
#include "text/Utf8.h"

namespace quilvarte::engine {
namespace {

std::string trimmed(const db::Statement& row, int column) {
    return std::string(text::trim(row.text(column)));
}
std::string trimmed(const db::Statement& row, std::string_view column) {
    return std::string(text::trim(row.text(column)));
}

// The columns of the distinct employee query, in the order both loaders select them.
constexpr std::string_view kColonneDipendente =
    "NumeroBadge, CodiceFiscale, IDDipendente, CodiceMeccano, Nominativo, Matricola, "
    "CodiceMeccano2, DesAzienda, Livello";

clsDipendente dipendenteDaPaghe(const db::Statement& row) {
    clsDipendente d;
    d.NumeroBadge = trimmed(row, 0);
    d.CodiceFiscale = trimmed(row, 1);
    d.IDDipendente = row.integer(2);
    d.CodiceMeccano = trimmed(row, 3);
    d.Nominativo = trimmed(row, 4);
    d.Matricola = trimmed(row, 5);
    d.CodiceMeccano2 = trimmed(row, 6);
    d.DesAzienda = trimmed(row, 7);
    d.livello = trimmed(row, 8);
    return d;
}

// Whose payroll code the employee keeps: the attendance database's, or the one
// of the results file (an employee found by badge keeps the exported code).
enum class CodicePaghe { DaAnagrafica, DaRisultati };

// Fills the employee of person d.IDPersona from the attendance tables. A table
// without the person's row leaves its fields as they are.
void completaDaAnagrafica(const db::Database& db, clsDipendente& d, CodicePaghe codice) {
    std::optional<std::string> azienda;
    {
        // SELECT *: the contract end falls back to the hiring date where a
        // database has no SCAD_CONTRATTO column.
        auto p = db.query("SELECT * FROM ANAG_PRESENZE WHERE ID_PERSONA = ?", {d.IDPersona});
        if (p.step()) {
            if (codice == CodicePaghe::DaAnagrafica)
                d.CodiceMeccano = trimmed(p, "CODICE_MECCANOGRAFICO");
            d.CodiceMeccano2 = trimmed(p, "CODICE_MECCANOGRAFICO2");
            d.Funzione = trimmed(p, "FUNZIONE");
            d.DataAssunzione = trimmed(p, "DATA_ASSUNZIONE");
            int scadenza = p.columnIndex("SCAD_CONTRATTO");
            d.DataCessazione = scadenza >= 0 ? trimmed(p, scadenza) : d.DataAssunzione;
            // The product stores a set flag as -1 or 1.
            d.Turnista = p.integer("Turnista") != 0;
            d.PartTime = p.integer("PartTime") != 0;
            d.AccantonamentoStraordinari = p.integer("AccantonamentoStraordinario") != 0;
            azienda = trimmed(p, "AZIENDA");
        }
    }
    {
        auto p = db.query("SELECT Cognome, Nome, CODICE_FISCALE FROM ANAG_PERSONALI "
                          "WHERE ID_PERSONA = ?",
                          {d.IDPersona});
        if (p.step()) {
            d.cognome = trimmed(p, 0);
            d.Nome = trimmed(p, 1);
            d.CodiceFiscale = trimmed(p, 2);
        }
    }
    if (azienda) {
        auto a = db.query("SELECT CodiceProgrammaPaghe, Filiale, CodClientePagheTotali "
                          "FROM AZIENDA WHERE AZIENDA = ? COLLATE NOCASE",
                          {*azienda});
        if (a.step()) {
            d.CodiceProgrammaPaghe = trimmed(a, 0);
            d.filiale = trimmed(a, 1);
            d.CodClientePagheTotali = trimmed(a, 2);
        }
    }
}

// The person of a badge (ANAG_COMUNICAZIONE); nothing for an unknown badge or
// one that is not a number (the "risultati.ini" layout keeps a payroll code there).
std::optional<std::int64_t> personaDelBadge(const db::Database& db, std::string_view badge) {
    auto numero = text::parseInteger(badge);
    if (!numero)
        return std::nullopt;
    return db.scalarInteger("SELECT ID_PERSONA FROM ANAG_COMUNICAZIONE WHERE NUMERO_BADGE = ?",
                            {*numero});
}

struct ImportiMese {
    double nota = 0;
    double ticket = 0;
    double ticketTot = 0;
    std::int64_t numeroTicket = 0;
};

ImportiMese importiDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno) {
    ImportiMese importi;
    auto r = db.query("SELECT IMPORTONOTA, IMPORTOTICKET, IMPORTOTICKETTOT, NTICKET "
                      "FROM RIMBORSISPESE_TICKET WHERE ID_PERSONA = ? AND MESE = ? AND ANNO = ?",
                      {idPersona, std::int64_t{mese}, std::int64_t{anno}});
    if (r.step()) {
        // A null amount reads as 0.
        importi.nota = r.real(0);
        importi.ticket = r.real(1);
        importi.ticketTot = r.real(2);
        importi.numeroTicket = r.integer(3);
    }
    return importi;
}

void leggiImporti(const db::Database& db, clsDipendente& d, const std::optional<MeseSpese>& m) {
    if (!m)
        return;
    ImportiMese importi = importiDelMese(db, d.IDPersona, m->mese, m->anno);
    d.importospesa = importi.nota;
    d.ImportoTicketSingolo = importi.ticket;
    d.ImportoTicketTot = importi.ticketTot;
    d.NumeroTicket = importi.numeroTicket;
}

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

std::string colonnaPersonale(const db::Database& db, std::string_view matricola,
                             std::string_view sql) {
    auto persona = personaDellaMatricola(db, matricola);
    if (!persona)
        return {};
    return std::string(text::trim(db.scalarText(sql, {*persona}).value_or("")));
}

// "AAAA-MM-GG", a time may follow.
std::optional<std::chrono::year_month_day> dataIso(std::string_view s) {
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    auto anno = text::parseInteger(s.substr(0, 4));
    auto mese = text::parseInteger(s.substr(5, 2));
    auto giorno = text::parseInteger(s.substr(8, 2));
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

std::optional<MeseSpese> MeseDelleSpese(std::string_view dataSpese) {
    MeseSpese m;
    m.mese = static_cast<int>(text::valueOf(text::mid(dataSpese, 4, 2)));
    m.anno = static_cast<int>(text::valueOf(text::right(dataSpese, 4)));
    if (m.mese <= 0 || m.anno <= 0)
        return std::nullopt;
    return m;
}

std::vector<clsDipendente> CaricaDipendenti(const db::Database& db, std::string_view dataSpese) {
    const auto mese = MeseDelleSpese(dataSpese);
    std::vector<clsDipendente> dipendenti;

    // DISTINCT over these columns, in the order the distinct rows come in.
    auto perBadge = db.query("SELECT DISTINCT " + std::string(kColonneDipendente) +
                             " FROM PAGHE ORDER BY " + std::string(kColonneDipendente));
    if (!perBadge.step())
        return dipendenti;

    if (perBadge.integer(2) == 0) {
        // The results file carried no person identifier: find each person by badge.
        do {
            clsDipendente d = dipendenteDaPaghe(perBadge);
            if (auto persona = personaDelBadge(db, d.NumeroBadge)) {
                d.IDPersona = *persona;
                completaDaAnagrafica(db, d, CodicePaghe::DaRisultati);
            }
            leggiImporti(db, d, mese);
            dipendenti.push_back(std::move(d));
        } while (perBadge.step());
        return dipendenti;
    }

    // By name; the other columns only make the order total.
    auto perNome = db.query("SELECT DISTINCT " + std::string(kColonneDipendente) +
                            " FROM PAGHE ORDER BY Nominativo, " + std::string(kColonneDipendente));
    while (perNome.step()) {
        clsDipendente d = dipendenteDaPaghe(perNome);
        d.IDPersona = d.IDDipendente;
        completaDaAnagrafica(db, d, CodicePaghe::DaAnagrafica);
        leggiImporti(db, d, mese);
        dipendenti.push_back(std::move(d));
    }
    return dipendenti;
}

clsDipendente DipendenteFind1(const db::Database& db, std::string_view numeroBadge) {
    clsDipendente d;
    d.NumeroBadge = std::string(text::trim(numeroBadge));
    auto persona = personaDelBadge(db, d.NumeroBadge);
    if (!persona)
        return d;
    d.IDPersona = *persona;
    completaDaAnagrafica(db, d, CodicePaghe::DaAnagrafica);
    d.Nominativo = d.cognome + " " + d.Nome;
    return d;
}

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

std::optional<int> BaseGiornaliera(const db::Database& db, std::int64_t idPersona,
                                   std::string_view dataGGMMAA) {
    using namespace std::chrono;
    auto giorno = text::parseInteger(text::mid(dataGGMMAA, 1, 2));
    auto mese = text::parseInteger(text::mid(dataGGMMAA, 4, 2));
    auto anno = text::parseInteger(text::mid(dataGGMMAA, 7, 2));
    bool valida = giorno && mese && anno && *giorno >= 1 && *mese >= 1 && *anno >= 0 &&
                  text::charCount(dataGGMMAA) >= 8;
    year_month_day data{};
    if (valida) {
        data = year_month_day{year(2000 + static_cast<int>(*anno)),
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
    return *fine <= oggi;
}

} // namespace quilvarte::engine
