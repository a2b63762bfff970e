#pragma once
// The payroll codes in force are the mapping's knowledge; the conversion and the
// writers read them under the engine's names.

#include "mapping/CodeLookup.h"

namespace quilvarte::engine {

using mapping::CodeLookup;
using mapping::CurrentCodes;
using mapping::layoutTableUsed;
using mapping::UnknownVariableError;

} // namespace quilvarte::engine
