/*
 * Buffers a conversion's output, converting each text to Windows-1252 unless UTF-8 was chosen, and
 * hands it to text::AtomicFile, which commit() syncs and puts in place; writeRecord seeks for
 * records out of sequence.
 */
#include "engine/OutputFile.h"

#include "text/Encoding.h"
#include "text/Utf8.h"

#include <algorithm>
#include <stdexcept>

namespace quilvarte::engine {

namespace {
// 1 MiB: the buffer is written out once it reaches this size.
constexpr std::size_t kFlushAt = 1 << 20;
}

OutputFile::OutputFile(const std::filesystem::path& target, OpenMode mode, std::size_t recordLength,
                       OutputEncoding encoding)
    : file_(target, mode == OpenMode::Append), mode_(mode), recordLength_(recordLength),
      encoding_(encoding) {}

void OutputFile::put(std::string_view utf8) {
    if (encoding_ == OutputEncoding::Utf8)
        buffer_ += utf8;
    else
        text::appendWindows1252(buffer_, utf8);
    if (buffer_.size() >= kFlushAt)
        flushBuffer();
}

void OutputFile::printLine(std::string_view text) {
    put(text);
    // CR LF is added after the conversion; both bytes are the same in either encoding.
    buffer_ += "\r\n";
    ++lines_;
}

void OutputFile::writeRaw(std::string_view text) {
    put(text);
}

void OutputFile::writeRecord(std::int64_t number, std::string_view text) {
    if (mode_ != OpenMode::Random || recordLength_ == 0)
        throw std::logic_error("record by number on a file without fixed-length records");
    if (number < 1)
        throw std::runtime_error("numero di record non valido: " + std::to_string(number));
    // Sequential records need no seek; before a jump the buffer is flushed so its bytes land where
    // they belong: record 3 of 100-character records starts at position 200.
    if (number != nextRecord_) {
        flushBuffer();
        file_.seek(static_cast<std::uint64_t>(number - 1) * recordLength_);
    }
    put(text::padRight(text, recordLength_));
    nextRecord_ = number + 1;
    highestRecord_ = std::max(highestRecord_, number);
}

void OutputFile::flushBuffer() {
    file_.write(buffer_);
    buffer_.clear();
}

void OutputFile::prepare() {
    flushBuffer();
    file_.prepare();
}

void OutputFile::commit() {
    prepare();
    file_.commit();
}

} // namespace quilvarte::engine
