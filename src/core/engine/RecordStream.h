#pragma once
// The record-stream style: writers whose per-record steps fill an output record
// while the exported file is imported, printed to the output file as it completes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "text/TextFile.h"

namespace quilvarte::engine {

/// An output file of the record-stream style (the original's channels 1 and 3).
class RecordSink {
public:
    virtual ~RecordSink() = default;
    /// Writes the text followed by CR LF.
    virtual void printLine(std::string_view text) = 0;
    /// Writes the text as it is, without a line end (fixed-length records).
    virtual void writeRaw(std::string_view text) = 0;
};

/// A sink that writes Windows-1252 text to a temporary file, renamed over the
/// target by commit(); an uncommitted sink leaves no file under the target name.
class FileRecordSink : public RecordSink {
public:
    explicit FileRecordSink(const std::filesystem::path& target);
    void printLine(std::string_view text) override;
    void writeRaw(std::string_view text) override;
    void commit();
    const std::filesystem::path& target() const { return file_.target(); }

private:
    void flushBuffer();
    text::AtomicFile file_;
    std::string buffer_;
};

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
};

} // namespace quilvarte::engine
