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
#include <set>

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
    std::optional<std::int64_t> countTotal = std::nullopt; // merged rows: their counts summed
    int lastDay = 0;                                       // a period's last day; 0: `day`
    const std::string* cellCode = nullptr;                 // a pivot cell of one code
};

/// A record about to be written for one row, or for rows merged into one.
struct Entry {
    const Record* record = nullptr;
    clsFileInput row; // the first row; merged, its result is the rows' sum
    CurrentCodes codes;
    const std::vector<clsFileInput>* dayRows = nullptr;
    int day = 0, lastDay = 0;
    std::int64_t minutes = 0, items = 0, occurrences = 0;
};

/// A value of a record and the field it belongs to (a field repeated over days
/// or codes gives one value a cell).
struct Written {
    std::string value;
    const Field* field;
    const Alternative* alt; // the alternative that wrote it
};

// A number as a field wrote it, in units of its last decimal: "-1.280,50" with
// two decimals is -128050. Anything else is refused: a total of misread values
// would be another total.
std::int64_t writtenUnits(std::string_view written, const FieldValue& v) {
    std::string_view s = text::trim(written);
    if (s.empty())
        return 0;
    bool minus = false;
    if (s.front() == '-' || s.front() == '+') {
        minus = s.front() == '-';
        s.remove_prefix(1);
    } else if (s.back() == '-' || s.back() == '+') {
        minus = s.back() == '-';
        s.remove_suffix(1);
    }
    std::string digits;
    std::size_t decimals = 0;
    bool afterMark = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::string_view rest = s.substr(i);
        if (!v.thousandsSeparator.empty() && !afterMark &&
            text::startsWith(rest, v.thousandsSeparator)) {
            i += v.thousandsSeparator.size() - 1;
            continue;
        }
        if (!v.decimalSeparator.empty() && !afterMark &&
            text::startsWith(rest, v.decimalSeparator)) {
            afterMark = true;
            i += v.decimalSeparator.size() - 1;
            continue;
        }
        if (s[i] < '0' || s[i] > '9')
            throw std::runtime_error("il valore \"" + std::string(written) +
                                     "\" non è un numero da sommare");
        digits += s[i];
        decimals += afterMark ? 1 : 0;
    }
    // Without a mark the decimals are implied: the last dec_digits digits.
    if (v.decimalSeparator.empty() || v.decDigits == 0)
        decimals = v.decDigits;
    if (digits.empty() || decimals != v.decDigits)
        throw std::runtime_error("il valore \"" + std::string(written) +
                                 "\" non ha i decimali del campo da sommare");
    std::int64_t units = 0;
    for (char c : digits)
        if (__builtin_mul_overflow(units, 10, &units) ||
            __builtin_add_overflow(units, c - '0', &units))
            throw std::runtime_error("il valore \"" + std::string(written) +
                                     "\" è troppo grande da sommare");
    return minus ? -units : units;
}

// A total in units of its last decimal, written with the decimals of what it sums.
std::string unitsText(std::int64_t units, const FieldValue& v) {
    const bool minus = units < 0;
    // The magnitude as text: the most negative number has no positive twin.
    std::string digits = std::to_string(units);
    if (minus)
        digits.erase(0, 1);
    if (v.decDigits > 0) {
        if (digits.size() <= v.decDigits)
            digits.insert(0, v.decDigits + 1 - digits.size(), '0');
        digits.insert(digits.size() - v.decDigits, v.decimalSeparator);
    }
    return (minus ? "-" : "") + digits;
}

const char* const kMonthNames[] = {"GENNAIO",   "FEBBRAIO", "MARZO",    "APRILE",
                                   "MAGGIO",    "GIUGNO",   "LUGLIO",   "AGOSTO",
                                   "SETTEMBRE", "OTTOBRE",  "NOVEMBRE", "DICEMBRE"};

