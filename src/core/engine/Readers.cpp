/*
 * Reads an employee's imported rows back from the work rows held in memory, and a few attendance
 * tables through SQL, for the writers. Every per-employee reader starts from rowsInImportOrder,
 * which sorts the employee's row ids by Ordinamento. Then row turns each id into a clsFileInput
 * with its texts trimmed. The SQL readers prepare each statement on first use and keep it in its
 * own slot for later calls. The holiday set is loaded once, on the first EFestivo call.
 */
#include "engine/Readers.h"

#include <algorithm>
#include <utility>

#include "shell/WorkSchema.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

namespace quilvarte::engine {
namespace {

std::string trimmed(const db::Statement& row, int column) {
    return std::string(text::trim(row.textView(column)));
}

std::string trimmed(std::string_view t) {
    return std::string(text::trim(t));
}

// Zero-padded calendar digits without separators, so that texts of the same width compare in date
// order: 3 June 2024 gives "20240603".
std::string yyyymmdd(const Date& d) {
    return text::padLeft(std::to_string(d.year), 4, '0') +
           text::padLeft(std::to_string(d.month), 2, '0') +
           text::padLeft(std::to_string(d.day), 2, '0');
}

// Day first, the form PeriodiGiustificativo writes out: 3 June 2024 gives "03062024".
std::string ggmmaaaa(const Date& d) {
    return text::padLeft(std::to_string(d.day), 2, '0') +
           text::padLeft(std::to_string(d.month), 2, '0') +
           text::padLeft(std::to_string(d.year), 4, '0');
}

} // namespace

// Takes month and year from the reference date "GG/MM/AA": day 3 with reference "15/06/24" gives
// "03/06/24". The day is not checked against the month's length.
std::string dayText(std::string_view referenceDate, int day) {
    return text::padLeft(std::to_string(day), 2, '0') + "/" +
           std::string(text::mid(referenceDate, 4, 2)) + "/" +
           std::string(text::mid(referenceDate, 7, 2));
}

// Only the first ten characters are read, so "2024-06-03 00:00" gives 3 June 2024. A text shorter
// than ten, without dashes at offsets 4 and 7, or naming an impossible day such as "2024-02-30"
// gives nothing.
std::optional<Date> isoDate(std::string_view t) {
    t = text::trim(t);
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    auto y = text::parseInteger(t.substr(0, 4)), m = text::parseInteger(t.substr(5, 2)),
         d = text::parseInteger(t.substr(8, 2));
    if (!y || !m || !d)
        return std::nullopt;
    Date date{static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)};
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Only references to the database and the work rows are kept, so both must outlive this object.
Readers::Readers(const db::Database& db, const shell::WorkRows& work, std::int64_t customer)
    : db_(db), customer_(customer), work_(work) {}

// The text is prepared only when the slot is empty, and a later call with another text still gets
// the first statement. That is why the two absence queries, which differ in one column, use
// separate slots.
db::Statement& Readers::statement(std::optional<db::Statement>& slot, std::string_view sql) {
    if (!slot)
        slot.emplace(db_.prepare(sql));
    return *slot;
}

std::vector<shell::WorkRows::RowId> Readers::rowsInImportOrder(const EmployeeRows& e) {
    const shell::WorkRows& w = work();
    std::vector<shell::WorkRows::RowId> rows;
    const auto person = w.person(e.IDDipendente, e.NumeroBadge);
    if (!person)
        return rows;
    const auto stored = w.rowsOf(*person);
    rows.assign(stored.begin(), stored.end());
    // The import numbers its rows as it stores them; rows stored by SQL may come
    // in any order, or without a number (first, as SQL sorts nulls).
    auto before = [&](shell::WorkRows::RowId a, shell::WorkRows::RowId b) {
        const auto x = w.ordinamento(a), y = w.ordinamento(b);
        // Rows without a number sort first. Numbered rows sort ascending, so numbers {3, none, 1}
        // become {none, 1, 3}.
        return x.has_value() != y.has_value() ? !x.has_value() : x && *x < *y;
    };
    // The sort is skipped when the rows are already in order. Being stable, it keeps the stored
    // order among equal numbers.
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
    return rows;
}

clsFileInput Readers::row(shell::WorkRows::RowId r, const clsFileInput* sameEmployee) {
    const shell::WorkRows& w = work();
    clsFileInput out;
    if (sameEmployee) {
        // This copies every field of the earlier row, including its row fields; the four row
        // fields are overwritten below.
        out = *sameEmployee;
    } else {
        const shell::WorkEmployee& e = w.employee(r);
        out.NumeroBadge = trimmed(e.column(shell::WorkColumn::NumeroBadge));
        out.CodiceFiscale = trimmed(e.column(shell::WorkColumn::CodiceFiscale));
        out.CodiceMeccano = trimmed(e.column(shell::WorkColumn::CodiceMeccano));
        out.Nominativo = trimmed(e.column(shell::WorkColumn::Nominativo));
        out.Reparto = trimmed(e.column(shell::WorkColumn::Reparto));
        out.Matricola = trimmed(e.column(shell::WorkColumn::Matricola));
        out.Funzione = trimmed(e.column(shell::WorkColumn::Funzione));
        out.livello = trimmed(e.column(shell::WorkColumn::Livello));
        out.DesAzienda = trimmed(e.column(shell::WorkColumn::DesAzienda));
    }
    out.Codice = w.codice(r);
    out.Datarisultato = trimmed(w.datarisultato(r));
    out.Dataris = trimmed(w.dataris(r));
    out.risultato = trimmed(w.risultato(r));
    return out;
}

std::vector<clsFileInput> Readers::LeggiRigheGiorno(const EmployeeRows& e,
                                                    std::string_view referenceDate, int day) {
    // Matches the row's date text exactly against "GG/MM/AA" of the day, with no trimming.
    const std::string wanted = dayText(referenceDate, day);
    std::vector<clsFileInput> out;
    for (auto r : rowsInImportOrder(e))
        if (work().dataris(r) == wanted)
            out.push_back(row(r));
    return out;
}

std::vector<clsFileInput> Readers::LeggiRigheDipendente(const EmployeeRows& e) {
    std::vector<clsFileInput> out;
    const auto rows = rowsInImportOrder(e);
    out.reserve(rows.size());
    // A person's rows nearly always carry the same employee columns: they are
    // trimmed once and copied to the following rows.
    const shell::WorkRows& w = work();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows count as the same employee when they point to the same employee object, not when
        // their columns are equal.
        const bool same = i > 0 && &w.employee(rows[i]) == &w.employee(rows[i - 1]);
        out.push_back(row(rows[i], same ? &out.back() : nullptr));
    }
    return out;
}

