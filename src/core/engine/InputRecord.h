#pragma once
// One attendance result as the writers see it: a row of the work table PAGHE.

#include <cstdint>
#include <string>

namespace quilvarte::engine {

/// One PAGHE row as the readers return it to the writers. Texts as cut from the
/// exported line.
struct clsFileInput {
    std::string DesAzienda;
    std::string livello;
    std::string Funzione;
    std::string Matricola;
    std::string Reparto;
    std::string risultato;
    std::string Dataris;       // "GG/MM/AA"
    std::string Datarisultato; // "AAAAMMGG"
    int Codice = 0;            // attendance variable number
    std::string Nominativo;
    std::string CodiceMeccano;
    std::string CodiceMeccano2;
    std::string CodiceFiscale;
    std::string NumeroBadge;
};

/// A line of the exported file cut into its fields, with the person identifier
/// that only the standard layout carries (0 when the line has none).
struct ParsedLine : clsFileInput {
    std::int64_t IDDipendente = 0;
};

} // namespace quilvarte::engine
