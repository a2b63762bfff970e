#pragma once
// Small steps that every work-table writer takes the same way.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Readers.h"

#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::writers {

// The employee as messages name them, and the company code a record carries:
// the engine's, which the pre-flight check shares.
using engine::companyCode;
using engine::who;

/// The record-stream file of the run, as messages name it: the file the dispatch
/// opened from the program's description.
std::string streamFileName(const engine::ConversionContext& ctx);

/// Hours and hundredths of an "hhh:mm" result without separator; a field without
/// room for a sign gets the magnitude ("-01:30" is 00150, as 001:30).
std::string hundredthsWithoutSign(std::string_view result);

/// A count written as a result ("000:03") as its digits alone ("00003"): the
/// ":" and the sign dropped, as a field without room for a sign wants it.
std::string countWithoutSign(std::string_view result);

/// The employee's rows of the reference month by day number (1 to 31).
inline engine::RigheDelMese rowsByDay(engine::ConversionContext& ctx,
                                      const engine::clsDipendente& d) {
    return ctx.readers().LeggiRigheDelMese({d.IDDipendente, d.NumeroBadge}, ctx.referenceDate());
}

/// The items of a day that a fixed line has no room for. The line keeps its place
/// and length (the payroll program keys it by employee and day, so a second line
/// would be rejected or replace the first); the operator learns, in one warning
/// per file, which employee, day and items were left out.
class ItemsLeftOut {
public:
    /// `room` says what the line holds, e.g. "quattro voci".
    ItemsLeftOut(std::string_view file, std::string_view room) : file_(file), room_(room) {}
    /// A row that did not fit on the day's line.
    void add(const engine::clsDipendente& d, std::string_view day, const engine::clsFileInput& row);
    /// Tells the operator, when anything was left out.
    void tell(engine::ConversionContext& ctx) const;

private:
    std::string file_;
    std::string room_;
    std::vector<std::string> days_; // "employee, giorno day: items"
    std::string lastKey_;
};

} // namespace quilvarte::writers
