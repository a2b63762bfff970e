#include "db/AccessReadProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include <mdbtools.h>

// The address and thread sanitizers reserve vast address space for their shadow
// memory, which an address-space limit would take from the child.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUILVARTE_SANITIZER_SHADOW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUILVARTE_SANITIZER_SHADOW 1
#endif
#endif

namespace quilvarte::db {
namespace {

// What the child sends, one tag a message.
constexpr char kAlive = 'H'; // the file is open and checked: no data, only news
constexpr char kTable = 'T'; // name, found, per requested column whether the table has it
constexpr char kRow = 'R';   // one value per requested column
constexpr char kPage = 'P';  // a table read by page: its next page, number and fingerprint
constexpr char kKept = 'K';  // a table read by page: a page as it was, not read again
constexpr char kEnd = 'E';   // end of the current table
constexpr char kError = 'X'; // the reason the file is refused
constexpr char kDone = 'D';  // every table read

constexpr char kNull = 'n', kInteger = 'i', kReal = 'r', kText = 's';

// The child sends at least this often while it finds rows, so that the parent
// tells a slow file from a stuck one and stores while the child reads on.
constexpr auto kSendEvery = std::chrono::milliseconds(10);
constexpr std::size_t kSendSize = 16 * 1024;

#ifdef QUILVARTE_SANITIZER_SHADOW
// The sanitizer's shadow memory and quarantine of freed blocks grow a sound
// child's memory, and it reserves address space that no RLIMIT_AS can hold:
// there the watchdog alone bounds it, with twice the room.
constexpr std::size_t kMemoryFactor = 2;
#else
constexpr std::size_t kMemoryFactor = 1;
#endif

long pageSize() {
    static const long size = ::sysconf(_SC_PAGESIZE);
    return size;
}

// Field `field` of /proc/PID/statm (0 the address space, 1 the resident set), in pages.
long statmPages(const std::string& pid, int field) {
    std::ifstream in("/proc/" + pid + "/statm");
    long value = 0;
    for (int i = 0; i <= field && in; ++i)
        in >> value;
    return in ? value : 0;
}

std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

// The child's side of the pipe: messages are gathered and written in batches.
class Sender {
public:
    explicit Sender(int fd) : fd_(fd) {}

