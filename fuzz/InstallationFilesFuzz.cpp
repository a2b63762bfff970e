// The installation's own files: "Configurazione.ini", "CodAzienda.txt" and the
// payroll-program catalogue.

#include "FuzzSupport.h"
#include "shell/Catalogue.h"
#include "shell/Settings.h"
#include "text/TextFile.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilvarte;
    const auto file = fuzz::inputFile("Configurazione.ini", data, size);
    (void)shell::readConfiguration(file, file.parent_path());
    (void)shell::readCompanySettings(file);
    try {
        (void)shell::Catalogue::parse(text::readLines(file), "CatalogoPaghe.txt");
    } catch (const std::exception&) {
        // A bad catalogue is refused with its line; start-up falls back to the built-in one.
    }
    return 0;
}
