#pragma once
// The state of one conversion, passed to the dispatch, the import and every writer.

#include <cstdint>
#include <string>

#include "db/Database.h"
#include "engine/RecordStream.h"
#include "engine/UserInterface.h"
#include "shell/Startup.h"

namespace quilvarte::engine {

struct ConversionContext {
    ConversionContext(shell::Session& s, UserInterface& u) : session(s), ui(u) {}

    shell::Session& session;
    UserInterface& ui;

    std::string program;        // the text of comboPaghe, compared exactly
    int layoutInForce = 0;      // 0: the base codes apply
    std::string processingDate; // DataElabCedolino, "GG/MM/AAAA" or the empty mask
    std::string expensesDate;   // dataspese
    bool secondPass = false;
    bool append = false;
    bool workTableStyle = false;

    // Import state of one run.
    std::int64_t ordinamento = 0;
    bool dispatchOff = false;
    std::string firstResultDate; // "GG/MM/AA" of the first stored row: the reference date
    RecordStreamState stream;
    RecordSink* output = nullptr;       // record-stream output
    RecordSink* secondOutput = nullptr; // the second "Paghe Orpes" output

    std::int64_t customer() const { return session.customerNumber; }
    db::Database& db() { return *session.database; }
};

} // namespace quilvarte::engine
