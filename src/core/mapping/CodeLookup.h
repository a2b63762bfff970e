#pragma once
// The payroll codes in force for one attendance variable: the characteristic
// code of the employee, then the codes of the layout in force, then the base codes.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "db/Database.h"

namespace quilvarte::mapping {

/// The eight values that map one variable to the payroll program, trimmed.
struct CurrentCodes {
    std::string CodicePaghe;              // primary payroll code
    std::string CodiceNumericoSecondario; // secondary numeric code, as text
    std::string CodicePaghe3;
    std::string CodicePaghe4;
    std::string CodicePaghe5;
    std::string CodiceOperaio;           // blue-collar code
    std::string ConversioneRisultato;    // daily conversion mode
    std::string ConversioneRisultatoTot; // totals conversion mode
};

/// A variable that the attendance product's variable list does not hold.
class UnknownVariableError : public std::runtime_error {
public:
    explicit UnknownVariableError(int variable);
    int variable() const { return variable_; }

private:
    int variable_;
};

/// Whether an installation takes the codes from the layout table for layout T.
bool layoutTableUsed(std::int64_t customer, int layout);

/// LeggiCodiciVariabile over one conversion. The codes of a variable and the
/// characteristic of a person do not change while a conversion runs, so each is
/// read once.
class CodeLookup {
public:
    /// The characteristic override applies when the layout in force has
    /// characteristic codes: a layout without any has nothing to override with.
    CodeLookup(const db::Database& db, std::int64_t customer, int layout);

    /// The codes in force for variable V and the person. Throws UnknownVariableError
    /// when V is missing from the variable list (and the layout table is not used).
    CurrentCodes LeggiCodiciVariabile(int variable, std::int64_t personId);

    bool usesLayoutTable() const { return useLayout_; }
    bool characteristicCodesOn() const { return characteristics_; }

private:
    const CurrentCodes& codesOf(int variable);
    std::optional<std::int64_t> firstCharacteristic(std::int64_t personId);

    const db::Database& db_;
    int layout_;
    bool useLayout_;
    bool characteristics_ = false;
    std::unordered_map<int, CurrentCodes> codes_;
    std::unordered_map<std::int64_t, std::optional<std::int64_t>> personCharacteristic_;
    std::map<std::pair<std::int64_t, int>, std::optional<std::string>> overrides_;
};

} // namespace quilvarte::mapping
