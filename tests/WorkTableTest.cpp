#include "shell/WorkTable.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using db::Database;

namespace {

class WorkTable : public ::testing::Test {
protected:
    void SetUp() override { shell::freshWorkTable(db); }

    void insert(std::int64_t id, const std::string& badge, const std::string& dataris, int codice,
                const std::string& risultato, std::int64_t ordinamento) {
        db.execute("INSERT INTO PAGHE (IDDipendente, Datarisultato, Codice, Dataris, Nominativo, "
                   "Risultato, NumeroBadge, Ordinamento) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, "20" + dataris.substr(6, 2) + dataris.substr(3, 2) + dataris.substr(0, 2),
                    std::int64_t{codice}, dataris, "DIPENDENTE " + badge, risultato, badge,
                    ordinamento});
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

    std::int64_t count() { return db.scalarInteger("SELECT count(*) FROM PAGHE").value_or(-1); }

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
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = 'dieci'"),
              std::vector<std::string>{});
    // Another collation is compared by SQLite, not by the badge's lookup.
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE WHERE IDDipendente = 10 AND "
                   "NumeroBadge = 'c' COLLATE NOCASE"),
              (std::vector<std::string>{"6"}));
    EXPECT_EQ(rows("SELECT Codice, count(*) FROM PAGHE GROUP BY Codice ORDER BY Codice"),
              (std::vector<std::string>{"52|5", "60|1"}));
    EXPECT_EQ(rows("SELECT Nominativo, CodiceFiscale IS NULL, Ordinamento FROM PAGHE "
                   "WHERE Codice = 60"),
              (std::vector<std::string>{"DIPENDENTE A|0|3"}));
}

TEST_F(WorkTable, TheKeyTheTypesAndTheRequiredColumnsAreChecked) {
    insert(10, "A", "01/04/24", 52, "006:00", 1);
    EXPECT_THROW(insert(10, "A", "01/04/24", 52, "007:00", 2), db::DatabaseError);
    // The same day and variable of another badge, or another day, is another row.
    insert(10, "B", "01/04/24", 52, "007:00", 3);
    insert(10, "A", "02/04/24", 52, "007:00", 4);

    const std::string insertSql =
        "INSERT INTO PAGHE (IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge) "
        "VALUES (?, ?, ?, ?, ?)";
    struct Case {
        const char* what;
        db::Values values;
    };
    const Case cases[] = {
        {"no identifier", {db::null(), "20240401", std::int64_t{52}, "01/04/24", "X"}},
        {"identifier of letters", {"dieci", "20240401", std::int64_t{52}, "01/04/24", "X"}},
        {"no badge", {std::int64_t{1}, "20240401", std::int64_t{52}, "01/04/24", db::null()}},
        {"no Dataris", {std::int64_t{1}, "20240401", std::int64_t{52}, db::null(), "X"}},
        {"variable of letters", {std::int64_t{1}, "20240401", "cinque", "01/04/24", "X"}},
        {"variable beyond 32 bits",
         {std::int64_t{1}, "20240401", std::int64_t{1} << 40, "01/04/24", "X"}},
        {"date longer than 255 bytes",
         {std::int64_t{1}, std::string(300, '2'), std::int64_t{52}, "01/04/24", "X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(db.execute(insertSql, c.values), db::DatabaseError);
    }
    EXPECT_EQ(count(), 3);
}

TEST_F(WorkTable, StatementsTransactionsAndSavepointsRollBack) {
    insert(10, "A", "01/04/24", 52, "006:00", 1);
    insert(10, "A", "02/04/24", 52, "006:00", 2);

    // A statement that fails halfway leaves nothing of itself.
    EXPECT_THROW(db.execute("INSERT INTO PAGHE (IDDipendente, Datarisultato, Codice, Dataris, "
                            "NumeroBadge) VALUES (11, '20240401', 52, '01/04/24', 'B'), "
                            "(10, '20240401', 52, '01/04/24', 'A')"),
                 db::DatabaseError);
    EXPECT_EQ(count(), 2);

    db.execute("BEGIN");
    db.execute("DELETE FROM PAGHE WHERE Dataris = '01/04/24'");
    insert(12, "C", "03/04/24", 52, "001:00", 3);
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE"), (std::vector<std::string>{"2", "3"}));
    db.execute("ROLLBACK");
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE"), (std::vector<std::string>{"1", "2"}));

    db.execute("BEGIN");
    insert(12, "C", "03/04/24", 52, "001:00", 3);
    db.execute("SAVEPOINT dopo");
    db.execute("DELETE FROM PAGHE WHERE IDDipendente = 10");
    insert(13, "D", "03/04/24", 52, "001:00", 4);
    db.execute("ROLLBACK TO dopo");
    db.execute("COMMIT");
    EXPECT_EQ(rows("SELECT Ordinamento FROM PAGHE"), (std::vector<std::string>{"1", "2", "3"}));

    // An update that would repeat a key leaves the row as it was.
    EXPECT_THROW(db.execute("UPDATE PAGHE SET Dataris = '01/04/24', Datarisultato = '20240401' "
                            "WHERE Ordinamento = 2"),
                 db::DatabaseError);
    db.execute("UPDATE PAGHE SET Risultato = '009:00' WHERE Ordinamento = 2");
    EXPECT_EQ(rows("SELECT Ordinamento, Risultato FROM PAGHE WHERE IDDipendente = 10"),
              (std::vector<std::string>{"1|006:00", "2|009:00"}));
}

TEST_F(WorkTable, TheRowsBelongToTheConnectionAndAFreshTableIsEmpty) {
    insert(10, "A", "01/04/24", 52, "006:00", 1);
    shell::WorkRows& work = shell::workRows(db);
    ASSERT_EQ(work.liveRows(), 1u);
    const auto person = work.person(10, "A");
    ASSERT_TRUE(person);
    ASSERT_EQ(work.rowsOf(*person).size(), 1u);
    EXPECT_EQ(work.risultato(*work.rowsOf(*person).begin()), "006:00");

    shell::freshWorkTable(db);
    EXPECT_EQ(&shell::workRows(db), &work);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(work.person(10, "A"));

    Database other = Database::openInMemory();
    EXPECT_THROW(shell::workRows(other), db::DatabaseError);
    shell::freshWorkTable(other);
    EXPECT_NE(&shell::workRows(other), &work);
    EXPECT_EQ(other.scalarInteger("SELECT count(*) FROM PAGHE"), 0);
}
