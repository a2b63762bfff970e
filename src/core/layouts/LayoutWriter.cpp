#include "layouts/LayoutWriter.h"

#include "engine/Conversion.h"
#include "engine/Employees.h"
#include "engine/Formatting.h"
#include "engine/InputValidation.h"
#include "engine/Legend.h"
#include "engine/ResultConversion.h"
#include "engine/WriterRegistry.h"
#include "layouts/LayoutSources.h"
#include "layouts/LayoutWorkbook.h"
#include "text/Numbers.h"
#include "text/Utf8.h"
#include "writers/WriterSupport.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace quilvarte::layouts {
namespace {

using engine::clsDipendente;
using engine::clsFileInput;
using engine::ConversionContext;
using engine::CurrentCodes;

/// What one record is written from. Header and trailer have no employee or row.
struct Item {
    const clsDipendente* employee = nullptr;
    const clsFileInput* row = nullptr;
    const CurrentCodes* codes = nullptr;
    const std::vector<clsFileInput>* dayRows = nullptr;    // days loop
    int day = 0;                                           // the record's own day, 0 if none
    std::int64_t occurrences = 0;                          // totals loop
    std::optional<std::int64_t> countTotal = std::nullopt; // totals loop: the rows' counts summed
};

// Sources whose value is a number: one that does not fit its field is never cut.
bool numeric(Source s) {
    return s == Source::Result || s == Source::DayResult || s == Source::Variable ||
           s == Source::RecordNumber || s == Source::RecordCount || s == Source::Occurrences;
}

// A count of days or items is carried by a result as the digits of "hhh:mm"
// ("000:11" is 11 tickets).
std::int64_t countOf(std::string_view result) {
    return text::leadingInteger(writers::countWithoutSign(text::trim(result)));
}

// The modes that read a quantity of days: they are given the count itself,
// never its hundredths of an hour.
bool daysMode(std::string_view mode) {
    mode = text::trim(mode);
    return mode == "DaGiorniAGiorni" || mode == "DaGiorniAGiorniLul" || mode == "DaGiorniAOre";
}

// The conversions by position read "hhh:mm" or "-hh:mm", as the import stores a
// result; a month's total is brought to that form, or refused when it has more
// hours than the form holds.
std::string positional(const std::string& result) {
    const auto minutes = engine::resultMinutes(result);
    if (!minutes)
        return result;
    const long long m = *minutes < 0 ? -*minutes : *minutes;
    if (m / 60 >= (*minutes < 0 ? 100 : 1000))
        throw std::runtime_error("il risultato \"" + result +
                                 "\" ha troppe ore per la conversione (al massimo 999:59, "
                                 "-99:59)");
    return engine::hoursResult(*minutes < 0, m);
}

// The digits a mode gives, in the widths of the field: 0 leaves a side as the
// mode gives it; a value with more digits than its side holds is refused.
std::string placed(const engine::ModeValue& value, const FieldValue& v, const std::string& result) {
    std::string whole = value.whole;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    std::string decimals = value.decimals;
    const std::string shown = whole + (decimals.empty() ? "" : "," + decimals);
    if (v.intDigits) {
        if (whole.size() > v.intDigits)
            throw std::runtime_error("il valore " + shown + " (risultato " + result +
                                     ") non sta in " + std::to_string(v.intDigits) +
                                     " cifre intere (int_digits)");
        whole.insert(0, v.intDigits - whole.size(), '0');
    }
    if (v.decDigits) {
        const std::size_t significant = decimals.find_last_not_of('0') + 1;
        if (significant > v.decDigits)
            throw std::runtime_error("il valore " + shown + " (risultato " + result +
                                     ") non sta in " + std::to_string(v.decDigits) +
                                     " cifre decimali (dec_digits)");
        decimals.resize(v.decDigits, '0');
    }
    return decimals.empty() ? whole : whole + v.decimalSeparator + decimals;
}

bool negative(std::string_view result) {
    return text::startsWith(text::trim(result), "-");
}

bool applies(const Condition& when, const Item& item) {
    if (when.sign != Condition::Sign::Any) {
        const bool neg = item.row && negative(item.row->risultato);
        if (neg != (when.sign == Condition::Sign::Negative))
            return false;
    }
    if (when.variables.empty())
        return true;
    const int v = item.row ? item.row->Codice : -1;
    return std::any_of(when.variables.begin(), when.variables.end(),
                       [v](const auto& r) { return v >= r.first && v <= r.second; });
}

// The value formatted into its field, by the formatters every writer uses. A
// number, or a code the layout does not say may be cut, is refused rather than
// cut: a cut number is another quantity, a cut code another item.
std::string formatField(std::string_view value, const FieldFormat& f, Source source) {
    const bool constant = source == Source::Constant;
    if (!f.width)
        return std::string(text::trim(value));
    const bool neverCut =
        numeric(source) ||
        ((source == Source::Code || source == Source::Company || source == Source::Window) &&
         f.cut == Cut::Default);
    std::string_view trimmed = text::trim(value);
    if (neverCut) {
        const bool typedInFull = !f.prefix.empty() && text::startsWith(trimmed, f.prefix);
        const std::size_t room = typedInFull ? *f.width : *f.width - text::charCount(f.prefix);
        // Leading zeros of a number are no part of it: "00925" fits four places.
        if (numeric(source))
            while (text::charCount(trimmed) > room && trimmed.size() > 1 && trimmed[0] == '0' &&
                   trimmed[1] >= '0' && trimmed[1] <= '9')
                trimmed.remove_prefix(1);
        if (text::charCount(trimmed) > room)
            throw std::runtime_error("il valore \"" + std::string(trimmed) + "\" non sta nei " +
                                     std::to_string(room) + " caratteri del campo" +
                                     (numeric(source) ? ""
                                                      : " (un codice non si accorcia; se va "
                                                        "accorciato, indicare cut)"));
        value = trimmed;
    }
    std::size_t width = *f.width;
    std::string prefix;
    if (!f.prefix.empty()) {
        // A value typed in full, prefix included, fills the field as it stands.
        const std::string_view trimmed = text::trim(value);
        if (text::charCount(trimmed) == width && text::startsWith(trimmed, f.prefix))
            return std::string(trimmed);
        prefix = f.prefix;
        width -= text::charCount(prefix);
    }
    if (constant && f.prefix.empty() && text::charCount(value) == width)
        return std::string(value);
    std::string_view v = text::trim(value);
    if (text::charCount(v) > width) {
        // A cut on the other side than the formatter's own is made first.
        if (f.cut == Cut::Left)
            v = text::right(v, width);
        else if (f.cut == Cut::Right)
            v = text::left(v, width);
    }
    if (f.pad == '0')
        return prefix + engine::RiempiZeri(v, width);
    return prefix + engine::RiempiSpazi(v, width,
                                        f.align == Align::Left ? engine::Allineamento::Sinistra
                                                               : engine::Allineamento::Destra);
}

class LayoutWriter {
public:
    LayoutWriter(ConversionContext& ctx, const LayoutRun& run)
        : ctx_(ctx), run_(run), layout_(run.layout) {}