    void tag(char c) { out_ += c; }
    void count(std::uint32_t n) { out_.append(reinterpret_cast<const char*>(&n), sizeof n); }
    void text(std::string_view s) {
        count(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
    }
    void fingerprint(const Fingerprint& f) {
        out_.append(reinterpret_cast<const char*>(&f.first), sizeof f.first);
        out_.append(reinterpret_cast<const char*>(&f.second), sizeof f.second);
    }
    void value(const Value& v) {
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            tag(kInteger);
            out_.append(reinterpret_cast<const char*>(i), sizeof *i);
        } else if (const auto* d = std::get_if<double>(&v)) {
            tag(kReal);
            out_.append(reinterpret_cast<const char*>(d), sizeof *d);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            tag(kText);
            text(*s);
        } else {
            tag(kNull);
        }
    }
    void sendIfDue() {
        if (out_.size() >= kSendSize || std::chrono::steady_clock::now() - sent_ >= kSendEvery)
            send();
    }
    void send() {
        std::size_t done = 0;
        while (done < out_.size()) {
            ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(3); // the parent is gone or gave up
            done += static_cast<std::size_t>(n);
        }
        out_.clear();
        sent_ = std::chrono::steady_clock::now();
    }

private:
    int fd_;
    std::string out_;
    std::chrono::steady_clock::time_point sent_ = std::chrono::steady_clock::now();
};

void sendRow(AccessTable& table, const std::vector<int>& indexes, Sender& out) {
    out.tag(kRow);
    for (int i : indexes)
        out.value(i >= 0 ? table.value(i) : null());
    out.sendIfDue();
}

// A page of a table's map as the file holds it now, looked at before the library
// reads anything of it.
struct PageLook {
    bool whole = false; // the file holds the whole page
    bool ours = false;  // a data page of the table
    Fingerprint fingerprint;
};

// A table's pages mostly follow one another: they are read this many at a time.
constexpr std::uint32_t kRunPages = 64;

// Looks at `pages` straight from the file, a run of pages at a time into `run`.
// Allocates nothing, so that it cannot throw on the second thread.
void lookAtPages(int fd, std::span<const std::uint32_t> pages, std::uint32_t definition,
                 std::size_t pageSize, std::string& run, std::span<PageLook> looks) {
    std::uint32_t runStart = 0, runPages = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::uint32_t page = pages[i];
        if (page < runStart || page >= runStart + runPages) {
            const ssize_t got = ::pread(fd, run.data(), run.size(),
                                        static_cast<off_t>(page) * static_cast<off_t>(pageSize));
            runStart = page;
            runPages =
                got > 0 ? static_cast<std::uint32_t>(static_cast<std::size_t>(got) / pageSize) : 0;
        }
        PageLook& look = looks[i];
        look.whole = page >= runStart && page < runStart + runPages;
        if (!look.whole)
            continue;
        const std::string_view bytes =
            std::string_view(run).substr((page - runStart) * pageSize, pageSize);
        std::uint32_t owner = 0;
        std::memcpy(&owner, bytes.data() + 4, sizeof owner);
        look.ours = bytes[0] == 1 && owner == definition;
        if (look.ours)
            look.fingerprint = fingerprintOf(bytes);
    }
}

// Comparing the pages of a large archive is most of a copy after a change, and
// the office waits for it: a table's pages are looked at by two threads, half
// each. Small tables too: a thread costs what some dozens of pages do, and one
// way of looking for every table is one way to test. (ThreadSanitizer refuses a
// thread started in the child of a process that runs threads of its own.)
#if defined(__SANITIZE_THREAD__)
constexpr bool kSecondThread = false;
#elif defined(__has_feature)
constexpr bool kSecondThread = !__has_feature(thread_sanitizer);
#else
constexpr bool kSecondThread = true;
#endif

std::vector<PageLook> lookAtTable(int fd, std::span<const std::uint32_t> pages,
                                  std::uint32_t definition, std::size_t pageSize) {
    // Memory is taken here, where running out of it is reported like any other.
    std::vector<PageLook> looks(pages.size());
    const std::span<PageLook> all(looks);
    std::string run(kRunPages * pageSize, '\0');
    const std::size_t half = pages.size() / 2;
    if (kSecondThread && half > 0) {
        std::string secondRun(run.size(), '\0');
        try {
            std::thread second([&] {
                lookAtPages(fd, pages.subspan(half), definition, pageSize, secondRun,
                            all.subspan(half));
            });
            lookAtPages(fd, pages.first(half), definition, pageSize, run, all.first(half));
            second.join();
            return looks;
        } catch (const std::system_error&) {
            // No thread to be had: this one looks at them all.
        }
    }
    lookAtPages(fd, pages, definition, pageSize, run, all);
    return looks;
}

// A table read by page over an earlier copy: the pages its map lists are
// fingerprinted straight from the file, and only those that changed are read
// through the library; a run of unchanged pages costs no page walk of its.
// False, having read nothing, where the map is not one walked here.
bool readChangedPages(const std::filesystem::path& file, AccessTable& table,
                      const AccessTableRequest& request, const std::vector<int>& indexes,
                      Sender& out) {
    const auto pages = table.mappedPages();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (!pages || fd < 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const std::vector<PageLook> looks =
        lookAtTable(fd, *pages, table.definitionPage(), table.pageBytes().size());
    ::close(fd);
    KnownPageFinder knownPages(request.knownPages);
    int counted = 0; // rows to count as read when the library reads on
    bool ended = false;
    for (std::size_t i = 0; i < pages->size() && !ended; ++i) {
        const std::uint32_t page = (*pages)[i];
        const PageLook& look = looks[i];
        // The library passes over what is no data page of this table.
        if (look.whole && !look.ours)
            continue;
        const AccessPageMark* known = knownPages.find(page);
        if (look.whole && known && known->fingerprint == look.fingerprint && known->rows > 0) {
            out.tag(kKept);
            out.count(page);
            out.sendIfDue();
            counted += static_cast<int>(known->rows);
            continue;
        }
        table.continueAt(page, counted);
        counted = 0;
        bool started = false;
        for (;;) {
            if (!table.next()) {
                ended = true;
                break;
            }
            if (table.page() != page) {
                counted = -1; // a row of a later page, read again in its turn
                break;
            }
            if (!started) {
                out.tag(kPage);
                out.count(page);
                out.fingerprint(fingerprintOf(table.pageBytes()));
                started = true;
            }
            sendRow(table, indexes, out);
        }
    }
    if (!ended) {
        // To the end of the table, where the library checks the rows it counted.
        table.continueAt(pages->empty() ? 0 : pages->back() + 1, counted);
        if (table.next())
            throw DatabaseError("Archivio Access " + file.string() + ", tabella " + table.name() +
                                ": righe oltre le pagine della tabella (file danneggiato?)");
    }
    return true;
}

void readTables(const AccessFile& access, const std::vector<AccessTableRequest>& requests,
                Sender& out) {
    for (const auto& request : requests) {
        auto found = access.findTable(request.table);
        out.tag(kTable);
        if (!found && request.optional) {
            out.text(request.table);
            out.tag(0);
            out.count(0);
            continue;
        }
        AccessTable table = access.table(request.table); // names the table when it is missing
        std::vector<int> indexes;
        std::vector<int> selected;
        for (const auto& column : request.columns) {
            indexes.push_back(table.columnIndex(column));
            if (indexes.back() >= 0)
                selected.push_back(indexes.back());
        }
        table.select(selected);
        bool byPage = request.byPage;
        for (int i : selected) {
            const int type = table.columns()[static_cast<std::size_t>(i)].jetType;
            byPage = byPage && type != MDB_MEMO && type != MDB_OLE;
        }
        out.text(table.name());
        out.tag(1);
        out.count(static_cast<std::uint32_t>(indexes.size()));
        for (int i : indexes)
            out.tag(i >= 0 ? 1 : 0);
        out.tag(byPage ? 1 : 0);
        const Fingerprint shape = byPage ? fingerprintOf(table.shape()) : Fingerprint{};
        if (byPage)
            out.fingerprint(shape);
        const bool keepPages = byPage && shape == request.knownShape;
        if (keepPages && readChangedPages(access.path(), table, request, indexes, out)) {
            out.tag(kEnd);
            continue;
        }
        std::optional<std::uint32_t> page;
        KnownPageFinder knownPages(request.knownPages);
        while (table.next()) {
            if (byPage && page != table.page()) {
                page = table.page();
                const Fingerprint bytes = fingerprintOf(table.pageBytes());
                const AccessPageMark* known = keepPages ? knownPages.find(*page) : nullptr;
                if (known && known->fingerprint == bytes && known->rows > 0) {
                    out.tag(kKept);
                    out.count(*page);
                    table.skipRestOfPage(known->rows - 1);
                    out.sendIfDue();
                    continue;
                }
                out.tag(kPage);
                out.count(*page);
                out.fingerprint(bytes);
            }
            sendRow(table, indexes, out);
        }
        out.tag(kEnd);
    }
}

// The child: reads, sends, and ends without running anything of the parent's
// (no destructors, no atexit handlers, no flush of inherited buffers).
[[noreturn]] void runChild(int fd, pid_t parent, const std::filesystem::path& file,
                           const std::vector<AccessTableRequest>& requests,
                           const std::function<void(const AccessFile&)>& check,
                           const AccessReadLimits& limits) {
    // Dies with the parent: a start-up killed meanwhile leaves no reader behind.
    // (Strictly with the thread that forked, which waits for the child anyway.)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(3);
    // A damaged file makes the library print the same warning without end.
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
    }
#ifndef QUILVARTE_SANITIZER_SHADOW
    // A backstop for what the parent's watchdog cannot see in time (address space
    // taken without being touched); twice the limit, so that the watchdog, which
    // names the cause, normally stops the child first.
    const rlim_t space =
        static_cast<rlim_t>(statmPages("self", 0)) * static_cast<rlim_t>(pageSize()) +
        2 * limits.memoryBytes;
    const rlimit bound{space, space};
    ::setrlimit(RLIMIT_AS, &bound);
#endif
    Sender out(fd);
    int code = 0;
    try {
        AccessFile access = AccessFile::open(file);
        if (check)
            check(access);
        out.tag(kAlive);
        out.send();
        readTables(access, requests, out);
        out.tag(kDone);
    } catch (const std::bad_alloc&) {
        out.tag(kError);
        out.text("Il database Access " + file.string() +
                 " è danneggiato: la sua lettura ha chiesto più di " +
                 megabytes(limits.memoryBytes) + " di memoria ed è stata fermata.");
        code = 1;
    } catch (const std::exception& e) {
        out.tag(kError);
        out.text(e.what());
        code = 1;
    }
    out.send();
    ::_exit(code);
}

} // namespace

