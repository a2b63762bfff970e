#pragma once
// The fixed tables of what a layout file may name: fields of the employee, of
// the work-table row, the codes in force and the settings of the conversion tab.
// A name that is not here is refused when the file is read.

#include <array>
#include <string>
#include <string_view>

#include "engine/CodeLookup.h"
#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/InputRecord.h"

namespace quilvarte::layouts {

template <class Owner> struct Member {
    std::string_view name;
    std::string Owner::*field;
};

inline constexpr std::array<Member<engine::clsDipendente>, 16> kEmployeeFields{{
    {"NumeroBadge", &engine::clsDipendente::NumeroBadge},
    {"CodiceFiscale", &engine::clsDipendente::CodiceFiscale},
    {"CodiceMeccano", &engine::clsDipendente::CodiceMeccano},
    {"CodiceMeccano2", &engine::clsDipendente::CodiceMeccano2},
    {"Nominativo", &engine::clsDipendente::Nominativo},
    {"Matricola", &engine::clsDipendente::Matricola},
    {"DesAzienda", &engine::clsDipendente::DesAzienda},
    {"livello", &engine::clsDipendente::livello},
    {"cognome", &engine::clsDipendente::cognome},
    {"Nome", &engine::clsDipendente::Nome},
    {"Funzione", &engine::clsDipendente::Funzione},
    {"DataAssunzione", &engine::clsDipendente::DataAssunzione},
    {"DataCessazione", &engine::clsDipendente::DataCessazione},
    {"CodiceProgrammaPaghe", &engine::clsDipendente::CodiceProgrammaPaghe},
    {"filiale", &engine::clsDipendente::filiale},
    {"CodClientePagheTotali", &engine::clsDipendente::CodClientePagheTotali},
}};

// The row readers leave CodiceMeccano2 empty: the employee's is the one to use.
inline constexpr std::array<Member<engine::clsFileInput>, 12> kRowFields{{
    {"NumeroBadge", &engine::clsFileInput::NumeroBadge},
    {"CodiceFiscale", &engine::clsFileInput::CodiceFiscale},
    {"CodiceMeccano", &engine::clsFileInput::CodiceMeccano},
    {"Nominativo", &engine::clsFileInput::Nominativo},
    {"Dataris", &engine::clsFileInput::Dataris},
    {"Datarisultato", &engine::clsFileInput::Datarisultato},
    {"risultato", &engine::clsFileInput::risultato},
    {"Reparto", &engine::clsFileInput::Reparto},
    {"Matricola", &engine::clsFileInput::Matricola},
    {"Funzione", &engine::clsFileInput::Funzione},
    {"livello", &engine::clsFileInput::livello},
    {"DesAzienda", &engine::clsFileInput::DesAzienda},
}};

inline constexpr std::array<Member<engine::CurrentCodes>, 6> kCodes{{
    {"code1", &engine::CurrentCodes::CodicePaghe},
    {"code2", &engine::CurrentCodes::CodiceNumericoSecondario},
    {"code3", &engine::CurrentCodes::CodicePaghe3},
    {"code4", &engine::CurrentCodes::CodicePaghe4},
    {"code5", &engine::CurrentCodes::CodicePaghe5},
    {"worker_code", &engine::CurrentCodes::CodiceOperaio},
}};

/// The settings of the conversion tab that a record may carry.
inline constexpr std::array<std::string_view, 5> kWindowSettings{
    "CodCliPaghe",  // "Codice per Paghe"
    "txtFiliale",   // "Filiale:"
    "txtCF",        // "CF azienda:"
    "chkCentesimi", // "In centesimi": "1" or "0"
    "CodeCustomer", // the installation's customer number
};

inline std::string windowSetting(const engine::ConversionContext& ctx, std::size_t index) {
    switch (index) {
    case 0:
        return ctx.company().codCliPaghe;
    case 1:
        return ctx.company().filiale;
    case 2:
        return ctx.company().cf;
    case 3:
        return ctx.company().centesimi ? "1" : "0";
    default:
        return ctx.session.customerCode;
    }
}

} // namespace quilvarte::layouts
