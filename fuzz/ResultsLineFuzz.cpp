// The exported results file: line reading (line ends, encodings, byte-order
// marks) and the cut and checks of every line in both layouts. The import cuts
// each line into a row it used for an earlier line: that row must come out the
// same as a new one. A result accepted is given back in the one form that reads
// as itself again, with the same minutes.

#include "FuzzSupport.h"
#include "engine/InputLayout.h"
#include "engine/InputValidation.h"
#include "text/TextFile.h"

#include <cstdlib>
#include <tuple>

namespace {

auto fields(const quilvarte::engine::ParsedLine& r) {
    return std::tie(r.DesAzienda, r.livello, r.Funzione, r.Matricola, r.Reparto, r.risultato,
                    r.Dataris, r.Datarisultato, r.Codice, r.Nominativo, r.CodiceMeccano,
                    r.CodiceMeccano2, r.CodiceFiscale, r.NumeroBadge, r.IDDipendente);
}

// The one form of an accepted result is its own one form, and keeps its value.
void checkOneForm(std::string_view risultato, bool hours) {
    using namespace quilvarte::engine;
    const ResultReading r = readResult(risultato, hours);
    if (r.problem)
        return;
    const ResultReading again = readResult(r.canonical, hours);
    if (again.problem || again.canonical != r.canonical)
        std::abort();
    const auto minutes = resultMinutes(r.canonical);
    if (minutes && r.canonical.find(':') != std::string::npos &&
        minutes != resultMinutes(risultato))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilvarte;
    const auto file = fuzz::inputFile("RIS_G.TXT", data, size);
    try {
        text::LineReader reader(file);
        std::string line;
        engine::ParsedLine reused[2];
        while (reader.next(line)) {
            (void)engine::controlCharacterProblem(line);
            for (int shift : {0, 1}) {
                try {
                    engine::ParsedLine row = engine::parseStandardLine(line, shift);
                    checkOneForm(row.risultato, row.Codice % 2 == 0);
                    engine::parseStandardLine(line, shift, reused[shift]);
                    if (fields(reused[shift]) != fields(row))
                        std::abort();
                } catch (const engine::LineError&) {
                }
            }
            try {
                engine::ParsedLine row = engine::parseRisultatiLine(line);
                checkOneForm(row.risultato, true);
            } catch (const engine::LineError&) {
            }
        }
    } catch (const text::TextFileError&) {
    }
    return 0;
}
