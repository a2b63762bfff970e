#pragma once
// Small steps that every work-table writer takes the same way.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Readers.h"

#include <string>
#include <string_view>

namespace quilvarte::writers {

/// The employee as an error message names them.
inline std::string who(const engine::clsDipendente& d) {
    return d.Nominativo + " (badge " + d.NumeroBadge + ")";
}

/// The company code a record carries: the employee's company code in the payroll
/// program when there is one, else the "Codice per Paghe" of the window.
inline const std::string& companyCode(const engine::ConversionContext& ctx,
                                      const engine::clsDipendente& d) {
    return d.CodiceProgrammaPaghe.empty() ? ctx.company().codCliPaghe : d.CodiceProgrammaPaghe;
}

/// Hours and hundredths of an "hhh:mm" result without separator; a field without
/// room for a sign gets the magnitude ("-01:30" is 00150, as 001:30).
std::string hundredthsWithoutSign(std::string_view result);

/// The employee's rows of the reference month by day number (1 to 31).
inline engine::RigheDelMese rowsByDay(engine::ConversionContext& ctx,
                                      const engine::clsDipendente& d) {
    return ctx.readers().LeggiRigheDelMese({d.IDDipendente, d.NumeroBadge}, ctx.referenceDate());
}

} // namespace quilvarte::writers
