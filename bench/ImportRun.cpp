// Imports one exported results file into the work table of an installation, as
// the first half of a conversion does, and prints the lines and the time taken.
// Usage: quilvarte_import_run HOME FILE

#include "engine/Conversion.h"
#include "engine/InputImport.h"
#include "shell/Startup.h"

#include <chrono>
#include <iostream>

int main(int argc, char** argv) {
    using namespace quilvarte;
    if (argc != 3) {
        std::cerr << "uso: quilvarte_import_run HOME FILE\n";
        return 2;
    }
    auto start = shell::runStartup(argv[1], shell::builtEdition());
    if (start.mustEnd || !start.session->database) {
        std::cerr << "installazione non utilizzabile\n";
        return 1;
    }
    engine::SilentInterface ui;
    engine::ConversionContext ctx(*start.session, ui);
    ctx.program = "Paghe Sconosciuto"; // no per-record step: the import alone
    auto t0 = std::chrono::steady_clock::now();
    auto summary = engine::importResultsFile(ctx, argv[2]);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cout << summary.lines << " lines, " << summary.stored << " stored, "
              << summary.rejected.size() << " rejected in " << seconds << " s ("
              << static_cast<long long>(summary.lines / seconds) << " lines/s)\n";
    return summary.rejected.empty() ? 0 : 1;
}
