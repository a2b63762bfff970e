// The Access reader on genuine files written by Access, against what mdbtools'
// own mdb-export prints for them, and on damaged and encrypted files.

#include "db/AccessFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace quilvarte;
using db::AccessFile;
using db::AccessKind;
using db::DatabaseError;

namespace {

const std::filesystem::path kAccessData = std::filesystem::path(QUILVARTE_TEST_DATA) / "access";

// Runs a command and returns what it printed; nothing when it cannot run.
std::optional<std::string> output(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    if (::pclose(pipe) != 0)
        return std::nullopt;
    return text;
}

bool haveMdbExport() {
    return output("mdb-export --version").has_value();
}

// One field of mdb-export's CSV: its text, and whether it was quoted (an
// unquoted empty field is a null).
struct CsvField {
    std::string text;
    bool quoted = false;
};

std::vector<std::vector<CsvField>> parseCsv(std::string_view csv) {
    std::vector<std::vector<CsvField>> rows;
    std::vector<CsvField> row;
    CsvField field;
    std::size_t i = 0;
    auto endField = [&] {
        row.push_back(field);
        field = {};
    };
    while (i < csv.size()) {
        char c = csv[i];
        if (c == '"') {
            field.quoted = true;
            ++i;
            while (i < csv.size()) {
                if (csv[i] == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                    field.text += '"';
                    i += 2;
                } else if (csv[i] == '"') {
                    ++i;
                    break;
                } else {
                    field.text += csv[i++];
                }
            }
        } else if (c == ',') {
            endField();
            ++i;
        } else if (c == '\n') {
            endField();
            rows.push_back(std::move(row));
            row.clear();
            ++i;
        } else {
            field.text += c;
            ++i;
        }
    }
    return rows;
}

std::string shellQuoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// The value the reader gives, as mdb-export prints it with ISO date/times.
void expectSameValue(const db::AccessColumn& column, const db::Value& ours,
                     const CsvField& theirs) {
    SCOPED_TRACE(column.name + " = \"" + theirs.text + "\"");
    if (!theirs.quoted && theirs.text.empty()) {
        // mdb-export prints an empty text as it prints a null; the reader keeps
        // them apart (AccessFile.EmptyTextStaysEmptyAndNullStaysNull).
        if (column.kind == AccessKind::Text && ours == db::Value(std::string()))
            return;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(ours));
        return;
    }
    switch (column.kind) {
    case AccessKind::Integer:
        ASSERT_TRUE(std::holds_alternative<std::int64_t>(ours));
        EXPECT_EQ(std::to_string(std::get<std::int64_t>(ours)), theirs.text);
        break;
    case AccessKind::Real: {
        ASSERT_TRUE(std::holds_alternative<double>(ours));
        double printed = 0;
        std::from_chars(theirs.text.data(), theirs.text.data() + theirs.text.size(), printed);
        EXPECT_DOUBLE_EQ(std::get<double>(ours), printed);
        break;
    }
    case AccessKind::Date: {
        ASSERT_TRUE(std::holds_alternative<std::string>(ours));
        std::string expected = theirs.text;
        if (expected.size() == 19 && expected.substr(10) == " 00:00:00")
            expected.resize(10);
        EXPECT_EQ(std::get<std::string>(ours), expected);
        break;
    }
    case AccessKind::Decimal:
    case AccessKind::Text:
        ASSERT_TRUE(std::holds_alternative<std::string>(ours));
        EXPECT_EQ(std::get<std::string>(ours), theirs.text);
        break;
    case AccessKind::Unreadable:
        break;
    }
}

} // namespace

TEST(AccessFile, EveryTableRowAndValueMatchesMdbExport) {
    if (!haveMdbExport())
        GTEST_SKIP() << "mdb-export (Debian package mdbtools) is not installed";
    for (const char* name : {"jet3-types.mdb", "jet4-numeric.mdb", "ace-types.accdb",
                             "zelto-demo.mdb", "long-memo.mdb", "calcFieldTestV2010.accdb"}) {
        const auto path = kAccessData / name;
        SCOPED_TRACE(name);
        AccessFile file = AccessFile::open(path);
        auto listed = output("mdb-tables -1 " + shellQuoted(path));
        ASSERT_TRUE(listed);
        std::vector<std::string> tables;
        std::istringstream lines(*listed);
        for (std::string t; std::getline(lines, t);)
            if (!t.empty())
                tables.push_back(t);
        EXPECT_EQ(file.tableNames(), tables);

        for (const auto& table : tables) {
            SCOPED_TRACE(table);
            auto csv = output("mdb-export -T '%Y-%m-%d %H:%M:%S' -D '%Y-%m-%d %H:%M:%S' " +
                              shellQuoted(path) + " " + shellQuoted(table));
            ASSERT_TRUE(csv);
            auto rows = parseCsv(*csv);
            ASSERT_FALSE(rows.empty());
            db::AccessTable t = file.table(table);
            ASSERT_EQ(rows[0].size(), t.columns().size());
            for (std::size_t c = 0; c < t.columns().size(); ++c)
                EXPECT_EQ(t.columns()[c].name, rows[0][c].text);
            std::size_t r = 1;
            for (; t.next(); ++r) {
                ASSERT_LT(r, rows.size()) << "more rows than mdb-export prints";
                ASSERT_EQ(rows[r].size(), t.columns().size());
                for (std::size_t c = 0; c < t.columns().size(); ++c)
                    expectSameValue(t.columns()[c], t.value(static_cast<int>(c)), rows[r][c]);
            }
            EXPECT_EQ(r, rows.size()) << "fewer rows than mdb-export prints";
        }
    }
}