const AccessPageMark* KnownPageFinder::find(std::uint32_t page) {
    std::size_t at = next_;
    if (at >= pages_.size() || pages_[at].first != page) {
        const auto found =
            std::lower_bound(pages_.begin(), pages_.end(), page,
                             [](const auto& known, std::uint32_t p) { return known.first < p; });
        at = static_cast<std::size_t>(found - pages_.begin());
        if (at == pages_.size() || pages_[at].first != page)
            return nullptr;
    }
    next_ = at + 1;
    return &pages_[at].second;
}

Fingerprint fingerprintOf(std::string_view bytes) {
    // Four pairs of 64-bit chains, pair k over the 8-byte words k, k + 4, k + 8 ...
    // (the pairs run side by side on the processor). Each step is a bijection of
    // its chain's state for a given word, so one changed word always shows in
    // both chains of its pair, and so in both halves of the result.
    auto rotate = [](std::uint64_t v, int by) { return (v << by) | (v >> (64 - by)); };
    std::uint64_t chain[4][2];
    for (std::uint64_t k = 0; k < 4; ++k) {
        chain[k][0] = (0x243F6A8885A308D3ULL + k * 0x9E3779B97F4A7C15ULL) ^ bytes.size();
        chain[k][1] = 0x13198A2E03707344ULL + k * 0xC2B2AE3D27D4EB4FULL + bytes.size();
    }
    auto mix = [&](std::uint64_t(&pair)[2], std::uint64_t word) {
        pair[0] = rotate(pair[0] ^ word, 29) * 0x9E3779B97F4A7C15ULL;
        pair[1] = rotate(pair[1] + word, 37) * 0xC2B2AE3D27D4EB4FULL;
    };
    // The body runs on eight named chains, which the compiler keeps in registers
    // (through the array each step would wait on a store and a load), with words
    // loaded at a fixed size; a large archive's pages are compared by the
    // hundreds of megabytes.
    auto wordAt = [&](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, std::min<std::size_t>(8, bytes.size() - at));
        return word;
    };
    std::uint64_t a0 = chain[0][0], b0 = chain[0][1], a1 = chain[1][0], b1 = chain[1][1];
    std::uint64_t a2 = chain[2][0], b2 = chain[2][1], a3 = chain[3][0], b3 = chain[3][1];
    std::size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32) {
        std::uint64_t w[4];
        std::memcpy(w, bytes.data() + at, sizeof w);
        a0 = rotate(a0 ^ w[0], 29) * 0x9E3779B97F4A7C15ULL;
        b0 = rotate(b0 + w[0], 37) * 0xC2B2AE3D27D4EB4FULL;
        a1 = rotate(a1 ^ w[1], 29) * 0x9E3779B97F4A7C15ULL;
        b1 = rotate(b1 + w[1], 37) * 0xC2B2AE3D27D4EB4FULL;
        a2 = rotate(a2 ^ w[2], 29) * 0x9E3779B97F4A7C15ULL;
        b2 = rotate(b2 + w[2], 37) * 0xC2B2AE3D27D4EB4FULL;
        a3 = rotate(a3 ^ w[3], 29) * 0x9E3779B97F4A7C15ULL;
        b3 = rotate(b3 + w[3], 37) * 0xC2B2AE3D27D4EB4FULL;
    }
    chain[0][0] = a0, chain[0][1] = b0, chain[1][0] = a1, chain[1][1] = b1;
    chain[2][0] = a2, chain[2][1] = b2, chain[3][0] = a3, chain[3][1] = b3;
    for (std::size_t k = 0; at < bytes.size(); at += 8, ++k)
        mix(chain[k], wordAt(at));
    // A last avalanche, so that the chains' final words spread over all bits.
    auto avalanche = [](std::uint64_t v) {
        v ^= v >> 33;
        v *= 0xFF51AFD7ED558CCDULL;
        v ^= v >> 33;
        return v;
    };
    Fingerprint f;
    for (std::size_t k = 0; k < 4; ++k) {
        f.first ^= rotate(avalanche(chain[k][0]), static_cast<int>(1 + 17 * k));
        f.second ^= rotate(avalanche(chain[k][1]), static_cast<int>(3 + 19 * k));
    }
    return f;
}

