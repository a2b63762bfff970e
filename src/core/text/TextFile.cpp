#include "text/TextFile.h"

#include "text/Encoding.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quilvarte::text {
namespace {

constexpr std::size_t kChunk = 1 << 20;

std::string where(const std::filesystem::path& path, std::size_t line) {
    return "file " + path.string() + ", riga " + std::to_string(line);
}

// A UTF-16 file begins with its byte-order mark, or, without one, every other byte
// of its (mostly Latin) text is a NUL.
bool looksLikeUtf16(std::string_view first) {
    if (first.substr(0, 2) == "\xFF\xFE" || first.substr(0, 2) == "\xFE\xFF")
        return true;
    return first.size() >= 2 &&
           ((first[0] != '\0' && first[1] == '\0') || (first[0] == '\0' && first[1] != '\0'));
}

// Where the text of a file ends. A DOS end-of-file mark (0x1A) or a run of NUL
// bytes that fills the rest of the last block comes after the last line and is
// no part of it: the text ends before the run of such bytes that ends the file.
// Inside the text the same bytes stay, and are refused there.
std::uintmax_t textLength(std::FILE* file, std::uintmax_t size) {
    std::vector<char> chunk(64 * 1024);
    std::uintmax_t end = size;
    while (end > 0) {
        const std::uintmax_t from = end > chunk.size() ? end - chunk.size() : 0;
        const auto want = static_cast<std::size_t>(end - from);
        if (::fseeko(file, static_cast<off_t>(from), SEEK_SET) != 0 ||
            std::fread(chunk.data(), 1, want, file) != want)
            return size; // read as it is: the reading proper reports the fault
        std::size_t i = want;
        while (i > 0 && (chunk[i - 1] == '\0' || chunk[i - 1] == '\x1A'))
            --i;
        end = from + i;
        if (i > 0)
            break;
    }
    std::rewind(file);
    return end;
}

} // namespace

LineReader::LineReader(const std::filesystem::path& path, std::size_t maxLineBytes)
    : path_(path), maxLine_(maxLineBytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw TextFileError("Impossibile leggere il file " + path.string() + ": è una cartella");
    // A pipe or a device would block the reader, or never end.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        throw TextFileError("Impossibile leggere il file " + path.string() +
                            ": non è un file normale");
    file_.reset(std::fopen(path.string().c_str(), "rb"));
    if (!file_)
        throw TextFileError("Impossibile aprire il file " + path.string() + ": " +
                            std::strerror(errno));
    // A small file (settings, lists) needs no megabyte of buffer: room for the whole
    // file, but never less than one line of the longest allowed.
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (!ec)
        textEnd_ = textLength(file_.get(), fileSize);
    const std::size_t wanted = ec ? kChunk : std::min<std::size_t>(kChunk, fileSize + 2);
    buffer_.resize(std::max<std::size_t>(wanted, maxLine_ + 2));

    // First pass: the encoding, and the faults that must stop the import before it
    // stores anything.
    std::string_view raw;
    while (nextRaw(raw)) {
        if (lineNumber_ == 1 && looksLikeUtf16(raw))
            throw TextFileError("Il file " + path_.string() +
                                " è scritto in UTF-16: esportarlo di nuovo come testo "
                                "(ANSI o UTF-8)");
        if (std::memchr(raw.data(), '\0', raw.size()))
            throw TextFileError(where(path_, lineNumber_) +
                                ": il file non è un file di testo (contiene byte nulli)");
        if (utf8_ && !isValidUtf8(raw))
            utf8_ = false;
    }
    std::rewind(file_.get());
    fetched_ = 0;
    size_ = bytesRead_;
    bytesRead_ = 0;
    begin_ = end_ = 0;
    eof_ = false;
    lineNumber_ = 0;
}

LineReader::~LineReader() = default;

