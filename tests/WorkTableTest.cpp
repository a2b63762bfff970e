/*
 * Checks WorkRows and the PAGHE table that freshWorkTable sets over it: rows are stored only
 * through WorkRows::add, while SQL can read them but not change them. The WorkTable fixture gives
 * each test an empty work table on an in-memory connection. Rows are added through insert and read
 * back with SQL, checking content, order and query plans. The differential test runs random
 * additions, removals, marks and roll-backs against WorkRows and against an ordinary SQLite table
 * with the same primary key. It requires both to return the same rows in the same order.
 */
#include "shell/WorkTable.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

#include <random>

using namespace quilvarte;
using db::Database;

namespace {

class WorkTable : public ::testing::Test {
protected:
    // Each test starts with an empty work table tied to this connection.
    void SetUp() override { shell::freshWorkTable(db, work); }

    shell::WorkRows::Refusal insert(std::int64_t id, const std::string& badge,
                                    const std::string& dataris, std::int64_t codice,
                                    const std::string& risultato, std::int64_t ordinamento) {
        // Builds Datarisultato from a Dataris written dd/mm/yy: '02/04/24' gives '20' + '24' +
        // '04' + '02' = '20240402'.
        const std::string date =
            "20" + dataris.substr(6, 2) + dataris.substr(3, 2) + dataris.substr(0, 2);
        const std::string name = "DIPENDENTE " + badge;
        shell::WorkRowValues v;
        v.IDDipendente = id;
        v.Datarisultato = date;
        v.Codice = codice;
        v.Dataris = dataris;
        v.Nominativo = name;
        v.Risultato = risultato;
        v.NumeroBadge = badge;
        v.Ordinamento = ordinamento;
        return work.add(v);
    }

    // The rows a query returns, one "col|col|..." text each.
    std::vector<std::string> rows(const std::string& sql, const db::Values& values = {}) {
        std::vector<std::string> out;
        auto q = db.query(sql, values);
        while (q.step()) {
            std::string line;
            for (int i = 0; i < q.columnCount(); ++i)
                line += (i ? "|" : "") + q.text(i);
            out.push_back(line);
        }
        return out;
    }

    // Gives -1 when the count comes back without a value.
    std::int64_t count() { return db.scalarInteger("SELECT count(*) FROM PAGHE").value_or(-1); }

    shell::WorkRows work; // before the connection that reads it
    // Declared after work, so it is destroyed first, while the rows it reads still exist.
    Database db = Database::openInMemory();
};

} // namespace

TEST_F(WorkTable, SqlSeesTheRowsInKeyOrderAndFindsAPersonByEquality) {
    // Stored in import order, which is not the key order.
    insert(20, "B", "02/04/24", 52, "008:00", 1);
    insert(10, "A", "02/04/24", 52, "007:00", 2);
    insert(10, "A", "01/04/24", 60, "001:00", 3);
    insert(10, "A", "01/04/24", 52, "006:00", 4);
    insert(0, "Z", "01/04/24", 52, "005:00", 5);
    insert(10, "C", "01/04/24", 52, "004:00", 6);

    // Without ORDER BY the rows come in key order: identifier, then badge, then Dataris, then
    // Codice. Identifier 0 comes first, and within 10 badge A precedes C.
    EXPECT_EQ(rows("SELECT IDDipendente, NumeroBadge, Dataris, Codice, Risultato FROM PAGHE"),
              (std::vector<std::string>{"0|Z|01/04/24|52|005:00", "10|A|01/04/24|52|006:00",
                                        "10|A|01/04/24|60|001:00", "10|A|02/04/24|52|007:00",
                                        "10|C|01/04/24|52|004:00", "20|B|02/04/24|52|008:00"}));
    // An identifier bound as text still finds its rows, as with a column of integers.
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = ?", {std::string("10")}),
              (std::vector<std::string>{"4", "3", "2", "6"}));
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = ? AND NumeroBadge = ?",
                   {std::int64_t{10}, std::string("C")}),
              (std::vector<std::string>{"6"}));
    // A text that is not a number matches no identifier.
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = 'dieci'"),
              std::vector<std::string>{});
    // Another collation is compared by SQLite, not by the badge's lookup.
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = 10 AND "
                   "NumeroBadge = 'c' COLLATE NOCASE"),
              (std::vector<std::string>{"6"}));
    // GROUP BY works as on any table: five rows have Codice 52 and one has 60.
    EXPECT_EQ(rows("SELECT Codice, count(*) FROM PAGHE GROUP BY Codice ORDER BY Codice"),
              (std::vector<std::string>{"52|5", "60|1"}));
    // CodiceFiscale was never set, yet IS NULL gives 0: an unset text column does not read back as
    // NULL.
    EXPECT_EQ(rows("SELECT Nominativo, CodiceFiscale IS NULL, Ordinamento FROM PAGHE "
                   "WHERE Codice = 60"),
              (std::vector<std::string>{"DIPENDENTE A|0|3"}));
}

