#pragma once
// The work table PAGHE: the rows of the last import, held in memory by the
// connection and shown to SQL as a virtual table of the same name and columns.
//
// Every conversion rebuilds it and nothing needs it after the process ends, so it
// never touches a file. The session owns the rows; the import appends to them and
// the readers walk them directly; SQL (the window's console, the generic layout)
// sees the same rows, in key order, and cannot change them.
//
// A person's columns repeat on each of its daily rows: they are kept once per
// distinct set (an "employee" here), and each row holds its day, variable,
// result and import order.

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/Database.h"

namespace quilvarte::shell {

/// The columns of PAGHE, in the table's order.
enum class WorkColumn {
    IDDipendente,
    Datarisultato,
    Codice,
    Dataris,
    CodiceFiscale,
    CodiceMeccano,
    Nominativo,
    Risultato,
    Reparto,
    Matricola,
    Funzione,
    Livello,
    DesAzienda,
    CodiceMeccano2,
    NumeroBadge,
    Ordinamento,
};
inline constexpr int kWorkColumns = 16;

/// One row to store. The texts are only read during the call.
struct WorkRowValues {
    std::int64_t IDDipendente = 0;
    std::string_view Datarisultato;
    std::int64_t Codice = 0;
    std::string_view Dataris;
    std::string_view CodiceFiscale;
    std::string_view CodiceMeccano;
    std::string_view Nominativo;
    std::string_view Risultato;
    std::string_view Reparto;
    std::string_view Matricola;
    std::string_view Funzione;
    std::string_view Livello;
    std::string_view DesAzienda;
    std::string_view CodiceMeccano2;
    std::string_view NumeroBadge;
    std::optional<std::int64_t> Ordinamento;
};

/// The columns a person's rows repeat, kept once per distinct set: the
/// identifier, and the texts in one string.
class WorkEmployee {
public:
    WorkEmployee(const WorkRowValues& row);
    std::int64_t IDDipendente() const { return id_; }
    /// One of the text columns: NumeroBadge, CodiceFiscale, CodiceMeccano,
    /// Nominativo, Reparto, Matricola, Funzione, Livello, DesAzienda, CodiceMeccano2.
    std::string_view column(WorkColumn column) const;
    /// True when the row has these columns.
    bool sameAs(const WorkRowValues& row) const;
    /// The texts of the columns of a row, in the order kept; their total length.
    static std::array<std::string_view, 10> columnsOf(const WorkRowValues& row);
    static constexpr std::size_t kMaxTexts = 65535;

private:
    std::int64_t id_;
    std::array<std::uint16_t, 10> ends_;
    std::string texts_;
};

class WorkRows {
public:
    using RowId = std::uint32_t;
    using PersonId = std::uint32_t;

    /// A person's rows as runs of consecutive ids: the export lists an
    /// employee's rows together, so most persons have one run.
    struct Run {
        RowId first;
        std::uint32_t count;
    };
    class PersonRows {
    public:
        class iterator {
        public:
            using value_type = RowId;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(const Run* run, std::uint32_t offset) : run_(run), offset_(offset) {}
            RowId operator*() const { return run_->first + offset_; }
            iterator& operator++() {
                if (++offset_ == run_->count) {
                    ++run_;
                    offset_ = 0;
                }
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            bool operator==(const iterator&) const = default;

        private:
            const Run* run_ = nullptr;
            std::uint32_t offset_ = 0;
        };
        explicit PersonRows(std::span<const Run> runs) : runs_(runs) {}
        iterator begin() const { return {runs_.data(), 0}; }
        iterator end() const { return {runs_.data() + runs_.size(), 0}; }
        std::size_t size() const;
        bool empty() const { return runs_.empty(); }

    private:
        std::span<const Run> runs_;
    };

    /// Why a row was not stored.
    enum class Refusal { None, Duplicate, TooLong, OutOfRange, TooMany };

    WorkRows();
    WorkRows(const WorkRows&) = delete;
    WorkRows& operator=(const WorkRows&) = delete;

    /// Stores the row unless a live row has the same key (person identifier,
    /// badge, Dataris, Datarisultato, Codice), its day, date or result is longer
    /// than 255 bytes, its person's texts longer than 65,535 bytes together, or
    /// its variable number does not fit 32 bits.
    Refusal add(const WorkRowValues& row, RowId* added = nullptr);
    /// Deletes a live row; false when there is none of that id.
    bool remove(RowId row);
    /// Deletes every row.
    void clear();

    /// Rows stored so far, deleted ones included: a mark to roll back to.
    std::size_t mark() const { return size_; }
    /// Drops the rows added after the mark and brings back the rows deleted
    /// after `deletions` (a count of deletions() taken with the mark).
    void rollBack(std::size_t mark, std::size_t deletions);
    std::size_t deletions() const { return deleted_.size(); }
    /// Forgets the deletions kept for a roll-back.
    void forgetDeletions() { deleted_.clear(); }

    bool live(RowId row) const { return row < size_ && !(row_(row).flags & kDeleted); }
    std::size_t liveRows() const { return live_; }
    /// Any change bumps the version: what is built from the rows is rebuilt.
    std::uint64_t version() const { return version_; }

    // A row's columns. The day and the date of a packed row are written again
    // from its number, into a string or into room the caller gives.
    using DateRoom = std::array<char, 8>;
    const WorkEmployee& employee(RowId row) const { return employees_[row_(row).employee]; }
    int codice(RowId row) const { return row_(row).codice; }
    std::optional<std::int64_t> ordinamento(RowId row) const;
    std::string datarisultato(RowId row) const;
    std::string dataris(RowId row) const;
    std::string_view datarisultato(RowId row, DateRoom& room) const;
    std::string_view dataris(RowId row, DateRoom& room) const;
    std::string_view risultato(RowId row) const;
    PersonId person(RowId row) const { return employeePerson_[row_(row).employee]; }