    void write() {
        ctx_.outputFileName = run_.file.name;
        engine::OutputFile& out = ctx_.createOutput(run_.file.name, run_.file.mode,
                                                    run_.file.recordLength, layout_.file.encoding);
        if (layout_.file.format == FileFormat::Xlsx)
            workbook_.emplace(out, layout_);
        else
            out_ = &out;
        const auto month = engine::Date::fromText(ctx_.referenceDate());
        lastDay_ = month ? engine::Date::daysInMonth(month->year, month->month) : 0;

        if (layout_.header)
            print(compose(*layout_.header, Item{}));
        for (const auto& d : ctx_.dipendenti()) {
            basecalc_.reset();
            switch (layout_.loop) {
            case Loop::Rows:
                for (const auto& row :
                     ctx_.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge}))
                    writeRow(d, row, Item{&d, &row, nullptr, nullptr, dayOf(row)});
                break;
            case Loop::Days:
                writeDays(d);
                break;
            case Loop::Totals:
                writeTotals(d);
                break;
            }
        }
        if (layout_.trailer)
            print(compose(*layout_.trailer, Item{}));
        if (workbook_)
            workbook_->close();
    }

private:
    void writeDays(const clsDipendente& d) {
        const auto days = writers::rowsByDay(ctx_, d);
        const auto& first = layout_.firstVariables;
        auto isFirst = [&](const clsFileInput& r) {
            return std::find(first.begin(), first.end(), r.Codice) != first.end();
        };
        for (int day = 1; day <= lastDay_; ++day) {
            const auto& rows = days[static_cast<std::size_t>(day)];
            // The rows of the variables named first, then the others, each in import order.
            for (const bool firstPass : {true, false}) {
                if (firstPass && first.empty())
                    continue;
                for (const auto& row : rows)
                    if (first.empty() || isFirst(row) == firstPass)
                        writeRow(d, row, Item{&d, &row, nullptr, &rows, day});
            }
        }
    }

    // One record per variable of the month, in variable order, with its total.
    void writeTotals(const clsDipendente& d) {
        struct Total {
            clsFileInput row;
            std::int64_t minutes = 0, count = 0, items = 0;
        };
        std::map<int, Total> totals;
        for (auto& row : ctx_.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
            Total& t = totals[row.Codice];
            if (t.count == 0)
                t.row = row;
            t.minutes += engine::MinutiDelRisultato(row.risultato);
            t.items += countOf(row.risultato);
            ++t.count;
        }
        for (auto& [variable, t] : totals) {
            t.row.risultato = totalText(t.minutes);
            Item item{&d, &t.row, nullptr, nullptr, 0};
            item.occurrences = t.count;
            item.countTotal = t.items;
            writeRow(d, t.row, item);
        }
    }

    // A total of minutes written as a result is: "hhh:mm", at least three hour digits.
    static std::string totalText(std::int64_t minutes) {
        const std::int64_t m = std::llabs(minutes);
        std::string hours = std::to_string(m / 60);
        if (hours.size() < 3)
            hours = std::string(3 - hours.size(), '0') + hours;
        return (minutes < 0 ? "-" : "") + hours + ":" + engine::RiempiZeri(m % 60, 2);
    }

    static int dayOf(const clsFileInput& row) {
        auto date = engine::Date::fromText(row.Dataris);
        return date ? date->day : 0;
    }

    void writeRow(const clsDipendente& d, const clsFileInput& row, Item item) {
        CurrentCodes codes;
        try {
            codes = ctx_.LeggiCodiciVariabile(row.Codice, d.IDPersona);
            if (layout_.skipEmpty && text::trim(codes.*(kCodes[*layout_.skipEmpty].field)).empty())
                return;
            item.codes = &codes;
            if (workbook_)
                workbook_->addRow(layout_.record, fieldValues(layout_.record, item));
            else
                print(compose(layout_.record, item));
        } catch (const LayoutError&) {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(run_.file.name + ": dipendente " + writers::who(d) +
                                     ", giorno " + row.Dataris + ", variabile " +
                                     std::to_string(row.Codice) + ": " + e.what());
        }
        ++records_;
        ctx_.countRecord();
    }

    // The values of a record's fields, each formatted into its field.
    std::vector<std::string> fieldValues(const Record& record, const Item& item) {
        std::vector<std::string> values;
        values.reserve(record.fields.size());
        for (const Field& field : record.fields) {
            const Alternative* alt = nullptr;
            for (const auto& a : field.alternatives)
                if (applies(a.when, item)) {
                    alt = &a;
                    break;
                }
            // The last alternative has no condition (checked when the file is read).
            if (!alt)
                alt = &field.alternatives.back();
            try {
                values.push_back(
                    formatField(valueOf(alt->value, item), alt->format, alt->value.source));
            } catch (const engine::OreGiornaliereNonValide&) {
                throw;
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(field.where + ": " + e.what());
            }
        }
        return values;
    }

    std::string compose(const Record& record, const Item& item) {
        const std::vector<std::string> values = fieldValues(record, item);
        std::string line;
        const std::string& sep = layout_.file.separator;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += sep;
            // A value holding the separator would shift every later field of the line.
            if (!sep.empty() && values[i].find(sep) != std::string::npos)
                throw std::runtime_error(record.fields[i].where + ": il valore \"" + values[i] +
                                         "\" contiene il separatore \"" + sep + "\"");
            line += values[i];
        }
        return line;
    }

    std::string valueOf(const FieldValue& v, const Item& item) {
        switch (v.source) {
        case Source::Constant:
            return v.constant;
        case Source::Employee:
            return (*item.employee).*(kEmployeeFields[v.member].field);
        case Source::Row:
            return (*item.row).*(kRowFields[v.member].field);
        case Source::Code:
            return (*item.codes).*(kCodes[v.member].field);
        case Source::Company:
            return writers::companyCode(ctx_, *item.employee);
        case Source::Window:
            return windowSetting(ctx_, v.member);
        case Source::Date:
            return engine::FormattaData(ctx_.referenceDate(), dayNumber(v.day, item), v.dateToken);
        case Source::ProcessingDate:
            return ctx_.hasProcessingDate()
                       ? engine::FormattaData(text::trim(ctx_.processingDate), 0, v.dateToken)
                       : std::string();
        case Source::Result:
            return convert(v, item.row->risultato, item);
        case Source::DayResult:
            for (const auto& r : *item.dayRows)
                if (r.Codice == v.variable)
                    return convert(v, r.risultato, item);
            return {};
        case Source::Variable:
            return std::to_string(item.row->Codice);
        case Source::RecordNumber:
            return std::to_string(records_ + 1);
        case Source::RecordCount:
            return std::to_string(records_);
        case Source::Occurrences:
            return std::to_string(item.occurrences);
        }
        return {};
    }

    int dayNumber(const DaySpec& day, const Item& item) const {
        switch (day.kind) {
        case DaySpec::Record:
            return item.day;
        case DaySpec::First:
            return 1;
        case DaySpec::Last:
            return lastDay_;
        case DaySpec::Number:
            return lastDay_ ? std::min(day.number, lastDay_) : day.number;
        }
        return 0;
    }

    std::string convert(const FieldValue& v, const std::string& result, const Item& item) {
        if (text::trim(result).empty())
            return {};
        // In the totals loop a count is the sum of the rows' counts, not the
        // digits of a sum of minutes ("000:40" and "000:30" are 70, not 110).
        const std::int64_t count =
            item.countTotal && v.source == Source::Result ? *item.countTotal : countOf(result);
        switch (v.conversion) {
        case Conversion::None:
            return result;
        case Conversion::Minutes:
            return std::to_string(std::llabs(engine::MinutiDaTesto(text::trim(result))));
        case Conversion::Hundredths:
            return writers::hundredthsWithoutSign(positional(result));
        case Conversion::Count:
            return item.countTotal && v.source == Source::Result
                       ? std::to_string(count)
                       : writers::countWithoutSign(text::trim(result));
        case Conversion::VariableMode:
        case Conversion::TotalsMode:
        case Conversion::NamedMode: {
            const std::string& mode = v.conversion == Conversion::NamedMode ? v.mode
                                      : v.conversion == Conversion::VariableMode
                                          ? item.codes->ConversioneRisultato
                                          : item.codes->ConversioneRisultatoTot;
            if (!basecalc_)
                basecalc_.emplace(engine::BasecalcFerie(ctx_.db(), item.employee->IDPersona));
            if (daysMode(mode))
                return placed({std::to_string(count), ""}, v, result);
            const std::string hours = positional(result);
            const bool centesimal = v.centesimal.value_or(ctx_.company().centesimi);
            if (auto value = engine::ValoreDelModo(mode, hours, centesimal, *basecalc_))
                return placed(*value, v, result);
            return engine::ConvertiRisultato(mode, hours, centesimal, v.intDigits, v.decDigits,
                                             v.decimalSeparator, *basecalc_);
        }
        }
        return result;
    }

    void print(const std::string& line) {
        if (out_->fixedLength()) {
            out_->appendRecord(line);
            return;
        }
        switch (run_.lineEnd) {
        case LineEnd::CrLf:
            out_->printLine(line);
            break;
        case LineEnd::Lf:
            out_->writeRaw(line + "\n");
            break;
        case LineEnd::None:
            out_->writeRaw(line);
            break;
        }
    }

    ConversionContext& ctx_;
    const LayoutRun& run_;
    const Layout& layout_;
    engine::OutputFile* out_ = nullptr;
    std::optional<LayoutWorkbook> workbook_; // a worksheet layout instead of out_
    int lastDay_ = 0;
    std::int64_t records_ = 0;
    std::optional<std::optional<double>> basecalc_; // the employee's hours per day, read once
};

} // namespace