RigheDelMese Readers::LeggiRigheDelMese(const EmployeeRows& e, std::string_view referenceDate) {
    RigheDelMese days;
    const std::string_view month = text::mid(referenceDate, 4, 5); // "MM/AA"
    for (auto& row : LeggiRigheDipendente(e)) {
        // Only dates of exactly eight characters whose "MM/AA" matches the reference are kept.
        // With reference "30/06/24", a row dated "07/06/24" goes to days[7]. Index 0, and days
        // outside 1 to 31, stay empty.
        if (text::charCount(row.Dataris) != 8 || text::mid(row.Dataris, 4, 5) != month)
            continue;
        auto day = text::parseInteger(text::left(row.Dataris, 2));
        if (day && *day >= 1 && *day <= 31)
            days[static_cast<std::size_t>(*day)].push_back(std::move(row));
    }
    return days;
}

// Returns the first match in import order, its result as stored and not trimmed.
std::string Readers::RisultatoCodice(const EmployeeRows& e, int variable) {
    for (auto r : rowsInImportOrder(e))
        if (work().codice(r) == variable)
            return std::string(work().risultato(r));
    return {};
}

std::string Readers::RisultatoGiornoCodice(const EmployeeRows& e, int variable,
                                           std::string_view referenceDate, int day) {
    const std::string wanted = dayText(referenceDate, day);
    for (auto r : rowsInImportOrder(e))
        if (work().codice(r) == variable && work().dataris(r) == wanted)
            return trimmed(work().risultato(r));
    return {};
}