    /// The person of an identifier and a badge, if it has rows.
    std::optional<PersonId> person(std::int64_t id, std::string_view badge) const;
    /// A person's live rows, in the order they were stored.
    PersonRows rowsOf(PersonId person) const { return PersonRows(persons_[person].runs); }
    std::int64_t personId(PersonId person) const { return persons_[person].id; }
    std::string_view personBadge(PersonId person) const { return persons_[person].badge; }
    /// Persons with live rows, by identifier and then badge.
    std::vector<PersonId> personsInKeyOrder() const;
    /// How many persons have live rows: the employees a writer walks through.
    std::size_t livePersons() const;
    /// Live rows in key order: person, Dataris, Datarisultato, Codice.
    std::shared_ptr<const std::vector<RowId>> rowsInKeyOrder() const;
    /// A person's live rows by Dataris, Datarisultato, Codice.
    std::vector<RowId> rowsInKeyOrder(PersonId person) const;
    /// Persons with live rows that have this badge.
    std::span<const PersonId> personsWithBadge(std::string_view badge) const;
    /// Persons with live rows that have this identifier.
    std::span<const PersonId> personsWithId(std::int64_t id) const;

private:
    // 24 bytes a row: at 20,000 employees a month holds over a million. Most rows
    // are packed: the date "AAAAMMGG" as a number, Dataris the same day as
    // "GG/MM/AA", the result in place. Any other row keeps its three texts in
    // the arena, and an import number beyond 32 bits goes to a table aside.
    // No member initialisers: blocks of rows are allocated without clearing.
    struct Row {
        std::int32_t ordinamento;
        std::uint32_t employee;
        std::int32_t codice;
        std::uint32_t date; // packed: the date's digits; otherwise the texts' offset
        std::array<char, 6> result;
        std::uint8_t resultLength;
        std::uint8_t flags;
    };
    static constexpr std::uint8_t kDeleted = 1, kHasOrdinamento = 2, kLoose = 4,
                                  kWideOrdinamento = 8;
    // What tells a row apart from the others of its person.
    struct Key {
        std::int32_t codice = 0;
        std::optional<std::uint32_t> date; // when the day and the date pack
        std::string_view datarisultato;
        std::string_view dataris;
    };
    struct Person {
        std::int64_t id = 0;
        std::string badge;
        std::vector<Run> runs;
        // Open addressing over the person's row ids + 1 (0 is an empty slot), for
        // the key check. One table a person, not one for all: the export lists a
        // person's rows together, so the table and the rows it points to are in
        // cache while they are checked.
        std::vector<std::uint32_t> keys;
        std::size_t keysUsed = 0;
        void append(RowId row);
        void erase(RowId row);
    };
    static constexpr std::size_t kRowsPerBlock = 1u << 16;
    static constexpr std::size_t kTextBlock = 1u << 20;

    Row& row_(RowId id) { return rowBlocks_[id / kRowsPerBlock][id % kRowsPerBlock]; }
    const Row& row_(RowId id) const { return rowBlocks_[id / kRowsPerBlock][id % kRowsPerBlock]; }
    std::string_view looseText(const Row& row, int which) const;
    std::uint32_t storeTexts(std::string_view a, std::string_view b, std::string_view c);
    std::uint32_t internPerson(std::int64_t id, std::string_view badge);
    std::uint32_t internEmployee(const WorkRowValues& v, std::uint32_t person);
    bool sameKey(RowId row, const Key& key) const;
    static std::size_t keyHash(const Key& key);
    void insertKey(Person& person, RowId row);
    void growKeys(Person& person);
    void rebuildIndexes();
    void changed() { ++version_; }

    std::vector<std::unique_ptr<Row[]>> rowBlocks_;
    std::size_t size_ = 0;
    std::size_t live_ = 0;
    std::vector<std::unique_ptr<char[]>> textBlocks_;
    std::size_t textUsed_ = 0; // bytes of the arena, the last block's slack included
    std::unordered_map<RowId, std::int64_t> wideOrdinamento_;

    std::vector<Person> persons_;
    std::unordered_map<std::string, std::uint32_t> personIndex_;
    std::vector<WorkEmployee> employees_;
    std::vector<std::uint32_t> employeePerson_;
    std::unordered_multimap<std::size_t, std::uint32_t> employeeIndex_; // by a hash of the columns
    std::optional<std::uint32_t> lastEmployee_;

    std::vector<RowId> deleted_; // deletions since the last forgetDeletions()
    std::uint64_t version_ = 0;

    // Built on first use after a change.
    struct Derived {
        static constexpr std::uint64_t kNever = ~std::uint64_t{0};
        std::uint64_t keyOrderVersion = kNever, byBadgeVersion = kNever, byIdVersion = kNever;
        std::shared_ptr<const std::vector<RowId>> keyOrder;
        std::unordered_map<std::string, std::vector<PersonId>> byBadge;
        std::unordered_map<std::int64_t, std::vector<PersonId>> byId;
    };
    mutable Derived derived_;
};

/// Gives the connection a fresh, empty PAGHE over `rows` (emptied), attached in a
/// scratch database "lavoro" in place of the previous one. SQL names the table as
/// before ("PAGHE") and only reads it, so the SQL console sees the last
/// conversion's rows. `rows` must outlive the connection's use of the table. Must
/// run outside a transaction, with no statement on the old table open.
void freshWorkTable(db::Database& db, WorkRows& rows);

} // namespace quilvarte::shell
