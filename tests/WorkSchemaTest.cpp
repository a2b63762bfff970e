/*
 * Checks that CaricaCodici brings a customer's attendance database up to the layout the import
 * needs, and that runStartup turns an installation folder into what the main window shows. The
 * CaricaCodici tests start from an in-memory database holding only INFO and LISTA_VARIABILI. They
 * call CaricaCodici, then compare schema text, column lists and the returned code cache; PAGHE is
 * made separately by freshWorkTable and filled through storeWorkRows. The Startup fixture writes a
 * configuration file, a company file and a database file into a temporary folder, and each test
 * changes one of them before running start-up.
 */
#include "shell/WorkSchema.h"
#include "TestSupport.h"
#include "WorkRowsFill.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using db::Database;

namespace {

// The product's own tables that start-up touches, as a customer's database has them.
void createProductTables(Database& db) {
    // Leaves out every table and column that CaricaCodici is expected to add, so the tests can see
    // what it creates. LISTA_VARIABILI starts with only the first three of the eleven columns
    // checked later.
    db.executeScript(R"(
        CREATE TABLE INFO (CODICE_CLIENTE TEXT, RAGIONE_SOCIALE TEXT, TIPO_SOFTWARE TEXT,
                           VERSIONE TEXT);
        CREATE TABLE LISTA_VARIABILI (VARIABILE INTEGER PRIMARY KEY, Descrizione TEXT,
                                      AGGIORNA_STATISTICA INTEGER DEFAULT 0);
    )");
}

// Joins type, name and creation SQL of every object in the main schema, sorted by type then name.
// Two results are equal only when no object there was added, dropped or altered.
std::string schemaText(const Database& db) {
    std::string all;
    auto rows = db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
    while (rows.step())
        all += rows.text(0) + " " + rows.text(1) + ": " + rows.text(2) + "\n";
    return all;
}

// Keeps the order db.fields gives, so a test can check both which columns exist and that an added
// one comes last.
std::vector<std::string> fieldNames(const Database& db, std::string_view table) {
    std::vector<std::string> names;
    for (const auto& f : db.fields(table))
        names.push_back(f.name);
    return names;
}

} // namespace

TEST(CaricaCodici, CreatesWhatIsMissingAndIsStableOnASecondStart) {
    Database db = Database::openInMemory();
    createProductTables(db);
    db.execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione) VALUES (52, 'Ordinarie')");
    shell::CaricaCodici(db);
    for (const char* t : {"TRACCIATO", "MATRICE_TRACCIATO_VARIABILE", "CARATTERISTICA",
                          "MATRICE_DIPENDENTE_CARATTERISTICA", "MATRICE_TRACCIATO_CARATTERISTICA"})
        EXPECT_TRUE(db.hasTable(t)) << t;
    // The work table lives in its scratch database, not in the attendance one.
    EXPECT_FALSE(db.hasTable("PAGHE"));
    // PAGHE only appears once freshWorkTable runs, and it lives in the schema named lavoro; later
    // queries still find it by the bare name PAGHE.
    shell::WorkRows work;
    shell::freshWorkTable(db, work);
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM lavoro.sqlite_master WHERE name = 'PAGHE'"),
              1);
    EXPECT_EQ(fieldNames(db, "LISTA_VARIABILI"),
              (std::vector<std::string>{
                  "VARIABILE", "Descrizione", "AGGIORNA_STATISTICA", "CODICE_PAGHE",
                  "CODICE_NUMERICO_SECONDARIO", "CODICE_PAGHE3", "CODICE_PAGHE4", "CODICE_PAGHE5",
                  "CodiceOperaio", "ConversioneRisultato", "ConversioneRisultatoTot"}));
    // These are the declared field definitions read back, not stored values: CODICE_PAGHE has size
    // 4 and CODICE_NUMERICO_SECONDARIO is a 16-bit integer.
    EXPECT_EQ(db.field("LISTA_VARIABILI", "CODICE_PAGHE")->size, 4);
    EXPECT_EQ(db.field("LISTA_VARIABILI", "CODICE_NUMERICO_SECONDARIO")->type,
              db::FieldType::Int16);
    EXPECT_EQ(fieldNames(db, "PAGHE"),
              (std::vector<std::string>{"IDDipendente", "Datarisultato", "Codice", "Dataris",
                                        "CodiceFiscale", "CodiceMeccano", "Nominativo", "Risultato",
                                        "Reparto", "Matricola", "Funzione", "Livello", "DesAzienda",
                                        "CodiceMeccano2", "NumeroBadge", "Ordinamento"}));

    // TRACCIATO and PAGHE both hold a row before the second start; the counts afterwards show
    // CaricaCodici kept both.
    db.execute("INSERT INTO TRACCIATO (IDTracciato, Descrizione) VALUES (1, 'Paghe SPL°1')");
    test::storeWorkRows(db, work,
                        "(IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge) "
                        "VALUES (1, '20240415', 52, '15/04/24', '7')");
    // Snapshot taken after PAGHE has rows; an equal snapshot after the second call means nothing
    // was recreated or added again.
    std::string before = schemaText(db);
    shell::CaricaCodici(db);
    EXPECT_EQ(schemaText(db), before);
    // Reloading the codes (the code editor does) leaves the last conversion's rows
    // to the SQL console.
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM PAGHE"), 1);
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM TRACCIATO"), 1);
}

