// The code file of the variable list: its exact cells, the round trip, and the
// import that refuses a bad file without touching the table.

#include "mapping/CodeFile.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace quilvarte;
using mapping::CodeOperationError;

namespace {

// One cell of the code file: the value left-aligned in 50 characters.
std::string cell(const std::string& value) {
    // Pads by byte count, so a value must be at most 50 bytes: "Ore ordinarie" has 13 bytes and
    // gets 37 spaces. A character stored in more than one byte would shorten its own padding,
    // which is why the expected lines below spell out the cell holding "à" by hand.
    return value + std::string(50 - value.size(), ' ');
}

class CodeFile : public ::testing::Test {
protected:
    // SetUp runs before every test on a fresh in-memory database. The tests rely on
    // LISTA_VARIABILI starting with no rows, since exporting two added rows reports exactly two.
    void SetUp() override {
        shell::createAttendanceSchema(db);
        shell::CaricaCodici(db);
    }

    // Inserts one LISTA_VARIABILI row with AGGIORNA_STATISTICA fixed at 0 and with CODICE_PAGHE4,
    // CODICE_PAGHE5, CodiceOperaio and ConversioneRisultatoTot null. The four code arguments take
    // db::null() where a test needs a null cell.
    void addVariable(std::int64_t variable, const std::string& description, db::Value paghe,
                     db::Value secondario, db::Value paghe3, db::Value conversione) {
        db.execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, AGGIORNA_STATISTICA, "
                   "CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, CODICE_PAGHE4, "
                   "CODICE_PAGHE5, CodiceOperaio, ConversioneRisultato, ConversioneRisultatoTot) "
                   "VALUES (?, ?, 0, ?, ?, ?, NULL, NULL, NULL, ?, NULL)",
                   {variable, description, paghe, secondario, paghe3, conversione});
    }

    /// Every row of a table as the program reads values: each column's text, a
    /// null as the empty text.
    std::vector<std::vector<std::string>> rows(std::string_view table = "LISTA_VARIABILI") const {
        std::vector<std::vector<std::string>> out;
        // ORDER BY 1 sorts on the first column, so two snapshots compare equal whatever order an
        // import stored the rows in. The table name passes through quoteIdentifier before it is
        // spliced into the SQL.
        auto q = db.query("SELECT * FROM " + db::quoteIdentifier(table) + " ORDER BY 1");
        while (q.step()) {
            std::vector<std::string> r;
            for (int i = 0; i < q.columnCount(); ++i)
                r.push_back(q.isNull(i) ? "<null>" : q.text(i));
            out.push_back(r);
        }
        return out;
    }

    db::Database db = db::Database::openInMemory();
    // Each test constructs its own TempDir, and every file below is written and read under it, so
    // names such as "x.txt" can repeat across tests.
    test::TempDir dir;
};

TEST_F(CodeFile, WritesOneFiftyCharacterCellPerColumnInWindows1252) {
    addVariable(52, "Ore ordinarie", std::string("0001"), std::int64_t{1}, std::string("ORD"),
                std::string("DaOreAOreLul"));
    addVariable(60, "Festività", db::null(), db::null(), db::null(), db::null());

    auto result = mapping::exportCodeFile(db, "LISTA_VARIABILI", dir / "LISTA_VARIABILI.txt");

    // No warning is expected because no text is longer than 50 bytes or holds a line break;
    // ExportWarnsOfTextTheCellCannotHold covers both of those cases.
    EXPECT_EQ(result.rows, 2u);
    EXPECT_TRUE(result.warnings.empty());
    // VARIABILE, Descrizione, AGGIORNA_STATISTICA, CODICE_PAGHE,
    // CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, CODICE_PAGHE4, CODICE_PAGHE5,
    // CodiceOperaio, ConversioneRisultato, ConversioneRisultatoTot; a null number
    // and a null text are blank cells; "à" is the single byte E0.
    std::string expected = cell("52") + cell("Ore ordinarie") + cell("0") + cell("0001") +
                           cell("1") + cell("ORD") + cell("") + cell("") + cell("") +
                           cell("DaOreAOreLul") + cell("") + "\r\n" + cell("60") + "Festivit\xE0" +
                           std::string(41, ' ') + cell("0") + cell("") + cell("") + cell("") +
                           cell("") + cell("") + cell("") + cell("") + cell("") + "\r\n";
    // The file has no header. Each line is eleven 50-byte cells followed by CRLF, so one
    // LISTA_VARIABILI line is 552 bytes.
    EXPECT_EQ(test::readFile(dir / "LISTA_VARIABILI.txt"), expected);
}

