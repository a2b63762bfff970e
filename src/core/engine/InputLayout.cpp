#include "engine/InputLayout.h"

#include "engine/InputValidation.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quilvarte::engine {
namespace {

using text::mid;

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts fields by character position. A line of plain ASCII cuts by byte. In
// other lines the few bytes that continue a character are noted, and the byte
// of a character is its number shifted by those that come before it: no table
// of offsets is built for every line of files of millions of lines.
class FieldCutter {
public:
    explicit FieldCutter(std::string_view line) : line_(line) {
        std::size_t i = 0;
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + i, 8);
            if (word & 0x8080808080808080ull)
                noteContinuations(i, i + 8);
        }
        noteContinuations(i, line.size());
        length_ = line.size() - continuations_.size();
    }
    std::size_t length() const { return length_; }
    /// Characters pos (from 1) to pos + width - 1, as many as the line has.
    std::string_view operator()(std::size_t pos, std::size_t width) const {
        std::size_t first = std::min(pos - 1, length_), last = std::min(pos - 1 + width, length_);
        std::size_t from = byteOf(first);
        return line_.substr(from, byteOf(last) - from);
    }
    /// The same with a blank for each character past the end of the line: the
    /// export pads its text fields, and a line written without its last blanks
    /// gives the texts of the same line written whole.
    void padded(std::string& into, std::size_t pos, std::size_t width) const {
        into = (*this)(pos, width);
        const std::size_t have = std::min(pos - 1 + width, length_) - std::min(pos - 1, length_);
        into.append(width - have, ' ');
    }

private:
    void noteContinuations(std::size_t from, std::size_t to) {
        for (std::size_t j = from; j < to; ++j)
            if (continuationByte(line_[j]))
                continuations_.push_back(j);
    }
    // The byte where character n (from 0) starts; the line's size for n = length().
    std::size_t byteOf(std::size_t n) const {
        std::size_t b = n;
        for (std::size_t c : continuations_) {
            if (c > b)
                break;
            ++b;
        }
        return b;
    }

    std::string_view line_;
    std::size_t length_ = 0;
    std::vector<std::size_t> continuations_; // ascending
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

namespace {

bool digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool calendarDay(int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

bool hasResultsLayout(const ParsedLine& row, bool risultatiLayout) {
    if (row.Codice <= 0)
        return false;
    if (risultatiLayout) {
        const std::string_view d = row.Dataris; // "GG/MM/AA"
        return d.size() == 8 && d[2] == '/' && d[5] == '/' && digits(d.substr(0, 2)) &&
               digits(d.substr(3, 2)) && digits(d.substr(6, 2)) &&
               calendarDay(std::stoi(std::string(d.substr(3, 2))),
                           std::stoi(std::string(d.substr(0, 2))));
    }
    const std::string_view d = row.Datarisultato; // "AAAAMMGG"
    return d.size() == 8 && digits(d) &&
           calendarDay(std::stoi(std::string(d.substr(4, 2))),
                       std::stoi(std::string(d.substr(6, 2))));
}

std::string datarisFromDatarisultato(std::string_view d) {
    return std::string(mid(d, 7, 2)) + "/" + std::string(mid(d, 5, 2)) + "/" +
           std::string(mid(d, 3, 2));
}

ParsedLine parseStandardLine(std::string_view line, int shift) {
    ParsedLine r;
    parseStandardLine(line, shift, r);
    return r;
}

void parseStandardLine(std::string_view line, int s, ParsedLine& r) {
    r.CodiceMeccano2.clear();
    r.IDDipendente = 0;
    const FieldCutter cut(line);
    const std::size_t shift = static_cast<std::size_t>(s);
    if (auto problem = standardLengthProblem(cut.length(), s, cut(215 - shift, 5)))
        throw LineError(*problem);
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
    cut.padded(r.DesAzienda, 149, 50);
    if (auto problem = datarisultatoProblem(r.Datarisultato))
        throw LineError(*problem);
    const std::size_t length = cut.length();
    if (length >= 195 - shift)
        cut.padded(r.CodiceMeccano2, 195 - shift, 20);
    if (length > 215 - shift) {
        std::string id(cut(215 - shift, 5));
        if (!text::trim(id).empty()) {
            auto value = text::parseInteger(id);
            if (!value)
                throw LineFieldError("IDDipendente", "\"" + id + "\" non è un numero");
            // 0 says the line names nobody; below it, no person has that number.
            if (*value < 0)
                throw LineFieldError("IDDipendente",
                                     "\"" + id + "\" non è il numero di una persona");
            r.IDDipendente = *value;
        }
    }
    r.Dataris = datarisFromDatarisultato(r.Datarisultato);
}

ParsedLine parseRisultatiLine(std::string_view line) {
    ParsedLine r;
    const FieldCutter cut(line);
    if (auto problem = risultatiLengthProblem(cut.length()))
        throw LineError(*problem);
    r.CodiceMeccano = cut(1, 10);
    r.Nominativo = cut(11, 40);
    r.Codice = variableNumber(cut(51, 3));
    r.Dataris = cut(54, 8);
    if (auto problem = datarisProblem(r.Dataris))
        throw LineError(*problem);
    r.risultato = cut(62, 6);
    r.Reparto = cut(68, 20);
    r.Matricola = cut(88, 10);
    r.Funzione = cut(98, 20);
    const std::size_t length = cut.length();
    if (length < 118) {
        r.livello = "  ";
        r.DesAzienda = std::string(50, ' ');
    } else {
        cut.padded(r.livello, 118, 2);
        cut.padded(r.DesAzienda, 120, 50);
    }
    if (length >= 174)
        cut.padded(r.CodiceMeccano2, 174, 20);
    r.NumeroBadge = std::string(text::trim(r.CodiceMeccano));
    return r;
}

} // namespace quilvarte::engine
