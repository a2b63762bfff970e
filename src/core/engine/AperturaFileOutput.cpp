#include "engine/AperturaFileOutput.h"
#include "engine/OneOf.h"

#include <initializer_list>

namespace quilvarte::engine {
namespace {

StreamOutputSpec output(std::string name) {
    return {std::move(name), OpenMode::Output, 0, {}};
}
StreamOutputSpec records(std::string name, std::size_t length) {
    return {std::move(name), OpenMode::Random, length, {}};
}

} // namespace

std::optional<StreamOutputSpec> streamOutputFor(std::string_view p, std::int64_t customer,
                                                std::string_view defaultName, bool secondPass,
                                                bool append) {
    if (isOneOf(p, {"Paghe ZADIG", "Paghe Rewind", "Paghe Genesys/G.I.C.", "Paghe Genesys/2002",
                    "Paghe Genesys/ServGen.", "Paghe per The Continuity C."}))
        return output("Paghe.txt");
    if (isOneOf(p, {"Paghe Talento", "Paghe Payroll-Elab.Mensile PEMINI", "Paghe IPSOA",
                    "Paghe Studio Centro", "Studio Centro Rap Voci Mensili (8.50.3)"}))
        return output("PAGHE.TXT");
    if (p == "Paghe CDLEuro")
        return StreamOutputSpec{"PAGHE.TXT", append ? OpenMode::Append : OpenMode::Output, 0, {}};
    if (p == "Paghe CSS Ravenna")
        return output("Traspres.dat");
    if (p == "Paghe CSS e_mens")
        return output("ARCEMENS.DAT");
    if (p == "Paghe CSS_ARCPRES")
        return output("ARCPRES.DAT");
    if (isOneOf(p, {"Paghe Zucchetti MORSELLO", "Paghe Zucchetti Magg. Mensili"}))
        return records("Movril", 53);
    if (p == "Paghe Zucchetti")
        return records(customer == 21496 ? "Movril.d" : "Movril", 53);
    if (p == "Paghe Zucchetti (Altea)")
        return records("TRRIPA.D", 100);
    if (p == "Paghe Zucchetti Nuovo")
        return records("TRRIPA", 100);
    if (isOneOf(p, {"Paghe Zucchetti-Tavrin", "Paghe Zucchetti-CF", "Paghe Zucchetti-Meccano2"}))
        return records("TRRIPA01.D", 100);
    if (isOneOf(p, {"Paghe Sistemi Spa (TO)", "Paghe Sistemi Spa (TO) Gandor",
                    "Paghe Sistemi Spa (TO) Filux", "Paghe Sistemi Spa (TO) Vecchio"}))
        return output("Jlink.jlr");
    if (p == "Paghe Sipag")
        return output("PRESENZE.TXT");
    if (p == "Paghe GisPaghe")
        return output("GISPAGHE.TXT");
    if (p == "Paghe OSRA Libro")
        return output("OSRALIBRO.CSV");
    if (p == "Paghe SPL")
        return output("SPLPAGHE.TXT");
    if (p == "Paghe FLTOTSEQ")
        return output("FLTOTSEQ.DAT");
    if (p == "Paghe ISC")
        return output("ISCPAGHE.TXT");
    if (isOneOf(p, {"Paghe FMVSEP", "Paghe DATA SERVICE"}))
        return output("FMVSEP.TXT");
    if (p == "Paghe DATA SERVICE FMVORA")
        return output("FMVORA.TXT");
    if (p == "Paghe Data System")
        return output("PRESEN.txt");
    if (p == "Paghe Computer Center (VA)")
        return output("Movpas");
    if (isOneOf(p, {"Paghe Sinfor", "Paghe SinforDate"}))
        return output("DRilevP");
    if (isOneOf(p, {"Paghe Inaz 2.1", "Paghe Inaz 3.1"}))
        return output("Datrilev");
    if (isOneOf(p, {"Paghe Inaz Euro", "Paghe Inaz Euro St.Belcor", "Paghe Inaz Euro EMENS",
                    "Paghe Inaz Euro EMENS-DATRILEU"}))
        return output("Datrileu");
    if (p == "Paghe Inaz Euro EMENS-DATRILEG")
        return output("Datrileg");
    if (p == "Paghe INF.OF")
        return output("RESQSWD");
    if (isOneOf(p, {"Paghe Infoter (FI)", "Paghe Infoter Str. Gio.",
                    "Paghe Infoter (Brescia Service)", "Paghe Infoter New", "Paghe SIWEB"}))
        return output("Presenze");
    if (p == "Paghe Softlab")
        return output("Export.dat");
    if (p == "Paghe Automa")
        return records("Paghe.txt", 958);
    if (isOneOf(p, {"Paghe Team System Automa", "Paghe Team System CEDOL"}))
        return records("Paghe.txt", 958);
    if (isOneOf(p, {"Paghe Team System RilPre6", "Paghe Team System RilPre3"}))
        return records("RILPRE.txt", 1707);
    if (p == "Paghe MTSYS")
        return output("BSPaghe.");
    if (p == "Paghe Orpes")
        return StreamOutputSpec{"input_2", OpenMode::Output, 0, "input_1"};
    if (p == "Paghe SCT - STP25")
        return output("PPRE001");
    if (isOneOf(p, {"Paghe SCT - STP-WIN", "Paghe SCT - STP-WIN LUL", "Paghe SCT-STP-WIN-6 giust"}))
        return output("LIBPRE1.txt");
    if (isOneOf(p, {"Paghe SCT - STP-WIN Storico1", "CRONOS11 Storico1"}))
        return output("STORICO1.txt");
    if (p == "Paghe WinWay")
        return output("SALARI.txt");
    if (isOneOf(p, {"Paghe OSRA", "Paghe OSRA Nuovo", "Paghe OSRA Nuova Orsa M.",
                    "Paghe OSRA Orvendal"}))
        return output(secondPass ? "RILE02.txt" : "RILE01.txt");
    if (p == "Paghe OSRA Mensile")
        return output("RILE01.txt");
    if (p == "Paghe Gepas 2000.1")
        return output("PAGHESEC");
    if (p == "Paghe GERIL")
        return output("ORE.txt");
    if (isOneOf(p, {"Paghe A.P.System", "Paghe Antex", "Paghe OMNIA"}))
        return output(std::string(defaultName));
    if (isOneOf(p, {"Paghe INFOCOM", "Paghe Timbasav", "Paghe CARTO", "Paghe Omnia Competenze",
                    "Paghe Omnia Giornaliero", "Excel Giornaliero", "Paghe ANTEX Libro",
                    "Paghe CENTRO PAGHE Calendario (Sequenziale)", "Paghe WinPaghe",
                    "Studio Centro Rap LUL (8.50.4)", "Ticket Orvendal",
                    "Paghe Seac-Libro Unico F3525", "Paghe Seac-Elab.Cedolino F317",
                    "DATCO2000 Libro Unico (orario)", "Centro Paghe Libro Unico (orario)",
                    "Centro Paghe Libro Unico 2 (orario)"}))
        return std::nullopt;
    return output("Paghe.txt");
}

} // namespace quilvarte::engine
