/*
 * Builds legend rows. CreaLegenda appends one row for a variable from the code cache with its
 * print order. CaricaTotaliLegenda sums one employee's PAGHE rows per variable, turning each
 * result into minutes through MinutiDelRisultato; a map keyed by variable gathers them, so rows
 * come out in ascending variable order.
 */
#include "engine/Legend.h"

#include <map>

#include <cmath>
#include <stdexcept>

#include "shell/WorkTable.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

namespace quilvarte::engine {

void CreaLegenda(const shell::VariableCodeCache& codici, std::vector<clsLegenda>& legenda,
                 std::string_view azienda, int variabile, std::string_view partTime) {
    // Checked before codici is indexed with the variable.
    if (variabile < 0 || variabile > shell::kMaxVariable)
        throw std::out_of_range("Legenda: la variabile presenze " + std::to_string(variabile) +
                                " è fuori dall'intervallo 0-" +
                                std::to_string(shell::kMaxVariable));
    const shell::VariableCodes& codes = codici[variabile];
    std::string descrizione(text::trim(codes.description));
    std::string causale(text::trim(codes.codicePaghe3));
    // A variable with a blank payroll cause gets no row at all.
    if (causale.empty())
        return;

    const bool rigaPartTime = partTime == "Y";
    // For example 52 gives "0010", 55 gives "0030" on a "Y" row and "0020" otherwise, 60 gives
    // "1000"; only the exact text "Y" marks a part-time row.
    std::string sequenza = "1000";
    if (variabile == 52)
        sequenza = "0010";
    else if (variabile >= 53 && variabile <= 57)
        sequenza = rigaPartTime ? "0030" : "0020";
    if (variabile == 53 && rigaPartTime)
        descrizione = "Ore Supplementari";

    clsLegenda riga;
    riga.Codice = variabile;
    riga.Causale = std::move(causale);
    riga.Descrizione = std::move(descrizione);
    riga.SequenzaStampa = std::move(sequenza);
    riga.PartTime = std::string(partTime);
    riga.codiceAzienda = std::string(azienda);
    legenda.push_back(std::move(riga));
}

std::int64_t MinutiDelRisultato(std::string_view risultato) {
    const bool negativo = text::startsWith(text::trim(risultato), "-");
    double ore = text::valueOf(text::left(risultato, 3));
    double minuti = text::valueOf(text::right(risultato, 2));
    // The sign comes from the trimmed text and both parts are taken as absolute values, so a minus
    // read into the hours is not counted twice; with hours 8 and minutes 0 the sum is 480, rounded
    // half to even.
    if (negativo)
        return -text::roundHalfEven(std::fabs(ore) * 60 + std::fabs(minuti));
    return text::roundHalfEven(ore * 60 + minuti);
}

std::vector<clsLegenda> CaricaTotaliLegenda(const shell::WorkRows& righe,
                                            const shell::VariableCodeCache& codici,
                                            const clsDipendente& dipendente) {
    // Rows that carry a person identifier belong to that person; the others are
    // told apart by badge.
    const bool perBadge = dipendente.IDDipendente == 0;
    // This key is stored in Causale of every totals row, so there Causale holds the badge or the
    // identifier, not a payroll cause.
    const std::string chiave =
        perBadge ? dipendente.NumeroBadge : std::to_string(dipendente.IDDipendente);
    // The totals do not depend on the order of the rows: they are gathered by
    // variable here.
    std::map<int, clsLegenda> perVariabile;
    auto conta = [&](shell::WorkRows::PersonId persona) {
        for (auto r : righe.rowsOf(persona)) {
            const int variabile = righe.codice(r);
            auto [it, nuova] = perVariabile.try_emplace(variabile);
            clsLegenda& riga = it->second;
            if (nuova) {
                riga.Codice = variabile;
                riga.Causale = chiave;
                riga.Descrizione = text::padRight(codici[variabile].codicePaghe3, 100);
                riga.SequenzaStampa = "0";
            }
            const std::int64_t minuti = MinutiDelRisultato(righe.risultato(r));
            riga.TotaleOre += minuti;
            // Counts rows with positive minutes, not distinct dates; zero and negative results add
            // only to the occurrences.
            if (minuti > 0)
                ++riga.TotaleGiorni;
            ++riga.NumeroOccorrenze;
        }
    };
    // Badge rows are looked up under person identifier 0; with an identifier, every person
    // carrying it is summed into the same rows.
    if (perBadge) {
        if (auto persona = righe.person(0, dipendente.NumeroBadge))
            conta(*persona);
    } else {
        for (auto persona : righe.personsWithId(dipendente.IDDipendente))
            conta(persona);
    }
    std::vector<clsLegenda> legenda;
    legenda.reserve(perVariabile.size());
    for (auto& [variabile, riga] : perVariabile)
        legenda.push_back(std::move(riga));
    // Fifteen occurrences are counted as four. Nobody knows why; payroll files
    // produced so far carry it, so it stays.
    for (auto& riga : legenda)
        if (riga.NumeroOccorrenze == 15)
            riga.NumeroOccorrenze = 4;
    return legenda;
}

} // namespace quilvarte::engine
