/*
 * Closes each dispatch run: it picks the caption that names the file to hand over, and it turns a
 * produced file into the text of the output display. ProceduraFinale tries, in order, the file
 * name set on the context, the program's described caption and the first committed output, then
 * clears the context's name.
 */
#include "engine/FinalProcedure.h"

#include "engine/Conversion.h"
#include "engine/WriterRegistry.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

namespace quilvarte::engine {
namespace {

// The "..." is added even to names of 40 characters or fewer.
std::string lastForty(std::string_view name) {
    return "..." + std::string(text::right(name, 40));
}

} // namespace

std::optional<std::string> finalCaption(std::string_view p, std::int64_t customer,
                                        std::string_view defaultName, bool secondPass) {
    const ProgramDescription* program = describedProgram(p);
    if (!program)
        return std::nullopt;
    return captionOf(*program, {customer, defaultName, secondPass, false});
}

void ProceduraFinale(ConversionContext& ctx, const std::string& defaultOutputName) {
    ctx.ui.setLabelVisible(Label::LAbelscorrimento, false);
    // The caption names the file to hand over: one that this run wrote, or none.
    // Left as it was, it would show the import's record count as a file name.
    const auto& written = ctx.committedOutputs();
    if (written.empty())
        ctx.ui.setLabel(Label::labelMsg, "");
    else if (!ctx.outputFileName.empty())
        ctx.ui.setLabel(Label::labelMsg, lastForty(ctx.outputFileName));
    else if (auto caption =
                 finalCaption(ctx.program, ctx.customer(), defaultOutputName, ctx.secondPass))
        ctx.ui.setLabel(Label::labelMsg, *caption);
    else
        ctx.ui.setLabel(Label::labelMsg, written.front().name);
    // Cleared so that a later run does not show this run's name.
    ctx.outputFileName.clear();
    ctx.ui.setLabelVisible(Label::labelMsg, true);
    ctx.ui.setLabelVisible(Label::LabelMsgfisso, true);
    // Lets the labels repaint before the caller goes on.
    ctx.ui.processEvents();
}

std::string outputDisplayText(const std::filesystem::path& file) {
    std::string shown;
    for (const auto& line : text::readLines(file)) {
        std::size_t start = 0;
        for (;;) {
            // "a,b" gives "a\r\nb\r\n". A trailing comma adds an empty line, and an empty line
            // gives "\r\n" alone.
            std::size_t comma = line.find(',', start);
            shown +=
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            shown += "\r\n";
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return shown;
}

} // namespace quilvarte::engine