TEST_F(CodeFile, ExportThenImportGivesTheSameRows) {
    addVariable(52, "Ore ordinarie", std::string("0001"), std::int64_t{1}, std::string("ORD"),
                std::string("DaOreAOreLul"));
    addVariable(53, "Straordinario dell'anno", std::string("0020"), std::int64_t{0},
                std::string("STR 25"), std::string("DaMinutiAOreLul"));
    addVariable(60, "Festività", std::string(""), std::int64_t{-3}, std::string(""),
                std::string(""));
    // Row 53 gets a value in every column, including AGGIORNA_STATISTICA -1, so each column's cell
    // takes part in the round trip.
    db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE4 = '', CODICE_PAGHE5 = 'ACC', "
               "CodiceOperaio = 'OP1', "
               "ConversioneRisultatoTot = 'DaOreAGiorni', AGGIORNA_STATISTICA = -1 "
               "WHERE VARIABILE = 53");
    // As the first test shows, a null text and an empty text export to the same blank cell. These
    // rows therefore hold empty texts, and the snapshot has no null that the file could not tell
    // apart from an empty text.
    db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE4 = '', CODICE_PAGHE5 = '', "
               "CodiceOperaio = '', ConversioneRisultatoTot = '' WHERE VARIABILE <> 53");
    auto before = rows();

    mapping::exportCodeFile(db, "LISTA_VARIABILI", dir / "codici.txt");
    // Both changes come after the export, so the import has to undo them. The codes and
    // descriptions come back, and row 99, which is absent from the file, is gone, as the
    // comparison with the earlier snapshot checks.
    db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'X', Descrizione = 'cambiata'");
    db.execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione) VALUES (99, 'in più')");
    std::size_t imported = mapping::importCodeFile(db, "LISTA_VARIABILI", dir / "codici.txt");

    // The count is the three lines of the file, not the four rows the table held just before the
    // import.
    EXPECT_EQ(imported, 3u);
    EXPECT_EQ(rows(), before);
}