TEST(AccessFile, JetTypesBecomeTheValuesTheSchemaExpects) {
    // The second row of Table1, as Access shows it: the same in Jet 3 and ACE.
    for (const char* name : {"jet3-types.mdb", "ace-types.accdb"}) {
        SCOPED_TRACE(name);
        AccessFile file = AccessFile::open(kAccessData / name);
        db::AccessTable t = file.table("table1"); // table names compare as SQL does
        ASSERT_TRUE(t.next());
        EXPECT_EQ(t.value(t.columnIndex("I")), db::Value(std::int64_t{0})); // yes/no: no
        ASSERT_TRUE(t.next());
        EXPECT_EQ(t.value(t.columnIndex("A")), db::Value(std::string("abcdefg")));
        EXPECT_EQ(t.value(t.columnIndex("C")), db::Value(std::int64_t{2}));           // byte
        EXPECT_EQ(t.value(t.columnIndex("D")), db::Value(std::int64_t{222}));         // integer
        EXPECT_EQ(t.value(t.columnIndex("E")), db::Value(std::int64_t{333333333}));   // long
        EXPECT_EQ(t.value(t.columnIndex("F")), db::Value(444.555));                   // double
        EXPECT_EQ(t.value(t.columnIndex("G")), db::Value(std::string("1974-09-21"))); // date
        // Currency keeps its four decimals as exact text: no binary rounding.
        EXPECT_EQ(t.value(t.columnIndex("H")), db::Value(std::string("3.5000")));
        EXPECT_EQ(t.value(t.columnIndex("I")), db::Value(std::int64_t{1})); // yes/no: yes
        EXPECT_FALSE(t.next());
    }
    EXPECT_EQ(AccessFile::open(kAccessData / "jet3-types.mdb").format(), db::AccessFormat::Jet3);
    EXPECT_EQ(AccessFile::open(kAccessData / "ace-types.accdb").format(), db::AccessFormat::Ace);
    EXPECT_TRUE(AccessFile::open(kAccessData / "jet4-empty.mdb").tableNames().empty());

    // Currency amounts of the demo archive and text outside ASCII, in UTF-8.
    AccessFile demo = AccessFile::open(kAccessData / "zelto-demo.mdb");
    db::AccessTable tickets = demo.table("RIMBORSISPESE_TICKET");
    ASSERT_TRUE(tickets.next());
    ASSERT_TRUE(tickets.next());
    EXPECT_EQ(tickets.value(tickets.columnIndex("IMPORTONOTA")),
              db::Value(std::string("173.4900")));
    db::AccessTable info = demo.table("INFO");
    ASSERT_TRUE(info.next());
    EXPECT_EQ(info.value(info.columnIndex("RAGIONE_SOCIALE")),
              db::Value(std::string("Officine Meccaniche Baldù S.r.l.")));
}

