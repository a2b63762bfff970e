// Esse Paghe: the monthly attendance file "DatiMese.txt".
//
// One header, then per employee an identification record followed by the
// employee's day records. A record is a line (CR LF) of fields each followed by
// one blank, the last field too; it begins with a two-digit type and, except
// the header, the progressive number of the record (from 1, over the whole file).
// L(n) is a field left-aligned in n blanks, Z(n) one zero-filled to n (cut on
// the left).
//
// Codes of the program: CodiceMeccano is the employee's code in the payroll
// program; CodicePaghe4 ("Cod. Paghe 4") is the daily code, CodicePaghe3 when the
// fourth is empty; CodiceNumericoSecondario 1 marks a long-period absence, 9 a
// variable the payroll program must never receive.
//
// Record 00, header (once)
//   "00"  "000000"  L(15) "DATI MESE"  period "AAAAMM"  L(15) "EssePaghe"
//   L(15) "Zelto"
//
// Record 10, employee (one per employee, also without day records)
//   "10"  Z(6) number  L(7) company  Z(6) CodiceMeccano  L(50) Nominativo
//   company: CodiceProgrammaPaghe of the employee, else the "Codice per Paghe"
//   of the window, so that a multi-company installation gives each employee
//   their own company and not the window's one
//
// Record 14, day (one per employee, day and mapped row)
//   "14"  Z(6) number  Z(2) day  L(4) daily code  Z(6) quantity  8 blanks
//   quantity: the result by the variable's daily conversion mode, three integer
//   digits, "," and two decimals ("008:30" in "DaOreAOre" is 008,30; with
//   "In centesimi" ticked the minutes are hundredths first: 008,50)
//
// Record 12, long-period absence (in place of record 14)
//   "12"  Z(6) number  L(4) daily code  from "AAAAMMGG"  to "AAAAMMGG"
//   Z(6) quantity
//   from and to are the absence's first and last day (eight blanks for an
//   absence that is still open); the quantity is the one of record 14.
//
// A row of a long-period variable whose day lies in an absence period of that
// same variable gives record 12, once per period: the rows of the other days of
// the period are covered by it and give nothing. A row of a long-period variable
// on a day without such a period is an ordinary day record 14.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// The fields of one record, each followed by its blank.
class Record {
public:
    Record& field(std::string_view text) {
        text_.append(text);
        text_ += ' ';
        return *this;
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::string yyyymmdd(const engine::Date& d) {
    return text::padLeft(std::to_string(d.year), 4, '0') +
           text::padLeft(std::to_string(d.month), 2, '0') +
           text::padLeft(std::to_string(d.day), 2, '0');
}

// ---------------------------------------------------------------------------
// Records

std::string headerRecord(std::string_view period) {
    return Record()
        .field("00")
        .field("000000")
        .field(RiempiSpazi("DATI MESE", 15))
        .field(period)
        .field(RiempiSpazi("EssePaghe", 15))
        .field(RiempiSpazi("Zelto", 15))
        .text();
}

std::string employeeRecord(std::int64_t number, std::string_view company,
                           std::string_view codiceMeccano, std::string_view nominativo) {
    return Record()
        .field("10")
        .field(RiempiZeri(number, 6))
        .field(RiempiSpazi(company, 7))
        .field(RiempiZeri(codiceMeccano, 6))
        .field(RiempiSpazi(nominativo, 50))
        .text();
}

std::string dayRecord(std::int64_t number, int day, std::string_view code,
                      std::string_view quantity) {
    return Record()
        .field("14")
        .field(RiempiZeri(number, 6))
        .field(RiempiZeri(day, 2))
        .field(RiempiSpazi(code, 4))
        .field(RiempiZeri(quantity, 6))
        .field(std::string(8, ' '))
        .text();
}

std::string longPeriodRecord(std::int64_t number, std::string_view code,
                             const engine::AbsenceOfDay& absence, std::string_view quantity) {
    return Record()
        .field("12")
        .field(RiempiZeri(number, 6))
        .field(RiempiSpazi(code, 4))
        .field(yyyymmdd(absence.start))
        .field(absence.end ? yyyymmdd(*absence.end) : std::string(8, ' '))
        .field(RiempiZeri(quantity, 6))
        .text();
}

// ---------------------------------------------------------------------------
// The writer

class DatiMeseWriter {
public:
    DatiMeseWriter(ConversionContext& ctx, OutputFile& out) : ctx_(ctx), out_(out) {}

    void writeAll() {
        // An export without rows has no month: the header then says none.
        const bool noMonth = ctx_.referenceDate().empty();
        out_.printLine(headerRecord(noMonth
                                        ? std::string(6, ' ')
                                        : engine::FormattaData(ctx_.referenceDate(), 1, "AAAAMM")));
        for (const auto& d : ctx_.dipendenti())
            writeEmployee(d);
    }

private:
    void writeEmployee(const clsDipendente& d) {
        const std::string company = companyCode(ctx_, d);
        out_.printLine(employeeRecord(number_++, company, d.CodiceMeccano, d.Nominativo));

        hoursPerDay_.reset();
        // The absence periods already written as record 12: variable and first day.
        std::set<std::pair<int, engine::Date>> periodsWritten;
        const auto days = rowsByDay(ctx_, d);
        for (int day = 1; day <= 31; ++day) {
            for (const auto& row : days[static_cast<std::size_t>(day)]) {
                try {
                    writeRow(d, day, row, periodsWritten);
                } catch (const std::exception& e) {
                    throw std::runtime_error(out_.name() + ": dipendente " + who(d) + ", giorno " +
                                             row.Dataris + ", variabile " +
                                             std::to_string(row.Codice) + ": " + e.what());
                }
            }
        }
    }

    void writeRow(const clsDipendente& d, int day, const clsFileInput& row,
                  std::set<std::pair<int, engine::Date>>& periodsWritten) {
        const CurrentCodes codes = ctx_.LeggiCodiciVariabile(row.Codice, d.IDPersona);
        const std::string_view secondary = text::trim(codes.CodiceNumericoSecondario);
        if (secondary == "9")
            return;
        const std::string_view code = text::trim(codes.CodicePaghe4).empty()
                                          ? text::trim(codes.CodicePaghe3)
                                          : text::trim(codes.CodicePaghe4);
        if (code.empty())
            return;

        if (secondary == "1") {
            auto absence =
                ctx_.readers().GiustificativoDelGiorno(d.IDPersona, ctx_.referenceDate(), day);
            if (absence && absence->variable == row.Codice) {
                if (!periodsWritten.insert({absence->variable, absence->start}).second)
                    return; // the period's record 12 already covers this day
                print(longPeriodRecord(number_++, code, *absence, quantity(d, codes, row)));
                return;
            }
        }
        print(dayRecord(number_++, day, code, quantity(d, codes, row)));
    }

    std::string quantity(const clsDipendente& d, const CurrentCodes& codes,
                         const clsFileInput& row) {
        std::optional<double> base;
        if (engine::modeNeedsHoursPerDay(codes.ConversioneRisultato))
            base = hoursPerDay(d.IDPersona);
        return engine::ConvertiRisultato(codes.ConversioneRisultato, row.risultato,
                                         ctx_.company().centesimi, 3, 2, ",", base);
    }

    // BASECALC_FERIE of the person, read once per employee and only when a mode
    // divides by the hours per day.
    std::optional<double> hoursPerDay(std::int64_t personId) {
        if (!hoursPerDay_) {
            hoursPerDay_.emplace(ctx_.readers().BasecalcFerie(personId));
        }
        return *hoursPerDay_;
    }

    void print(const std::string& record) {
        out_.printLine(record);
        ctx_.countRecord();
    }

    ConversionContext& ctx_;
    OutputFile& out_;
    std::int64_t number_ = 1;
    std::optional<std::optional<double>> hoursPerDay_;
};

void writeDatiMese(ConversionContext& ctx) {
    DatiMeseWriter(ctx, ctx.createDescribedOutput()).writeAll();
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerEssePagheWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Esse Paghe",
         .catalogueFlag = '1',
         .table = TableFile{.name = "DatiMese.txt"},
         .reads = {.codes = CodicePaghe3 | CodicePaghe4,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                EmployeeNeed{EmployeeField::CompanyCode}},
                   .convertsByMode = true}},
    });
    r.entry("Esse Paghe").workTableWriter = writers::writeDatiMese;
}

} // namespace quilvarte::engine