TEST_F(WorkTable, TheKeyAndTheLimitsOfARowAreChecked) {
    using R = shell::WorkRows::Refusal;
    EXPECT_EQ(insert(10, "A", "01/04/24", 52, "006:00", 1), R::None);
    // Same identifier, badge, Dataris, Datarisultato and Codice as the row before, so it is
    // refused even though Risultato differs.
    EXPECT_EQ(insert(10, "A", "01/04/24", 52, "007:00", 2), R::Duplicate);
    // The same day and variable of another badge, or another day, is another row.
    EXPECT_EQ(insert(10, "B", "01/04/24", 52, "007:00", 3), R::None);
    EXPECT_EQ(insert(10, "A", "02/04/24", 52, "007:00", 4), R::None);
    // A Codice of 2^40 is refused as out of range and a 300-character Risultato as too long.
    // Neither is stored, so three rows remain.
    EXPECT_EQ(insert(1, "X", "01/04/24", std::int64_t{1} << 40, "001:00", 5), R::OutOfRange);
    EXPECT_EQ(insert(1, "X", "01/04/24", 52, std::string(300, '1'), 6), R::TooLong);
    EXPECT_EQ(count(), 3);
}

// Nothing in the product writes PAGHE through SQL: a statement that tries is
// refused and the rows stay; a transaction over the other tables goes on.
TEST_F(WorkTable, SqlOnlyReadsTheRows) {
    insert(10, "A", "01/04/24", 52, "006:00", 1);
    for (const char* sql :
         {"INSERT INTO PAGHE (IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge) "
          "VALUES (11, '20240401', 52, '01/04/24', 'B')",
          "UPDATE PAGHE SET Risultato = '009:00'", "DELETE FROM PAGHE",
          "ALTER TABLE PAGHE RENAME TO ALTRO"}) {
        SCOPED_TRACE(sql);
        // Each statement that would change PAGHE throws DatabaseError.
        EXPECT_THROW(db.execute(sql), db::DatabaseError);
    }
    // The four refused statements left the one row as it was.
    EXPECT_EQ(rows("SELECT Risultato FROM PAGHE"), std::vector<std::string>{"006:00"});
    db.execute("CREATE TABLE altra (x)");
    // A transaction that reads PAGHE and writes another table commits normally.
    db.execute("BEGIN");
    db.execute("INSERT INTO altra SELECT Risultato FROM PAGHE");
    db.execute("COMMIT");
    EXPECT_EQ(rows("SELECT x FROM altra"), std::vector<std::string>{"006:00"});
}

// An ORDER BY on a leading part of the key is the scan's own order: SQLite does
// not sort again. Any other order is sorted by SQLite.
TEST_F(WorkTable, AnOrderByOnTheKeyCostsNoSort) {
    insert(20, "B", "02/04/24", 52, "008:00", 1);
    insert(10, "A", "02/04/24", 52, "007:00", 2);
    insert(10, "A", "01/04/24", 60, "001:00", 3);
    insert(10, "C", "01/04/24", 52, "004:00", 4);
    // EXPLAIN QUERY PLAN shows a sort that SQLite performs itself as a TEMP B-TREE step.
    auto sorts = [&](const std::string& sql) {
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql))
            if (step.find("TEMP B-TREE") != std::string::npos)
                return true;
        return false;
    };
    struct Case {
        const char* orderBy;
        bool sorted;
        std::vector<std::string> order;
    } cases[] = {
        {"IDDipendente", false, {"3", "2", "4", "1"}},
        {"IDDipendente, NumeroBadge, Dataris", false, {"3", "2", "4", "1"}},
        {"IDDipendente, NumeroBadge, Dataris, Datarisultato, Codice", false, {"3", "2", "4", "1"}},
        {"IDDipendente DESC", true, {"1", "3", "2", "4"}},
        {"Dataris, Ordinamento", true, {"3", "4", "1", "2"}},
        {"IDDipendente, Dataris", true, {"3", "4", "2", "1"}},
        {"NumeroBadge COLLATE NOCASE", true, {"3", "2", "1", "4"}},
    };
    for (const auto& c : cases) {
        const std::string sql = std::string("SELECT Ordinamento FROM PAGHE ORDER BY ") + c.orderBy;
        SCOPED_TRACE(sql);
        EXPECT_EQ(sorts(sql), c.sorted);
        EXPECT_EQ(rows(sql), c.order);
    }
    // With the identifier given, the person's rows come in key order too.
    EXPECT_FALSE(sorts("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = 10 ORDER BY "
                       "IDDipendente, NumeroBadge"));
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = 10 ORDER BY "
                   "IDDipendente, NumeroBadge"),
              (std::vector<std::string>{"3", "2", "4"}));
}

