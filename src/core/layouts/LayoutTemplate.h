#pragma once
// The commented template of a layout file that `quilvarte-cli layout template`
// writes for an office to fill in.

#include <optional>
#include <string>
#include <string_view>

#include "layouts/ProgramFiles.h"

namespace quilvarte::layouts {

/// The template for `program`. `tables` is the file that the tables give the
/// program in its catalogue style, nothing when they name none. Explanations
/// begin with "## "; the example lines begin with "# " and stay comments until
/// the office has checked them against the payroll program's documentation, so
/// the template writes no file as it is.
std::string layoutTemplate(std::string_view program, const std::optional<ProgramFile>& tables);

} // namespace quilvarte::layouts
