// IPSOA employment-book import "IpsoaGiottoLibroUnico.TXT": semicolon-separated
// lines (CR LF), fields not padded unless said. A sibling of the OSRA book.
//
// Codes of the program: CodiceMeccano the employee code; CodiceMeccano2 "PT"
// marks a part-time employee; CodicePaghe3 ("Cod. Paghe 3") the daily code;
// CodicePaghe5 ("Cod. Paghe 5") the monthly item code.
//
// Company: CodiceProgrammaPaghe of the employee, else the "Codice per Paghe".
//
// Daily line (kind 01), one per employee, day and row with a daily code:
//   company ;; 01 ; CodiceMeccano ; AAAAMMGG ; daily code ; value ; kind
//   value: 4 digits of hours and hundredths ("008:30" is 0850), or the result
//   converted by the variable's daily mode with 2 and 2 digits; kind "5" for
//   the variables from 100, "2" for the others.
//
// Legend line (kind 05), one per variable of the work table:
//   company ;; 05 ; daily code (cut to 7) ; description (16, left-aligned) ;;; class
//   class "0010" for variable 52, "1000" for the others. The variables 53 to
//   58 give instead the overtime lines: "0020" for the full-time employees and
//   "0030" described "Ore Supplementari" for the part-time ones, each once,
//   on the first such variable.
//
// Monthly item line (kind 06), one per employee and variable with an item code:
//   company ; ; 06 ; CodiceMeccano ; first day ; last day ; item code ; quantity
//   the quantity by the variable's totals mode (below); ";26" in its place for
//   the item "C0001" of the payroll company 6859.
//
// The legend is written once for each company that the employees belong to
// (in the order the employees come), so that every company's lines find their
// codes; the part-time and full-time overtime lines follow that company's
// employees. With one company this is the single legend of the file.

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/Legend.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::writers {

using engine::clsDipendente;
using engine::clsFileInput;
using engine::clsLegenda;
using engine::ConversionContext;
using engine::CurrentCodes;
using engine::OutputFile;
using engine::RiempiSpazi;
using engine::RiempiZeri;

namespace {

std::string where(const OutputFile& out, std::string_view employee, std::string_view day) {
    std::string w = out.name() + ": dipendente " + std::string(employee);
    if (!day.empty())
        w += ", giorno " + std::string(day);
    return w;
}

// Runs a step of the writer; a failure (a variable missing from the list, a
// result that cannot be converted) stops it and says where.
template <typename Step>
auto at(std::string_view place, int variable, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(place) + ", variabile " + std::to_string(variable) +
                                 ": " + e.what());
    }
}

std::string companyOf(const ConversionContext& ctx, const clsDipendente& d) {
    return std::string(text::trim(companyCode(ctx, d)));
}

/// Which kinds of employee a company has: they decide its overtime legend lines.
struct CompanyLegend {
    std::string company;
    bool partTime = false;
    bool fullTime = false;
};

CompanyLegend& legendOf(std::vector<CompanyLegend>& companies, const std::string& company) {
    for (auto& c : companies)
        if (c.company == company)
            return c;
    return companies.emplace_back(CompanyLegend{company});
}

// ---------------------------------------------------------------------------
// Daily lines (01)

std::string dailyValue(std::string_view result, const CurrentCodes& codes,
                       const std::optional<double>& base) {
    if (codes.ConversioneRisultato.empty())
        return RiempiZeri(engine::OreCentesimali(text::trim(result), ""), 4);
    return RiempiZeri(engine::ConvertiRisultato(codes.ConversioneRisultato, text::trim(result),
                                                true, 2, 2, "", base),
                      4);
}

void writeDailyLines(ConversionContext& ctx, OutputFile& out, const clsDipendente& d,
                     const std::string& company, const std::optional<double>& base) {
    const auto days = rowsByDay(ctx, d);
    for (int day = 1; day <= 31; ++day) {
        for (const auto& row : days[static_cast<std::size_t>(day)]) {
            const std::string place = where(out, who(d), row.Dataris);
            const CurrentCodes codes = at(place, row.Codice, [&] {
                return ctx.LeggiCodiciVariabile(row.Codice, d.IDPersona);
            });
            if (codes.CodicePaghe3.empty())
                continue;
            const std::string value =
                at(place, row.Codice, [&] { return dailyValue(row.risultato, codes, base); });
            out.printLine(company + ";;01;" + d.CodiceMeccano + ";" +
                          engine::FormattaData(ctx.referenceDate(), day, "AAAAMMGG") + ";" +
                          codes.CodicePaghe3 + ";" + value + ";" + (row.Codice >= 100 ? "5" : "2"));
            ctx.countRecord();
        }
    }
}

// ---------------------------------------------------------------------------
// Legend lines (05)

void writeLegend(ConversionContext& ctx, OutputFile& out, CompanyLegend legend,
                 const std::vector<int>& variables) {
    auto line = [&](std::string_view code, std::string_view description, std::string_view cls) {
        out.printLine(legend.company + ";;05;" + std::string(text::trim(text::left(code, 7))) +
                      ";" + std::string(description) + ";;;" + std::string(cls));
    };
    for (int v : variables) {
        // The legend holds the codes of the installation, not of a person.
        const CurrentCodes codes =
            at(out.name() + ": legenda", v, [&] { return ctx.LeggiCodiciVariabile(v, 0); });
        const std::string description = RiempiSpazi(ctx.session.codes[v].description, 16);
        if (v < 53 || v > 58) {
            if (!codes.CodicePaghe3.empty())
                line(codes.CodicePaghe3, description, v == 52 ? "0010" : "1000");
            continue;
        }
        if (legend.fullTime) {
            line(codes.CodicePaghe3, description, "0020");
            legend.fullTime = false;
        }
        if (legend.partTime) {
            line(codes.CodicePaghe3, "Ore Supplementari", "0030");
            legend.partTime = false;
        }
    }
}