LayoutRun prepareLayout(Layout layout, const ConversionContext& ctx, std::string_view defaultName) {
    auto tables = programFile(ctx.program, ctx.workTableStyle, ctx.customer(), defaultName,
                              ctx.secondPass, ctx.append);
    LayoutRun run;
    if (layout.file.name) {
        run.file.name = *layout.file.name;
    } else if (tables) {
        run.file.name = tables->name;
    } else {
        throw LayoutError(layout.source +
                          ", file.name: le tabelle non danno un nome di file per \"" + ctx.program +
                          "\": indicarlo con name = \"...\" nella tabella [file]");
    }
    if (!plainFileName(run.file.name))
        throw LayoutError(layout.source + ", file.name: \"" + run.file.name +
                          "\" non è un semplice nome di file");
    const bool workbook = layout.file.format == FileFormat::Xlsx;
    if (workbook && !workbookFileName(run.file.name))
        throw LayoutError(layout.source + ", file.name: le tabelle danno a \"" + ctx.program +
                          "\" il file \"" + run.file.name +
                          "\", che non è una cartella Excel: indicare name = \"....xlsx\" nella "
                          "tabella [file]");
    if (layout.file.mode) {
        run.file.mode = *layout.file.mode;
        run.file.recordLength = layout.file.recordLength.value_or(0);
    } else if (tables && (!layout.file.name || *layout.file.name == tables->name)) {
        run.file.mode = tables->mode;
        run.file.recordLength = layout.file.recordLength.value_or(tables->recordLength);
    }
    // A workbook is written whole, every run.
    if (workbook)
        run.file = {run.file.name, engine::OpenMode::Output, 0};
    const bool records = run.file.mode == engine::OpenMode::Random;
    run.lineEnd = layout.file.lineEnd.value_or(records ? LineEnd::None : LineEnd::CrLf);
    if (records && run.lineEnd != LineEnd::None)
        throw LayoutError(layout.source + ", file.line_end: il file di \"" + ctx.program +
                          "\" è a record di lunghezza fissa, senza fine riga: usare \"none\"");
    if (records && layout.file.separator.empty()) {
        std::size_t width = 0;
        for (const auto& f : layout.record.fields)
            width += *f.alternatives.front().format.width;
        if (width > run.file.recordLength)
            throw LayoutError(layout.source + ", record: i campi fanno " + std::to_string(width) +
                              " caratteri, più del record di " + run.file.name + " (" +
                              std::to_string(run.file.recordLength) + ")");
    }
    run.layout = std::move(layout);
    return run;
}

