/*
 * Helpers shared by the work-table writers: the stream file name for messages, result text
 * reshaped for fields with no room for a sign, and a collector that turns rows left off a day's
 * line into a single warning. ItemsLeftOut merges only consecutive add calls for the same employee
 * and day, so rows must arrive grouped by employee and day for each day to appear once; tell runs
 * after the file is written.
 */
#include "writers/WriterSupport.h"

#include "engine/AperturaFileOutput.h"
#include "engine/ResultConversion.h"
#include "text/Utf8.h"

namespace quilvarte::writers {

std::string streamFileName(const engine::ConversionContext& ctx) {
    if (ctx.output)
        return ctx.output->name();
    // With no output open, the name comes from the program's stream description; none gives an
    // empty name.
    const auto spec =
        engine::streamOutputFor(ctx.program, ctx.customer(), {}, ctx.secondPass, ctx.append);
    return spec ? spec->fileName : std::string();
}

std::string hundredthsWithoutSign(std::string_view result) {
    std::string value(result);
    const std::string_view trimmed = text::trim(value);
    if (text::startsWith(trimmed, "-"))
        value[static_cast<std::size_t>(trimmed.data() - value.data())] = '0';
    return engine::OreCentesimali(value, "");
}

std::string countWithoutSign(std::string_view result) {
    std::string count;
    // E.g. "-000:03" gives "00003".
    for (char c : result)
        if (c != ':' && c != '-')
            count += c;
    return count;
}

void ItemsLeftOut::add(const engine::clsDipendente& d, std::string_view day,
                       const engine::clsFileInput& row) {
    const std::string employeeDay = who(d) + ", giorno " + std::string(day);
    const std::string item = "variabile " + std::to_string(row.Codice) + " (" +
                             std::string(text::trim(row.risultato)) + ")";
    // employeeDay always holds ", giorno ", so it never equals the initially empty lastKey_ and
    // back() always has an entry.
    if (employeeDay == lastKey_) {
        days_.back() += ", " + item;
        return;
    }
    lastKey_ = employeeDay;
    days_.push_back(employeeDay + ": " + item);
}

void ItemsLeftOut::tell(engine::ConversionContext& ctx) const {
    if (days_.empty())
        return;
    std::string text = file_ + ": la riga di un giorno ha posto per " + room_ + "; non scritte: ";
    for (std::size_t i = 0; i < days_.size(); ++i)
        text += (i ? "; " : "") + days_[i];
    ctx.warnConversion(text);
}

} // namespace quilvarte::writers
