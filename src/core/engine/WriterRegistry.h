#pragma once
// One entry per payroll program: what the dispatch, the import and the final
// procedure do for it. Each writer family registers its names from its own file.

#include <map>
#include <string>
#include <string_view>

#include "engine/InputRecord.h"

namespace quilvarte::engine {

struct ConversionContext;
struct RecordStreamState;

/// A per-record step of the record-stream style: fills the record buffer from one
/// imported line; returns true when the buffer holds a complete record to print.
using RecordStep = bool (*)(ConversionContext&, const ParsedLine&, RecordStreamState&);

struct WriterEntry {
    std::string name;
    RecordStep recordStep = nullptr;
};

class WriterRegistry {
public:
    /// Adds or completes the entry of a program; returns it for the family to fill.
    WriterEntry& entry(std::string_view name);
    /// Exact, case-sensitive lookup.
    const WriterEntry* find(std::string_view name) const;

private:
    std::map<std::string, WriterEntry, std::less<>> entries_;
};

/// The registry of every writer family, built once.
const WriterRegistry& writerRegistry();

// The families' registration functions, called by writerRegistry().
void registerSingleProcedureWriters(WriterRegistry& registry);

} // namespace quilvarte::engine
