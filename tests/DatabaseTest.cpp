/*
 * Tests for the database wrapper, each on a fresh in-memory or temporary database. They cover how
 * names are looked up, how the primary key is built, how bound values and nulls travel, that an
 * uncommitted transaction rolls back, and the Year and month SQL functions. They also cover which
 * files open refuses, and that execute rejects more than one statement. Each test creates the
 * Sample table from sampleTable and then uses only calls on Database, its query rows and
 * Transaction.
 */
#include "db/Database.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using db::Database;
using db::DatabaseError;
using db::FieldType;

namespace {

// Sample has Id (Int16, the only key field, so it must be given, as the second test shows), Code
// (text of size 4) and Amount (Int32).
db::TableDef sampleTable() {
    return {"Sample",
            {{"Id", FieldType::Int16, 0, true},
             {"Code", FieldType::Text, 4},
             {"Amount", FieldType::Int32}},
            {"Id"}};
}

} // namespace

// hasTable and hasField match names exactly, so a different letter case misses, and a missing
// table gives false rather than an error.
TEST(Database, TableAndFieldTestsAreCaseSensitive) {
    Database db = Database::openInMemory();
    db.createTable(sampleTable());
    EXPECT_TRUE(db.hasTable("Sample"));
    EXPECT_FALSE(db.hasTable("SAMPLE"));
    EXPECT_FALSE(db.hasTable("Missing"));
    EXPECT_TRUE(db.hasField("Sample", "Code"));
    EXPECT_FALSE(db.hasField("Sample", "code"));
    EXPECT_FALSE(db.hasField("Missing", "Code"));

    db.addField("Sample", {"Extra", FieldType::Text, 20});
    auto extra = db.field("Sample", "Extra");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->type, FieldType::Text);
    EXPECT_EQ(extra->size, 20);
    EXPECT_EQ(db.field("Sample", "Id")->type, FieldType::Int16);
    EXPECT_EQ(db.field("Sample", "Amount")->type, FieldType::Int32);

    db.dropTable("Sample");
    EXPECT_FALSE(db.hasTable("Sample"));
}

TEST(Database, PrimaryKeyNamedPrimaryKeyRejectsDuplicates) {
    Database db = Database::openInMemory();
    db.createTable(sampleTable());
    // The stored CREATE statement is read back from sqlite_master, so the test can check that the
    // key constraint carries the name PrimaryKey.
    auto sql = db.scalarText("SELECT sql FROM sqlite_master WHERE name = 'Sample'");
    ASSERT_TRUE(sql);
    EXPECT_NE(sql->find("CONSTRAINT \"PrimaryKey\" PRIMARY KEY (\"Id\")"), std::string::npos);
    db.execute("INSERT INTO Sample (Id, Code) VALUES (?, ?)", {std::int64_t{1}, std::string("A")});
    EXPECT_THROW(db.execute("INSERT INTO Sample (Id, Code) VALUES (?, ?)",
                            {std::int64_t{1}, std::string("B")}),
                 DatabaseError);
    // The required key cannot be left empty.
    EXPECT_THROW(db.execute("INSERT INTO Sample (Code) VALUES ('C')"), DatabaseError);
}

TEST(Database, BoundValuesKeepQuotesAndNullsAreTested) {
    Database db = Database::openInMemory();
    db.createTable(sampleTable());
    // The apostrophes travel as a bound value with no escaping, and db::null() stores a real NULL
    // in Amount.
    db.execute("INSERT INTO Sample (Id, Code, Amount) VALUES (?, ?, ?)",
               {std::int64_t{7}, std::string("D'A'"), db::null()});
    auto row = db.query("SELECT Code, Amount FROM Sample WHERE Code = ?", {std::string("D'A'")});
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text("Code"), "D'A'");
    EXPECT_FALSE(row.isNull(0));
    // This differs from hasField above: column lookup in a result row ignores letter case.
    EXPECT_TRUE(row.isNull("amount")); // field names in results compare as SQL does
    EXPECT_EQ(row.text(1), "");        // a null reads as the empty text
    EXPECT_FALSE(row.step());
}

