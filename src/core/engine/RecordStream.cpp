/*
 * Gathers output text, converted from UTF-8 to Windows-1252, in a memory buffer that is written to
 * the file whenever it reaches 1 MiB. printLine ends a record with CR LF and writeRaw adds
 * nothing. commit flushes whatever remains before it commits the file.
 */
#include "engine/RecordStream.h"

#include "text/Encoding.h"

namespace quilvarte::engine {

namespace {
constexpr std::size_t kFlushAt = 1 << 20;
}

FileRecordSink::FileRecordSink(const std::filesystem::path& target) : file_(target) {}

void FileRecordSink::printLine(std::string_view text) {
    buffer_ += text::utf8ToWindows1252(text);
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushAt)
        flushBuffer();
}

void FileRecordSink::writeRaw(std::string_view text) {
    buffer_ += text::utf8ToWindows1252(text);
    if (buffer_.size() >= kFlushAt)
        flushBuffer();
}

void FileRecordSink::flushBuffer() {
    file_.write(buffer_);
    buffer_.clear();
}

void FileRecordSink::commit() {
    flushBuffer();
    file_.commit();
}

} // namespace quilvarte::engine
