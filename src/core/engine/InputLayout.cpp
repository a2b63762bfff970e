#include "engine/InputLayout.h"

#include "text/Numbers.h"
#include "text/Utf8.h"

namespace quilvarte::engine {
namespace {

using text::mid;

std::string cut(std::string_view line, std::size_t pos, std::size_t width) {
    return std::string(mid(line, pos, width));
}

// The variable number: the leading numeric value of its three characters.
int variableNumber(std::string_view field) {
    return static_cast<int>(text::leadingInteger(field));
}

} // namespace

int standardLayoutShift(std::int64_t customer, std::string_view program) {
    if (customer == 8436)
        return program == "Paghe OSRA Mensile" || program == "Paghe OSRA Nota Spese" ? 0 : 1;
    if (customer == 21355 || customer == 10304)
        return 1;
    return 0;
}

std::string datarisFromDatarisultato(std::string_view d) {
    return std::string(mid(d, 7, 2)) + "/" + std::string(mid(d, 5, 2)) + "/" +
           std::string(mid(d, 3, 2));
}

ParsedLine parseStandardLine(std::string_view line, int s) {
    ParsedLine r;
    std::string badge = cut(line, 1, 5);
    auto badgeNumber = text::parseInteger(badge);
    if (!badgeNumber)
        throw LineFieldError("NumeroBadge", "\"" + badge + "\" non è un numero");
    r.NumeroBadge = std::to_string(*badgeNumber);
    r.CodiceFiscale = cut(line, 6, 16);
    r.CodiceMeccano = cut(line, 22, 10);
    r.Nominativo = cut(line, 32, 40);
    r.Codice = variableNumber(mid(line, 72, 3));
    r.Datarisultato = cut(line, 75, 8);
    r.risultato = cut(line, 83, 6);
    r.Reparto = cut(line, 89, 20);
    r.Matricola = cut(line, 109, 10);
    r.Funzione = cut(line, 119, 20);
    r.livello = cut(line, 139, 10);
    r.DesAzienda = cut(line, 149, 50);
    const std::size_t length = text::charCount(line);
    const std::size_t shift = static_cast<std::size_t>(s);
    if (length >= 195 - shift)
        r.CodiceMeccano2 = cut(line, 195 - shift, 20);
    if (length > 215 - shift) {
        std::string id = cut(line, 215 - shift, 5);
        if (!text::trim(id).empty()) {
            auto value = text::parseInteger(id);
            if (!value)
                throw LineFieldError("IDDipendente", "\"" + id + "\" non è un numero");
            r.IDDipendente = *value;
        }
    }
    r.Dataris = datarisFromDatarisultato(r.Datarisultato);
    return r;
}

ParsedLine parseRisultatiLine(std::string_view line) {
    ParsedLine r;
    r.CodiceMeccano = cut(line, 1, 10);
    r.Nominativo = cut(line, 11, 40);
    r.Codice = variableNumber(mid(line, 51, 3));
    r.Dataris = cut(line, 54, 8);
    r.risultato = cut(line, 62, 6);
    r.Reparto = cut(line, 68, 20);
    r.Matricola = cut(line, 88, 10);
    r.Funzione = cut(line, 98, 20);
    const std::size_t length = text::charCount(line);
    if (length < 118) {
        r.livello = "  ";
        r.DesAzienda = std::string(50, ' ');
    } else {
        r.livello = cut(line, 118, 2);
        r.DesAzienda = cut(line, 120, 50);
    }
    if (length >= 174)
        r.CodiceMeccano2 = cut(line, 174, 20);
    r.NumeroBadge = std::string(text::trim(r.CodiceMeccano));
    return r;
}

} // namespace quilvarte::engine
