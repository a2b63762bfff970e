#include "engine/GenericLayout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/Readers.h"
#include "engine/WriterRegistry.h"
#include "shell/WorkSchema.h"
#include "text/Utf8.h"

namespace quilvarte::engine {
namespace {

constexpr std::string_view kTabella = "PAGHE_CONFIGURAZIONE";
constexpr std::string_view kVuoto = "BLANK";
constexpr int kVariabileOrdinarie = 52; // ordinary hours lead every employee's lines
constexpr int kGiorni = 31;
constexpr std::size_t kLarghezzaGiorno = 5;
constexpr std::size_t kRiempimento = 120;
// The widest value a column can take: the longest text of an attendance database
// field. A configured width beyond it would only write blanks, possibly gigabytes.
constexpr int kLarghezzaMassimaColonna = 255;

bool scritta(const ColonnaGenerica& c) {
    return c.CodTipoFormattazione == "N" || c.CodTipoFormattazione == "A";
}

bool stessoNome(std::string_view a, std::string_view b) {
    return !NomeCampoMinore{}(a, b) && !NomeCampoMinore{}(b, a);
}

std::string elencoCampi(const RecordSorgente& sorgente) {
    std::string elenco;
    for (const auto& [nome, valore] : sorgente)
        elenco += (elenco.empty() ? "" : ", ") + nome;
    return elenco;
}

/// The value a written column takes from the source record. Only the names the
/// record holds are looked up: a configured name never reaches SQL text.
const std::string& valoreColonna(const ColonnaGenerica& c, const RecordSorgente& sorgente) {
    static const std::string blank = " ";
    if (c.Lunghezza < 0 || c.Lunghezza > kLarghezzaMassimaColonna)
        throw ConfigurazioneGenericaNonValida(
            "Tracciato generico: la colonna " + std::to_string(c.NumeroColonna) +
            " non ha una lunghezza valida (da 0 a " + std::to_string(kLarghezzaMassimaColonna) +
            " caratteri)");
    if (c.CampoProvenienza == kVuoto)
        return blank;
    auto it = sorgente.find(c.CampoProvenienza);
    if (it == sorgente.end())
        throw ConfigurazioneGenericaNonValida(
            "Tracciato generico: il campo di provenienza \"" + c.CampoProvenienza +
            "\" della colonna " + std::to_string(c.NumeroColonna) +
            " non esiste nel record di origine (campi disponibili: " + elencoCampi(sorgente) + ")");
    return it->second;
}

/// An employee's values of the month: per variable, the result of each day.
using ValoriDelMese = std::map<int, std::array<std::optional<std::string>, kGiorni>>;

ValoriDelMese valoriDelMese(const std::vector<clsFileInput>& righe,
                            const std::map<std::string, int, std::less<>>& giornoDelTesto) {
    ValoriDelMese valori;
    for (const auto& r : righe) {
        auto& giorni = valori[r.Codice]; // every variable gets its line, even without days
        auto g = giornoDelTesto.find(r.Dataris);
        if (g == giornoDelTesto.end())
            continue; // a date outside the reference month
        // Import order: the first row of a day is the one written.
        if (auto& valore = giorni[static_cast<std::size_t>(g->second - 1)]; !valore)
            valore = r.risultato;
    }
    return valori;
}

std::string valoreDelGiorno(const std::optional<std::string>& risultato) {
    if (!risultato)
        return std::string(kLarghezzaGiorno, ' ');
    // The day field has no room for a sign: a negative result gives its magnitude.
    std::int64_t minuti = MinutiDaTesto(*risultato);
    return RiempiZeri(FormattaMinuti(minuti < 0 ? -minuti : minuti, BaseMinuti::Centesimi, ""),
                      kLarghezzaGiorno);
}

} // namespace

bool NomeCampoMinore::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

void CreaConfigurazioneGenerica(db::Database& db) {
    // Table names are one name to the database whatever their letter case.
    for (const auto& nome : db.tableNames())
        if (stessoNome(nome, kTabella))
            return;
    db.createTable(shell::pagheConfigurazioneTable());
}

ConfigurazioneGenerica LeggiConfigurazioneGenerica(const db::Database& db,
                                                   std::string_view codiceCliente) {
    ConfigurazioneGenerica configurazione;
    auto tabelle = db.tableNames();
    if (std::none_of(tabelle.begin(), tabelle.end(),
                     [](const std::string& t) { return stessoNome(t, kTabella); }))
        return configurazione;
    // NomeTabellaDominio and NomeCampoDominio are not read: a domain look-up would
    // never change the column text, and running a query on a table and field named
    // by data is exactly what must not happen.
    auto q = db.query("SELECT NumeroColonna, CampoProvenienza, CodTipoFormattazione, Lunghezza "
                      "FROM PAGHE_CONFIGURAZIONE WHERE CodCliente = ? COLLATE NOCASE "
                      "ORDER BY NumeroColonna",
                      {std::string(text::trim(codiceCliente))});
    while (q.step()) {
        ColonnaGenerica c;
        c.NumeroColonna = static_cast<int>(q.integer(0));
        c.CampoProvenienza = std::string(text::trim(q.text(1)));
        c.CodTipoFormattazione = std::string(text::trim(q.text(2)));
        // A written column without a width cannot be laid out; -1 makes it an error.
        // A width beyond any column is kept beyond the bound, never wrapped into range.
        c.Lunghezza = q.isNull(3) ? -1
                                  : static_cast<int>(std::clamp<std::int64_t>(
                                        q.integer(3), -1, kLarghezzaMassimaColonna + 1));
        configurazione.colonne.push_back(std::move(c));
    }
    return configurazione;
}

void VerificaConfigurazioneGenerica(const ConfigurazioneGenerica& configurazione,
                                    const RecordSorgente& sorgente) {
    for (const auto& c : configurazione.colonne)
        if (scritta(c))
            valoreColonna(c, sorgente);
}

std::string ComponiRigaGenerica(const ConfigurazioneGenerica& configurazione,
                                const RecordSorgente& sorgente) {
    std::string riga;
    for (const auto& c : configurazione.colonne)
        if (scritta(c))
            riga += RiempiSpazi(valoreColonna(c, sorgente), static_cast<std::size_t>(c.Lunghezza),
                                Allineamento::Sinistra);
    return riga;
}

std::string ComponiRigaGenerica(const db::Database& db, std::string_view codiceCliente,
                                const RecordSorgente& sorgente) {
    return ComponiRigaGenerica(LeggiConfigurazioneGenerica(db, codiceCliente), sorgente);
}

void ScriviGenerico(ConversionContext& ctx) {
    CreaConfigurazioneGenerica(ctx.db());
    const auto configurazione = LeggiConfigurazioneGenerica(ctx.db(), ctx.session.customerCode);
    // A configuration the source cannot fill is refused before anything is written.
    VerificaConfigurazioneGenerica(configurazione, {{"NumeroBadge", ""}, {"Codice", ""}});

    auto& file = ctx.createDescribedOutput();

    // The day texts of the reference month; a day the month lacks ("31/04/24")
    // matches no row and stays blank.
    std::map<std::string, int, std::less<>> giornoDelTesto;
    for (int g = 1; g <= kGiorni; ++g)
        giornoDelTesto.emplace(dayText(ctx.referenceDate(), g), g);

    const std::string riempimento(kRiempimento, ' ');
    for (const auto& dipendente : ctx.dipendenti()) {
        // One read per employee, bucketed by variable and day.
        auto valori = valoriDelMese(
            ctx.readers().LeggiRigheDipendente({dipendente.IDDipendente, dipendente.NumeroBadge}),
            giornoDelTesto);
        std::vector<int> variabili;
        if (valori.count(kVariabileOrdinarie))
            variabili.push_back(kVariabileOrdinarie);
        for (const auto& [variabile, giorni] : valori)
            if (variabile != kVariabileOrdinarie)
                variabili.push_back(variabile);

        for (int variabile : variabili) {
            // A variable without a payroll code is not passed to the payroll program.
            if (text::trim(ctx.session.codes[variabile].codicePaghe).empty())
                continue;
            std::string riga =
                ComponiRigaGenerica(configurazione, {{"NumeroBadge", dipendente.NumeroBadge},
                                                     {"Codice", std::to_string(variabile)}});
            for (const auto& giorno : valori.at(variabile))
                riga += valoreDelGiorno(giorno);
            riga += riempimento;
            file.printLine(riga);
            ctx.countRecord();
        }
    }
}

void registerGenericWriter(WriterRegistry& registry) {
    // What the converter knows of each program of the family.
    registry.describe({
        {.name = "PROVAGENERICO", .catalogueFlag = '1', .table = TableFile{.name = "Generico.txt"}},
    });
    registry.entry("PROVAGENERICO").workTableWriter = &ScriviGenerico;
}

} // namespace quilvarte::engine
