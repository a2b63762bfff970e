// GisPaghe payroll import "GISPAGHE.TXT": one 71-character record (CR LF) per
// employee, day and attendance row with a code, each carrying the presence
// hours of its day.
//
// Codes of the program: CodicePaghe3 ("Cod. Paghe 3") is the GisPaghe item of
// the day and CodiceMeccano the employee. Installations 2681 and 10079 keep
// the employee in CodiceMeccano2 and the item in CodicePaghe ("Cod. Paghe 1").
//
//  pos width content
//    1  13   company: CodiceProgrammaPaghe of the employee, else the "Codice
//            per Paghe" of the window; zero-filled (cut on the left)
//   14   6   employee, zero-filled
//   20   5   item code, left-aligned in blanks
//   25  10   the day "GG/MM/AAAA" of the imported month
//   35   1   kind: "H" hours for the variables below 100 and 129 to 141, "G"
//            a count for 100 to 128 and above 141
//   36  10   zeros
//   46  10   quantity, zero-filled: kind "H" the hours and hundredths of the
//            result ("008:30" is 850), kind "G" the result without its ":"
//            ("000:03" is 3)
//   56  10   zeros
//   66   4   presence hours of the day: hours and hundredths of the day's
//            variable 73, zero-filled; "0000" when the day has none
//   70   1   "G"
//   71   1   blank
//
// A negative result gives its magnitude: the quantity has no room for a sign.
// The row of variable 73 is itself written when it has an item code.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::writers {

using engine::clsDipendente;
using engine::clsFileInput;
using engine::ConversionContext;
using engine::CurrentCodes;
using engine::OutputFile;
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

constexpr int presenceHoursVariable = 73;

// Installations that know the employee by the second payroll code and the item
// by the first code.
bool secondCodes(const ConversionContext& ctx) {
    return ctx.customer() == 2681 || ctx.customer() == 10079;
}

bool countVariable(int variable) {
    return (variable >= 100 && variable <= 128) || variable > 141;
}

// Positions 35-55: kind, zeros and quantity.
std::string kindAndQuantity(int variable, std::string_view result) {
    if (!countVariable(variable))
        return "H" + std::string(10, '0') + RiempiZeri(hundredthsWithoutSign(result), 10);
    return "G" + std::string(10, '0') + RiempiZeri(countWithoutSign(result), 10);
}

// Positions 66-69.
std::string presenceHours(const std::vector<clsFileInput>& rows) {
    for (const auto& row : rows)
        if (row.Codice == presenceHoursVariable)
            return RiempiZeri(hundredthsWithoutSign(row.risultato), 4);
    return "0000";
}

void writeGisPaghe(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const bool second = secondCodes(ctx);

    for (const auto& d : ctx.dipendenti()) {
        const std::string employee = RiempiZeri(companyCode(ctx, d), 13) +
                                     RiempiZeri(second ? d.CodiceMeccano2 : d.CodiceMeccano, 6);
        const auto days = rowsByDay(ctx, d);
        for (int day = 1; day <= 31; ++day) {
            const auto& rows = days[static_cast<std::size_t>(day)];
            if (rows.empty())
                continue;
            const std::string date = engine::FormattaData(ctx.referenceDate(), day, "GG/MM/AAAA");
            const std::string tail = std::string(10, '0') + presenceHours(rows) + "G ";
            for (const auto& row : rows) {
                CurrentCodes codes;
                try {
                    codes = ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
                } catch (const std::exception& e) {
                    throw std::runtime_error(out.name() + ": dipendente " + who(d) + ", giorno " +
                                             row.Dataris + ", variabile " +
                                             std::to_string(row.Codice) + ": " + e.what());
                }
                const std::string& code = second ? codes.CodicePaghe : codes.CodicePaghe3;
                if (text::trim(code).empty())
                    continue;
                out.printLine(employee + RiempiSpazi(code, 5) + date +
                              kindAndQuantity(row.Codice, row.risultato) + tail);
                ctx.countRecord();
            }
        }
    }
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerGisPagheWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe GisPaghe",
         .catalogueFlag = '1',
         .stream = StreamFile{.name = "GISPAGHE.TXT"},
         .table = TableFile{.name = "GISPAGHE.TXT"},
         .caption = {.rule = CaptionRule::Text, .text = "GISPAGHE.TXT"},
         .reads = {.codes = CodicePaghe | CodicePaghe3,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                EmployeeNeed{EmployeeField::CodiceMeccano2},
                                EmployeeNeed{EmployeeField::CompanyCode}}}},
    });
    r.entry("Paghe GisPaghe").workTableWriter = writers::writeGisPaghe;
}

} // namespace quilvarte::engine
