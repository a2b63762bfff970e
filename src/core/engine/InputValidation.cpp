/*
 * Checks the fields of an exported results line before it is stored: each check gives nothing when
 * the field is fine and otherwise a message in Italian, and only VariableKinds::load throws.
 * VariableKinds::load reads LISTA_VARIABILI, and when asked the layout's modes, into the known
 * variables and those that carry hours. readResult takes that hours flag to decide whether a point
 * separates hours from minutes. The helpers below parse the two shapes a result may take.
 */
#include "engine/InputValidation.h"

#include "db/Database.h"
#include "engine/CodeLookup.h"
#include "engine/Formatting.h"
#include "text/Utf8.h"

#include <stdexcept>

namespace quilvarte::engine {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!isDigit(c))
            return false;
    return true;
}

// Callers pass only texts that allDigits accepted, at most four digits long, so the value stays
// below 10000.
int number(std::string_view digits) {
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// A result in hours: "hhh:mm" or "-hh:mm" with one to three digits of hours (a
// point in place of the colon reads the same), minutes below 60.
struct Hours {
    bool negative = false;
    std::string_view hours, minutes;
    char separator = ':';
};

// Splits at the first colon or point: "-12:30" gives a debit of hours "12" and minutes "30". A
// separator in first place (":30") or after the third character ("1234:00") fails, and minutes
// need exactly two digits, so "8:5" fails. The views point into the caller's text.
std::optional<Hours> readHours(std::string_view r) {
    Hours h;
    if (!r.empty() && r.front() == '-') {
        h.negative = true;
        r.remove_prefix(1);
    }
    const std::size_t sep = r.find_first_of(":.");
    if (sep == std::string_view::npos || sep == 0 || sep > 3)
        return std::nullopt;
    h.hours = r.substr(0, sep);
    h.minutes = r.substr(sep + 1);
    h.separator = r[sep];
    if (!allDigits(h.hours) || h.minutes.size() != 2 || !allDigits(h.minutes) ||
        number(h.minutes) >= 60)
        return std::nullopt;
    return h;
}

// Digits with at most one decimal point: "22", "012.5", ".5", "12.".
bool isDecimal(std::string_view r) {
    // One leading minus is allowed; "-" or "." alone has no digit and fails, as does a second
    // point.
    if (!r.empty() && r.front() == '-')
        r.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : r) {
        if (isDigit(c))
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

} // namespace

bool isHoursMode(std::string_view m) {
    return m == "DaOreAOre" || m == "DaOreAOreLul" || m == "DaOreAGiorni" ||
           m == "DaOreAGiorniTot" || m == "DaOreAGiorniLul" || m == "3.2" || m == "32" ||
           m == "22" || m == "2.2";
}

VariableKinds VariableKinds::load(const db::Database& db, bool layoutTableUsed, int layout) {
    if (!db.hasTable("LISTA_VARIABILI"))
        throw std::runtime_error("Nel database presenze manca la tabella LISTA_VARIABILI: "
                                 "le variabili dei risultati non si possono controllare.");
    VariableKinds k;
    // A variable carries hours when every mode that a writer may apply to it reads
    // hours; a variable without modes, or with a mode of days or minutes, takes any
    // number.
    std::set<int> otherModes;
    // An empty mode says nothing, so a variable with only empty modes takes any number.
    auto note = [&](int v, std::string_view mode) {
        mode = text::trim(mode);
        if (mode.empty())
            return;
        (isHoursMode(mode) ? k.hours_ : otherModes).insert(v);
    };
    // Without both mode fields the query still yields three columns, all modes empty: every listed
    // variable is known and none carries hours.
    const bool modes = db.hasField("LISTA_VARIABILI", "ConversioneRisultato") &&
                       db.hasField("LISTA_VARIABILI", "ConversioneRisultatoTot");
    auto q = db.query(modes ? "SELECT VARIABILE, ConversioneRisultato, ConversioneRisultatoTot "
                              "FROM LISTA_VARIABILI"
                            : "SELECT VARIABILE, '', '' FROM LISTA_VARIABILI");
    while (q.step()) {
        const int v = static_cast<int>(q.integer(0));
        k.known_.insert(v);
        note(v, q.text(1));
        note(v, q.text(2));
    }
    // The layout's rows add modes only; a variable found there alone is never known.
    if (layoutTableUsed && db.hasTable("MATRICE_TRACCIATO_VARIABILE") &&
        db.hasField("MATRICE_TRACCIATO_VARIABILE", "ConversioneRisultato") &&
        db.hasField("MATRICE_TRACCIATO_VARIABILE", "ConversioneRisultatoTot")) {
        auto l = db.query("SELECT IDVariabile, ConversioneRisultato, ConversioneRisultatoTot "
                          "FROM MATRICE_TRACCIATO_VARIABILE WHERE IDTracciato = ?",
                          {std::int64_t{layout}});
        while (l.step()) {
            const int v = static_cast<int>(l.integer(0));
            note(v, l.text(1));
            note(v, l.text(2));
        }
    }
    // Erasing after both tables are read lets a days or minutes mode win whatever the row order:
    // modes "22" and "DaOreAOre" keep a variable in hours, while any one mode outside isHoursMode
    // takes it out.
    for (int v : otherModes)
        k.hours_.erase(v);
    return k;
}

std::optional<std::string> controlCharacterProblem(std::string_view line) {
    const auto at = text::findControlCharacter(line);
    if (!at)
        return std::nullopt;
    return "carattere di controllo (codice " +
           std::to_string(static_cast<unsigned char>(line[*at])) + ") al byte " +
           std::to_string(*at + 1);
}

std::optional<std::string> standardLengthProblem(std::size_t length, int shift,
                                                 std::string_view idPart) {
    const std::size_t s = static_cast<std::size_t>(shift);
    // With shift 0 the limits are 190, 215 and 219: 189 characters are refused; 217 are refused
    // when the two characters from 215 are "12" and pass when they are blank; exactly 215 or 219
    // pass.
    const std::size_t fixed = 190 - s, idFrom = 215 - s, idTo = 219 - s;
    if (length < fixed)
        return "riga troppo corta (" + std::to_string(length) + " caratteri, ne servono almeno " +
               std::to_string(fixed) + ")";
    if (length > idFrom && length < idTo && !text::trim(idPart).empty())
        return "riga tagliata nel numero della persona (" + std::to_string(length) +
               " caratteri: fino a " + std::to_string(idFrom) + " senza il numero, " +
               std::to_string(idTo) + " con il numero)";
    return std::nullopt;
}

std::optional<std::string> risultatiLengthProblem(std::size_t length) {
    if (length < 117)
        return "riga troppo corta (" + std::to_string(length) +
               " caratteri, ne servono almeno 117)";
    return std::nullopt;
}

ResultReading readResult(std::string_view risultato, bool hours) {
    const std::string_view r = text::trim(risultato);
    if (r.empty())
        return {"", "campo Risultato vuoto"};
    const auto h = readHours(r);
    // A colon says hours whatever the variable; a point says so only for a
    // variable of hours, elsewhere it is a decimal point.
    if (h && (hours || h->separator == ':'))
        return {hoursResult(h->negative, number(h->hours) * 60LL + number(h->minutes)),
                std::nullopt};
    // For a variable of hours, a text readHours refused, such as "8:75" or "12", is an error and
    // never a number.
    if (hours)
        return {"", "campo Risultato: " + quoted(r) +
                        " non è un risultato in ore (hhh:mm, minuti sotto 60)"};
    // Any other variable keeps a decimal as trimmed: " 012.5 " gives "012.5", and "008.30" stays
    // "008.30".
    if (r.find(':') == std::string_view::npos && isDecimal(r))
        return {std::string(r), std::nullopt};
    return {"", "campo Risultato: " + quoted(r) + " non è un risultato valido"};
}

// Unlike readResult this takes a point whatever the variable: "8.30" gives 510, "-01:30" gives
// -90.
std::optional<long long> resultMinutes(std::string_view risultato) {
    const auto h = readHours(text::trim(risultato));
    if (!h)
        return std::nullopt;
    const long long minutes = number(h->hours) * 60LL + number(h->minutes);
    return h->negative ? -minutes : minutes;
}

std::optional<std::string> variableProblem(std::string_view field, int variable,
                                           const VariableKinds& kinds) {
    if (!kinds.known(variable))
        return "campo Codice: la variabile " + quoted(field) + " non è nella lista delle variabili";
    return std::nullopt;
}

bool isRealDate(int year, int month, int day) {
    // The year must lie between what Date::yearOfTwoDigits gives for 00 and for 99, so that two
    // year digits name it again; Date::isValid checks month and day.
    return year >= Date::yearOfTwoDigits(0) && year <= Date::yearOfTwoDigits(99) &&
           Date{year, month, day}.isValid();
}

std::optional<std::string> datarisultatoProblem(std::string_view d) {
    // Year, month, day in that order: "20240229" is read as 2024, 2, 29.
    if (d.size() == 8 && allDigits(d) &&
        isRealDate(number(d.substr(0, 4)), number(d.substr(4, 2)), number(d.substr(6, 2))))
        return std::nullopt;
    return "campo Datarisultato: " + quoted(d) + " non è una data AAAAMMGG valida";
}

std::optional<std::string> datarisProblem(std::string_view d) {
    // Day first: "29/02/24" is day 29, month 2 and the year Date::yearOfTwoDigits makes of 24.
    if (d.size() == 8 && d[2] == '/' && d[5] == '/' && allDigits(d.substr(0, 2)) &&
        allDigits(d.substr(3, 2)) && allDigits(d.substr(6, 2)) &&
        isRealDate(Date::yearOfTwoDigits(number(d.substr(6, 2))), number(d.substr(3, 2)),
                   number(d.substr(0, 2))))
        return std::nullopt;
    return "campo Dataris: " + quoted(d) + " non è una data GG/MM/AA valida";
}

bool isRealDateGGMMAAAA(std::string_view d) {
    return d.size() == 10 && d[2] == '/' && d[5] == '/' && allDigits(d.substr(0, 2)) &&
           allDigits(d.substr(3, 2)) && allDigits(d.substr(6, 4)) &&
           isRealDate(number(d.substr(6, 4)), number(d.substr(3, 2)), number(d.substr(0, 2)));
}

} // namespace quilvarte::engine