TEST(CaricaCodici, MovesTheWorkTableOutOfTheAttendanceDatabase) {
    // An attendance database that an older version used: PAGHE with last month's rows.
    Database db = Database::openInMemory();
    createProductTables(db);
    // Builds PAGHE inside the attendance database itself, with the same definition the work table
    // uses.
    db.createTable(shell::pagheTable());
    db.execute("INSERT INTO PAGHE (IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge) "
               "VALUES (1, '20240415', 52, '15/04/24', '7')");
    db.execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione) VALUES (52, 'Ordinarie')");
    shell::CaricaCodici(db);
    // CaricaCodici drops this PAGHE with its row but keeps the data of LISTA_VARIABILI, as the
    // description of variable 52 shows.
    EXPECT_FALSE(db.hasTable("PAGHE"));
    EXPECT_EQ(db.scalarText("SELECT Descrizione FROM LISTA_VARIABILI WHERE VARIABILE = 52"),
              "Ordinarie");
    shell::WorkRows work;
    shell::freshWorkTable(db, work);
    // The new work table starts empty: the old row was not carried over.
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM PAGHE"), 0);
    // A fresh work table for the next run: the rows of this one are gone.
    test::storeWorkRows(db, work,
                        "(IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge) "
                        "VALUES (2, '20240416', 52, '16/04/24', '8')");
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM PAGHE"), 1);
    // A second freshWorkTable on the same WorkRows empties the table again, so each run starts
    // from no rows.
    shell::freshWorkTable(db, work);
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM PAGHE"), 0);
}

TEST(CaricaCodici, AddsExactlyTheMissingLayoutColumns) {
    Database db = Database::openInMemory();
    createProductTables(db);
    db::TableDef mtv = shell::matriceTracciatoVariabileTable();
    // Takes one column out of the expected definition. The test then sees that only that column is
    // added, as Text of size 20, ending up eleventh and last.
    std::erase_if(mtv.fields, [](const auto& f) { return f.name == "CodiceOperaio"; });
    db.createTable(mtv);
    shell::CaricaCodici(db);
    auto added = db.field("MATRICE_TRACCIATO_VARIABILE", "CodiceOperaio");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->type, db::FieldType::Text);
    EXPECT_EQ(added->size, 20);
    auto names = fieldNames(db, "MATRICE_TRACCIATO_VARIABILE");
    EXPECT_EQ(names.size(), 11u);
    EXPECT_EQ(names.back(), "CodiceOperaio");
}

// LISTA_VARIABILI already has codice_paghe in lower case. CaricaCodici must take it as the
// existing column and not add CODICE_PAGHE, which SQLite would refuse since its column names
// ignore case. hasField, by contrast, tells the two spellings apart.
TEST(CaricaCodici, KeepsAColumnThatExistsUnderAnotherCase) {
    Database db = Database::openInMemory();
    db.executeScript("CREATE TABLE INFO (CODICE_CLIENTE TEXT);"
                     "CREATE TABLE LISTA_VARIABILI (VARIABILE INTEGER PRIMARY KEY, "
                     "DESCRIZIONE TEXT, codice_paghe TEXT);");
    EXPECT_NO_THROW(shell::CaricaCodici(db));
    EXPECT_TRUE(db.hasField("LISTA_VARIABILI", "codice_paghe"));
    EXPECT_FALSE(db.hasField("LISTA_VARIABILI", "CODICE_PAGHE"));
}