TEST(AccessFile, JetDatesBecomeIsoTexts) {
    struct {
        double jet;
        const char* text;
    } cases[] = {
        {0, "1899-12-30"},
        {1.25, "1899-12-31 06:00:00"},
        {60, "1900-02-28"}, // Jet has no 29 February 1900
        {45383, "2024-04-01"},
        {45383.5, "2024-04-01 12:00:00"},
        {45383.99998843, "2024-04-01 23:59:59"},
        {45382.9999999, "2024-04-01"}, // a hair before midnight is midnight
        {-1.5, "1899-12-29 12:00:00"},
        // Before 1899 the day counts back and the time of day still runs
        // forward; rounding up to midnight gives the next day in time.
        {-1.25, "1899-12-29 06:00:00"},
        {-2.75, "1899-12-28 18:00:00"},
        {-1.9999999999, "1899-12-30"}, // Regression: was "1899-12-28"
        {-0.9999999999, "1899-12-31"},
        {-1.0000000001, "1899-12-29"},
        {-657434, "0100-01-01"},
        {2958465.5, "9999-12-31 12:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        EXPECT_EQ(db::jetDateText(c.jet), c.text);
    }
}

TEST(AccessFile, DamagedForeignAndEncryptedFilesAreRefusedNamingTheFile) {
    test::TempDir dir;
    const std::string demo = test::readFile(kAccessData / "zelto-demo.mdb");
    std::string ace = test::readFile(kAccessData / "ace-types.accdb");
    // The key of page encryption sits at byte 62 of the first page, whose header
    // is a stream cipher: flipping a bit there sets a key.
    ace[62] = static_cast<char>(ace[62] ^ 1);
    struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"truncated.mdb", demo.substr(0, 20000), "danneggiat"},
        {"text.mdb", std::string(8192, 'x'), "non è un database Access"},
        {"encrypted.accdb", ace, "cifrato"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir / c.name, c.bytes);
        try {
            AccessFile::open(dir / c.name);
            FAIL() << "opened";
        } catch (const DatabaseError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find((dir / c.name).string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

namespace {

// Opens an Access file and reads every row of every table, as the copy does.
void readEverything(const std::filesystem::path& path) {
    AccessFile file = AccessFile::open(path);
    for (const auto& name : file.tableNames()) {
        db::AccessTable table = file.table(name);
        while (table.next()) {
        }
    }
}

} // namespace

TEST(AccessFile, LongMemosAreReadWhole) {
    // Regression: a memo longer than 16,383 bytes was cut at mdbtools' bind
    // size, and the copy went on as if nothing was missing. Each value of the
    // fixture is "abcdefghij" repeated, ended by a "Z" that a cut would lose.
    AccessFile file = AccessFile::open(kAccessData / "long-memo.mdb");
    db::AccessTable note = file.table("NOTE");
    const int id = note.columnIndex("ID");
    const int text = note.columnIndex("TESTO");
    struct {
        std::int64_t id;
        std::size_t characters;
    } expected[] = {{1, 100},   {2, 5000},  {3, 16383}, {4, 16384},
                    {5, 20000}, {6, 40000}, {7, 70000}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(note.next());
        EXPECT_EQ(note.value(id), db::Value(e.id));
        std::string pattern;
        while (pattern.size() < e.characters - 1)
            pattern += "abcdefghij";
        pattern.resize(e.characters - 1);
        EXPECT_EQ(note.value(text), db::Value(pattern + "Z"));
    }
    // 9,000 "è": 18,000 bytes of UTF-8 from 18,000 bytes of UCS-2.
    ASSERT_TRUE(note.next());
    EXPECT_EQ(note.value(id), db::Value(std::int64_t{100}));
    std::string accents;
    for (int i = 0; i < 9000; ++i)
        accents += "è";
    EXPECT_EQ(note.value(text), db::Value(accents));
    EXPECT_FALSE(note.next());
}

TEST(AccessFile, CalculatedColumnsAreLeftOutAndTheirTableIsRead) {
    // Regression: ACE calculated columns came back as nulls and zeros, and the
    // table, which holds 4 rows where its definition declares 3, was refused.
    AccessFile file = AccessFile::open(kAccessData / "calcFieldTestV2010.accdb");
    db::AccessTable t = file.table("Table1");
    for (const char* calculated : {"LastFirst", "LastFirstLen", "IsRich", "MonthlySalary"}) {
        SCOPED_TRACE(calculated);
        const auto& column = t.columns().at(static_cast<std::size_t>(t.columnIndex(calculated)));
        EXPECT_TRUE(column.calculated);
        EXPECT_EQ(column.kind, AccessKind::Unreadable);
    }
    const int firstName = t.columnIndex("FirstName");
    const int salary = t.columnIndex("Salary");
    EXPECT_FALSE(t.columns()[static_cast<std::size_t>(firstName)].calculated);
    std::vector<std::string> rows;
    while (t.next())
        rows.push_back(std::get<std::string>(t.value(firstName)) + " " +
                       std::get<std::string>(t.value(salary)));
    EXPECT_EQ(rows, (std::vector<std::string>{"Bruce 1000000.0000", "Bart -1.0000", "John 0.0000",
                                              "Test 100.0000"}));
    // Asked for by name, a calculated column is refused, saying why.
    try {
        t.select({t.columnIndex("LastFirst")});
        FAIL() << "selected";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("LastFirst è calcolato"), std::string::npos)
            << e.what();
    }
}

TEST(AccessFile, EmptyTextStaysEmptyAndNullStaysNull) {
    // Regression: an empty text read as null, so the companion held NULL where
    // the attendance product keeps "".
    AccessFile file = AccessFile::open(kAccessData / "zelto-demo.mdb");
    db::AccessTable company = file.table("AZIENDA");
    ASSERT_TRUE(company.next());
    EXPECT_EQ(company.value(company.columnIndex("CodiceProgrammaPaghe")), db::Value(std::string()));
    EXPECT_EQ(company.value(company.columnIndex("RAGIONE_SOCIALE")),
              db::Value(std::string("Officine Meccaniche Baldù S.r.l.")));
    // Variable 1 has its codes, some of them empty; a variable without codes
    // has them null.
    db::AccessTable variables = file.table("LISTA_VARIABILI");
    const int number = variables.columnIndex("VARIABILE");
    const int code = variables.columnIndex("CODICE_PAGHE");
    const int worker = variables.columnIndex("CodiceOperaio");
    int empty = 0, nulls = 0;
    while (variables.next()) {
        if (variables.value(number) == db::Value(std::int64_t{1})) {
            EXPECT_EQ(variables.value(code), db::Value(std::string("0401")));
            EXPECT_EQ(variables.value(worker), db::Value(std::string()));
        }
        empty += variables.value(code) == db::Value(std::string());
        nulls += std::holds_alternative<std::monostate>(variables.value(code));
    }
    // As the SQLite form of the same archive holds them.
    EXPECT_EQ(empty, 3);
    EXPECT_EQ(nulls, 174);
}

TEST(AccessFile, ACutOrDamagedFileIsRefusedNeverReadShort) {
    // Regression: a file cut at 30% read rows as all null, one cut to its first
    // 200 KB read as lacking every table, and a genuine file cut or with a page
    // zeroed kept the catalogue reader looping. Each copy below is refused as
    // damaged or incomplete, naming the file.
    test::TempDir dir;
    const std::string demo = test::readFile(kAccessData / "zelto-demo.mdb");
    const std::string memos = test::readFile(kAccessData / "long-memo.mdb");
    const std::string jet3 = test::readFile(kAccessData / "jet3-types.mdb");
    const std::string ace = test::readFile(kAccessData / "ace-types.accdb");
    auto zeroPage = [](std::string bytes, std::size_t page) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page * 4096), 4096, '\0');
        return bytes;
    };
    auto pages = [](const std::string& bytes, std::size_t count, std::size_t size) {
        return bytes.substr(0, count * size);
    };
    // A holiday's date (25/04/2024, Jet day 45407) made into a value no date has.
    std::string badDate = demo;
    double day = 45407;
    const std::string dayBytes(reinterpret_cast<const char*>(&day), sizeof day);
    double huge = 1e300;
    const auto at = badDate.find(dayBytes);
    ASSERT_NE(at, std::string::npos);
    badDate.replace(at, sizeof huge, reinterpret_cast<const char*>(&huge), sizeof huge);
    struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"demo-30.mdb", demo.substr(0, demo.size() * 3 / 10), "pagine intere da 4096 byte"},
        {"demo-200k.mdb", demo.substr(0, 200 * 1024), "elenco delle tabelle: continua oltre"},
        {"demo-6-pages.mdb", pages(demo, 6, 4096), "elenco delle tabelle: continua oltre"},
        // RISULTATI_VIRTUALI's last pages are past the end, or zeroed.
        {"demo-91-pages.mdb", pages(demo, 91, 4096), "RISULTATI_VIRTUALI: le righe della"},
        {"demo-page-90-zeroed.mdb", zeroPage(demo, 90), "lette 590 righe delle 753"},
        {"demo-bad-date.mdb", badDate, "DATA_FESTIVITA alla riga 5 non è una data"},
        // A page of the 70,000-character memo of row 7.
        {"memo-page-105-zeroed.mdb", zeroPage(memos, 105), "TESTO alla riga 7 rimanda"},
        {"memo-30.mdb", memos.substr(0, memos.size() * 3 / 10), "pagine intere"},
        // Genuine files whose catalogue's property lists lie past the cut.
        {"jet3-47-pages.mdb", pages(jet3, 47, 2048), "elenco delle tabelle: riga"},
        {"ace-104-pages.accdb", pages(ace, 104, 4096), "elenco delle tabelle: riga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir / c.name, c.bytes);
        try {
            readEverything(dir / c.name);
            FAIL() << "read";
        } catch (const DatabaseError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find((dir / c.name).string()), std::string::npos) << what;
            EXPECT_NE(what.find("danneggiato o incompleto"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    // Whole files read whole: the checks refuse nothing that is all there.
    for (const char* name :
         {"zelto-demo.mdb", "long-memo.mdb", "jet3-types.mdb", "jet4-numeric.mdb", "jet4-empty.mdb",
          "ace-types.accdb", "calcFieldTestV2010.accdb"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(readEverything(kAccessData / name));
    }
}
