#pragma once
// An output file of a conversion: the payroll import file a writer produces.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/TextFile.h"

namespace quilvarte::engine {

/// How an output file is opened. A file of fixed-length records always starts
/// empty: records left over from a longer previous run would reach the payroll.
enum class OpenMode { Output, Append, Random };

enum class OutputEncoding { Windows1252, Utf8 };

/// A file a run put in place: its name in the output folder and the records
/// written in it (lines, or fixed-length records where it has no line ends).
struct CommittedFile {
    std::string name;
    std::optional<std::int64_t> records; // nothing for a workbook, which has no records
};

/// Written through a temporary file in the output folder and renamed over the
/// target by commit(); a run that fails leaves no file under the target name.
class OutputFile {
public:
    OutputFile(const std::filesystem::path& target, OpenMode mode, std::size_t recordLength = 0,
               OutputEncoding encoding = OutputEncoding::Windows1252);

    /// Writes the text followed by CR LF.
    void printLine(std::string_view text);
    /// Writes the text as it is, without a line end.
    void writeRaw(std::string_view text);
    /// Ends a record written in pieces by writeRaw, for the count of records.
    void endRecord() { ++rawRecords_; }
    /// Writes record `number` (from 1) of a file of fixed-length records: the text
    /// blank-filled or cut to the record length, without a line end.
    void writeRecord(std::int64_t number, std::string_view text);
    /// The next record after the last one written.
    void appendRecord(std::string_view text) { writeRecord(nextRecord_, text); }

    /// Prints one record: the next fixed-length record in a file of them, else a line.
    void printRecord(std::string_view text) {
        if (fixedLength())
            appendRecord(text);
        else
            printLine(text);
    }
    bool fixedLength() const { return mode_ == OpenMode::Random && recordLength_ > 0; }

    /// Writes out and syncs what is buffered: the step that a full disk fails.
    void prepare();
    void commit();
    const std::filesystem::path& target() const { return file_.target(); }
    /// The file's name in the output folder, as captions and messages name it.
    std::string name() const { return file_.target().filename().string(); }
    /// The temporary file, for a library that writes a whole file by its name (a
    /// workbook) instead of through this object: what it leaves there is synced
    /// and put in place by commit(), or removed with the object.
    const std::filesystem::path& temporary() const { return file_.temporary(); }
    /// The records this object wrote: lines, fixed-length records (by the highest
    /// number written) and records ended by endRecord.
    std::int64_t recordsInFile() const { return lines_ + highestRecord_ + rawRecords_; }

private:
    void put(std::string_view utf8);
    void flushBuffer();

    text::AtomicFile file_;
    OpenMode mode_;
    std::size_t recordLength_;
    OutputEncoding encoding_;
    std::string buffer_;
    std::int64_t nextRecord_ = 1;
    std::int64_t highestRecord_ = 0;
    std::int64_t lines_ = 0;
    std::int64_t rawRecords_ = 0;
};

} // namespace quilvarte::engine