// A date by its token. The tokens of one part of the date (the day, the year,
// the month's name) are taken from the whole date.
std::string dateText(std::string_view date, int day, std::string_view token) {
    if (token != "GG" && token != "G" && token != "AAAA" && token != "MESE" && token != "MESE AAAA")
        return engine::FormattaData(date, day, token);
    const std::string whole = engine::FormattaData(date, day, "AAAAMMGG");
    const auto digits = [&](std::size_t at, std::size_t n) {
        return whole.size() == 8 && std::all_of(whole.begin() + static_cast<std::ptrdiff_t>(at),
                                                whole.begin() + static_cast<std::ptrdiff_t>(at + n),
                                                [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(0, 8))
        return {};
    const std::string year = whole.substr(0, 4);
    const int month = (whole[4] - '0') * 10 + (whole[5] - '0');
    if (token == "GG")
        return whole.substr(6, 2);
    if (token == "G")
        return whole[6] == '0' ? whole.substr(7, 1) : whole.substr(6, 2);
    if (token == "AAAA")
        return year;
    if (month < 1 || month > 12)
        return {};
    const std::string name = kMonthNames[month - 1];
    return token == "MESE" ? name : name + " " + year;
}

// A whole part with a mark between groups of three digits: "1280" is "1.280".
std::string grouped(const std::string& whole, const std::string& mark) {
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += mark;
        out += whole[i];
    }
    return out;
}

// Sources whose value is a number: one that does not fit its field is never cut.
bool numeric(Source s) {
    return s == Source::Result || s == Source::DayResult || s == Source::Variable ||
           s == Source::RecordNumber || s == Source::RecordCount || s == Source::Occurrences ||
           s == Source::Sequence || s == Source::FieldTotal;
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
    if (!v.thousandsSeparator.empty())
        whole = grouped(whole, v.thousandsSeparator);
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
// cut: a cut number is another quantity, a cut code another item, a cut
// month's name another word.
std::string formatField(std::string_view value, const FieldFormat& f, const FieldValue& fv) {
    const Source source = fv.source;
    const bool constant = source == Source::Constant;
    if (!f.width) {
        // Without a width the prefix goes before a value that lacks it; an empty
        // value stays empty.
        const std::string_view trimmed = text::trim(value);
        if (trimmed.empty() || f.prefix.empty() || text::startsWith(trimmed, f.prefix))
            return std::string(trimmed);
        return f.prefix + std::string(trimmed);
    }
    const bool neverCut =
        numeric(source) || ((source == Source::Code || source == Source::Company ||
                             source == Source::Window || dateOfVaryingLength(fv.dateToken)) &&
                            f.cut == Cut::Default);
    std::string_view trimmed = text::trim(value);
    std::string signedValue; // holds the value without the zeros after its sign
    if (neverCut) {
        const bool typedInFull = !f.prefix.empty() && text::startsWith(trimmed, f.prefix);
        const std::size_t room = typedInFull ? *f.width : *f.width - text::charCount(f.prefix);
        // Leading zeros of a number are no part of it: "00925" fits four places.
        if (numeric(source))
            while (text::charCount(trimmed) > room && trimmed.size() > 1 && trimmed[0] == '0' &&
                   trimmed[1] >= '0' && trimmed[1] <= '9')
                trimmed.remove_prefix(1);
        // ... nor are they after a sign written before the number: "-008,30" fits six.
        if (numeric(source) && fv.sign != SignWritten::Dropped && trimmed.size() > 2 &&
            (trimmed[0] == '-' || trimmed[0] == '+')) {
            std::string_view digits = trimmed.substr(1);
            while (text::charCount(digits) + 1 > room && digits.size() > 1 && digits[0] == '0' &&
                   digits[1] >= '0' && digits[1] <= '9')
                digits.remove_prefix(1);
            signedValue = trimmed.substr(0, 1);
            signedValue += digits;
            trimmed = signedValue;
        }
        if (text::charCount(trimmed) > room)
            throw std::runtime_error("il valore \"" + std::string(trimmed) + "\" non sta nei " +
                                     std::to_string(room) + " caratteri del campo" +
                                     (numeric(source) ? ""
                                      : fv.dateToken.empty()
                                          ? " (un codice non si accorcia; se va accorciato, "
                                            "indicare cut)"
                                          : " (il nome di un mese non si accorcia; se va "
                                            "accorciato, indicare cut)"));
        value = trimmed;
    }
    std::size_t width = *f.width;
    // Zeros go between a written sign and the digits: "-00090", not "00-90".
    if (f.pad == '0' && fv.sign != SignWritten::Dropped && !value.empty() &&
        (value.front() == '-' || value.front() == '+') && f.prefix.empty() &&
        text::charCount(value) <= width)
        return value.front() + engine::RiempiZeri(value.substr(1), width - 1);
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

        if (layout_.loop == Loop::Employees)
            codesInUse_ = codesInUse();
        for (const Record& header : layout_.headers)
            print(compose(header, Item{}));
        summed_ = summedFields();
        for (const auto& d : ctx_.dipendenti()) {
            basecalc_.reset();
            employeeRecords_ = 0;
            employeeTotals_.clear();
            switch (layout_.loop) {
            case Loop::Rows: {
                std::vector<Entry> entries;
                const auto rows =
                    ctx_.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge});
                for (const auto& row : rows)
                    take(entries, d, row, dayOf(row), nullptr);
                writeEmployee(d, entries);
                break;
            }
            case Loop::Days:
                writeDays(d);
                break;
            case Loop::Totals:
                writeTotals(d);
                break;
            case Loop::Employees:
                writePivotLine(d);
                break;
            }
        }
        for (const Record& trailer : layout_.trailers)
            print(compose(trailer, Item{}));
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
        std::vector<Entry> entries;
        for (int day = 1; day <= lastDay_; ++day) {
            const auto& rows = days[static_cast<std::size_t>(day)];
            // The rows of the variables named first, then the others, each in import order.
            for (const bool firstPass : {true, false}) {
                if (firstPass && first.empty())
                    continue;
                for (const auto& row : rows)
                    if (first.empty() || isFirst(row) == firstPass)
                        take(entries, d, row, day, &rows);
            }
        }
        writeEmployee(d, entries);
    }

    // One record per variable of the month, in variable order, with its total.
    void writeTotals(const clsDipendente& d) {
        std::map<int, Entry> totals;
        for (auto& row : ctx_.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
            const CurrentCodes codes = codesOf(d, row);
            if (skipped(codes))
                continue;
            Entry& t = totals[row.Codice];
            if (t.occurrences == 0) {
                t.row = row;
                t.codes = codes;
                t.record = &layout_.record;
            }
            add(t, row);
        }
        std::vector<Entry> entries;
        for (auto& [variable, t] : totals)
            entries.push_back(std::move(t));
        writeEmployee(d, entries);
    }

    // The codes in force for a row; a variable the codes cannot be read for
    // stops the run naming employee, day and variable.
    CurrentCodes codesOf(const clsDipendente& d, const clsFileInput& row) {
        try {
            return ctx_.LeggiCodiciVariabile(row.Codice, d.IDPersona);
        } catch (const LayoutError&) {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(rowWhere(d, row) + e.what());
        }
    }

    std::string rowWhere(const clsDipendente& d, const clsFileInput& row) const {
        return run_.file.name + ": dipendente " + writers::who(d) + ", giorno " + row.Dataris +
               ", variabile " + std::to_string(row.Codice) + ": ";
    }

    bool skipped(const CurrentCodes& codes) const {
        return layout_.skipEmpty && text::trim(codes.*(kCodes[*layout_.skipEmpty].field)).empty();
    }

    // The item a row is merged by: its code of skip_when_empty, else its variable.
    std::string itemOf(const clsFileInput& row, const CurrentCodes& codes) const {
        return layout_.skipEmpty
                   ? std::string(text::trim(codes.*(kCodes[*layout_.skipEmpty].field)))
                   : std::to_string(row.Codice);
    }

    static void add(Entry& e, const clsFileInput& row) {
        e.minutes += engine::MinutiDelRisultato(row.risultato);
        e.items += countOf(row.risultato);
        ++e.occurrences;
    }

    // A row of the loop becomes a record of its kind, or is merged into the
    // record of its day, period or month; rows no kind takes are left out.
    void take(std::vector<Entry>& entries, const clsDipendente& d, const clsFileInput& row, int day,
              const std::vector<clsFileInput>* dayRows) {
        const CurrentCodes codes = codesOf(d, row);
        const Record* record = layout_.recordFor(row.Codice);
        if (!record || skipped(codes))
            return;
        if (record->group != Group::Row) {
            const std::string item = itemOf(row, codes);
            // The record of the same kind and item that the row joins: of its day,
            // of the month, or the latest, for a period (the days loop gives the
            // days in order).
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if (it->record != record || itemOf(it->row, it->codes) != item)
                    continue;
                if (record->group == Group::Day && it->day != day)
                    continue;
                if (record->group == Group::Period && day > it->lastDay + 1)
                    break;
                it->lastDay = std::max(it->lastDay, day);
                add(*it, row);
                return;
            }
        }
        Entry e;
        e.record = record;
        e.row = row;
        e.codes = codes;
        e.dayRows = dayRows;
        e.day = e.lastDay = day;
        add(e, row);
        entries.push_back(std::move(e));
    }

    // An employee's records, with the records of the employee before and after
    // them; an employee with nothing to write has none of them.
    void writeEmployee(const clsDipendente& d, std::vector<Entry>& entries) {
        if (entries.empty())
            return;
        for (const Record& r : layout_.employeeHeaders)
            print(compose(r, Item{&d}));
        for (Entry& e : entries) {
            Item item{&d, &e.row, &e.codes, e.dayRows, e.day};
            item.lastDay = e.lastDay;
            // A merged record, or the month's total, carries the sum of its rows.
            if (layout_.loop == Loop::Totals || e.record->group != Group::Row) {
                e.row.risultato = totalText(e.minutes);
                item.occurrences = e.occurrences;
                item.countTotal = e.items;
            }
            writeRecord(d, *e.record, item);
        }
        for (const Record& r : layout_.employeeTrailers)
            print(compose(r, Item{&d}));
    }

    // The names of the record fields that a trailer sums.
    std::set<std::string> summedFields() const {
        std::set<std::string> names;
        for (const auto* level : {&layout_.employeeTrailers, &layout_.trailers})
            for (const Record& r : *level)
                for (const Field& f : r.fields)
                    for (const Alternative& a : f.alternatives)
                        if (a.value.source == Source::FieldTotal)
                            names.insert(a.value.of);
        return names;
    }

    // The payroll codes of the written rows of every employee, in code order:
    // the cells of a pivot line and the captions of its header.
    std::vector<std::string> codesInUse() {
        std::vector<std::string> codes;
        if (!layout_.skipEmpty)
            return codes;
        for (const auto& d : ctx_.dipendenti())
            for (const auto& row :
                 ctx_.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
                const CurrentCodes c = codesOf(d, row);
                if (!skipped(c))
                    codes.push_back(itemOf(row, c));
            }
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        return codes;
    }

    // One line per employee with written rows: cells of days and codes sum them.
    void writePivotLine(const clsDipendente& d) {
        std::vector<Entry> rows;
        for (const auto& row :
             ctx_.readers().LeggiRigheDipendente({d.IDDipendente, d.NumeroBadge})) {
            Entry e;
            e.codes = codesOf(d, row);
            if (skipped(e.codes))
                continue;
            e.row = row;
            e.day = e.lastDay = dayOf(row);
            rows.push_back(std::move(e));
        }
        if (rows.empty())
            return;
        pivotRows_ = &rows;
        for (const Record& r : layout_.employeeHeaders)
            print(compose(r, Item{&d}));
        writeRecord(d, layout_.record, Item{&d});
        for (const Record& r : layout_.employeeTrailers)
            print(compose(r, Item{&d}));
        pivotRows_ = nullptr;
    }

    // A total of minutes written as a result is: "hhh:mm", at least three hour digits.
    // The sign stands before the three digits, as the layouts' manual shows it.
    static std::string totalText(std::int64_t minutes) {
        return (minutes < 0 ? "-" : "") + engine::hoursResult(false, std::llabs(minutes));
    }

    static int dayOf(const clsFileInput& row) {
        auto date = engine::Date::fromText(row.Dataris);
        return date ? date->day : 0;
    }

    void writeRecord(const clsDipendente& d, const Record& record, const Item& item) {
        try {
            const std::vector<Written> values = fieldValues(record, item);
            if (workbook_) {
                workbook_->addRow(record, valuesOf(values));
                ++lines_;
            } else {
                print(joined(record, values));
            }
            addToTotals(values);
        } catch (const LayoutError&) {
            throw;
        } catch (const std::exception& e) {
            if (!item.row)
                throw std::runtime_error(run_.file.name + ": dipendente " + writers::who(d) + ": " +
                                         e.what());
            throw std::runtime_error(rowWhere(d, *item.row) + e.what());
        }
        ++records_;
        ++employeeRecords_;
        ctx_.countRecord();
    }

    // The values of the fields a trailer sums, added to the file's and the
    // employee's totals.
    void addToTotals(const std::vector<Written>& values) {
        for (const Written& w : values) {
            if (!summed_.contains(w.field->name))
                continue;
            try {
                const std::int64_t units = writtenUnits(w.value, w.alt->value);
                for (auto* totals : {&fileTotals_, &employeeTotals_}) {
                    std::int64_t& total = (*totals)[w.field->name];
                    if (__builtin_add_overflow(total, units, &total))
                        throw std::runtime_error("il totale di \"" + w.field->name +
                                                 "\" è troppo grande");
                }
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(w.field->where + ": " + e.what());
            }
        }
    }

    static std::vector<std::string> valuesOf(const std::vector<Written>& written) {
        std::vector<std::string> values;
        values.reserve(written.size());
        for (const auto& w : written)
            values.push_back(w.value);
        return values;
    }

    // The cell of a pivot line: the rows of one day or one code summed.
    Item cellOf(const Field& field, const Item& line, int day, const std::string* code,
                Entry& sum) const {
        Item cell = line;
        cell.day = cell.lastDay = day;
        cell.cellCode = code;
        if (!pivotRows_)
            return cell; // a header: captions only
        auto counts = [&](const Entry& r) {
            if (day && r.day != day)
                return false;
            if (code && itemOf(r.row, r.codes) != *code)
                return false;
            return field.eachVariables.empty() ||
                   std::any_of(field.eachVariables.begin(), field.eachVariables.end(),
                               [&](const auto& v) {
                                   return r.row.Codice >= v.first && r.row.Codice <= v.second;
                               });
        };
        for (const Entry& r : *pivotRows_)
            if (counts(r)) {
                if (sum.occurrences == 0) {
                    sum.row = r.row;
                    sum.codes = r.codes;
                }
                add(sum, r.row);
            }
        if (sum.occurrences == 0)
            return cell; // no rows: an empty cell
        sum.row.risultato = totalText(sum.minutes);
        cell.row = &sum.row;
        cell.codes = &sum.codes;
        cell.occurrences = sum.occurrences;
        cell.countTotal = sum.items;
        return cell;
    }

    Written fieldValue(const Field& field, const Item& item) {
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
            return {formatField(valueOf(alt->value, item), alt->format, alt->value), &field, alt};
        } catch (const engine::OreGiornaliereNonValide&) {
            throw;
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(field.where + ": " + e.what());
        }
    }

    // The values of a record's fields, each formatted into its field; a field
    // repeated over days or codes gives a value a cell.
    std::vector<Written> fieldValues(const Record& record, const Item& item) {
        std::vector<Written> values;
        values.reserve(record.fields.size());
        for (const Field& field : record.fields) {
            if (field.each == Each::Day) {
                for (int day = 1; day <= lastDay_; ++day) {
                    Entry sum;
                    values.push_back(fieldValue(field, cellOf(field, item, day, nullptr, sum)));
                }
            } else if (field.each == Each::Code) {
                for (const std::string& code : codesInUse_) {
                    Entry sum;
                    values.push_back(fieldValue(field, cellOf(field, item, 0, &code, sum)));
                }
            } else {
                values.push_back(fieldValue(field, item));
            }
        }
        return values;
    }

    std::string compose(const Record& record, const Item& item) {
        return joined(record, fieldValues(record, item));
    }

    // The values of a record as its line: fields one after the other, or
    // separated in a delimited file.
    std::string joined(const Record& record, const std::vector<Written>& values) const {
        std::string line;
        const std::string& sep = layout_.file.separator;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += sep;
            // A value holding the separator would shift every later field of the line.
            if (!sep.empty() && values[i].value.find(sep) != std::string::npos)
                throw std::runtime_error(values[i].field->where + ": il valore \"" +
                                         values[i].value + "\" contiene il separatore \"" + sep +
                                         "\"");
            line += values[i].value;
        }
        // The record's length: the fields' widths were checked not to pass it.
        if (record.length)
            line.append(*record.length - std::min(*record.length, text::charCount(line)), ' ');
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
            if (item.cellCode)
                return *item.cellCode;
            return (*item.codes).*(kCodes[v.member].field);
        case Source::Company:
            return writers::companyCode(ctx_, *item.employee);
        case Source::Window:
            return windowSetting(ctx_, v.member);
        case Source::Date:
            return dateText(ctx_.referenceDate(), dayNumber(v.day, item), v.dateToken);
        case Source::ProcessingDate:
            return ctx_.hasProcessingDate()
                       ? dateText(text::trim(ctx_.processingDate), 0, v.dateToken)
                       : std::string();
        case Source::Result:
            // A pivot cell without rows is empty.
            return item.row ? convert(v, item.row->risultato, item) : std::string();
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
            return std::to_string(item.employee ? employeeRecords_ : records_);
        case Source::Occurrences:
            return std::to_string(item.occurrences);
        case Source::Sequence:
            return std::to_string(v.start + lines_);
        case Source::FieldTotal: {
            // The employee's trailer sums the employee's records, the file's all.
            const auto& totals = item.employee ? employeeTotals_ : fileTotals_;
            const auto it = totals.find(v.of);
            return unitsText(it == totals.end() ? 0 : it->second, v);
        }
        }
        return {};
    }

    int dayNumber(const DaySpec& day, const Item& item) const {
        switch (day.kind) {
        case DaySpec::Record:
            return item.day;
        case DaySpec::To:
            return item.lastDay ? item.lastDay : item.day;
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
        const std::string value = converted(v, result, item);
        const bool minus = negative(result);
        switch (v.sign) {
        case SignWritten::Dropped:
            return value;
        case SignWritten::Before:
            return minus ? "-" + value : value;
        case SignWritten::After:
            return minus ? value + "-" : value;
        case SignWritten::PlusBefore:
            return (minus ? "-" : "+") + value;
        case SignWritten::PlusAfter:
            return value + (minus ? "-" : "+");
        }
        return value;
    }

    // The result by the field's conversion, without its sign.
    std::string converted(const FieldValue& v, const std::string& result, const Item& item) {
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
                basecalc_.emplace(ctx_.readers().BasecalcFerie(item.employee->IDPersona));
            if (daysMode(mode))
                return placed({std::to_string(count), ""}, v, result);
            const std::string hours = positional(result);
            const bool centesimal = v.centesimal.value_or(ctx_.company().centesimi);
            if (auto value = engine::ValoreDelModo(mode, hours, centesimal, *basecalc_))
                return placed(*value, v, result);
            if (!v.thousandsSeparator.empty())
                throw std::runtime_error("la modalità \"" + mode +
                                         "\" non separa le migliaia (thousands_separator)");
            return engine::ConvertiRisultato(mode, hours, centesimal, v.intDigits, v.decDigits,
                                             v.decimalSeparator, *basecalc_);
        }
        }
        return result;
    }

    void print(const std::string& line) {
        ++lines_;
        if (out_->fixedLength()) {
            out_->appendRecord(line);
            return;
        }
        // Without a line end after the last line, each line end goes before the
        // next line.
        if (!layout_.file.lastLineEnd && run_.lineEnd != LineEnd::None) {
            if (lines_ > 1)
                out_->writeRaw(run_.lineEnd == LineEnd::CrLf ? "\r\n" : "\n");
            out_->writeRaw(line);
            out_->endRecord();
            return;
        }
        switch (run_.lineEnd) {
        case LineEnd::CrLf:
            out_->printLine(line);
            break;
        case LineEnd::Lf:
            out_->writeRaw(line + "\n");
            out_->endRecord();
            break;
        case LineEnd::None:
            out_->writeRaw(line);
            out_->endRecord();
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
    std::int64_t lines_ = 0;           // lines (or sheet rows) written so far
    std::int64_t employeeRecords_ = 0; // the current employee's records
    std::set<std::string> summed_;     // the fields a trailer sums, by name
    std::map<std::string, std::int64_t> fileTotals_,
        employeeTotals_;                            // in units of the last decimal
    std::vector<std::string> codesInUse_;           // the employees loop: its code cells
    const std::vector<Entry>* pivotRows_ = nullptr; // the employee's rows for the pivot cells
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
    if (!layout.file.lastLineEnd && (records || run.lineEnd == LineEnd::None))
        throw LayoutError(layout.source + ", file.last_line_end: il file di \"" + ctx.program +
                          "\" non ha fine riga");
    if (!layout.file.lastLineEnd && run.file.mode == engine::OpenMode::Append)
        throw LayoutError(layout.source +
                          ", file.last_line_end: le tabelle aggiungono in coda "
                          "al file di \"" +
                          ctx.program + "\", e ogni riga va chiusa: togliere last_line_end");
    if (records && layout.file.separator.empty()) {
        auto check = [&](const Record& record, const std::string& which) {
            std::size_t width = 0;
            for (const auto& f : record.fields)
                width += *f.alternatives.front().format.width;
            width = std::max(width, record.length.value_or(0));
            if (width > run.file.recordLength)
                throw LayoutError(layout.source + ", " + which + ": i campi fanno " +
                                  std::to_string(width) + " caratteri, più del record di " +
                                  run.file.name + " (" + std::to_string(run.file.recordLength) +
                                  ")");
        };
        auto level = [&](const std::vector<Record>& records, const std::string& which) {
            for (std::size_t i = 0; i < records.size(); ++i)
                check(records[i],
                      records.size() == 1 ? which : which + "[" + std::to_string(i + 1) + "]");
        };
        level(layout.headers, "header");
        level(layout.employeeHeaders, "employee_header");
        if (layout.kinds.empty())
            check(layout.record, "record");
        level(layout.kinds, "kind");
        level(layout.employeeTrailers, "employee_trailer");
        level(layout.trailers, "trailer");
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
    if (entry && entry->about.spreadsheet && layout.file.format != FileFormat::Xlsx) {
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
