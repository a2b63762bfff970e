#pragma once
// The employees of a conversion: the distinct people of the work table PAGHE,
// completed with their personal, contract and company data from the attendance
// database, and the per-person look-ups that several writers share (expense and
// meal-ticket amounts of a month, daily base of the timetable, dismissal, names).

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "shell/WorkTable.h"

namespace quilvarte::engine {

/// One employee of a conversion. Texts are trimmed; a missing or null value is
/// the empty text, a missing flag or amount is false or 0.
struct clsDipendente {
    /// The attendance person: PAGHE.IDDipendente, or the person of the badge.
    std::int64_t IDPersona = 0;
    /// The person identifier that the employee's PAGHE rows carry; 0 when the
    /// results file carried none, and then the rows are found by NumeroBadge.
    std::int64_t IDDipendente = 0;
    std::string NumeroBadge;
    std::string CodiceFiscale;
    std::string CodiceMeccano; // the employee's code in the payroll program
    std::string CodiceMeccano2;
    std::string Nominativo;
    std::string Matricola;
    std::string DesAzienda;
    std::string livello;
    std::string cognome;
    std::string Nome;
    std::string Funzione;
    std::string DataAssunzione; // as the attendance database holds it (ISO text)
    std::string DataCessazione; // contract end, empty when open-ended
    bool Turnista = false;
    bool PartTime = false;
    bool AccantonamentoStraordinari = false; // overtime set aside
    std::string CodiceProgrammaPaghe;        // the company's code in the payroll program
    std::string filiale;
    std::string CodClientePagheTotali;
    std::int64_t NumeroTicket = 0;
    double ImportoTicketSingolo = 0;
    double ImportoTicketTot = 0;
    double importospesa = 0;
};

/// The employee as a message names them: name and badge.
inline std::string who(const clsDipendente& d) {
    return d.Nominativo + " (badge " + d.NumeroBadge + ")";
}

/// Month and year of the expense amounts.
struct MeseSpese {
    int mese = 0;
    int anno = 0;
};

/// The expense month of the expenses date typed on the main window
/// ("GG/MM/AAAA"): month from characters 4-5, year from the last four. Nothing
/// when either is not above 0, as for the empty text or the empty mask
/// "__/__/____".
std::optional<MeseSpese> MeseDelleSpese(std::string_view dataSpese);

/// The distinct sets of the employee columns of a work table's rows (badge,
/// fiscal code, identifier, payroll codes, name, registration number, company,
/// level), in the order the database sorts them: what the employees are made of.
/// Made from the rows when needed (righeDipendenti), never kept beside them.
class RigheDipendenti {
public:
    using Riga = std::array<std::string, 9>; // in the order of PerColonne below

    /// Adds one row's columns, texts as stored and the identifier as a number. The
    /// rows of an employee come together: a row like the one before costs a comparison.
    void add(std::string_view numeroBadge, std::string_view codiceFiscale,
             std::int64_t idDipendente, std::string_view codiceMeccano, std::string_view nominativo,
             std::string_view matricola, std::string_view codiceMeccano2,
             std::string_view desAzienda, std::string_view livello);
    /// The distinct identifier and badge pairs: the employees a writer walks through.
    std::int64_t people() const;

    struct PerColonne {
        bool operator()(const Riga& a, const Riga& b) const;
    };
    const std::set<Riga, PerColonne>& rows() const { return distinte_; }

private:
    std::set<Riga, PerColonne> distinte_;
    Riga ultima_;
    bool prima_ = true;
};

/// The distinct employee columns of the work table's live rows, those stored from
/// `fromRow` on (every one by default).
RigheDipendenti righeDipendenti(const shell::WorkRows& rows, shell::WorkRows::RowId fromRow = 0);

/// The employees of the work table, each once per distinct set of its PAGHE
/// columns. When the first distinct row (in badge order) carries no person
/// identifier the people are found by badge and the list is in badge order
/// (badges compare as text); otherwise the list is in the order of Nominativo.
/// The month amounts are read for the month of `dataSpese` (see MeseDelleSpese).
/// A missing attendance row leaves its fields empty; a database failure (a
/// missing table or column) throws db::DatabaseError.
std::vector<clsDipendente> CaricaDipendenti(const db::Database& db, const shell::WorkRows& rows,
                                            std::string_view dataSpese);

/// The employee of a badge, from the attendance database alone: the person of
/// the badge with its payroll codes, names, fiscal code, dates, flags and
/// company data; Nominativo is surname, one blank, first name. An unknown badge
/// gives an employee with only NumeroBadge filled.
clsDipendente DipendenteFind1(const db::Database& db, std::string_view numeroBadge);

/// Surname and first name of the person with that employee number (Matricola),
/// empty when there is none. The numbers match as text or, when both are
/// integers, by value ("0000000123" finds "123").
std::string DipendenteCognome(const db::Database& db, std::string_view matricola);
std::string DipendenteNome(const db::Database& db, std::string_view matricola);

/// Expense and meal-ticket amounts of a person in a month (RIMBORSISPESE_TICKET);
/// 0 when the month has no row or the value is null.
double ImportoNotaDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno);
double ImportoTicketDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno);
double ImportoTicketTotDelMese(const db::Database& db, std::int64_t idPersona, int mese, int anno);
std::int64_t NumeroTicketDelMese(const db::Database& db, std::int64_t idPersona, int mese,
                                 int anno);

/// The daily base, in minutes, of the person's timetable on the weekday of
/// `dataGGMMAA` ("GG/MM/AA", century 20). Nothing when the person has no
/// timetable group, the group no day profile for that weekday, or the profile
/// no base. Throws std::invalid_argument for a text that is no real date.
std::optional<int> BaseGiornaliera(const db::Database& db, std::int64_t idPersona,
                                   std::string_view dataGGMMAA);

/// True when the person with that payroll code (CODICE_MECCANOGRAFICO) has a
/// contract end that is not after `oggi`: a contract ending today has ended.
/// False for an unknown or empty code and for an open-ended contract. Throws
/// db::DatabaseError when the contract end is not a date.
bool Licenziato(const db::Database& db, std::string_view codicePaghe,
                std::chrono::year_month_day oggi);

} // namespace quilvarte::engine