TEST(CaricaCodici, CacheHoldsVariablesUpTo200) {
    Database db = Database::openInMemory();
    createProductTables(db);
    shell::CaricaCodici(db); // adds the code columns
    // Variable 200 is the highest one the cache holds, 201 is above that range, and 52 has every
    // code NULL.
    db.executeScript(R"(
        INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO,
            CODICE_PAGHE3, CODICE_PAGHE4, CODICE_PAGHE5)
        VALUES (200, ' Ultima ', 'A1', 1, 'L3', 'L4', 'M5'),
               (201, 'Troppo', 'X', 0, NULL, NULL, NULL),
               (52, NULL, NULL, NULL, NULL, NULL, NULL);
    )");
    shell::VariableCodeCache cache = shell::CaricaCodici(db);
    // CaricaCodici deletes the row of variable 201 from the table as well.
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM LISTA_VARIABILI WHERE VARIABILE = 201"), 0);
    // The description is trimmed, so ' Ultima ' comes back as 'Ultima', and the integer code 1
    // comes back as the text '1'.
    EXPECT_EQ(cache[200].description, "Ultima");
    EXPECT_EQ(cache[200].codicePaghe, "A1");
    EXPECT_EQ(cache[200].codiceNumericoSecondario, "1");
    EXPECT_EQ(cache[200].codicePaghe3, "L3");
    EXPECT_EQ(cache[200].codicePaghe4, "L4");
    EXPECT_EQ(cache[200].codicePaghe5, "M5");
    // A NULL code reads as empty text. So does any variable without an entry: 201, removed, and
    // -1, below the range, both give empty codes instead of failing.
    EXPECT_EQ(cache[52].codicePaghe, "");
    EXPECT_EQ(cache[52].codicePaghe5, "");
    EXPECT_EQ(cache[201].codicePaghe, "");
    EXPECT_EQ(cache[-1].codicePaghe, "");
}

TEST(CaricaCodici, PagheKeepsEmployeesApartAndRejectsTrueDuplicates) {
    Database db = Database::openInMemory();
    createProductTables(db);
    shell::CaricaCodici(db);
    shell::WorkRows work;
    shell::freshWorkTable(db, work);
    // Sets only the key fields and the badge, then returns the refusal from WorkRows::add.
    auto add = [&](std::int64_t id, const char* date, std::int64_t code, const char* dataris,
                   const char* badge) {
        shell::WorkRowValues v;
        v.IDDipendente = id;
        v.Datarisultato = date;
        v.Codice = code;
        v.Dataris = dataris;
        v.NumeroBadge = badge;
        return work.add(v);
    };
    using R = shell::WorkRows::Refusal;
    // Two employees without person identifier on the same day and variable.
    EXPECT_EQ(add(0, "20240415", 52, "15/04/24", "101"), R::None);
    EXPECT_EQ(add(0, "20240415", 52, "15/04/24", "102"), R::None);
    // The "risultati.ini" layout carries only Dataris: days stay apart.
    EXPECT_EQ(add(0, "", 52, "15/04/24", "MEC1"), R::None);
    EXPECT_EQ(add(0, "", 52, "16/04/24", "MEC1"), R::None);
    // Refused only because it repeats the first row on identifier, badge, Datarisultato, Dataris
    // and Codice.
    EXPECT_EQ(add(0, "20240415", 52, "15/04/24", "101"), R::Duplicate);
    // The refused fifth row never reaches PAGHE, so four rows remain.
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM PAGHE"), 4);
}

TEST(CaricaCodici, AFailureLeavesTheDatabaseAsItWas) {
    Database db = Database::openInMemory();
    // No LISTA_VARIABILI: the update fails at its columns, after PAGHE was rebuilt.
    db.executeScript("CREATE TABLE INFO (CODICE_CLIENTE TEXT);");
    std::string before = schemaText(db);
    // The schema text afterwards equals the one taken before, so every change made before the
    // throw was taken back.
    EXPECT_THROW(shell::CaricaCodici(db), db::DatabaseError);
    EXPECT_EQ(schemaText(db), before);
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // CRLF lines, values after a colon and padding spaces, with folder names ending in either
        // slash. The Databases folder db is where the database file is created below.
        test::writeFile(dir / "Configurazione.ini",
                        "Applicazioni       :app/\r\nDatabases          :db\\\r\n"
                        "Export             :export/\r\n");
        test::writeFile(dir / "CodAzienda.txt", "000123\r\n01\r\n1\r\nCF\r\nSP\r\nTK\r\n");
        std::filesystem::create_directories(dir / "db");
        Database db = Database::create(dir / "db" / "ZELTO.MDB");
        createProductTables(db);
        // One INFO row: customer code 04321, which start-up reads as the number 4321, the company
        // name that goes into the window caption, and the type and version that the edition is
        // matched against.
        db.execute("INSERT INTO INFO VALUES (?, ?, ?, ?)",
                   {customer, std::string("Ditta D'Esempio"), tipo, version});
    }
    // The default edition matches the INFO row above; a test passes another edition to force a
    // mismatch.
    shell::StartupResult start(const std::string& edition = "QUILVARTE80") {
        return shell::runStartup(dir.path(), edition);
    }
    // Overwrites one INFO column in every row. The field name is pasted into the SQL, so it must
    // be a real column name.
    void setInfo(const std::string& field, const std::string& value) {
        Database db = Database::open(dir / "db" / "ZELTO.MDB");
        db.execute("UPDATE INFO SET " + field + " = ?", {value});
    }

    test::TempDir dir;
    std::string customer = "04321", tipo = "ZELTO8 Presenze", version = "8.0.12";
};

