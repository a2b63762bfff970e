#include "engine/InputLayout.h"

#include "text/Numbers.h"
#include "text/Utf8.h"

#include <algorithm>
#include <vector>

namespace quilvarte::engine {
namespace {

using text::mid;

// Cuts fields by character position. A line of plain ASCII (nearly every export)
// cuts by byte; otherwise the byte offset of every character is found once.
class FieldCutter {
public:
    explicit FieldCutter(std::string_view line) : line_(line) {
        ascii_ = std::all_of(line.begin(), line.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii_) {
            offsets_.reserve(line.size() + 1);
            for (std::size_t i = 0; i < line.size(); ++i)
                if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
                    offsets_.push_back(i);
            offsets_.push_back(line.size());
        }
    }
    std::size_t length() const { return ascii_ ? line_.size() : offsets_.size() - 1; }
    /// Characters pos (from 1) to pos + width - 1, as many as the line has.
    std::string_view operator()(std::size_t pos, std::size_t width) const {
        std::size_t n = length();
        std::size_t first = std::min(pos - 1, n), last = std::min(pos - 1 + width, n);
        if (ascii_)
            return line_.substr(first, last - first);
        return line_.substr(offsets_[first], offsets_[last] - offsets_[first]);
    }

private:
    std::string_view line_;
    bool ascii_ = true;
    std::vector<std::size_t> offsets_;
};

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
    const FieldCutter cut(line);
    std::string badge(cut(1, 5));
    auto badgeNumber = text::parseInteger(badge);
    if (!badgeNumber)
        throw LineFieldError("NumeroBadge", "\"" + badge + "\" non è un numero");
    r.NumeroBadge = std::to_string(*badgeNumber);
    r.CodiceFiscale = cut(6, 16);
    r.CodiceMeccano = cut(22, 10);
    r.Nominativo = cut(32, 40);
    r.Codice = variableNumber(cut(72, 3));
    r.Datarisultato = cut(75, 8);
    r.risultato = cut(83, 6);
    r.Reparto = cut(89, 20);
    r.Matricola = cut(109, 10);
    r.Funzione = cut(119, 20);
    r.livello = cut(139, 10);
    r.DesAzienda = cut(149, 50);
    const std::size_t length = cut.length();
    const std::size_t shift = static_cast<std::size_t>(s);
    if (length >= 195 - shift)
        r.CodiceMeccano2 = cut(195 - shift, 20);
    if (length > 215 - shift) {
        std::string id(cut(215 - shift, 5));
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
    const FieldCutter cut(line);
    r.CodiceMeccano = cut(1, 10);
    r.Nominativo = cut(11, 40);
    r.Codice = variableNumber(cut(51, 3));
    r.Dataris = cut(54, 8);
    r.risultato = cut(62, 6);
    r.Reparto = cut(68, 20);
    r.Matricola = cut(88, 10);
    r.Funzione = cut(98, 20);
    const std::size_t length = cut.length();
    if (length < 118) {
        r.livello = "  ";
        r.DesAzienda = std::string(50, ' ');
    } else {
        r.livello = cut(118, 2);
        r.DesAzienda = cut(120, 50);
    }
    if (length >= 174)
        r.CodiceMeccano2 = cut(174, 20);
    r.NumeroBadge = std::string(text::trim(r.CodiceMeccano));
    return r;
}

} // namespace quilvarte::engine