TEST_F(WorkTable, TheRowsAreTheCallersAndAFreshTableEmptiesThem) {
    insert(10, "A", "01/04/24", 52, "006:00", 1);
    ASSERT_EQ(work.liveRows(), 1u);
    // person looks a person up by identifier and badge; rowsOf lists that person's rows, and
    // risultato reads one row's text.
    const auto person = work.person(10, "A");
    ASSERT_TRUE(person);
    ASSERT_EQ(work.rowsOf(*person).size(), 1u);
    EXPECT_EQ(work.risultato(*work.rowsOf(*person).begin()), "006:00");

    // The fresh table empties both what SQL sees and the person lookup.
    shell::freshWorkTable(db, work);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(work.person(10, "A"));

    // Another connection shows its own rows.
    insert(10, "A", "01/04/24", 52, "006:00", 1);
    // A second WorkRows on another connection starts empty and leaves the fixture's row in place.
    shell::WorkRows otherRows;
    Database other = Database::openInMemory();
    shell::freshWorkTable(other, otherRows);
    EXPECT_EQ(other.scalarInteger("SELECT count(*) FROM PAGHE"), 0);
    EXPECT_EQ(count(), 1);
}

namespace {

// What the differential test stores: a row as both tables take it.
struct RandomRow {
    std::int64_t id = 0, codice = 0;
    std::string badge, datarisultato, dataris, risultato, nominativo, matricola;
    std::optional<std::int64_t> ordinamento;

    // The values handed to WorkRows::add; Codice, Datarisultato and the other key fields match
    // what bound gives the plain table.
    shell::WorkRowValues values() const {
        shell::WorkRowValues v;
        v.IDDipendente = id;
        v.Datarisultato = datarisultato;
        v.Codice = codice;
        v.Dataris = dataris;
        v.Nominativo = nominativo;
        v.Matricola = matricola;
        v.Risultato = risultato;
        v.NumeroBadge = badge;
        v.Ordinamento = ordinamento;
        return v;
    }
    // The same values in the order of the plain table's INSERT; a missing Ordinamento is bound as
    // NULL.
    db::Values bound() const {
        return {id,        datarisultato, codice,
                dataris,   nominativo,    matricola,
                risultato, badge,         ordinamento ? db::Value{*ordinamento} : db::null()};
    }
    // The five key columns in the order of the DELETE's WHERE clause, to remove one row from the
    // plain table.
    db::Values key() const { return {id, badge, dataris, datarisultato, codice}; }
};

// Draws rows from a seeded Mersenne Twister, so every run with the same seed makes the same
// sequence.
class RowMaker {
public:
    explicit RowMaker(unsigned seed) : rng_(seed) {}

    // Uniform in 0 to n-1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Left-pads with zeros: digits(7, 2) gives '07', and a longer number stays as is.
    std::string digits(int value, int width) {
        std::string t = std::to_string(value);
        return std::string(static_cast<std::size_t>(std::max(0, width - int(t.size()))), '0') + t;
    }
    // Printable ASCII from space (32) to tilde (126), since ' ' + below(95) reaches at most 126.
    std::string letters(int length) {
        std::string t;
        for (int i = 0; i < length; ++i)
            t += static_cast<char>(' ' + below(95));
        return t;
    }