std::string Readers::RisultatoVariabile5(std::string_view matricola) {
    // Only when variable 5 is a code with the secondary numeric code 1.
    auto& q = statement(variable5_, "SELECT 1 FROM LISTA_VARIABILI WHERE VARIABILE = 5 AND "
                                    "CODICE_NUMERICO_SECONDARIO = 1");
    q.bindAll({});
    // Variable 5 is looked up in the variable list first; without a matching entry the work rows
    // are not scanned.
    const bool counted = q.step();
    q.reset();
    if (!counted)
        return {};
    const shell::WorkRows& w = work();
    const std::string_view wanted = text::trim(matricola);
    std::optional<shell::WorkRows::RowId> last;
    // Scans the rows of every person, not just one employee, comparing trimmed employee numbers.
    for (auto p : w.personsInKeyOrder())
        for (auto r : w.rowsOf(p)) {
            if (w.codice(r) != 5 ||
                text::trim(w.employee(r).column(shell::WorkColumn::Matricola)) != wanted)
                continue;
            // The last in import order; among rows of the same number, the last met.
            if (!last || !(w.ordinamento(r) < w.ordinamento(*last)))
                last = r;
        }
    return last ? std::string(w.risultato(*last)) : std::string();
}

std::int64_t Readers::ContaRisultati(std::string_view badge, int variable) {
    const shell::WorkRows& w = work();
    std::int64_t n = 0;
    // Counts the rows of every person that carries the badge.
    for (auto p : w.personsWithBadge(badge))
        for (auto r : w.rowsOf(p))
            n += w.codice(r) == variable ? 1 : 0;
    return n;
}

std::int64_t Readers::RisultatoMensile(std::int64_t personId, std::string_view referenceDate,
                                       int variable) {
    auto& q = statement(monthly_, "SELECT RIS_MESE FROM RISULTATI_MENSILI WHERE ID_PERSONA = ? "
                                  "AND NUMERO_VARIABILE = ? AND Year(DATA_FINE_MESE) = ? AND "
                                  "Month(DATA_FINE_MESE) = ? ORDER BY rowid");
    // The year comes from the reference's last two characters and the month from the "MM" part. If
    // several rows match, the last one by rowid wins.
    std::int64_t year = Date::yearOfTwoDigits(
        static_cast<int>(text::leadingInteger(text::right(referenceDate, 2))));
    std::int64_t month = text::leadingInteger(text::mid(referenceDate, 4, 2));
    q.bindAll({personId, std::int64_t{variable}, year, month});
    std::int64_t last = 0;
    while (q.step())
        last = q.integer(0);
    return last;
}

std::optional<AbsenceOfDay> Readers::absenceOfDay(std::int64_t personId,
                                                  std::string_view referenceDate, int day,
                                                  bool fourthCode) {
    // Day 31 with a June reference fails here and gives nothing.
    auto today = Date::fromText(dayText(referenceDate, day));
    if (!today)
        return std::nullopt; // a day the month does not have
    std::string sql = std::string("SELECT LISTA_VARIABILI.VARIABILE, DATA_INIZIO_GIUST, "
                                  "DATA_FINE_GIUST, ") +
                      (fourthCode ? "CODICE_PAGHE4" : "CODICE_PAGHE3") +
                      " FROM GIUSTIFICATIVI INNER JOIN LISTA_VARIABILI ON "
                      "GIUSTIFICATIVI.CODICE_GIUSTIF = LISTA_VARIABILI.VARIABILE WHERE "
                      "ID_PERSONA = ? AND LISTA_VARIABILI.CODICE_NUMERICO_SECONDARIO = 1 AND "
                      "Year(DATA_INIZIO_GIUST) = ? ORDER BY GIUSTIFICATIVI.rowid";
    auto& q = statement(fourthCode ? absences4_ : absences3_, sql);
    // Only absences starting in the same year as the day are returned. The first one by rowid that
    // covers the day wins.
    q.bindAll({personId, std::int64_t{today->year}});
    while (q.step()) {
        auto start = isoDate(q.text(1));
        if (!start)
            continue;
        // An absence still open has no end date: it covers every later day.
        auto end = isoDate(q.text(2));
        if (*start <= *today && (!end || *today <= *end))
            return AbsenceOfDay{trimmed(q, 3), static_cast<int>(q.integer(0)), *start, end,
                                *today == *start};
    }
    return std::nullopt;
}

