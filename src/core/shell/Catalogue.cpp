#include "shell/Catalogue.h"

#include "text/TextFile.h"
#include "text/Utf8.h"

#include <stdexcept>

namespace quilvarte::shell {
namespace {

struct BuiltInEntry {
    const char* name;
    char flag;
};

// Every program name that the writer dispatch and the import know. The six
// programs that have a writer of each style carry "1" here; an installation's
// own catalogue may give them "0".
constexpr BuiltInEntry kBuiltIn[] = {
    {"CRONOS11 Storico1", '0'},
    {"Centro Paghe Libro Unico (orario)", '1'},
    {"Centro Paghe Libro Unico 2 (orario)", '1'},
    {"Centro Paghe Presenze su paghe (trmovpro)", '0'},
    {"DATCO2000 Libro Unico (orario)", '1'},
    {"Esse Paghe", '1'},
    {"Excel Giornaliero", '1'},
    {"Libro C&L EOS", '1'},
    {"Libro C&L-EOS", '1'},
    {"PROVAGENERICO", '1'},
    {"Paghe A.P.System", '0'},
    {"Paghe ANTEX Libro", '1'},
    {"Paghe ANTEX Mensile", '1'},
    {"Paghe API Servizi (VR)", '0'},
    {"Paghe Antex", '0'},
    {"Paghe Automa", '0'},
    {"Paghe Buffetti", '1'},
    {"Paghe CARTO", '1'},
    {"Paghe CDLEuro", '0'},
    {"Paghe CENTRO PAGHE Calendario (Sequenziale)", '1'},
    {"Paghe CL System", '1'},
    {"Paghe CL System Nuovo", '0'},
    {"Paghe CSS Ravenna", '0'},
    {"Paghe CSS e_mens", '0'},
    {"Paghe CSS_ARCPRES", '1'},
    {"Paghe Computer Center (VA)", '0'},
    {"Paghe Consoft", '1'},
    {"Paghe DATA SERVICE", '1'},
    {"Paghe DATA SERVICE FMVORA", '1'},
    {"Paghe DO-BA", '0'},
    {"Paghe DYLOG", '1'},
    {"Paghe Data System", '0'},
    {"Paghe ELMAS", '1'},
    {"Paghe Euroced", '0'},
    {"Paghe FLTOTSEQ", '0'},
    {"Paghe FMVSEP", '1'},
    {"Paghe Forza 3", '1'},
    {"Paghe GERIL", '0'},
    {"Paghe GPSTAR Giornaliera", '1'},
    {"Paghe GPSTAR per Totali", '1'},
    {"Paghe Genesys/2002", '0'},
    {"Paghe Genesys/G.I.C.", '0'},
    {"Paghe Genesys/ServGen.", '0'},
    {"Paghe Gepas 2000.1", '0'},
    {"Paghe GisPaghe", '1'},
    {"Paghe INF.OF", '0'},
    {"Paghe INFOCOM", '1'},
    {"Paghe IPSOA", '0'},
    {"Paghe IPSOA Lul", '1'},
    {"Paghe ISC", '0'},
    {"Paghe Inaz 2.1", '0'},
    {"Paghe Inaz 3.1", '0'},
    {"Paghe Inaz Euro", '0'},
    {"Paghe Inaz Euro EMENS", '0'},
    {"Paghe Inaz Euro EMENS-DATRILEG", '1'},
    {"Paghe Inaz Euro EMENS-DATRILEG-G", '1'},
    {"Paghe Inaz Euro EMENS-DATRILEG-R", '1'},
    {"Paghe Inaz Euro EMENS-DATRILEU", '1'},
    {"Paghe Inaz Euro EMENS-DATRILEV", '1'},
    {"Paghe Inaz Euro St.Belcor", '0'},
    {"Paghe Infoter (Brescia Service)", '0'},
    {"Paghe Infoter (FI)", '0'},
    {"Paghe Infoter New", '0'},
    {"Paghe Infoter Str. Gio.", '0'},
    {"Paghe MTSYS", '0'},
    {"Paghe Nuova Informatica", '0'},
    {"Paghe OMNIA", '0'},
    {"Paghe OSRA", '0'},
    {"Paghe OSRA Libro", '1'},
    {"Paghe OSRA Mensile", '1'},
    {"Paghe OSRA Nota Spese", '1'},
    {"Paghe OSRA Nuova Orsa M.", '0'},
    {"Paghe OSRA Nuovo", '0'},
    {"Paghe OSRA Orvendal", '0'},
    {"Paghe Omnia Competenze", '1'},
    {"Paghe Omnia Giornaliero", '1'},
    {"Paghe Orpes", '0'},
    {"Paghe PAYUP", '1'},
    {"Paghe PagPartout", '0'},
    {"Paghe Payroll UNIEMENS", '1'},
    {"Paghe Payroll-Elab.Mensile PEMINI", '0'},
    {"Paghe Payroll-Libro Unico PELUKI", '1'},
    {"Paghe Rewind", '0'},
    {"Paghe SCT", '0'},
    {"Paghe SCT - STP-WIN", '0'},
    {"Paghe SCT - STP-WIN File Trasferte", '1'},
    {"Paghe SCT - STP-WIN LUL", '1'},
    {"Paghe SCT - STP-WIN Storico1", '0'},
    {"Paghe SCT - STP25", '1'},
    {"Paghe SCT-STP-WIN-6 giust", '0'},
    {"Paghe SIPAG LUL", '1'},
    {"Paghe SIPAG Mensile", '1'},
    {"Paghe SIWEB", '0'},
    {"Paghe SOFTLAB", '1'},
    {"Paghe SPL", '1'},
    {"Paghe Seac-Elab.Cedolino F317", '1'},
    {"Paghe Seac-Libro Unico F3525", '1'},
    {"Paghe Sinfor", '0'},
    {"Paghe SinforDate", '0'},
    {"Paghe Sipag", '0'},
    {"Paghe Sistemi Spa (TO)", '1'},
    {"Paghe Sistemi Spa (TO) Filux", '1'},
    {"Paghe Sistemi Spa (TO) Gandor", '1'},
    {"Paghe Sistemi Spa (TO) Vecchio", '0'},
    {"Paghe Softlab", '0'},
    {"Paghe Studio 5", '0'},
    {"Paghe Studio Centro", '0'},
    {"Paghe Studio Merlak", '1'},
    {"Paghe Talento", '0'},
    {"Paghe Talento Lul", '1'},
    {"Paghe Talento RCU", '1'},
    {"Paghe Talento TPS", '1'},
    {"Paghe Team System", '0'},
    {"Paghe Team System Automa", '0'},
    {"Paghe Team System CEDOL", '0'},
    {"Paghe Team System Geril Libro", '1'},
    {"Paghe Team System Lyra", '1'},
    {"Paghe Team System Presen", '0'},
    {"Paghe Team System RilPre3", '1'},
    {"Paghe Team System RilPre6", '1'},
    {"Paghe TeamSystem Geril Ril.123", '1'},
    {"Paghe Timbasav", '1'},
    {"Paghe Voci Mese Vuskel", '1'},
    {"Paghe WinPaghe", '1'},
    {"Paghe WinWay", '0'},
    {"Paghe ZADIG", '0'},
    {"Paghe ZUCCHETTI", '1'},
    {"Paghe ZUCCHETTI Ord", '1'},
    {"Paghe ZUCCHETTI WEB", '1'},
    {"Paghe ZUCCHETTI XML", '1'},
    {"Paghe Zucchetti", '0'},
    {"Paghe Zucchetti (Altea)", '0'},
    {"Paghe Zucchetti MORSELLO", '0'},
    {"Paghe Zucchetti Magg. Mensili", '0'},
    {"Paghe Zucchetti Nuovo", '0'},
    {"Paghe Zucchetti-CF", '0'},
    {"Paghe Zucchetti-Meccano2", '0'},
    {"Paghe Zucchetti-Tavrin", '0'},
    {"Paghe per The Continuity C.", '0'},
    {"Studio Centro Rap LUL (8.50.4)", '1'},
    {"Studio Centro Rap Voci Mensili (8.50.3)", '0'},
    {"Ticket Orvendal", '0'},
    {"Tracciato Drevin (DOS)", '0'},
};

} // namespace

Catalogue Catalogue::builtIn() {
    Catalogue c;
    for (const auto& e : kBuiltIn)
        c.add({e.name, e.flag});
    return c;
}

Catalogue Catalogue::parse(const std::vector<std::string>& lines, std::string_view source) {
    Catalogue c;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (text::trim(line).empty())
            continue;
        std::string where = std::string(source) + ", riga " + std::to_string(i + 1);
        // The entry ends with "°" and one flag character, "0" or "1".
        std::size_t n = text::charCount(line);
        if (n < 3 || text::mid(line, n - 1, 1) != kCatalogueSeparator)
            throw std::runtime_error(where + ": la voce \"" + line +
                                     "\" non termina con \"°\" e il flag 0 o 1");
        std::string_view flag = text::right(line, 1);
        if (flag != "0" && flag != "1")
            throw std::runtime_error(where + ": il flag della voce \"" + line +
                                     "\" deve essere 0 o 1");
        std::string name(text::left(line, n - 2));
        if (c.find(name))
            throw std::runtime_error(where + ": il programma \"" + name +
                                     "\" compare più di una volta");
        c.add({name, flag[0]});
    }
    return c;
}

Catalogue Catalogue::forInstallation(const std::filesystem::path& home) {
    std::filesystem::path file = home / std::string(kCatalogueFile);
    std::error_code ec;
    if (home.empty() || !std::filesystem::exists(file, ec))
        return builtIn();
    return parse(text::readLines(file), file.string());
}

void Catalogue::add(CatalogueEntry entry) {
    index_.emplace(entry.name, entries_.size());
    entries_.push_back(std::move(entry));
}

std::vector<std::string> Catalogue::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_)
        out.push_back(e.name);
    return out;
}

const CatalogueEntry* Catalogue::find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::string> Catalogue::initialSelection() const {
    if (entries_.empty())
        return std::nullopt;
    return entries_.back().name;
}

} // namespace quilvarte::shell
