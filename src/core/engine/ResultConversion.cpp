#include "engine/ResultConversion.h"

#include "engine/Formatting.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quilvarte::engine {
namespace {

enum class Modo {
    DaOreAOre,
    DaGiorniAGiorni,
    DaGiorniAGiorniLul,
    DaGiorniAOre,
    DaOreAGiorni,
    DaOreAGiorniArrotondato, // "DaOreAGiorniTot", "DaOreAGiorniLul"
    DaMinutiAOreLul,
    SenzaDuePunti, // "3.2", "32"
    UltimeQuattro, // "22"
    DalSecondo,    // "2.2"
    SoloZeri       // any other text
};

Modo modoDi(std::string_view m) {
    switch (m.size()) {
    case 2:
        if (m == "32")
            return Modo::SenzaDuePunti;
        return m == "22" ? Modo::UltimeQuattro : Modo::SoloZeri;
    case 3:
        if (m == "3.2")
            return Modo::SenzaDuePunti;
        return m == "2.2" ? Modo::DalSecondo : Modo::SoloZeri;
    default:
        break;
    }
    if (m == "DaOreAOre" || m == "DaOreAOreLul")
        return Modo::DaOreAOre;
    if (m == "DaGiorniAGiorni")
        return Modo::DaGiorniAGiorni;
    if (m == "DaGiorniAGiorniLul")
        return Modo::DaGiorniAGiorniLul;
    if (m == "DaGiorniAOre")
        return Modo::DaGiorniAOre;
    if (m == "DaOreAGiorni")
        return Modo::DaOreAGiorni;
    if (m == "DaOreAGiorniTot" || m == "DaOreAGiorniLul")
        return Modo::DaOreAGiorniArrotondato;
    if (m == "DaMinutiAOreLul")
        return Modo::DaMinutiAOreLul;
    return Modo::SoloZeri;
}

} // namespace

bool modeNeedsHoursPerDay(std::string_view mode) {
    const Modo m = modoDi(text::trim(mode));
    return m == Modo::DaOreAGiorni || m == Modo::DaOreAGiorniArrotondato;
}

namespace {

// The number a text begins with, rounded half to even. Values beyond any
// quantity of hours or days are refused rather than wrapped.
std::int64_t interoDi(std::string_view s) {
    const double v = text::valueOf(s);
    if (!(std::fabs(v) < 1e15))
        throw ErroreConversione("Valore fuori misura nel risultato: \"" + std::string(s) + "\"");
    return text::roundHalfEven(v);
}

// The decimal digits as written: the run of digits the text begins with
// (after blanks), leading zeros kept, so "05" minutes stay "05".
std::string_view cifreDecimali(std::string_view s) {
    s = text::trimLeft(s);
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9')
        ++n;
    return s.substr(0, n);
}

// Whole part and decimal digits of a result.
struct Parti {
    std::int64_t intero = 0;
    std::string_view decimali;
};

// The fixed fields: |whole| zero-filled to intDigits (cut on the left), the
// separator, the decimal digits padded with zeros to decDigits and cut there.
std::string componi(const Parti& p, std::size_t intDigits, std::size_t decDigits,
                    std::string_view separator) {
    std::array<char, 24> buffer;
    auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::llabs(p.intero));
    std::string_view whole(buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data()));

    std::string out;
    out.reserve(intDigits + separator.size() + decDigits);
    if (whole.size() >= intDigits) {
        out.append(whole.substr(whole.size() - intDigits));
    } else {
        out.append(intDigits - whole.size(), '0');
        out.append(whole);
    }
    out.append(separator);
    std::string_view dec = p.decimali.substr(0, std::min(decDigits, p.decimali.size()));
    out.append(dec);
    out.append(decDigits - dec.size(), '0');
    return out;
}

// Digits either side of the first point; without a point the whole value is
// the whole part.
Parti divisoAlPunto(std::string_view r) {
    std::size_t point = r.find('.');
    if (point == std::string_view::npos)
        return {interoDi(r), {}};
    return {interoDi(r.substr(0, point)), cifreDecimali(r.substr(point + 1))};
}