    RandomRow make() {
        RandomRow r;
        // One identifier in twenty is forced to 0; the rest lie in 0 to 2999.
        r.id = below(20) == 0 ? 0 : below(3000);
        // One badge in ten is random text of 0 to 10 characters, possibly empty. The rest are the
        // identifier modulo 700, so different identifiers share badges.
        r.badge = below(10) == 0 ? letters(below(11)) : std::to_string(r.id % 700);
        const int day = 1 + below(31), month = 1 + below(12);
        const int kind = below(40);
        if (kind == 0) { // the "risultati.ini" layout: Dataris alone
            r.dataris = digits(day, 2) + "/" + digits(month, 2) + "/24";
        } else if (kind == 1) { // texts that pack nowhere, long enough to fill blocks
            r.datarisultato = letters(below(256));
            r.dataris = letters(below(256));
        } else {
            r.datarisultato = "2024" + digits(month, 2) + digits(day, 2);
            r.dataris = digits(day, 2) + "/" + digits(month, 2) + "/24";
        }
        // One Codice in a hundred is 0 or negative, down to -4; the rest are 1 to 200.
        r.codice = below(100) == 0 ? -below(5) : 1 + below(200);
        r.risultato = below(30) == 0 ? letters(below(256))
                                     : digits(below(1000), 3) + ":" + digits(below(60), 2);
        r.nominativo = "DIPENDENTE " + std::to_string(r.id) + (below(50) == 0 ? " BIS" : "");
        r.matricola = below(3) == 0 ? "" : "M" + std::to_string(r.id);
        // One Ordinamento in fifty is NULL and one in fifty lies beyond 2^40; the rest take a
        // rising counter.
        const int order = below(50);
        if (order == 0)
            r.ordinamento = std::nullopt;
        else if (order == 1)
            r.ordinamento = (std::int64_t{1} << 40) + below(1000); // beyond 32 bits
        else
            r.ordinamento = ++ordinamento_;
        return r;
    }

private:
    std::mt19937 rng_;
    std::int64_t ordinamento_ = 0;
};

} // namespace

