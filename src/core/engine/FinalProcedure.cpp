#include "engine/FinalProcedure.h"
#include "engine/OneOf.h"

#include "engine/Conversion.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <initializer_list>

namespace quilvarte::engine {
namespace {

std::string lastForty(std::string_view name) {
    return "..." + std::string(text::right(name, 40));
}

} // namespace

std::optional<std::string> finalCaption(std::string_view p, std::int64_t customer,
                                        std::string_view defaultName, bool secondPass) {
    if (p == "Excel Giornaliero") {
        // The name comes from the spreadsheet writer; without it the caption stays.
        if (text::charCount(defaultName) < 4)
            return std::nullopt;
        return std::string(text::left(defaultName, text::charCount(defaultName) - 4)) +
               "-giornate.xls";
    }
    if (isOneOf(p, {"Paghe CL System", "Paghe CL System Nuovo",
                    "Centro Paghe Presenze su paghe (trmovpro)", "Paghe Talento",
                    "Paghe Genesys/G.I.C.", "Paghe Genesys/2002", "Paghe Genesys/ServGen.",
                    "Paghe per The Continuity C.", "Paghe Payroll-Elab.Mensile PEMINI",
                    "Paghe IPSOA", "Paghe Automa", "Paghe Team System Automa",
                    "Paghe Team System CEDOL", "Paghe CDLEuro", "Paghe Studio Centro",
                    "Studio Centro Rap Voci Mensili (8.50.3)"}))
        return "PAGHE.TXT";
    if (isOneOf(p, {"Paghe ZADIG", "Paghe Rewind"}))
        return "PAGHE.txt";
    if (p == "Paghe GERIL")
        return "ORE.TXT";
    if (isOneOf(p, {"Paghe Inaz 2.1", "Paghe Inaz 3.1"}))
        return "DATRILEV";
    if (isOneOf(p, {"Paghe Inaz Euro St.Belcor", "Paghe Inaz Euro", "Paghe Inaz Euro EMENS",
                    "Paghe Inaz Euro EMENS-DATRILEU"}))
        return "DATRILEU";
    if (isOneOf(p, {"Paghe Inaz Euro EMENS-DATRILEG-R", "Paghe Inaz Euro EMENS-DATRILEG-G",
                    "Paghe Inaz Euro EMENS-DATRILEG"}))
        return "DATRILEG";
    if (p == "Paghe INF.OF")
        return "RESQSWD";
    if (isOneOf(p, {"Paghe Team System RilPre6", "Paghe Team System RilPre3"}))
        return "RILPRE.TXT";
    if (p == "Paghe GPSTAR Giornaliera")
        return "GPSTAR_G.TXT";
    if (p == "Paghe GPSTAR per Totali")
        return "GPSTAR_T.TXT";
    if (p == "Paghe CSS Ravenna")
        return "TRASPRES.DAT";
    if (p == "Paghe CSS e_mens")
        return "ARCEMENS.DAT";
    if (p == "Paghe CSS_ARCPRES")
        return "ARCPRES.DAT";
    if (isOneOf(p,
                {"Paghe Zucchetti", "Paghe Zucchetti MORSELLO", "Paghe Zucchetti Magg. Mensili"}))
        return "MOVRIL";
    if (isOneOf(p, {"Paghe Zucchetti (Altea)", "Paghe Zucchetti-Tavrin", "Paghe Zucchetti-CF",
                    "Paghe Zucchetti-Meccano2"}))
        return "TRRIPA.D";
    if (p == "Paghe Zucchetti Nuovo")
        return "TRRIPA";
    if (isOneOf(p, {"Paghe Sistemi Spa (TO)", "Paghe Sistemi Spa (TO) Vecchio",
                    "Paghe Sistemi Spa (TO) Gandor", "Paghe Sistemi Spa (TO) Filux"}))
        return "JLINK.JLR";
    if (p == "Paghe DYLOG")
        return "DYLOG.TXT";
    if (p == "Paghe Sipag")
        return "PRESENZE.TXT";
    if (p == "Paghe GisPaghe")
        return "GISPAGHE.TXT";
    if (p == "Paghe OSRA Libro")
        return "OSRALIBRO.CSV";
    if (p == "Paghe FLTOTSEQ")
        return "FLTOTSEQ.DAT";
    if (p == "Paghe SPL")
        return "SPLPAGHE.TXT";
    if (p == "Paghe ISC")
        return "ISCPAGHE.TXT";
    if (isOneOf(p, {"Paghe FMVSEP", "Paghe DATA SERVICE"}))
        return "FMVSEP.TXT";
    if (p == "Paghe DATA SERVICE FMVORA")
        return "FMVORA.TXT";
    if (p == "Paghe Computer Center (VA)")
        return "MOVPAS";
    if (isOneOf(p, {"Paghe Sinfor", "Paghe SinforDate"}))
        return "DRILEVP";
    if (p == "Studio Centro Rap LUL (8.50.4)")
        return "LUL.TXT";
    if (isOneOf(p, {"Paghe Infoter (FI)", "Paghe Infoter Str. Gio.", "Paghe Infoter New",
                    "Paghe SIWEB"}))
        return "PRESENZE";
    if (p == "Paghe Infoter (Brescia Service)")
        return "PRESENZE.txt";
    if (p == "Paghe Softlab")
        return "EXPORT.DAT";
    if (p == "Paghe MTSYS")
        return "BSPAGHE";
    if (p == "Paghe Orpes")
        return "INPUT_1  e  INPUT_2";
    if (p == "Paghe SCT - STP25")
        return "PPRE001";
    if (isOneOf(p, {"Paghe SCT - STP-WIN", "Paghe SCT-STP-WIN-6 giust", "Paghe SCT - STP-WIN LUL"}))
        return "LIBPRE1.txt";
    if (isOneOf(p, {"Paghe SCT - STP-WIN Storico1", "CRONOS11 Storico1"}))
        return "STORICO1.txt";
    if (p == "Paghe WinWay")
        return "SALARI.txt";
    if (p == "Paghe Gepas 2000.1")
        return "PAGHESEC";
    if (p == "Paghe Data System")
        return "PRESEN.TXT";
    if (isOneOf(p, {"Paghe OSRA Nuova Orsa M.", "Paghe OSRA Orvendal", "Paghe OSRA",
                    "Paghe OSRA Nuovo"}))
        return secondPass ? "RILE02.txt" : "RILE01.txt";
    if (p == "Paghe OSRA Mensile")
        return "RILE01.txt";
    if (isOneOf(p, {"Paghe OMNIA", "Paghe PAYUP", "Paghe A.P.System"}))
        return std::string(defaultName);
    if (p == "Paghe Antex")
        return customer == 89 ? lastForty(defaultName) : std::string(defaultName);
    // The book writers of SEAC, DATCO2000 and Centro Paghe name their file
    // themselves; "Paghe INFOCOM", the two Omnia writers and "Ticket Orvendal" keep
    // the caption as it was, as does every program not named here.
    return std::nullopt;
}

void ProceduraFinale(ConversionContext& ctx, const std::string& defaultOutputName) {
    ctx.ui.setLabelVisible(Label::LAbelscorrimento, false);
    // The caption names the file to hand over: one that this run wrote, or none.
    // Left as it was, it would show the import's record count as a file name.
    const auto& written = ctx.committedOutputs();
    if (written.empty())
        ctx.ui.setLabel(Label::labelMsg, "");
    else if (!ctx.outputFileName.empty())
        ctx.ui.setLabel(Label::labelMsg, lastForty(ctx.outputFileName));
    else if (auto caption =
                 finalCaption(ctx.program, ctx.customer(), defaultOutputName, ctx.secondPass))
        ctx.ui.setLabel(Label::labelMsg, *caption);
    else
        ctx.ui.setLabel(Label::labelMsg, written.front());
    ctx.outputFileName.clear();
    ctx.ui.setLabelVisible(Label::labelMsg, true);
    ctx.ui.setLabelVisible(Label::LabelMsgfisso, true);
    ctx.ui.processEvents();
}

std::string outputDisplayText(const std::filesystem::path& file) {
    std::string shown;
    for (const auto& line : text::readLines(file)) {
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = line.find(',', start);
            shown +=
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            shown += "\r\n";
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return shown;
}

} // namespace quilvarte::engine
