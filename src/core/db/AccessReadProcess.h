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
#include <string>
#include <sys/types.h>
#include <vector>

#include "db/AccessFile.h"

namespace quilvarte::db {

/// What to read of one table.
struct AccessTableRequest {
    std::string table;
    std::vector<std::string> columns; // read in this order; a column the table lacks reads null
    bool optional = false;            // the file may lack the table; otherwise that is an error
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
    };

    /// Starts the child: it opens the file, runs `check` on it (which throws
    /// DatabaseError to refuse it), then reads the tables. Throws DatabaseError
    /// when no child can be started.
    AccessReadProcess(std::filesystem::path file, std::vector<AccessTableRequest> requests,
                      std::function<void(const AccessFile&)> check = {},
                      AccessReadLimits limits = {});
    AccessReadProcess(const AccessReadProcess&) = delete;
    AccessReadProcess& operator=(const AccessReadProcess&) = delete;
    ~AccessReadProcess();

    /// The next requested table. Throws DatabaseError with the child's reason, or
    /// naming the file as damaged when the child was stopped or died.
    Table nextTable();
    /// The next row of the current table, its values in the requested column
    /// order; false at the end of the table.
    bool nextRow();
    const Values& row() const { return row_; }
    /// Waits for the child to end after the last table; throws as nextTable().
    void finish();

    /// The child's process id, while it runs (for tests that kill it).
    pid_t childProcess() const { return child_; }

private:
    char readTag();
    std::uint32_t readCount();
    std::string readText();
    void readBytes(char* into, std::size_t n);
    void fill();
    [[noreturn]] void failed();
    [[noreturn]] void unexpected();

    std::filesystem::path file_;
    std::vector<AccessTableRequest> requests_;
    AccessReadLimits limits_;
    pid_t child_ = -1;
    int pipe_ = -1;
    long sharedPages_ = 0; // resident pages of the caller when the child started
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t table_ = 0;
    Values row_;
    std::string stopped_; // why the child was stopped, when it was
};

} // namespace quilvarte::db