bool LineReader::nextRaw(std::string_view& line) {
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const std::size_t avail = end_ - begin_;
        // A line ends at LF, at CR LF, or at a CR alone (files saved by old Mac
        // programs): whichever comes first.
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
        const std::size_t limit = lf ? static_cast<std::size_t>(lf - start) : avail;
        const char* cr = static_cast<const char*>(std::memchr(start, '\r', limit));
        const bool crAtBufferEnd = cr && cr + 1 == buffer_.data() + end_ && !eof_;
        if (!crAtBufferEnd && (cr || lf || (eof_ && begin_ < end_))) {
            std::size_t len = cr ? static_cast<std::size_t>(cr - start) : limit;
            std::size_t consumed = len;
            if (cr)
                consumed += (cr + 1 < buffer_.data() + end_ && cr[1] == '\n') ? 2 : 1;
            else if (lf)
                consumed += 1;
            begin_ += consumed;
            bytesRead_ += consumed;
            ++lineNumber_;
            if (len > maxLine_)
                throw TextFileError(where(path_, lineNumber_) + ": riga troppo lunga (oltre " +
                                    std::to_string(maxLine_) + " byte)");
            line = std::string_view(start, len);
            // The byte-order mark of a UTF-8 file says how it is written; it is no
            // part of the first line.
            if (lineNumber_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
                line.remove_prefix(3);
            return true;
        }
        if (eof_)
            return false;
        if (end_ - begin_ > maxLine_ + 1)
            throw TextFileError(where(path_, lineNumber_ + 1) + ": riga troppo lunga (oltre " +
                                std::to_string(maxLine_) + " byte)");
        // Move the partial line to the front and fill the rest.
        std::memmove(buffer_.data(), start, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        const std::size_t room = buffer_.size() - end_;
        const std::size_t want =
            textEnd_ - fetched_ < room ? static_cast<std::size_t>(textEnd_ - fetched_) : room;
        std::size_t got = want ? std::fread(buffer_.data() + end_, 1, want, file_.get()) : 0;
        fetched_ += got;
        if (got == 0) {
            if (std::ferror(file_.get()))
                throw TextFileError("Errore di lettura del file " + path_.string());
            eof_ = true;
        }
        end_ += got;
    }
}

bool LineReader::next(std::string& line) {
    std::string_view raw;
    if (!nextRaw(raw))
        return false;
    if (utf8_) {
        line.assign(raw);
    } else {
        line.clear();
        appendUtf8OfWindows1252(line, raw);
    }
    return true;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    LineReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line))
        lines.push_back(line);
    return lines;
}

namespace {

// A new file beside `target`, named as this program's temporaries are: "." +
// name + mark + 6 characters. The descriptor is -1 (errno set) when none can be made.
std::pair<int, std::filesystem::path> temporaryBeside(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern =
        (folder / ("." + target.filename().string() + std::string(kTemporaryMark) + "XXXXXX"))
            .string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    return {fd, fd < 0 ? std::filesystem::path() : std::filesystem::path(name.data())};
}

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, bool keepContent)
    : target_(std::move(target)) {
    const auto [fd, temp] = temporaryBeside(target_);
    if (fd < 0)
        throw std::runtime_error("Impossibile creare il file " + target_.string() + ": " +
                                 std::strerror(errno));
    temp_ = temp;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        std::filesystem::remove(temp_);
        throw std::runtime_error("Impossibile creare il file " + target_.string());
    }
    std::error_code ec;
    if (keepContent && std::filesystem::is_regular_file(target_, ec)) {
        // The destructor does not run for a constructor that throws: close and
        // remove what was opened here before passing the error on.
        std::FILE* old = std::fopen(target_.string().c_str(), "rb");
        try {
            if (!old)
                throw std::runtime_error("Impossibile leggere il file " + target_.string() + ": " +
                                         std::strerror(errno));
            std::vector<char> chunk(kChunk);
            std::size_t got;
            while ((got = std::fread(chunk.data(), 1, chunk.size(), old)) > 0)
                write(std::string_view(chunk.data(), got));
            std::fclose(old);
        } catch (...) {
            if (old)
                std::fclose(old);
            std::fclose(file_);
            std::filesystem::remove(temp_, ec);
            throw;
        }
    }
}

void AtomicFile::seek(std::uint64_t offset) {
    if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
        throw std::runtime_error("Errore di scrittura del file " + target_.string() + ": " +
                                 std::strerror(errno));
}

