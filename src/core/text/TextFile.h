#pragma once
// Reading text files line by line and writing files so that a failure never
// leaves half a file under the final name.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::text {

/// A text file that cannot be read as such; the message names the file and,
/// where one is at fault, the line.
class TextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a text file one line at a time in UTF-8, whatever its encoding: the file
/// is taken as UTF-8 when all of it is valid UTF-8, otherwise as Windows-1252.
/// Lines end with LF, CR LF or CR; a UTF-8 byte-order mark is dropped and a
/// UTF-16 file refused. The text ends before a DOS end-of-file mark or NUL
/// padding that ends the file. Memory does not grow with the file: it is scanned
/// once for its encoding and for bytes that no text file holds, then read.
class LineReader {
public:
    static constexpr std::size_t kDefaultMaxLineBytes = 64 * 1024;

    /// Opens and checks the file. Throws TextFileError when it cannot be opened,
    /// is UTF-16, holds a NUL byte in its text (not a text file) or a line longer than the limit.
    explicit LineReader(const std::filesystem::path& path,
                        std::size_t maxLineBytes = kDefaultMaxLineBytes);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    /// The next line without its line end; false at the end of the file.
    bool next(std::string& line);
    /// 1-based number of the line last returned.
    std::size_t lineNumber() const { return lineNumber_; }
    /// Bytes of the file taken by the lines returned so far, line ends included.
    std::uintmax_t bytesRead() const { return bytesRead_; }
    /// The size of the file in bytes.
    std::uintmax_t size() const { return size_; }
    bool isUtf8() const { return utf8_; }
    const std::filesystem::path& path() const { return path_; }

private:
    bool nextRaw(std::string_view& line);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    std::filesystem::path path_;
    // Owned from the start: a file refused by the constructor is closed too.
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::size_t maxLine_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
    std::size_t lineNumber_ = 0;
    std::uintmax_t bytesRead_ = 0;
    std::uintmax_t size_ = 0;
    std::uintmax_t textEnd_ = UINTMAX_MAX; // bytes of the file that hold its text
    std::uintmax_t fetched_ = 0;           // bytes taken from the file so far
    bool utf8_ = true;
};

/// All lines of a text file (small files: settings, lists).
std::vector<std::string> readLines(const std::filesystem::path& path);

enum class FileEncoding { Windows1252, Utf8 };

/// What names the temporary files of this program: "." + name + mark + 6 characters.
inline constexpr std::string_view kTemporaryMark = ".quilvarte-";

/// Writes a file through a temporary file in the same folder, renamed over the
/// target by commit(). Without commit() the temporary file is removed and the
/// target keeps what it had.
class AtomicFile {
public:
    /// With `keepContent` the temporary file starts as a copy of the target (when
    /// it exists), so that writing appends to it.
    explicit AtomicFile(std::filesystem::path target, bool keepContent = false);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    void write(std::string_view bytes);
    /// Moves the write position to a byte offset (fixed-length records by number).
    void seek(std::uint64_t offset);
    /// Flushes, syncs and closes the temporary file: what may fail on a full disk.
    void prepare();
    /// Prepares (when not done yet) and renames over the target. Throws on any failure.
    void commit();
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temp_; }

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

/// What a file held before a commit replaced it, kept (under a temporary name
/// beside it) until the run that writes several files has put them all in place:
/// restore() gives the file back its previous content, or removes it when there
/// was none. The keeping copy goes with the object.
class PreviousContent {
public:
    explicit PreviousContent(std::filesystem::path target);
    PreviousContent(PreviousContent&& other) noexcept;
    PreviousContent& operator=(PreviousContent&&) = delete;
    PreviousContent(const PreviousContent&) = delete;
    PreviousContent& operator=(const PreviousContent&) = delete;
    ~PreviousContent();

    /// Puts the previous content back; never throws (it runs while a failure is
    /// being reported) and says whether it could.
    bool restore() noexcept;

private:
    std::filesystem::path target_;
    std::filesystem::path kept_; // empty: the target did not exist
};

/// Gives a file that this process owns the rights of its folder's group: in a
/// folder that the operators of an office share (writable by its group), what
/// one operator's run creates, the next operator's run may update. Elsewhere the
/// file keeps the rights it has.
void shareWithFolderGroup(const std::filesystem::path& file);

/// Removes the temporary files that runs killed before their commit left in a
/// folder. Call it only while no other run may be writing there. Returns how many.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder);

/// Writes lines, each ended by CR LF, atomically. In Windows-1252 unless a line
/// holds a character that the code page lacks, then in UTF-8 so nothing is lost.
void writeLinesPreservingText(const std::filesystem::path& path,
                              const std::vector<std::string>& lines);

/// Writes lines, each ended by CR LF, atomically, in the given encoding
/// (Windows-1252 turns a character it lacks into "?").
void writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                FileEncoding encoding);

/// A path formed from a folder of the settings files and a file name: the folder
/// ends with "/" or "\" or receives a "/"; backslashes become the system's separator.
std::filesystem::path joinFolder(std::string_view folder, std::string_view name);

} // namespace quilvarte::text
