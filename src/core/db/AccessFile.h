#pragma once
// Reads an Access (Jet 3, Jet 4, ACE) database file through mdbtools, read-only.
// The attendance product owns that file: nothing here ever writes to it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

namespace quilvarte::db {

enum class AccessFormat { Jet3, Jet4, Ace };

/// "Jet 3", "Jet 4" or "ACE".
std::string_view accessFormatName(AccessFormat format);

/// The format an Access file announces in its first page; nothing when the file
/// does not start like an Access database (or cannot be read).
std::optional<AccessFormat> accessSignature(const std::filesystem::path& path);

/// How a Jet column's values come out of the reader.
enum class AccessKind {
    Integer,   // yes/no (0 or 1), byte, integer, long integer: std::int64_t
    Real,      // single and double: double
    Decimal,   // currency and decimal: the exact decimal text ("173.4900")
    Date,      // date/time: "AAAA-MM-GG", with " HH:MM:SS" when it has a time of day
    Text,      // text and memo: UTF-8
    Unreadable // OLE object, binary, replication id, attachments, calculated columns
};

struct AccessColumn {
    std::string name;
    AccessKind kind = AccessKind::Text;
    int jetType = 0;
    bool calculated = false; // computed by Access from other columns (ACE): Unreadable
};

class AccessFile;

/// One table being read, row by row. Valid while its AccessFile lives.
class AccessTable {
public:
    AccessTable(AccessTable&&) noexcept;
    AccessTable& operator=(AccessTable&&) noexcept;
    ~AccessTable();

    const std::string& name() const;
    const std::vector<AccessColumn>& columns() const;
    /// Index of a column by name, letter case aside; -1 when absent.
    int columnIndex(std::string_view name) const;

    /// Chooses the columns that next() reads (by index); the others are skipped,
    /// which saves converting values nobody uses. By default every readable column.
    void select(const std::vector<int>& columns);
    /// Advances to the next row; false at the end of the table. Throws
    /// DatabaseError when the file is damaged: fewer rows than the table
    /// declares, a value whose pages are missing.
    bool next();
    /// The value of a selected column in the current row: null where the file
    /// holds none, "" for an empty text.
    const Value& value(int column) const;

    /// The data page of the current row: a table's rows come page by page, in
    /// page order, and a row without long values is read from its page alone.
    std::uint32_t page() const;
    std::string_view pageBytes() const;
    /// Leaves the rest of the current page unread; `rows` more of its rows count
    /// as read for the check of the table's row count.
    void skipRestOfPage(unsigned int rows);
    /// What decides how a page's rows are read, beside its bytes: the file's
    /// format and code page, every column's definition and the decoding of this
    /// reader. Equal pages of two tables of one shape give equal rows.
    std::string shape() const;
    /// The pages the table's page map lists, in reading order, and the page of
    /// its definition, which each of its data pages names; nothing when the map
    /// is of a kind not walked here or the pages are encoded (as libmdb reads
    /// them, not as the file holds them).
    std::optional<std::vector<std::uint32_t>> mappedPages() const;
    std::uint32_t definitionPage() const;
    /// Reads on from `page`, the pages before it left unread; `rowsCounted` rows
    /// (negative: rows that will be read again) count as read for the check of
    /// the table's row count.
    void continueAt(std::uint32_t page, int rowsCounted);

private:
    friend class AccessFile;
    struct State;
    explicit AccessTable(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

/// An Access database file open for reading. Move-only.
class AccessFile {
public:
    /// Opens the file; throws DatabaseError naming the file when it is not an
    /// Access database, is encrypted, is cut short, or its catalogue cannot be read.
    static AccessFile open(const std::filesystem::path& path);

    AccessFile(AccessFile&&) noexcept;
    AccessFile& operator=(AccessFile&&) noexcept;
    ~AccessFile();

    const std::filesystem::path& path() const;
    AccessFormat format() const;
    /// The user tables, in catalogue order (system tables and queries left out).
    std::vector<std::string> tableNames() const;
    /// The table of this name, letter case aside; nothing when there is none.
    std::optional<std::string> findTable(std::string_view name) const;
    /// Opens a table for reading; throws DatabaseError when it cannot be read.
    AccessTable table(std::string_view name) const;

private:
    struct State;
    explicit AccessFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

/// Text of a Jet date/time value (days since 30/12/1899, the fraction the time
/// of day) as the attendance schema stores it: "AAAA-MM-GG", followed by
/// " HH:MM:SS" only when the time is not midnight.
std::string jetDateText(double value);

} // namespace quilvarte::db
