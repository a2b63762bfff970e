#pragma once
// The legend: one row per attendance variable used, with its payroll cause,
// description, print order and, per employee, the totals of its results. Some
// writers print it after the data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "engine/Employees.h"
#include "shell/WorkSchema.h"

namespace quilvarte::engine {

/// One legend row.
struct clsLegenda {
    std::int64_t TotaleGiorni = 0;     // days with a positive result
    std::int64_t TotaleOre = 0;        // minutes
    std::int64_t NumeroOccorrenze = 0; // rows of the variable
    std::string PartTime;              // "Y" for the part-time row
    std::string SequenzaStampa;        // print order: "0010", "0020", "0030", "1000"
    std::string Descrizione;
    std::string Causale;
    int Codice = 0; // attendance variable number
    std::string codiceAzienda;
};

/// Appends the legend row of `variabile` when it has a cause (CODICE_PAGHE3):
/// print order "0010" for variable 52, "0030" for 53 to 57 when `partTime` is
/// "Y" ("0020" otherwise), "1000" for every other variable; variable 53 of the
/// part-time row is described as "Ore Supplementari". Throws std::out_of_range
/// for a variable outside 0..200.
void CreaLegenda(const shell::VariableCodeCache& codici, std::vector<clsLegenda>& legenda,
                 std::string_view azienda, int variabile, std::string_view partTime);

/// The employee's legend: one row per variable of its PAGHE rows, in variable
/// order, with the total minutes, the days with positive minutes and the number
/// of rows. The rows are the employee's by IDDipendente, or by NumeroBadge when
/// the results file carried no person identifier.
std::vector<clsLegenda> CaricaTotaliLegenda(const shell::WorkRows& righe,
                                            const shell::VariableCodeCache& codici,
                                            const clsDipendente& dipendente);

/// The minutes of a result "hhh:mm": the first three characters are the hours,
/// the last two the minutes; a leading "-" makes the whole amount negative
/// ("-01:30" is -90).
std::int64_t MinutiDelRisultato(std::string_view risultato);

} // namespace quilvarte::engine