AccessReadProcess::AccessReadProcess(std::filesystem::path file,
                                     const std::vector<AccessTableRequest>& requests,
                                     std::function<void(const AccessFile&)> check,
                                     AccessReadLimits limits)
    : file_(std::move(file)), limits_(limits) {
    // The child reads the requests from its copy of this process's memory; the
    // parent keeps only what it checks the child's answers against.
    for (const auto& request : requests)
        columnCounts_.push_back(request.columns.size());
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw DatabaseError("Il database Access " + file_.string() +
                            " non si può leggere: " + std::strerror(errno));
    sharedPages_ = statmPages("self", 1);
    const pid_t parent = ::getpid();
    child_ = ::fork();
    if (child_ < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw DatabaseError("Il database Access " + file_.string() +
                            " non si può leggere: " + std::strerror(error));
    }
    if (child_ == 0) {
        ::close(fds[0]);
        runChild(fds[1], parent, file_, requests, check, limits_);
    }
    ::close(fds[1]);
    pipe_ = fds[0];
}

AccessReadProcess::~AccessReadProcess() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (pipe_ >= 0)
        ::close(pipe_);
}

// Waits for more from the child, watching its time and memory; stops it past them.
void AccessReadProcess::fill() {
    if (at_ > 0) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
    const auto waitingSince = std::chrono::steady_clock::now();
    const long memoryPages = sharedPages_ + static_cast<long>(limits_.memoryBytes * kMemoryFactor /
                                                              static_cast<std::size_t>(pageSize()));
    const std::string pid = std::to_string(child_);
    for (;;) {
        pollfd p{pipe_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready > 0) {
            const std::size_t had = buffer_.size();
            buffer_.resize(had + kSendSize);
            const ssize_t n = ::read(pipe_, buffer_.data() + had, kSendSize);
            buffer_.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
            if (n > 0)
                return;
            if (n == 0 || (errno != EINTR && errno != EAGAIN))
                failed(); // the child ended without a word
            continue;
        }
        if (ready < 0 && errno != EINTR)
            failed();
        if (statmPages(pid, 1) > memoryPages) {
            stopped_ = "Il database Access " + file_.string() +
                       " è danneggiato: la sua lettura ha chiesto più di " +
                       megabytes(limits_.memoryBytes) + " di memoria ed è stata fermata.";
            failed();
        }
        if (std::chrono::steady_clock::now() - waitingSince > limits_.silence) {
            stopped_ = "Il database Access " + file_.string() +
                       " è danneggiato o non si può leggere in un tempo ragionevole: la sua "
                       "lettura non è andata avanti per " +
                       std::to_string(limits_.silence.count() / 1000) +
                       " secondi ed è stata fermata.";
            failed();
        }
    }
}