TEST_F(Startup, ReturnsWhatTheWindowShows) {
    auto r = start();
    ASSERT_FALSE(r.mustEnd) << r.endMessage;
    // gtest builds the streamed message only when the check fails, so front() is read only when
    // the list is not empty.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.view.windowCaption, "Quilvarte per 'Ditta D'Esempio'");
    EXPECT_EQ(r.view.picture, shell::VersionPicture::Image80);
    EXPECT_FALSE(r.view.ticketFieldsVisible);
    EXPECT_TRUE(r.view.expenseFieldsVisible);
    EXPECT_TRUE(r.view.maximised);
    // 143 program names, with the last one selected.
    EXPECT_EQ(r.view.programNames.size(), 143u);
    EXPECT_EQ(r.view.selectedProgram, r.view.programNames.back());
    EXPECT_EQ(r.session->customerNumber, 4321);
    EXPECT_TRUE(r.session->company.centesimi);
    ASSERT_TRUE(r.session->database);
    // The session's database already holds an empty PAGHE, so start-up made the work table.
    EXPECT_EQ(r.session->database->scalarInteger("SELECT count(*) FROM PAGHE"), 0);
}

TEST_F(Startup, SiteRulesFollowInfoAndMarkers) {
    // A different customer code and version in INFO, plus an empty conv80.ini beside the database,
    // flip every site rule checked below. The session also records that the marker file exists.
    setInfo("CODICE_CLIENTE", "023633X");
    setInfo("VERSIONE", "9.0");
    test::writeFile(dir / "db" / "conv80.ini", "");
    auto r = start();
    ASSERT_FALSE(r.mustEnd);
    EXPECT_TRUE(r.view.ticketFieldsVisible);
    EXPECT_FALSE(r.view.expenseFieldsVisible);
    EXPECT_FALSE(r.view.maximised);
    EXPECT_TRUE(r.session->conversionMarker);
}

TEST_F(Startup, VersionMismatchEndsTheProgram) {
    // An edition other than the default is refused with this message. The default edition is
    // refused too once TIPO_SOFTWARE no longer matches.
    auto r = start("QUILVARTE70");
    EXPECT_TRUE(r.mustEnd);
    EXPECT_EQ(r.endMessage, "Quilvarte non adatto per la versione di Zelto in uso");
    setInfo("TIPO_SOFTWARE", "ZELTO5");
    EXPECT_TRUE(start().mustEnd);
}

TEST_F(Startup, AnUnopenableDatabaseIsReportedAndEndsAtTheVersionTest) {
    std::filesystem::remove(dir / "db" / "ZELTO.MDB");
    // Replaces the database with a short file that cannot be opened as a database; exactly one
    // problem, mentioning Access, is expected.
    test::writeFile(dir / "db" / "ZELTO.MDB", std::string("\0\1\0\0Standard Jet DB\0", 20));
    auto r = start();
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("Access"), std::string::npos) << r.problems[0];
    EXPECT_TRUE(r.mustEnd); // no INFO to match the edition against
}

TEST_F(Startup, AMissingConfigurationIsNamedBeforeTheDatabaseItHides) {
    std::filesystem::remove(dir / "Configurazione.ini");
    // Without the configuration file the database folder is unknown. The first problem must name
    // the configuration file, not the database that then cannot be found.
    auto r = start();
    ASSERT_GE(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("Configurazione.ini"), std::string::npos) << r.problems[0];
    EXPECT_TRUE(r.mustEnd);
}

TEST_F(Startup, AnInstallationWithoutInfoSaysSo) {
    // INFO still exists but has no rows; that alone gives one problem naming INFO and ends the
    // program.
    Database::open(dir / "db" / "ZELTO.MDB").execute("DELETE FROM INFO");
    auto r = start();
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("INFO"), std::string::npos) << r.problems[0];
    EXPECT_TRUE(r.mustEnd);
}

TEST_F(Startup, ABadInstallationCatalogueFallsBackToTheBuiltInOne) {
    // A catalogue whose first line does not parse is reported once, with file name and line.
    // Start-up goes on with the 143 built-in names.
    test::writeFile(dir / "CatalogoPaghe.txt", "Paghe SPL\r\n");
    auto r = start();
    ASSERT_FALSE(r.mustEnd);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("CatalogoPaghe.txt, riga 1"), std::string::npos);
    EXPECT_EQ(r.view.programNames.size(), 143u);
}
