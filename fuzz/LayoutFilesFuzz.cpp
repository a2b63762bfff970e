// The layout and preparation files of the applications folder: "trasforma.ini",
// the "Paghe ZADIG" merge of the results lines and the "Paghe A.P.System" name.

#include "FuzzSupport.h"
#include "engine/InputPreparation.h"
#include "text/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilvarte;
    const auto file = fuzz::inputFile("trasforma.ini", data, size);
    try {
        // A file that is not text stops the conversion with its name and line.
        (void)engine::loadTransformedVariables(file);
        const auto lines = text::readLines(file);
        (void)engine::mergeZadigLines(lines);
        if (!lines.empty())
            (void)engine::apSystemOutputName(lines.front());
    } catch (const text::TextFileError&) {
    }
    return 0;
}