std::string conZeri(std::string_view body, std::size_t intDigits, std::size_t decDigits) {
    std::string out;
    out.reserve(intDigits + body.size() + decDigits);
    out.append(intDigits, '0');
    out.append(body);
    out.append(decDigits, '0');
    return out;
}

std::string senzaDuePunti(std::string_view r) {
    std::string out;
    out.reserve(r.size());
    for (char c : r)
        if (c != ':')
            out += c;
    return out;
}

std::string interoInTesto(std::int64_t v) {
    std::array<char, 24> buffer;
    auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    return std::string(buffer.data(), r.ptr);
}

std::int64_t oreGiornaliereValide(std::optional<double> basecalcFerie) {
    const std::int64_t hours = OreGiornaliere(basecalcFerie);
    if (hours <= 0)
        throw OreGiornaliereNonValide(hours);
    return hours;
}

// The value a mode reads: with `centesimal`, the "hhh:mm" value as hours and
// hundredths (kept in `owned`), else the value itself.
std::string_view lettoDalModo(std::string_view value, bool centesimal, std::string& owned) {
    if (!centesimal)
        return value;
    owned = OreCentesimali(value, "");
    return owned;
}

// The whole part and the decimals of the modes that read them by position and
// place them as they are; nothing for the modes that divide the whole value or
// write digits only.
std::optional<Parti> partiDelModo(Modo modo, std::string_view r,
                                  std::optional<double> basecalcFerie) {
    switch (modo) {
    case Modo::DaOreAOre:
        return Parti{interoDi(text::left(r, 3)), cifreDecimali(text::right(r, 2))};
    case Modo::DaGiorniAGiorni:
    case Modo::DaGiorniAOre:
        return divisoAlPunto(r);
    case Modo::DaGiorniAGiorniLul:
        return Parti{interoDi(text::right(r, 2)), {}};
    case Modo::DaOreAGiorniArrotondato: {
        Parti p = r.find('.') == std::string_view::npos ? Parti{interoDi(text::left(r, 3)), {}}
                                                        : divisoAlPunto(r);
        p.intero = text::roundHalfEven(static_cast<double>(p.intero) /
                                       static_cast<double>(oreGiornaliereValide(basecalcFerie)));
        return p;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

OreGiornaliereNonValide::OreGiornaliereNonValide(std::int64_t hours)
    : ErroreConversione("Ore giornaliere non valide (" + std::to_string(hours) +
                        ") nei dati di calcolo: impossibile convertire le ore in giorni"),
      hours_(hours) {}

std::int64_t OreGiornaliere(std::optional<double> basecalcFerie) {
    if (!basecalcFerie)
        return 8;
    if (!(std::fabs(*basecalcFerie) < 1e9))
        throw ErroreConversione("Ore giornaliere fuori misura nei dati di calcolo");
    return text::roundHalfEven(*basecalcFerie);
}

std::string OreCentesimali(std::string_view value, std::string_view separator) {
    // "008:30" becomes "00830": the separator between hours and minutes drops
    // out. Only a value of fewer than three characters needs the joined text.
    std::string_view hours = text::left(value, 3);
    std::string_view lastTwo = text::right(value, 2);
    std::string joined;
    if (text::charCount(hours) < 3) {
        joined.append(hours).append(lastTwo);
        hours = text::left(joined, 3);
        lastTwo = text::right(joined, 2);
    }
    const std::int64_t minutes = interoDi(lastTwo);
    const std::int64_t hundredths = minutes * 10 / 6;

    std::array<char, 24> buffer;
    auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), 1000 + hundredths);
    std::string_view digits(buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data()));

    std::string out(hours);
    out.append(separator);
    out.append(digits.substr(digits.size() - 2));
    return out;
}

