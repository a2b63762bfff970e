#include "layouts/ProgramFiles.h"

#include "engine/AperturaFileOutput.h"
#include "engine/WriterRegistry.h"

#include <map>

namespace quilvarte::layouts {
namespace {

// The files that the work-table writers create, by program; an empty name where
// the writer names its file from the data (".TXT file") or the tables name none.
const std::map<std::string, std::string, std::less<>>& workTableFiles() {
    static const std::map<std::string, std::string, std::less<>> files{
        {"Paghe Seac-Libro Unico F3525", "F3525.txt"},
        {"Paghe Payroll-Libro Unico PELUKI", "PELUKI.TXT"},
        {"Paghe Payroll UNIEMENS", "UNIEMENS.TXT"},
        {"Paghe Buffetti", "DatiLibroUnico.txt"},
        {"Centro Paghe Presenze su paghe (trmovpro)", "PagheNuovo.txt"},
        {"Paghe ANTEX Libro", "DOCUTIM.TXT"},
        {"Paghe ANTEX Mensile", "PRESEN.TXT"},
        {"Paghe WinPaghe", "CALEND.TXT"},
        {"Paghe SOFTLAB", "Export.dat"},
        {"Paghe SIPAG LUL", "PRESENZE.TXT"},
        {"Paghe Voci Mese Vuskel", "VOCIMESE.TXT"},
        {"Paghe SIPAG Mensile", "PRESENZE.TXT"},
        {"Paghe Timbasav", "Timbasav.txt"},
        {"Paghe CARTO", "CARTO.FIL"},
        {"Paghe Team System Geril Libro", "OrePagg.txt"},
        {"Paghe Team System RilPre3", "RILPRE.txt"},
        {"Paghe Team System RilPre6", "RILPRE.txt"},
        {"Paghe Team System Lyra", "Ore.txt"},
        {"Paghe TeamSystem Geril Ril.123", "Ore.txt"},
        {"Paghe GPSTAR Giornaliera", "GPSTAR_G.txt"},
        {"Paghe GPSTAR per Totali", "GPSTAR_T.txt"},
        {"Paghe Studio Merlak", "Export.txt"},
        {"Libro C&L EOS", "Export.txt"},
        {"Libro C&L-EOS", "Export.txt"},
        {"Paghe Forza 3", "Export.txt"},
        {"Paghe ZADIG", "Export.txt"},
        {"Paghe SCT - STP-WIN LUL", "LIBPRE1.txt"},
        {"Paghe SCT - STP25", "PPRE001.TXT"},
        {"Paghe CL System", "Paghe.txt"},
        {"Paghe Talento Lul", "RSG.txt"},
        {"Paghe Talento TPS", "TPS.txt"},
        {"Paghe Talento RCU", "RCU.txt"},
        {"Paghe Sistemi Spa (TO)", "Jlink.jlr"},
        {"Paghe Sistemi Spa (TO) Gandor", "Jlink.jlr"},
        {"Paghe Sistemi Spa (TO) Filux", "Jlink.jlr"},
        {"Paghe DYLOG", "DYLOG.TXT"},
        {"Paghe WinWay", "Presenze.txt"},
        {"Esse Paghe", "DatiMese.txt"},
        {"Paghe OSRA Mensile", "Rstorc.txt"},
        {"Paghe OSRA Nota Spese", "RILE02.txt"},
        {"Paghe OSRA Libro", "OsraLibro.txt"},
        {"Paghe FMVSEP", "FMVSEP.TXT"},
        {"Paghe DATA SERVICE", "FMVSEP.TXT"},
        {"Paghe DATA SERVICE FMVORA", "FMVORA.TXT"},
        {"Paghe GisPaghe", "GISPAGHE.TXT"},
        {"Paghe IPSOA Lul", "IpsoaGiottoLibroUnico.TXT"},
        {"Paghe ELMAS", "ELMAS.TXT"},
        {"Paghe CSS_ARCPRES", "ARCPRES.dat"},
        {"Paghe ZUCCHETTI", "TRRIPA.D"},
        {"Paghe ZUCCHETTI XML", "TRRIPW.XML"},
        {"Paghe ZUCCHETTI Ord", "TRRIPA.D"},
        {"Paghe ZUCCHETTI WEB", "TRRIPA.D"},
        {"Paghe SPL", "SplPaghe.txt"},
        {"PROVAGENERICO", "Generico.txt"},
        // writers whose file name the data decides, or that the tables leave open
        {"Paghe Seac-Elab.Cedolino F317", ""},
        {"DATCO2000 Libro Unico (orario)", ""},
        {"Centro Paghe Libro Unico (orario)", ""},
        {"Centro Paghe Libro Unico 2 (orario)", ""},
        {"Paghe CENTRO PAGHE Calendario (Sequenziale)", ""},
        {"Paghe INFOCOM", ""},
        {"Paghe Omnia Competenze", ""},
        {"Paghe Omnia Giornaliero", ""},
        {"Paghe Consoft", ""},
        {"Paghe SCT - STP-WIN File Trasferte", ""},
        {"Paghe Inaz Euro EMENS-DATRILEG-R", ""},
        {"Paghe Inaz Euro EMENS-DATRILEG", ""},
        {"Paghe Inaz Euro EMENS-DATRILEG-G", ""},
        {"Paghe Inaz Euro EMENS-DATRILEU", ""},
        {"Paghe Inaz Euro EMENS-DATRILEV", ""},
        {"Paghe PAYUP", ""},
        {"Studio Centro Rap LUL (8.50.4)", ""},
        {"Excel Giornaliero", ""},
    };
    return files;
}

} // namespace

std::optional<ProgramFile> programFile(std::string_view program, bool workTableStyle,
                                       std::int64_t customer, std::string_view defaultName,
                                       bool secondPass, bool append) {
    // A program that only the record-stream tables know keeps their file in the
    // work-table style too (an installation with mapping layouts runs every program
    // in that style).
    if (workTableStyle) {
        auto it = workTableFiles().find(program);
        if (it != workTableFiles().end()) {
            if (it->second.empty())
                return std::nullopt;
            return ProgramFile{it->second, engine::OpenMode::Output, 0};
        }
    }
    auto spec = engine::streamOutputFor(program, customer, defaultName, secondPass, append);
    if (!spec || spec->fileName.empty())
        return std::nullopt;
    return ProgramFile{spec->fileName, spec->mode, spec->recordLength};
}

bool hasOwnWriter(const engine::WriterEntry* entry) {
    return entry && (entry->workTableWriter || entry->hasRecordStreamWriter());
}

bool openProgram(std::string_view program) {
    const engine::WriterEntry* entry = engine::writerRegistry().find(program);
    return !hasOwnWriter(entry) && !(entry && entry->spreadsheet);
}

bool spreadsheetProgram(std::string_view program) {
    const engine::WriterEntry* entry = engine::writerRegistry().find(program);
    return entry && entry->spreadsheet;
}

} // namespace quilvarte::layouts