std::optional<LayoutRun> layoutForConversion(ConversionContext& ctx,
                                             const engine::WriterEntry* entry,
                                             std::string_view defaultName) {
    const auto path = layoutPath(ctx.session.home, ctx.program);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return std::nullopt;
    if (hasOwnWriter(entry)) {
        ctx.warnConversion("il tracciato \"" + path.string() + "\" non è usato: \"" + ctx.program +
                           "\" ha un tracciato proprio");
        return std::nullopt;
    }
    Layout layout = readLayout(path);
    // A spreadsheet program's file is a workbook: a layout of a text file does not describe it.
    if (entry && entry->spreadsheet && layout.file.format != FileFormat::Xlsx) {
        ctx.warnConversion("il tracciato \"" + path.string() + "\" non è usato: \"" + ctx.program +
                           "\" ha un foglio Excel, e il tracciato non lo descrive (format = "
                           "\"xlsx\" in [file])");
        return std::nullopt;
    }
    return prepareLayout(std::move(layout), ctx, defaultName);
}

void writeLayout(ConversionContext& ctx, const LayoutRun& run) {
    LayoutWriter(ctx, run).write();
}

std::string whereToDescribeTheLayout(const std::filesystem::path& home, std::string_view program) {
    return "Per produrlo, descriverne il tracciato nel file \"" +
           layoutPath(home, program).string() + "\" (formato descritto in " +
           std::string(kLayoutDocs) + "; un modello commentato con: quilvarte-cli layout " +
           "template \"" + std::string(program) + "\" --home " + home.string() + ").";
}

} // namespace quilvarte::layouts