std::optional<AbsenceOfDay>
Readers::GiustificativoDelGiorno(std::int64_t personId, std::string_view referenceDate, int day) {
    // Installation 9734 reads the fourth payroll code; every other installation reads the third.
    return absenceOfDay(personId, referenceDate, day, customer_ == 9734);
}

std::optional<AbsenceOfDay> Readers::GiustificativoDelGiornoLul(std::int64_t personId,
                                                                std::string_view referenceDate,
                                                                int day) {
    return absenceOfDay(personId, referenceDate, day, false);
}

std::string Readers::PeriodiGiustificativo(std::string_view payrollCode, int absenceCode,
                                           std::string_view period) {
    auto& person = statement(person_, "SELECT ID_PERSONA, CODICE_MECCANOGRAFICO FROM "
                                      "ANAG_PRESENZE ORDER BY rowid");
    person.bindAll({});
    // Payroll codes are stored as ten zero-padded digits, so "1234" is looked for as "0000001234".
    // The first match by rowid is used.
    std::string wanted = text::padLeft(text::trim(payrollCode), 10, '0');
    std::optional<std::int64_t> id;
    while (person.step())
        if (person.text(1) == wanted) {
            id = person.integer(0);
            break;
        }
    // Resets the statement after the early break, so the next call starts the person scan afresh.
    person.reset();
    if (!id)
        return {};
    // A six-character period "AAAAMM" compares months only; otherwise whole dates are compared.
    const bool wholeMonth = text::charCount(text::trim(period)) == 6;
    const std::string p(text::trim(period));
    auto& q = statement(periods_, "SELECT DATA_INIZIO_GIUST, DATA_FINE_GIUST FROM GIUSTIFICATIVI "
                                  "WHERE ID_PERSONA = ? AND CODICE_GIUSTIF = ? ORDER BY rowid");
    q.bindAll({*id, std::int64_t{absenceCode}});
    std::string out;
    while (q.step()) {
        auto start = isoDate(q.text(0));
        auto end = isoDate(q.text(1));
        if (!start)
            continue;
        // An open absence gets the end "99999999", so any later period falls inside it. The
        // comparisons are between digit texts of the same width.
        std::string from = yyyymmdd(*start), to = end ? yyyymmdd(*end) : "99999999";
        if (wholeMonth) {
            from = from.substr(0, 6);
            to = to.substr(0, 6);
        }
        if (from <= p && p <= to)
            out += ggmmaaaa(*start) + (end ? ggmmaaaa(*end) : std::string(8, ' '));
    }
    return out;
}

bool Readers::EFestivo(const Date& date) {
    // Built on the first call and kept for the object's life. Dates that isoDate cannot read are
    // skipped.
    if (!holidays_) {
        holidays_.emplace();
        auto q = db_.query("SELECT DATA_FESTIVITA FROM FESTIVITA");
        while (q.step())
            if (auto d = isoDate(q.text(0)))
                holidays_->insert(*d);
    }
    return holidays_->count(date) > 0;
}

std::optional<double> Readers::BasecalcFerie(std::int64_t idPersona) {
    // Read once per employee by most writers: the statement is kept.
    auto& q =
        statement(holidayBase_, "SELECT BASECALC_FERIE FROM ANAG_CALCOLO WHERE ID_PERSONA = ?");
    q.bindAll({idPersona});
    std::optional<double> base;
    // Only the first row is read; a missing row or a null column gives nothing.
    if (q.step() && !q.isNull(0))
        base = q.real(0);
    q.reset(); // no read left open on the database
    return base;
}

} // namespace quilvarte::engine