// Ends the child, if it still runs, and says why the reading failed.
void AccessReadProcess::failed() {
    int status = 0;
    if (child_ > 0) {
        if (!stopped_.empty())
            ::kill(child_, SIGKILL);
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
    if (!stopped_.empty())
        throw DatabaseError(stopped_);
    std::string how = WIFSIGNALED(status) ? "segnale " + std::to_string(WTERMSIG(status))
                                          : "codice " + std::to_string(WEXITSTATUS(status));
    throw DatabaseError("Il database Access " + file_.string() +
                        " è danneggiato: la sua lettura si è interrotta (" + how + ").");
}

void AccessReadProcess::unexpected() {
    stopped_ = "Il database Access " + file_.string() +
               " non si può leggere: la sua lettura ha dato una risposta inattesa.";
    failed();
}

void AccessReadProcess::readBytes(char* into, std::size_t n) {
    while (buffer_.size() - at_ < n)
        fill();
    std::memcpy(into, buffer_.data() + at_, n);
    at_ += n;
}

char AccessReadProcess::readTag() {
    char c = 0;
    readBytes(&c, 1);
    return c;
}

std::uint32_t AccessReadProcess::readCount() {
    std::uint32_t n = 0;
    readBytes(reinterpret_cast<char*>(&n), sizeof n);
    return n;
}

std::string AccessReadProcess::readText() {
    std::string s(readCount(), '\0');
    readBytes(s.data(), s.size());
    return s;
}

AccessReadProcess::Table AccessReadProcess::nextTable() {
    char tag = readTag();
    while (tag == kAlive)
        tag = readTag();
    if (tag == kError)
        throw DatabaseError(readText());
    if (tag != kTable || table_ >= columnCounts_.size()) {
        unexpected();
    }
    Table t;
    t.name = readText();
    t.found = readTag() != 0;
    const std::uint32_t columns = readCount();
    for (std::uint32_t i = 0; i < columns; ++i)
        t.hasColumn.push_back(readTag() != 0);
    if (t.found) {
        t.byPage = readTag() != 0;
        if (t.byPage)
            t.shape = readFingerprint();
    }
    if (t.found && t.hasColumn.size() != columnCounts_[table_]) {
        unexpected();
    }
    row_.assign(columnCounts_[table_], null());
    ++table_;
    return t;
}

Fingerprint AccessReadProcess::readFingerprint() {
    Fingerprint f;
    readBytes(reinterpret_cast<char*>(&f.first), sizeof f.first);
    readBytes(reinterpret_cast<char*>(&f.second), sizeof f.second);
    return f;
}

bool AccessReadProcess::nextRow() {
    const char tag = readTag();
    if (tag == kEnd)
        return false;
    if (tag == kError)
        throw DatabaseError(readText());
    if (tag != kRow)
        unexpected();
    readRow();
    return true;
}

AccessReadProcess::Item AccessReadProcess::next() {
    switch (readTag()) {
    case kRow:
        readRow();
        return Item::Row;
    case kPage:
        page_ = readCount();
        pageFingerprint_ = readFingerprint();
        return Item::Page;
    case kKept:
        page_ = readCount();
        return Item::KeptPage;
    case kEnd:
        return Item::End;
    case kError:
        throw DatabaseError(readText());
    default:
        unexpected();
    }
}

void AccessReadProcess::readRow() {
    for (auto& v : row_) {
        switch (readTag()) {
        case kNull:
            v = null();
            break;
        case kInteger: {
            std::int64_t i = 0;
            readBytes(reinterpret_cast<char*>(&i), sizeof i);
            v = i;
            break;
        }
        case kReal: {
            double d = 0;
            readBytes(reinterpret_cast<char*>(&d), sizeof d);
            v = d;
            break;
        }
        case kText: {
            const std::uint32_t n = readCount();
            if (!std::holds_alternative<std::string>(v))
                v = std::string();
            auto& s = std::get<std::string>(v);
            s.resize(n);
            readBytes(s.data(), n);
            break;
        }
        default:
            unexpected();
        }
    }
}

void AccessReadProcess::finish() {
    char tag = readTag();
    while (tag == kAlive)
        tag = readTag();
    if (tag == kError)
        throw DatabaseError(readText());
    if (tag != kDone) {
        unexpected();
    }
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw DatabaseError("Il database Access " + file_.string() +
                            " è danneggiato: la sua lettura si è interrotta.");
}

} // namespace quilvarte::db
