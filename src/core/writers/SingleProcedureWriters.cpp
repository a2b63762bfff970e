// Single-procedure writers of record-stream programs whose layouts the payroll
// programs leave to us. Each builds the least record that carries what a payroll
// import needs: who, when, which item, how much.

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

// Prints a "Tracciato Drevin (DOS)" record: the buffer as five lines of 80
// characters. Nothing is printed for an empty buffer.
void printDrevinRecord(ConversionContext& ctx) {
    RecordStreamState& s = ctx.stream;
    if (s.buffer.empty() || !ctx.output)
        return;
    std::string record = text::padRight(s.buffer, 400);
    for (std::size_t part = 0; part < 5; ++part)
        ctx.output->printLine(text::mid(record, part * 80 + 1, 80));
    ++s.count;
    ctx.ui.setLabel(engine::Label::nrecord, std::to_string(s.count));
    ctx.ui.processEvents();
}

// The employee break of "Tracciato Drevin (DOS)": a row of another Matricola
// prints the record of the one before.
void drevinEmployeeBreak(ConversionContext& ctx, const ParsedLine& row) {
    RecordStreamState& s = ctx.stream;
    if (s.lineCounter == 1)
        s.lastEmployeeKey = row.Matricola;
    if (row.Matricola == s.lastEmployeeKey)
        return;
    printDrevinRecord(ctx);
    s.buffer.clear();
    s.lastEmployeeKey = row.Matricola;
}

void A_OrpesINPUT_1(ConversionContext& ctx);

// The employee break of "Paghe Orpes": a line whose first 50 characters differ
// from the last ones writes the hours record of the employee before, if it had one.
void orpesEmployeeBreak(ConversionContext& ctx, std::string_view line) {
    engine::OrpesAccumulators& acc = ctx.stream.orpes;
    std::string key(text::left(line, 50));
    if (key == acc.employeeKey)
        return;
    if (!acc.employeeKey.empty() && !text::trim(acc.text[0]).empty())
        A_OrpesINPUT_1(ctx);
    acc = engine::OrpesAccumulators{};
    acc.employeeKey = key;
}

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

} // namespace

} // namespace quilvarte::writers

namespace quilvarte::engine {

void registerSingleProcedureWriters(WriterRegistry& registry) {
    // What the converter knows of each program of the family.
    registry.describe({
        {.name = "Paghe Orpes",
         .catalogueFlag = '0',
         .stream = StreamFile{.name = "input_2", .pairedName = "input_1"},
         .caption = {.rule = CaptionRule::Text, .text = "INPUT_1  e  INPUT_2"}},
        {.name = "Tracciato Drevin (DOS)", .catalogueFlag = '0'},
    });
    WriterEntry& drevin = registry.entry("Tracciato Drevin (DOS)");
    drevin.recordStep = writers::A_Drevin;
    drevin.rowBreak = writers::drevinEmployeeBreak;
    drevin.closingStep = writers::printDrevinRecord; // the last employee's record
    WriterEntry& orpes = registry.entry("Paghe Orpes");
    orpes.lineBreak = writers::orpesEmployeeBreak;
    orpes.recordStep = writers::A_OrpesStep;
    orpes.closingStep = [](ConversionContext& ctx) {
        if (!text::trim(ctx.stream.orpes.text[0]).empty())
            writers::A_OrpesINPUT_1(ctx);
    };
}

} // namespace quilvarte::engine
