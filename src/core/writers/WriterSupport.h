#pragma once
// Small steps that every work-table writer takes the same way.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Readers.h"

#include <string>

namespace quilvarte::writers {

/// The employee as an error message names them.
inline std::string who(const engine::clsDipendente& d) {
    return d.Nominativo + " (badge " + d.NumeroBadge + ")";
}

/// The employee's rows of the reference month by day number (1 to 31).
inline engine::RigheDelMese rowsByDay(engine::ConversionContext& ctx,
                                      const engine::clsDipendente& d) {
    return ctx.readers().LeggiRigheDelMese({d.IDDipendente, d.NumeroBadge}, ctx.referenceDate());
}

} // namespace quilvarte::writers