AtomicFile::~AtomicFile() {
    if (file_)
        std::fclose(file_);
    if (!committed_) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

void AtomicFile::write(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        throw std::runtime_error("Errore di scrittura del file " + target_.string() + ": " +
                                 std::strerror(errno));
}

void AtomicFile::prepare() {
    if (!file_)
        return;
    bool ok = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    int err = errno;
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    if (!ok)
        throw std::runtime_error("Errore di scrittura del file " + target_.string() + ": " +
                                 std::strerror(err));
    // mkstemp creates the file readable by its owner only; give it the usual rights.
    std::error_code ec;
    std::filesystem::permissions(
        temp_,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::others_read,
        ec);
    shareWithFolderGroup(temp_);
}

void AtomicFile::commit() {
    prepare();
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec)
        throw std::runtime_error("Impossibile salvare il file " + target_.string() + ": " +
                                 ec.message());
    committed_ = true;
}

PreviousContent::PreviousContent(std::filesystem::path target) : target_(std::move(target)) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(target_, ec))
        return;
    // The name of a temporary file of this program, so that one left by a killed
    // run is cleared like the others.
    const auto [fd, temp] = temporaryBeside(target_);
    if (fd < 0)
        throw std::runtime_error("Impossibile conservare il file " + target_.string() + ": " +
                                 std::strerror(errno));
    ::close(fd);
    kept_ = temp;
    // A second name for the same file costs nothing; where the file system has
    // no links, a copy.
    std::filesystem::remove(kept_, ec);
    if (::link(target_.c_str(), kept_.c_str()) != 0) {
        std::filesystem::copy_file(target_, kept_,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::remove(kept_, ignored);
            throw std::runtime_error("Impossibile conservare il file " + target_.string() + ": " +
                                     ec.message());
        }
    }
}

PreviousContent::PreviousContent(PreviousContent&& other) noexcept
    : target_(std::move(other.target_)), kept_(std::exchange(other.kept_, {})) {}

PreviousContent::~PreviousContent() {
    if (kept_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(kept_, ec);
}

bool PreviousContent::restore() noexcept {
    std::error_code ec;
    if (kept_.empty())
        return std::filesystem::remove(target_, ec) || !ec;
    std::filesystem::rename(kept_, target_, ec);
    if (ec)
        return false;
    kept_.clear();
    return true;
}

void shareWithFolderGroup(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    struct stat f {
    }, d{};
    if (::stat(folder.c_str(), &d) != 0 || !(d.st_mode & S_IWGRP) ||
        ::stat(file.c_str(), &f) != 0 || f.st_uid != ::geteuid())
        return;
    const mode_t shared = (f.st_mode & 07777) | S_IRGRP | S_IWGRP;
    if (shared != (f.st_mode & 07777))
        (void)::chmod(file.c_str(), shared);
}

std::size_t removeStaleTemporaries(const std::filesystem::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::size_t mark = name.rfind(kTemporaryMark);
        if (name.size() < 2 || name[0] != '.' || mark == std::string::npos ||
            name.size() != mark + kTemporaryMark.size() + 6 || !entry.is_regular_file(ec))
            continue;
        if (std::filesystem::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

void writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                FileEncoding encoding) {
    AtomicFile file(path);
    for (const auto& line : lines) {
        file.write(encoding == FileEncoding::Windows1252 ? utf8ToWindows1252(line) : line);
        file.write("\r\n");
    }
    file.commit();
}

void writeLinesPreservingText(const std::filesystem::path& path,
                              const std::vector<std::string>& lines) {
    bool fits = true;
    for (const auto& line : lines)
        fits = fits && fitsWindows1252(line);
    writeLines(path, lines, fits ? FileEncoding::Windows1252 : FileEncoding::Utf8);
}

std::filesystem::path joinFolder(std::string_view folder, std::string_view name) {
    std::string f(folder);
    for (char& c : f)
        if (c == '\\')
            c = '/';
    if (f.empty())
        return std::filesystem::path(std::string(name));
    if (f.back() != '/')
        f += '/';
    return std::filesystem::path(f + std::string(name));
}

} // namespace quilvarte::text
