#pragma once
// Reads an Access file in a child process of its own. mdbtools can loop on a
// damaged file with ever more memory instead of failing; in a child, bounded in
// time and memory, such a file gets an answer in seconds, and nothing the library
// does can reach the caller's process, its open files or the office's data. The
// child only reads the Access file and sends the rows through a pipe; the caller
// stores them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "db/AccessFile.h"

namespace quilvarte::db {

/// 128 bits that tell two byte strings apart: a change confined to one 8-byte
/// word always changes them, any other change but for a chance of about 2^-128.
struct Fingerprint {
    std::uint64_t first = 0, second = 0;
    bool operator==(const Fingerprint&) const = default;
};
Fingerprint fingerprintOf(std::string_view bytes);

/// A data page as an earlier reading found it.
struct AccessPageMark {
    Fingerprint fingerprint;
    std::uint32_t rows = 0;
    bool operator==(const AccessPageMark&) const = default;
};

/// The data pages of a table as an earlier reading found them, sorted by page
/// number. A large archive has tens of thousands: one block of memory, not a
/// node each.
using AccessKnownPages = std::vector<std::pair<std::uint32_t, AccessPageMark>>;

/// Finds the marks of pages asked for one after another. A table's pages come in
/// rising order: each is looked for first just after the last one found, and by
/// binary search only when it is not there.
class KnownPageFinder {
public:
    explicit KnownPageFinder(const AccessKnownPages& pages) : pages_(pages) {}
    /// The mark of `page`, or null when the earlier reading did not find it.
    const AccessPageMark* find(std::uint32_t page);

private:
    const AccessKnownPages& pages_;
    std::size_t next_ = 0;
};

/// What to read of one table.
struct AccessTableRequest {
    AccessTableRequest(std::string name, std::vector<std::string> read, bool mayLack = false)
        : table(std::move(name)), columns(std::move(read)), optional(mayLack) {}

    std::string table;
    std::vector<std::string> columns; // read in this order; a column the table lacks reads null
    bool optional = false;            // the file may lack the table; otherwise that is an error
    /// Read page by page, telling where each page starts; a page of `knownPages`
    /// whose bytes are as they were is told as kept and not read again, when the
    /// table's shape is still `knownShape`. Not for columns of long values (memo,
    /// OLE), which live on pages of their own: such a table is read whole.
    bool byPage = false;
    Fingerprint knownShape;
    AccessKnownPages knownPages;
};

/// How far the reading child may go before it is stopped and the file named damaged.
struct AccessReadLimits {
    /// The longest wait for the next news from the child (the file opened, a batch
    /// of rows, a table ended). A genuine file gives some within milliseconds.
    std::chrono::milliseconds silence{10000};
    /// Memory the child may take beyond what it shares with the caller.
    std::size_t memoryBytes = std::size_t{256} << 20;
};

/// The rows of the requested tables, read by a child process, in request order.
/// The child is stopped and reaped when this goes away, whatever happened.
class AccessReadProcess {
public:
    /// What the child found of one requested table.
    struct Table {
        std::string name;            // as the file spells it; the request's name when absent
        bool found = false;          // false only for an optional table the file lacks
        std::vector<bool> hasColumn; // per requested column
        bool byPage = false;         // read page by page (see AccessTableRequest)
        Fingerprint shape;           // of AccessTable::shape(), when read by page
    };

    /// What comes next in a table read by page.
    enum class Item { Row, Page, KeptPage, End };

    /// Starts the child: it opens the file, runs `check` on it (which throws
    /// DatabaseError to refuse it), then reads the tables. Throws DatabaseError
    /// when no child can be started.
    AccessReadProcess(std::filesystem::path file, const std::vector<AccessTableRequest>& requests,
                      std::function<void(const AccessFile&)> check = {},
                      AccessReadLimits limits = {});
    AccessReadProcess(const AccessReadProcess&) = delete;
    AccessReadProcess& operator=(const AccessReadProcess&) = delete;
    ~AccessReadProcess();

    /// The next requested table. Throws DatabaseError with the child's reason, or
    /// naming the file as damaged when the child was stopped or died.
    Table nextTable();
    /// The next row of the current table, its values in the requested column
    /// order; false at the end of the table. Not for a table read by page.
    bool nextRow();
    const Values& row() const { return row_; }
    /// The next row or page mark of a table read by page: page() and
    /// pageFingerprint() tell the page that starts (or is kept), row() the row.
    Item next();
    std::uint32_t page() const { return page_; }
    const Fingerprint& pageFingerprint() const { return pageFingerprint_; }
    /// Waits for the child to end after the last table; throws as nextTable().
    void finish();

    /// The child's process id, while it runs (for tests that kill it).
    pid_t childProcess() const { return child_; }

private:
    char readTag();
    std::uint32_t readCount();
    std::string readText();
    Fingerprint readFingerprint();
    void readRow();
    void readBytes(char* into, std::size_t n);
    void fill();
    [[noreturn]] void failed();
    [[noreturn]] void unexpected();

    std::filesystem::path file_;
    std::vector<std::size_t> columnCounts_; // of each requested table
    AccessReadLimits limits_;
    pid_t child_ = -1;
    int pipe_ = -1;
    long sharedPages_ = 0; // resident pages of the caller when the child started
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t table_ = 0;
    Values row_;
    std::uint32_t page_ = 0;
    Fingerprint pageFingerprint_;
    std::string stopped_; // why the child was stopped, when it was
};

} // namespace quilvarte::db