TEST(Database, WrongNumberOfValuesIsAnError) {
    Database db = Database::openInMemory();
    db.createTable(sampleTable());
    // The statement has one placeholder but no values are given, and this mismatch must raise
    // DatabaseError rather than bind NULL.
    EXPECT_THROW(db.execute("INSERT INTO Sample (Id) VALUES (?)", {}), DatabaseError);
}

TEST(Database, TransactionRollsBackUnlessCommitted) {
    Database db = Database::openInMemory();
    db.createTable(sampleTable());
    {
        // Going out of scope without commit() rolls the insert back, so the count below stays 0.
        db::Transaction tx(db);
        db.execute("INSERT INTO Sample (Id) VALUES (1)");
    }
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM Sample"), 0);
    {
        db::Transaction tx(db);
        db.execute("INSERT INTO Sample (Id) VALUES (1)");
        tx.commit();
    }
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM Sample"), 1);
    // After commit and scope exit, no transaction may remain open on the connection.
    EXPECT_FALSE(db.inTransaction());
}

TEST(Database, YearAndMonthOfIsoDates) {
    Database db = Database::openInMemory();
    struct Case {
        const char* date;
        std::optional<std::int64_t> year, month;
    } cases[] = {
        {"2024-02-29", 2024, 2},
        {"2023-12-31 08:30:00", 2023, 12},
        {"31/12/2023", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        // Year and month must give a null result (nullopt) for anything that does not start as an
        // ISO date, such as "31/12/2023" or the empty string. SQL matches function names
        // regardless of case.
        EXPECT_EQ(db.scalarInteger("SELECT Year(?)", {std::string(c.date)}), c.year);
        EXPECT_EQ(db.scalarInteger("SELECT month(?)", {std::string(c.date)}), c.month);
    }
    EXPECT_EQ(db.scalarInteger("SELECT Year(NULL)"), std::nullopt);
}

TEST(Database, OpenRefusesMissingAccessAndForeignFiles) {
    test::TempDir dir;
    try {
        Database::open(dir / "ZELTO.MDB");
        FAIL() << "a missing database opened";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("non trovato"), std::string::npos) << e.what();
    }

    // A real Access file begins with a page whose byte 4 starts the signature.
    for (const char* sig : {"Standard Jet DB", "Standard ACE DB"}) {
        // A 2048-byte page of zeros with byte 1 set and the 15-character signature written from
        // offset 4. This is enough for open to tell the format apart and refuse it with its own
        // message.
        std::string page(2048, '\0');
        page[1] = 1;
        page.replace(4, 15, sig);
        test::writeFile(dir / "access.mdb", page);
        try {
            Database::open(dir / "access.mdb");
            FAIL() << "an Access file opened";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("database Access"), std::string::npos) << e.what();
        }
    }

    test::writeFile(dir / "text.mdb", std::string(4096, 'x'));
    try {
        Database::open(dir / "text.mdb");
        FAIL() << "a file that is no database opened";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("non è un database"), std::string::npos) << e.what();
    }
    // A directory is not a database file and must be refused too.
    EXPECT_THROW(Database::open(dir.path()), DatabaseError);
}

TEST(Database, CreateThenReopenKeepsTables) {
    test::TempDir dir;
    {
        Database db = Database::create(dir / "a.db");
        db.createTable(sampleTable());
    }
    // create refuses a path that already exists, so the first database is never overwritten.
    EXPECT_THROW(Database::create(dir / "a.db"), DatabaseError);
    Database db = Database::open(dir / "a.db");
    EXPECT_TRUE(db.hasTable("Sample"));
}

TEST(Database, OneStatementAtATime) {
    Database db = Database::openInMemory();
    db.createTable(sampleTable());
    EXPECT_NO_THROW(db.execute("INSERT INTO Sample (Id) VALUES (1);  "));
    // A second statement after the semicolon must be refused before anything runs: the table
    // survives and the count stays 1. The trailing semicolon and blanks on the line above are
    // accepted.
    EXPECT_THROW(db.execute("INSERT INTO Sample (Id) VALUES (2); DROP TABLE Sample"),
                 DatabaseError);
    EXPECT_TRUE(db.hasTable("Sample"));
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM Sample"), 1);
}
