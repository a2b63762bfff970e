// The exported results file: line reading (line ends, encodings, byte-order
// marks) and the cut and checks of every line in both layouts.

#include "FuzzSupport.h"
#include "engine/InputLayout.h"
#include "engine/InputValidation.h"
#include "text/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilvarte;
    const auto file = fuzz::inputFile("RIS_G.TXT", data, size);
    try {
        text::LineReader reader(file);
        std::string line;
        while (reader.next(line)) {
            (void)engine::controlCharacterProblem(line);
            for (int shift : {0, 1}) {
                try {
                    engine::ParsedLine row = engine::parseStandardLine(line, shift);
                    (void)engine::resultProblem(row.risultato, row.Codice % 2 == 0);
                } catch (const engine::LineError&) {
                }
            }
            try {
                engine::ParsedLine row = engine::parseRisultatiLine(line);
                (void)engine::resultProblem(row.risultato, true);
            } catch (const engine::LineError&) {
            }
        }
    } catch (const text::TextFileError&) {
    }
    return 0;
}