// The rows against a plain SQLite table with the same key, over 160,000 random
// additions, removals and roll-backs: past the growth of the key
// index, the blocks of 65,536 rows and of 1 MiB of texts, with duplicates, rows
// that do not pack and import numbers beyond 32 bits. SQL must read the same
// rows in the same order, whole and by person.
TEST(WorkTableDifferential, AgreesWithAPlainTable) {
    shell::WorkRows work;
    Database db = Database::openInMemory();
    shell::freshWorkTable(db, work);
    // The same five-column primary key as the work table's key order, so a repeated key fails here
    // just as WorkRows refuses it.
    db.execute("CREATE TABLE piana (IDDipendente INTEGER NOT NULL, Datarisultato TEXT NOT NULL, "
               "Codice INTEGER NOT NULL, Dataris TEXT NOT NULL, Nominativo TEXT, Matricola TEXT, "
               "Risultato TEXT, NumeroBadge TEXT NOT NULL, Ordinamento INTEGER, "
               "PRIMARY KEY (IDDipendente, NumeroBadge, Dataris, Datarisultato, Codice))");
    auto insert = db.prepare("INSERT INTO piana (IDDipendente, Datarisultato, Codice, Dataris, "
                             "Nominativo, Matricola, Risultato, NumeroBadge, Ordinamento) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto erase = db.prepare("DELETE FROM piana WHERE IDDipendente = ? AND NumeroBadge = ? AND "
                            "Dataris = ? AND Datarisultato = ? AND Codice = ?");
    const std::string columns = "IDDipendente, NumeroBadge, Dataris, Datarisultato, Codice, "
                                "Nominativo, Matricola, Risultato, Ordinamento";
    // Only the plain table gets ORDER BY; PAGHE must give key order unasked.
    const std::string keyOrder = " ORDER BY IDDipendente, NumeroBadge, Dataris, Datarisultato, "
                                 "Codice";
    // Ends every column with '|' and writes NULL for null values, so NULL and empty text compare
    // apart.
    auto all = [&](const std::string& sql, const db::Values& values = {}) {
        std::vector<std::string> out;
        auto q = db.query(sql, values);
        while (q.step()) {
            std::string line;
            for (int i = 0; i < q.columnCount(); ++i)
                line += (q.isNull(i) ? std::string("NULL") : q.text(i)) + "|";
            out.push_back(std::move(line));
        }
        return out;
    };
    // An ASSERT inside this lambda returns only from the lambda, but its failure still fails the
    // test.
    auto compare = [&](const std::string& where, const db::Values& values) {
        const auto ours = all("SELECT " + columns + " FROM PAGHE" + where, values);
        const auto plain = all("SELECT " + columns + " FROM piana" + where + keyOrder, values);
        ASSERT_EQ(ours.size(), plain.size()) << where;
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], plain[i]) << where << ", riga " << i;
    };

    RowMaker maker(31);
    // Index i holds the row that was given row id i.
    std::vector<RandomRow> stored; // by row id: what each id was given
    // Row mark and deletion count at the open savepoint; empty when none is open.
    std::optional<std::pair<std::size_t, std::size_t>> mark;
    std::size_t duplicates = 0, removals = 0, rollBacks = 0;
    constexpr int kOperations = 160'000;
    // The whole run is one transaction, so each savepoint nests inside it and ROLLBACK TO undoes
    // the plain table's changes since the mark.
    db.execute("BEGIN");
    for (int op = 1; op <= kOperations; ++op) {
        // Out of 1000 draws, below 5 removes a row when any is live, below 7 opens a mark when
        // none is open, below 9 rolls an open mark back, and below 11 releases it. Every other
        // draw adds a row, including draws whose condition fails, so a 5 or 6 with a mark open
        // rolls it back.
        const int what = maker.below(1000);
        if (what < 5 && work.liveRows() > 0) {
            // The import drops the rows of an identifier shared by two employees.
            const auto id = static_cast<shell::WorkRows::RowId>(maker.below(int(stored.size())));
            const bool live = work.live(id);
            ASSERT_EQ(work.remove(id), live);
            if (live) {
                erase.bindAll(stored[id].key());
                erase.run();
                // One changed row confirms the plain table held exactly that key.
                ASSERT_EQ(db.scalarInteger("SELECT changes()"), 1);
                ++removals;
            }
        } else if (what < 7 && !mark) {
            // Pairs the WorkRows mark and deletion count with an SQL savepoint of the same reach.
            mark.emplace(work.mark(), work.deletions());
            db.execute("SAVEPOINT importazione");
        } else if (what < 9 && mark) {
            // A failed import takes back what it stored and removed.
            work.rollBack(mark->first, mark->second);
            stored.resize(mark->first);
            db.execute("ROLLBACK TO importazione");
            // ROLLBACK TO leaves the savepoint open, so RELEASE closes it.
            db.execute("RELEASE importazione");
            mark.reset();
            ++rollBacks;
        } else if (what < 11 && mark) {
            db.execute("RELEASE importazione");
            mark.reset();
        } else {
            // One addition in ten repeats the key of a row already given.
            RandomRow r = maker.make();
            // Copies the key of an earlier row, live or removed, so the addition is either a
            // duplicate or a reuse of a freed key.
            if (maker.below(10) == 0 && !stored.empty()) {
                const RandomRow& old =
                    stored[static_cast<std::size_t>(maker.below(int(stored.size())))];
                r.id = old.id;
                r.badge = old.badge;
                r.dataris = old.dataris;
                r.datarisultato = old.datarisultato;
                r.codice = old.codice;
            }
            shell::WorkRows::RowId added = 0;
            // added receives the new row id when the row is accepted.
            const auto refusal = work.add(r.values(), &added);
            insert.bindAll(r.bound());
            bool plainStored = true;
            try {
                insert.run();
            } catch (const db::DatabaseError&) {
                plainStored = false;
            }
            // Resets the statement so it can run again, after a failed insert as well.
            insert.reset();
            // WorkRows must accept exactly when the plain table does, and any refusal that is not
            // Duplicate is a mismatch.
            ASSERT_EQ(refusal == shell::WorkRows::Refusal::None, plainStored) << op;
            if (plainStored) {
                // The new id equals the number of rows stored so far, which roll-backs cut back.
                ASSERT_EQ(added, stored.size());
                stored.push_back(std::move(r));
            } else {
                ASSERT_EQ(refusal, shell::WorkRows::Refusal::Duplicate);
                ++duplicates;
            }
        }
        // Every 5000 operations, one random person's rows are compared by identifier and by
        // identifier plus badge. Every 40,000, a badge-only filter, which the key does not start
        // with, is compared as well.
        if (op % 5000 == 0) {
            const RandomRow& some =
                stored[static_cast<std::size_t>(maker.below(int(stored.size())))];
            compare(" WHERE IDDipendente = ?", {some.id});
            compare(" WHERE IDDipendente = ? AND NumeroBadge = ?", {some.id, some.badge});
            if (op % 40'000 == 0)
                compare(" WHERE NumeroBadge = ?", {some.badge}); // a whole scan
        }
        // Every 80,000 operations the live count and the whole table must match.
        if (op % 80'000 == 0) {
            ASSERT_EQ(work.liveRows(), static_cast<std::size_t>(
                                           db.scalarInteger("SELECT count(*) FROM piana").value()));
            compare("", {});
        }
    }
    db.execute("COMMIT");
    // The run crossed what it is meant to cross.
    EXPECT_GT(stored.size(), 65'536u);
    EXPECT_GT(duplicates, 1000u);
    EXPECT_GT(removals, 100u);
    EXPECT_GT(rollBacks, 10u);
}