TEST_F(CodeFile, BadFileLeavesTheTableAsItWas) {
    addVariable(52, "Ore ordinarie", std::string("0001"), std::int64_t{1}, std::string("ORD"),
                std::string("DaOreAOreLul"));
    addVariable(53, "Straordinario", std::string("0020"), std::int64_t{0}, std::string("STR"),
                std::string(""));
    const auto before = rows();
    // The eleven cells of a LISTA_VARIABILI line, the last ones blank.
    auto line = [](const std::string& cells) {
        // 11 * 50 = 550 bytes. Only the cells passed in are filled and the rest are blank, so a
        // bad line differs from a good one only where the case means it to.
        return cells + std::string(11 * 50 - cells.size(), ' ');
    };
    // Every bad file below starts with this valid line, or is built on it, and fails later in the
    // file. The check that the table is unchanged therefore also shows that the good line read
    // first was not stored.
    const std::string good = line(cell("70") + cell("Ferie") + cell("0") + cell("0030"));

    struct Case {
        const char* name;
        std::optional<std::string> bytes; // nothing: no file at all
        std::vector<std::string> mustSay;
    };
    const std::vector<Case> cases = {
        {"missing.txt", std::nullopt, {"missing.txt", "non è stata modificata"}},
        {"empty.txt", "\r\n  \r\n", {"empty.txt", "non contiene righe"}},
        {"letters.txt",
         good + "\r\n" + line(cell("7l") + cell("Malattia")) + "\r\n",
         {"letters.txt", "riga 2", "colonna VARIABILE", "\"7l\" non è un numero intero"}},
        {"toolong.txt",
         good + "\r\n" + line(cell("71") + cell("Malattia") + cell("0") + cell("00301")) + "\r\n",
         {"toolong.txt", "riga 2", "colonna CODICE_PAGHE", "al massimo 4 caratteri"}},
        {"extra.txt", good + "oltre\r\n", {"extra.txt", "riga 1", "più celle delle 11 colonne"}},
        {"duplicate.txt",
         good + "\r\n" + line(cell("71")) + "\r\n" + good + "\r\n",
         {"duplicate.txt", "riga 3", "riga non memorizzata"}},
        // Regression: cut lines were taken with their missing cells as 0 and empty
        // texts, so every payroll code of the list was emptied.
        {"short.txt",
         good + "\r\n" + cell("53") + "Straordinario\r\n",
         {"short.txt", "riga 2", "troppo corta", "2 delle 11 celle"}},
        {"binary.txt",
         good + "\r\n" + std::string("\0\x01\x02", 3) + "\r\n",
         {"binary.txt", "riga 2", "byte nulli"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No file is written for the missing case, so the import meets a path that does not exist.
        if (c.bytes)
            test::writeFile(dir / c.name, *c.bytes);
        try {
            mapping::importCodeFile(db, "LISTA_VARIABILI", dir / c.name);
            // ADD_FAILURE does not stop the test, so the checks after the try still run for this
            // case and the loop goes on to the next one.
            ADD_FAILURE() << "the import was not refused";
        } catch (const CodeOperationError& e) {
            for (const auto& part : c.mustSay)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
                    << e.what() << " lacks " << part;
        }
        // Every refusal, the missing file included, leaves the rows as they were in the snapshot
        // and leaves no transaction open.
        EXPECT_EQ(rows(), before);
        EXPECT_FALSE(db.inTransaction());
    }
}

// A customer column and columns of a kind the file has no cell for are left out
// on both sides, and each row read back keeps the values its stored twin had.
TEST_F(CodeFile, ColumnsWithoutCellKeepTheirValuesByKey) {
    // IDCliente is the customer column and Peso is REAL. The export below writes only ID, Nome and
    // Attivo.
    db.executeScript("CREATE TABLE CODICI (ID INTEGER PRIMARY KEY, IDCliente INTEGER, "
                     "Peso REAL, Nome TEXT(10), Attivo BOOLEAN)");
    db.execute("INSERT INTO CODICI VALUES (1, 7, 2.5, 'Alfa', -1), (2, 8, NULL, 'Beta', 0)");
    const auto before = rows("CODICI");

    mapping::exportCodeFile(db, "CODICI", dir / "CODICI.txt");
    // The BOOLEAN -1 is written as "1" and 0 as "0". IDCliente and Peso get no cell.
    EXPECT_EQ(test::readFile(dir / "CODICI.txt"), cell("1") + cell("Alfa") + cell("1") + "\r\n" +
                                                      cell("2") + cell("Beta") + cell("0") +
                                                      "\r\n");
    // Importing the file just exported restores row 1's customer 7 and weight 2.5, which the file
    // never held, by matching the row on its key.
    mapping::importCodeFile(db, "CODICI", dir / "CODICI.txt");
    EXPECT_EQ(rows("CODICI"), before);

    // A file of other rows: row 1 goes, row 2 keeps its customer, row 3 is new.
    test::writeFile(dir / "altre.txt", cell("2") + cell("Beta2") + cell("1") + "\r\n" + cell("3") +
                                           cell("Gamma") + cell("si") + "\r\n");
    mapping::importCodeFile(db, "CODICI", dir / "altre.txt");
    // In the BOOLEAN column the cell "1" comes back as -1 and "si" as 0. The new row 3 has null in
    // both columns the file leaves out.
    std::vector<std::vector<std::string>> expected = {{"2", "8", "<null>", "Beta2", "-1"},
                                                      {"3", "<null>", "<null>", "Gamma", "0"}};
    EXPECT_EQ(rows("CODICI"), expected);
}

TEST_F(CodeFile, ExportWarnsOfTextTheCellCannotHold) {
    // 55 'a' followed by "bcdef" makes 60 bytes, so cutting the text to 50 keeps only 'a's and
    // drops all of "bcdef".
    std::string long60 = std::string(55, 'a') + "bcdef";
    addVariable(52, long60, db::null(), db::null(), db::null(), db::null());
    addVariable(53, "Prima\r\nseconda", db::null(), db::null(), db::null(), db::null());

    auto result = mapping::exportCodeFile(db, "LISTA_VARIABILI", dir / "x.txt");

    ASSERT_EQ(result.warnings.size(), 2u);
    // Each warning names the 1-based data row and the column.
    EXPECT_EQ(result.warnings[0], "riga 1, colonna Descrizione: testo tagliato a 50 caratteri");
    EXPECT_EQ(result.warnings[1], "riga 2, colonna Descrizione: a capo sostituiti da spazi");
    std::string file = test::readFile(dir / "x.txt");
    // Offset 50 is the second cell of row 1, Descrizione.
    EXPECT_EQ(file.substr(50, 50), std::string(50, 'a'));
    // 552 is one line of 11 * 50 bytes plus CRLF, so 552 + 50 is row 2's Descrizione. Each of the
    // two bytes \r and \n becomes a space, leaving two spaces between the words.
    EXPECT_EQ(file.substr(552 + 50, 50), cell("Prima  seconda"));
}

TEST_F(CodeFile, CsvHasAHeaderAndSemicolonsInWindows1252) {
    addVariable(52, "Ore; ordinarie", std::string("0001"), std::int64_t{1}, std::string("ORD"),
                std::string("DaOreAOreLul"));
    addVariable(60, "Festività \"nazionale\"", db::null(), db::null(), db::null(), db::null());

    // n counts data rows only; the header line is not included.
    std::size_t n = mapping::exportCodeCsv(db, "LISTA_VARIABILI", dir / "codici.csv");

    EXPECT_EQ(n, 2u);
    // The header lists the column names in table order. "Ore; ordinarie" is quoted because it
    // holds the separator, the quotes around nazionale are doubled inside a quoted field, null
    // cells are empty, lines end in CRLF and "à" is the byte E0.
    EXPECT_EQ(test::readFile(dir / "codici.csv"),
              "VARIABILE;Descrizione;AGGIORNA_STATISTICA;CODICE_PAGHE;"
              "CODICE_NUMERICO_SECONDARIO;CODICE_PAGHE3;CODICE_PAGHE4;CODICE_PAGHE5;"
              "CodiceOperaio;ConversioneRisultato;ConversioneRisultatoTot\r\n"
              "52;\"Ore; ordinarie\";0;0001;1;ORD;;;;DaOreAOreLul;\r\n"
              "60;\"Festivit\xE0 \"\"nazionale\"\"\";0;;;;;;;;\r\n");
}

TEST_F(CodeFile, FileNameJoinsTheExportFolder) {
    // The extension defaults to ".txt", and a folder ending in a slash gives the same single-slash
    // path.
    EXPECT_EQ(mapping::codeFilePath("/dati/export", "LISTA_VARIABILI"),
              std::filesystem::path("/dati/export/LISTA_VARIABILI.txt"));
    EXPECT_EQ(mapping::codeFilePath("/dati/export/", "LISTA_VARIABILI", ".csv"),
              std::filesystem::path("/dati/export/LISTA_VARIABILI.csv"));
}

TEST_F(CodeFile, UnknownTableIsRefused) {
    // The name holds a quote and further SQL text and matches no table. It is refused, and INFO
    // still exists afterwards, so that text was not run.
    EXPECT_THROW(mapping::exportCodeFile(db, "LISTA\"; DROP TABLE INFO; --", dir / "x.txt"),
                 CodeOperationError);
    // LISTA_VARIABILI exists, yet the lower-case spelling is refused, so the name must match
    // exactly as the schema spells it.
    EXPECT_THROW(mapping::importCodeFile(db, "lista_variabili", dir / "x.txt"), CodeOperationError);
    EXPECT_TRUE(db.hasTable("INFO"));
}

} // namespace