std::string ConvertiRisultato(std::string_view mode, std::string_view value, bool centesimal,
                              std::size_t intDigits, std::size_t decDigits,
                              std::string_view separator, std::optional<double> basecalcFerie) {
    std::string centesimi;
    const std::string_view r = lettoDalModo(value, centesimal, centesimi);
    const bool senzaLarghezze = intDigits == 0 && decDigits == 0;

    const Modo modo = modoDi(text::trim(mode));
    if (modo == Modo::DaGiorniAOre && senzaLarghezze)
        return interoInTesto(divisoAlPunto(r).intero);
    if (auto parti = partiDelModo(modo, r, basecalcFerie))
        return componi(*parti, intDigits, decDigits, separator);

    switch (modo) {
    case Modo::DaOreAGiorni: {
        if (senzaLarghezze) {
            // The whole value is divided, decimals included: "16.5" hours at 8
            // a day are 2,0625 days.
            return NumeroInTesto(text::valueOf(r) / oreGiornaliereValide(basecalcFerie), ',');
        }
        // With widths the digits are only placed, not divided; a value without
        // a point counts as decimals.
        if (r.find('.') == std::string_view::npos)
            return componi({0, cifreDecimali(r)}, intDigits, decDigits, separator);
        return componi(divisoAlPunto(r), intDigits, decDigits, separator);
    }

    case Modo::DaMinutiAOreLul: {
        const std::int64_t minutes = interoDi(r);
        if (senzaLarghezze)
            return NumeroInTesto(static_cast<double>(minutes) / 60.0, ',');
        // The first two decimals of minutes / 60, truncated: 1025 minutes are
        // 17,0833... hours, so 17 and "08".
        std::array<char, 4> hundredths;
        const std::int64_t h = std::llabs(minutes % 60) * 100 / 60;
        hundredths[0] = static_cast<char>('0' + h / 10);
        hundredths[1] = static_cast<char>('0' + h % 10);
        return componi({minutes / 60, std::string_view(hundredths.data(), 2)}, intDigits, decDigits,
                       separator);
    }

    case Modo::SenzaDuePunti:
        return conZeri(senzaDuePunti(r), intDigits, decDigits);

    case Modo::UltimeQuattro:
        return conZeri(text::mid(senzaDuePunti(r), 2, 5), intDigits, decDigits);

    case Modo::DalSecondo:
        return conZeri(text::mid(r, 2, 5), intDigits, decDigits);

    case Modo::SoloZeri:
    case Modo::DaOreAOre: // placed above, as are the other modes of partiDelModo
    case Modo::DaGiorniAGiorni:
    case Modo::DaGiorniAGiorniLul:
    case Modo::DaGiorniAOre:
    case Modo::DaOreAGiorniArrotondato:
        break;
    }
    return conZeri({}, intDigits, decDigits);
}

std::optional<ModeValue> ValoreDelModo(std::string_view mode, std::string_view value,
                                       bool centesimal, std::optional<double> basecalcFerie) {
    std::string centesimi;
    const std::string_view r = lettoDalModo(value, centesimal, centesimi);
    // A value written in full with a decimal comma, split at the comma.
    auto written = [](const std::string& text) {
        const std::size_t comma = text.find(',');
        std::string whole = text.substr(0, comma);
        if (!whole.empty() && whole[0] == '-')
            whole.erase(0, 1);
        return ModeValue{whole, comma == std::string::npos ? "" : text.substr(comma + 1)};
    };
    const Modo modo = modoDi(text::trim(mode));
    if (modo == Modo::DaOreAGiorni)
        return written(NumeroInTesto(text::valueOf(r) / oreGiornaliereValide(basecalcFerie), ','));
    if (modo == Modo::DaMinutiAOreLul)
        return written(NumeroInTesto(static_cast<double>(interoDi(r)) / 60.0, ','));
    const auto parti = partiDelModo(modo, r, basecalcFerie);
    if (!parti)
        return std::nullopt;
    return ModeValue{interoInTesto(std::llabs(parti->intero)), std::string(parti->decimali)};
}

} // namespace quilvarte::engine