std::vector<int> variablesOfTheWorkTable(ConversionContext& ctx) {
    std::vector<int> variables;
    auto q = ctx.db().query("SELECT Codice FROM PAGHE GROUP BY Codice ORDER BY Codice");
    while (q.step())
        variables.push_back(static_cast<int>(q.integer(0)));
    return variables;
}

// ---------------------------------------------------------------------------
// Monthly item lines (06)

std::string monthlyQuantity(const clsLegenda& total, const CurrentCodes& codes,
                            const std::optional<double>& base) {
    const std::string_view mode = codes.ConversioneRisultatoTot;
    if (mode == "DaOreAGiorni")
        return engine::ConvertiRisultato(
            mode, engine::NumeroInTesto(static_cast<double>(total.TotaleOre) / 60.0, '.'), false, 0,
            0, "", base);
    if (mode == "DaGiorniAOre")
        // Three integer digits: a month of working days is more than 99 hours.
        return engine::ConvertiRisultato(mode, std::to_string(total.TotaleGiorni * 8), false, 3, 2,
                                         ",", base);
    if (mode == "DaOreAOre") {
        std::string q = engine::ConvertiRisultato(
            mode, engine::hoursResult(total.TotaleOre < 0, std::llabs(total.TotaleOre)), true, 3, 2,
            ",", base);
        if (text::startsWith(q, "."))
            q = "0," + q.substr(1);
        for (char& c : q)
            if (c == '.')
                c = ',';
        return q;
    }
    if (total.Codice > 100)
        return std::to_string(total.TotaleGiorni);
    return engine::FormattaMinuti(total.TotaleOre, engine::BaseMinuti::Centesimi, "");
}

void writeMonthlyItems(ConversionContext& ctx, OutputFile& out, const clsDipendente& d,
                       const std::string& company, const std::optional<double>& base,
                       std::string_view firstDay, std::string_view lastDay) {
    const bool company6859 = text::valueOf(ctx.company().codCliPaghe) == 6859;
    for (const clsLegenda& total :
         engine::CaricaTotaliLegenda(ctx.session.workRows, ctx.session.codes, d)) {
        const std::string place = where(out, who(d), "");
        const CurrentCodes codes = at(place, total.Codice, [&] {
            return ctx.LeggiCodiciVariabile(total.Codice, d.IDPersona);
        });
        if (codes.CodicePaghe5.empty())
            continue;
        std::string line = company + ";;06;" + d.CodiceMeccano + ";" + std::string(firstDay) + ";" +
                           std::string(lastDay) + ";" + codes.CodicePaghe5;
        if (codes.CodicePaghe5 == "C0001" && company6859)
            line += ";26";
        else
            line +=
                ";" + at(place, total.Codice, [&] { return monthlyQuantity(total, codes, base); });
        out.printLine(line);
        ctx.countRecord();
    }
}

// ---------------------------------------------------------------------------

void writeIpsoaBook(ConversionContext& ctx) {
    OutputFile& out = ctx.createDescribedOutput();
    const auto& employees = ctx.dipendenti();
    if (employees.empty())
        return;

    std::vector<CompanyLegend> companies;
    std::vector<std::optional<double>> bases;
    for (const auto& d : employees) {
        const std::string company = companyOf(ctx, d);
        CompanyLegend& legend = legendOf(companies, company);
        if (text::toUpper(text::trim(d.CodiceMeccano2)) == "PT")
            legend.partTime = true;
        else
            legend.fullTime = true;
        bases.push_back(ctx.readers().BasecalcFerie(d.IDPersona));
        writeDailyLines(ctx, out, d, company, bases.back());
    }

    const std::vector<int> variables = variablesOfTheWorkTable(ctx);
    for (const auto& legend : companies)
        writeLegend(ctx, out, legend, variables);

    const engine::Date month = engine::DataDaTesto(ctx.referenceDate());
    const std::string firstDay = engine::FormattaData(ctx.referenceDate(), 1, "AAAAMMGG");
    const std::string lastDay =
        engine::FormattaData(ctx.referenceDate(), engine::FineMese(month).day, "AAAAMMGG");
    for (std::size_t i = 0; i < employees.size(); ++i)
        writeMonthlyItems(ctx, out, employees[i], companyOf(ctx, employees[i]), bases[i], firstDay,
                          lastDay);
}

} // namespace
} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerIpsoaWriters(WriterRegistry& r) {
    // What the converter knows of each program of the family.
    r.describe({
        {.name = "Paghe IPSOA Lul",
         .catalogueFlag = '1',
         .table = TableFile{.name = "IpsoaGiottoLibroUnico.TXT"},
         .reads = {.codes = CodicePaghe3 | CodicePaghe5,
                   .employee = {EmployeeNeed{EmployeeField::CodiceMeccano},
                                EmployeeNeed{EmployeeField::CompanyCode}}}},
    });
    r.entry("Paghe IPSOA Lul").workTableWriter = writers::writeIpsoaBook;
}

} // namespace quilvarte::engine
