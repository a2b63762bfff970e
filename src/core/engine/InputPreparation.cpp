#include "engine/InputPreparation.h"

#include "engine/Conversion.h"
#include "engine/Formatting.h"
#include "engine/InputValidation.h"
#include "engine/WriterRegistry.h"
#include "text/Numbers.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <limits>

namespace quilvarte::engine {
namespace {

int variableOf(std::string_view line) {
    return static_cast<int>(text::leadingInteger(text::mid(line, 51, 3)));
}

// The result of a line of the "risultati.ini" layout in minutes, in any shape the
// import accepts as hours; nothing for a result that is no hours.
std::optional<long long> minutesAt62(std::string_view line) {
    return resultMinutes(text::mid(line, 62, 6));
}

// Writes the lines to a work file beside the outputs; the import then reads it.
std::filesystem::path writeWorkFile(ConversionContext& ctx, const std::string& name,
                                    const std::vector<std::string>& lines) {
    std::filesystem::path path = ctx.outputFolder / name;
    text::writeLines(path, lines, text::FileEncoding::Windows1252);
    ctx.workFiles.push_back(path);
    return path;
}

void prepareZadig(ConversionContext& ctx, std::filesystem::path& chosen, std::string&) {
    chosen = writeWorkFile(ctx, "ZADIG.TMP", mergeZadigLines(text::readLines(chosen)));
}

// The SCT programs read their lines through a conversion of the old and new
// export layouts that their payroll program never described to us: the lines
// pass through unchanged.
void prepareSctStpWin(ConversionContext& ctx, std::filesystem::path& chosen, std::string&) {
    chosen = writeWorkFile(ctx, "LIBPRE1.TMP", text::readLines(chosen));
}

// Only installations 539 and 1712 used to fill this work file; for any other the
// run imported nothing and reported an empty file as done. Every installation's
// lines now pass, as for the other SCT programs.
void prepareSctSixAbsences(ConversionContext& ctx, std::filesystem::path& chosen, std::string&) {
    chosen = writeWorkFile(ctx, "LIBPRE1.TMP", text::readLines(chosen));
}

void prepareSctStp25(ConversionContext& ctx, std::filesystem::path& chosen, std::string&) {
    if (!ctx.workTableStyle)
        chosen = writeWorkFile(ctx, "temp.TMP", text::readLines(chosen));
}

std::string firstLineOf(const std::filesystem::path& file) {
    text::LineReader reader(file);
    std::string line;
    reader.next(line);
    return line;
}

void prepareApSystem(ConversionContext&, std::filesystem::path& chosen, std::string& name) {
    name = apSystemOutputName(firstLineOf(chosen));
}

void prepareOsraTransformations(ConversionContext& ctx, std::filesystem::path&, std::string&) {
    ctx.transformedVariables = loadTransformedVariables(
        text::joinFolder(ctx.session.folders.applications, "trasforma.ini"));
}

void prepareAntex(ConversionContext& ctx, std::filesystem::path& chosen, std::string& name) {
    name = "PRESEN.TXT";
    if (ctx.customer() == 176) {
        std::string company = text::toUpper(text::mid(firstLineOf(chosen), 120, 50));
        if (company.find("VESKA") != std::string::npos)
            name = "FPRESEN.TXT";
        else if (company.find("ULDARIS") != std::string::npos)
            name = "APRESEN.TXT";
    } else if (ctx.customer() == 89) {
        std::string file = chosen.filename().string();
        name = std::string(
                   text::left(file, text::charCount(file) >= 4 ? text::charCount(file) - 4 : 0)) +
               "-PRESEN.txt";
    }
}

// OMNIA names its file after the company and the period when the company code
// is known: "DC", the company code, the period "AAAAMM" of the first line, ".TXT".
void prepareOmnia(ConversionContext& ctx, std::filesystem::path& chosen, std::string& name) {
    std::string company(text::trim(ctx.company().codCliPaghe));
    if (company.empty()) {
        name = "DC.TXT";
        return;
    }
    name = "DC" + company + std::string(text::mid(firstLineOf(chosen), 75, 6)) + ".TXT";
}

} // namespace

std::vector<std::string> mergeZadigLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::optional<std::string> held;
    for (const auto& line : lines) {
        int v = variableOf(line);
        if (v == 54) {
            if (held) // a second absence before its pair: keep the first
                out.push_back(*held);
            held = line;
            continue;
        }
        // A pair whose hours cannot both be read is left apart: the import judges
        // each line, rather than adding a value it cannot read.
        const auto heldMinutes = v == 55 && held ? minutesAt62(*held) : std::nullopt;
        const auto minutes = heldMinutes ? minutesAt62(line) : std::nullopt;
        if (minutes) {
            const long long total = *heldMinutes + *minutes, whole = total < 0 ? -total : total;
            const std::string time = hoursResult(total < 0, whole);
            std::string merged = std::string(text::left(line, 61));
            merged = text::padRight(merged, 61) + time + std::string(text::mid(line, 68));
            out.push_back(merged);
            held.reset();
            continue;
        }
        if (held) {
            out.push_back(*held);
            held.reset();
        }
        out.push_back(line);
    }
    if (held)
        out.push_back(*held);
    return out;
}

std::vector<int> loadTransformedVariables(const std::filesystem::path& file) {
    std::vector<int> variables;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return variables;
    for (const auto& line : text::readLines(file)) {
        double v = text::valueOf(line);
        if (v > 0 && v <= std::numeric_limits<int>::max() && variables.size() < 120)
            variables.push_back(static_cast<int>(text::roundHalfEven(v)));
    }
    return variables;
}

std::string apSystemOutputName(std::string_view firstLine) {
    return "20" + std::string(text::mid(firstLine, 60, 2)) +
           std::string(text::mid(firstLine, 57, 2)) + "01.TXT";
}

void registerInputPreparations(WriterRegistry& r) {
    r.entry("Paghe ZADIG").prepareInput = prepareZadig;
    r.entry("Paghe SCT-STP-WIN-6 giust").prepareInput = prepareSctSixAbsences;
    for (const char* name :
         {"Paghe SCT - STP-WIN", "Paghe SCT - STP-WIN Storico1", "CRONOS11 Storico1"})
        r.entry(name).prepareInput = prepareSctStpWin;
    r.entry("Paghe SCT - STP25").prepareInput = prepareSctStp25;
    r.entry("Paghe A.P.System").prepareInput = prepareApSystem;
    for (const char* name : {"Paghe OSRA Nuova Orsa M.", "Paghe OSRA Orvendal"})
        r.entry(name).prepareInput = prepareOsraTransformations;
    r.entry("Paghe Antex").prepareInput = prepareAntex;
    r.entry("Paghe OMNIA").prepareInput = prepareOmnia;
}

} // namespace quilvarte::engine
