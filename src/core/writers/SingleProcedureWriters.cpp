// Single-procedure writers of record-stream programs whose layouts the payroll
// programs leave to us. Each builds the least record that carries what a payroll
// import needs: who, when, which item, how much.

#include "writers/SingleProcedureWriters.h"

#include "engine/Conversion.h"
#include "engine/InputImport.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

#include <string>

namespace quilvarte::writers {

using engine::ConversionContext;
using engine::ParsedLine;
using engine::RecordStreamState;

namespace {

// "hhh:mm" (or "-hh:mm") as minutes; the sign applies to the whole value.
long long minutesOf(std::string_view result) {
    std::string_view r = text::trim(result);
    bool negative = !r.empty() && r.front() == '-';
    if (negative)
        r.remove_prefix(1);
    auto colon = r.find(':');
    long long hours = static_cast<long long>(text::valueOf(r.substr(0, colon)));
    long long minutes = colon == std::string_view::npos
                            ? 0
                            : static_cast<long long>(text::valueOf(r.substr(colon + 1)));
    long long total = hours * 60 + minutes;
    return negative ? -total : total;
}

std::string hoursText(long long minutes) {
    // Five hour digits and two minute digits, unsigned: "0016030" for 160:30.
    if (minutes < 0)
        minutes = -minutes;
    return text::padLeft(std::to_string(minutes / 60), 5, '0') +
           text::padLeft(std::to_string(minutes % 60), 2, '0');
}

// "Tracciato Drevin (DOS)": one 400-character record per employee, printed as five
// lines of 80. Positions 1-10 Matricola, 11-50 Nominativo, then from 51 one item
// of 9 characters per result (variable number in 3, result in 6), as many as fit.
bool A_Drevin(ConversionContext&, const ParsedLine& row, RecordStreamState& s) {
    constexpr std::size_t kRecord = 400, kItem = 9;
    if (s.buffer.empty())
        s.buffer = text::padRight(row.Matricola, 10) + text::padRight(row.Nominativo, 40);
    if (text::charCount(s.buffer) + kItem <= kRecord)
        s.buffer +=
            text::padLeft(std::to_string(row.Codice), 3, '0') + text::padRight(row.risultato, 6);
    return false; // the employee break prints the record
}

// "Paghe Orpes": ordinary hours (52) and variable 101 add up per employee in the
// accumulators; every other result is one "input_2" line of its own:
// CodiceMeccano 10, Nominativo 40, variable 3, date "AAAAMMGG" 8, result 6.
bool A_OrpesStep(ConversionContext& ctx, const ParsedLine& row, RecordStreamState& s) {
    engine::OrpesAccumulators& acc = s.orpes;
    if (row.Codice == 52 || row.Codice == 101) {
        std::string& total = acc.numeric[row.Codice == 52 ? 0 : 1];
        total = std::to_string(std::stoll(total) + minutesOf(row.risultato));
        acc.text[0] = row.CodiceMeccano;
        acc.text[1] = row.Nominativo;
        return false;
    }
    if (ctx.output) {
        ctx.output->printLine(
            text::padRight(row.CodiceMeccano, 10) + text::padRight(row.Nominativo, 40) +
            text::padLeft(std::to_string(row.Codice), 3, '0') +
            text::padRight(row.Datarisultato, 8) + text::padRight(row.risultato, 6));
        ++s.count;
    }
    return false;
}

} // namespace

// "input_1" record: CodiceMeccano 10, Nominativo 40, ordinary hours and variable
// 101 hours, each as five hour digits and two minute digits.
void A_OrpesINPUT_1(ConversionContext& ctx) {
    const engine::OrpesAccumulators& acc = ctx.stream.orpes;
    if (!ctx.secondOutput)
        return;
    ctx.secondOutput->printLine(text::padRight(acc.text[0], 10) + text::padRight(acc.text[1], 40) +
                                hoursText(std::stoll(acc.numeric[0])) +
                                hoursText(std::stoll(acc.numeric[1])));
}

} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerSingleProcedureWriters(WriterRegistry& registry) {
    WriterEntry& drevin = registry.entry("Tracciato Drevin (DOS)");
    drevin.recordStep = writers::A_Drevin;
    drevin.closingStep = printDrevinRecord; // the last employee's record
    WriterEntry& orpes = registry.entry("Paghe Orpes");
    orpes.recordStep = writers::A_OrpesStep;
    orpes.closingStep = [](ConversionContext& ctx) {
        if (!text::trim(ctx.stream.orpes.text[0]).empty())
            writers::A_OrpesINPUT_1(ctx);
    };
}

} // namespace quilvarte::engine
