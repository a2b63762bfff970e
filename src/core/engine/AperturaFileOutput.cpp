/*
 * Looks up a payroll program's description and derives its record-stream output from it together
 * with the run's customer, default name, pass and append flag.
 */
#include "engine/AperturaFileOutput.h"

#include "engine/WriterRegistry.h"

namespace quilvarte::engine {

std::optional<StreamOutputSpec> streamOutputFor(std::string_view p, std::int64_t customer,
                                                std::string_view defaultName, bool secondPass,
                                                bool append) {
    const RunFacts run{customer, defaultName, secondPass, append};
    if (const ProgramDescription* program = describedProgram(p))
        return streamOutputOf(*program, run);
    // A program without a description still goes through streamOutputOf, as a description holding
    // nothing but its name.
    return streamOutputOf(ProgramDescription{.name = p}, run);
}

} // namespace quilvarte::engine
