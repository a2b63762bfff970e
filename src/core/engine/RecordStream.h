#pragma once
// The record-stream style: writers whose per-record steps fill an output record
// while the exported file is imported, printed to the output file as it completes.

#include <cstdint>
#include <set>
#include <string>

namespace quilvarte::engine {

/// Accumulators of the "Paghe Orpes" layout, one employee at a time.
struct OrpesAccumulators {
    std::string employeeKey; // first 50 characters of the employee's last line
    std::string numeric[3] = {"0", "0", "0"};
    std::string text[2] = {" ", " "};
};

/// What the import shares with the per-record steps for one output file.
struct RecordStreamState {
    std::string buffer;     // the record being built
    std::int64_t count = 0; // records written; 0 also means "buffer not set up"
    std::int64_t lineCounter = 0;
    std::string lastEmployeeKey; // Matricola of the previous line
    bool endOfInput = false;
    OrpesAccumulators orpes;
    std::set<int> variablesWarned; // a warning about a variable is given once per file
};

} // namespace quilvarte::engine
