#include "engine/Readers.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "shell/WorkSchema.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

namespace quilvarte::engine {
namespace {

std::string trimmed(const db::Statement& row, int column) {
    return std::string(text::trim(row.textView(column)));
}

// The row columns, then Ordinamento (column 13) to put the rows in import order.
constexpr std::string_view kRowColumns =
    "SELECT NumeroBadge, CodiceFiscale, CodiceMeccano, Nominativo, Codice, Datarisultato, "
    "Dataris, Risultato, Reparto, Matricola, Funzione, Livello, DesAzienda, Ordinamento "
    "FROM PAGHE ";
constexpr int kOrdinamento = 13;

// Where a row falls in ORDER BY Ordinamento: nulls first, then numbers, then texts.
struct ImportOrder {
    int kind = 0;
    double number = 0;
    std::string text;

    explicit ImportOrder(const db::Statement& q) {
        db::Value v = q.value(kOrdinamento);
        if (auto i = std::get_if<std::int64_t>(&v)) {
            kind = 1;
            number = static_cast<double>(*i);
        } else if (auto d = std::get_if<double>(&v)) {
            kind = 1;
            number = *d;
        } else if (auto t = std::get_if<std::string>(&v)) {
            kind = 2;
            text = std::move(*t);
        }
    }
    bool operator<(const ImportOrder& o) const {
        if (kind != o.kind)
            return kind < o.kind;
        return kind == 1 ? number < o.number : text < o.text;
    }
};

std::string yyyymmdd(const Date& d) {
    return text::padLeft(std::to_string(d.year), 4, '0') +
           text::padLeft(std::to_string(d.month), 2, '0') +
           text::padLeft(std::to_string(d.day), 2, '0');
}

std::string ggmmaaaa(const Date& d) {
    return text::padLeft(std::to_string(d.day), 2, '0') +
           text::padLeft(std::to_string(d.month), 2, '0') +
           text::padLeft(std::to_string(d.year), 4, '0');
}

} // namespace

std::string dayText(std::string_view referenceDate, int day) {
    return text::padLeft(std::to_string(day), 2, '0') + "/" +
           std::string(text::mid(referenceDate, 4, 2)) + "/" +
           std::string(text::mid(referenceDate, 7, 2));
}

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

Readers::Readers(const db::Database& db, std::int64_t customer) : db_(db), customer_(customer) {}

db::Statement& Readers::statement(std::optional<db::Statement>& slot, std::string_view sql) {
    if (!slot)
        slot.emplace(db_.prepare(sql));
    return *slot;
}

std::vector<clsFileInput> Readers::rowsOf(db::Statement& q) {
    // The index finds an employee's rows in day order; the import order is made
    // here rather than by a sort in the query, which would copy every row once more.
    std::vector<std::pair<ImportOrder, clsFileInput>> rows;
    bool inOrder = true;
    while (q.step()) {
        clsFileInput r;
        r.NumeroBadge = trimmed(q, 0);
        r.CodiceFiscale = trimmed(q, 1);
        r.CodiceMeccano = trimmed(q, 2);
        r.Nominativo = trimmed(q, 3);
        r.Codice = static_cast<int>(q.integer(4));
        r.Datarisultato = trimmed(q, 5);
        r.Dataris = trimmed(q, 6);
        r.risultato = trimmed(q, 7);
        r.Reparto = trimmed(q, 8);
        r.Matricola = trimmed(q, 9);
        r.Funzione = trimmed(q, 10);
        r.livello = trimmed(q, 11);
        r.DesAzienda = trimmed(q, 12);
        ImportOrder order(q);
        if (!rows.empty() && order < rows.back().first)
            inOrder = false;
        rows.emplace_back(std::move(order), std::move(r));
    }
    if (!inOrder)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<clsFileInput> ordered;
    ordered.reserve(rows.size());
    for (auto& [order, row] : rows)
        ordered.push_back(std::move(row));
    return ordered;
}

std::vector<clsFileInput> Readers::LeggiRigheGiorno(const EmployeeRows& e,
                                                    std::string_view referenceDate, int day) {
    auto& q = statement(day_, std::string(kRowColumns) +
                                  "WHERE IDDipendente = ? AND NumeroBadge = ? AND Dataris = ?");
    q.bindAll({e.IDDipendente, e.NumeroBadge, dayText(referenceDate, day)});
    return rowsOf(q);
}

std::vector<clsFileInput> Readers::LeggiRigheDipendente(const EmployeeRows& e) {
    auto& q = statement(employee_,
                        std::string(kRowColumns) + "WHERE IDDipendente = ? AND NumeroBadge = ?");
    q.bindAll({e.IDDipendente, e.NumeroBadge});
    return rowsOf(q);
}

RigheDelMese Readers::LeggiRigheDelMese(const EmployeeRows& e, std::string_view referenceDate) {
    RigheDelMese days;
    const std::string_view month = text::mid(referenceDate, 4, 5); // "MM/AA"
    for (auto& row : LeggiRigheDipendente(e)) {
        if (text::charCount(row.Dataris) != 8 || text::mid(row.Dataris, 4, 5) != month)
            continue;
        auto day = text::parseInteger(text::left(row.Dataris, 2));
        if (day && *day >= 1 && *day <= 31)
            days[static_cast<std::size_t>(*day)].push_back(std::move(row));
    }
    return days;
}

std::string Readers::RisultatoCodice(const EmployeeRows& e, int variable) {
    auto& q = statement(first_, "SELECT Risultato FROM PAGHE WHERE IDDipendente = ? AND "
                                "NumeroBadge = ? AND Codice = ? ORDER BY Ordinamento LIMIT 1");
    q.bindAll({e.IDDipendente, e.NumeroBadge, std::int64_t{variable}});
    return q.step() ? q.text(0) : std::string();
}

std::string Readers::RisultatoGiornoCodice(const EmployeeRows& e, int variable,
                                           std::string_view referenceDate, int day) {
    auto& q = statement(dayCode_, "SELECT Risultato FROM PAGHE WHERE IDDipendente = ? AND "
                                  "NumeroBadge = ? AND Codice = ? AND Dataris = ? "
                                  "ORDER BY Ordinamento LIMIT 1");
    q.bindAll({e.IDDipendente, e.NumeroBadge, std::int64_t{variable}, dayText(referenceDate, day)});
    return q.step() ? trimmed(q, 0) : std::string();
}

std::string Readers::RisultatoVariabile5(std::string_view matricola) {
    auto& q = statement(variable5_,
                        "SELECT Risultato FROM PAGHE INNER JOIN LISTA_VARIABILI ON "
                        "PAGHE.Codice = LISTA_VARIABILI.VARIABILE WHERE trim(Matricola) = ? AND "
                        "Codice = 5 AND LISTA_VARIABILI.CODICE_NUMERICO_SECONDARIO = 1 "
                        "ORDER BY Ordinamento");
    q.bindAll({std::string(text::trim(matricola))});
    std::string last;
    while (q.step())
        last = q.text(0);
    return last;
}

std::int64_t Readers::ContaRisultati(std::string_view badge, int variable) {
    if (!count_)
        shell::ensurePagheBadgeIndex(db_);
    auto& q = statement(count_, "SELECT count(*) FROM PAGHE WHERE NumeroBadge = ? AND Codice = ?");
    q.bindAll({std::string(badge), std::int64_t{variable}});
    return q.step() ? q.integer(0) : 0;
}

std::int64_t Readers::RisultatoMensile(std::int64_t personId, std::string_view referenceDate,
                                       int variable) {
    auto& q = statement(monthly_, "SELECT RIS_MESE FROM RISULTATI_MENSILI WHERE ID_PERSONA = ? "
                                  "AND NUMERO_VARIABILE = ? AND Year(DATA_FINE_MESE) = ? AND "
                                  "Month(DATA_FINE_MESE) = ? ORDER BY rowid");
    std::int64_t year = 2000 + text::leadingInteger(text::right(referenceDate, 2));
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
    std::string wanted = text::padLeft(text::trim(payrollCode), 10, '0');
    std::optional<std::int64_t> id;
    while (person.step())
        if (person.text(1) == wanted) {
            id = person.integer(0);
            break;
        }
    person.reset();
    if (!id)
        return {};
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
    if (!holidays_) {
        holidays_.emplace();
        auto q = db_.query("SELECT DATA_FESTIVITA FROM FESTIVITA");
        while (q.step())
            if (auto d = isoDate(q.text(0)))
                holidays_->insert(*d);
    }
    return holidays_->count(date) > 0;
}

} // namespace quilvarte::engine
