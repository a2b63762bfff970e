// quilvarte-cli codes: the bulk operations on an installation, run in-process.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilvarte;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each test gets a fresh ConversionFixture: a temporary installation whose LISTA_VARIABILI table
// SetUp fills with variables 52 and 53. The helpers run the codes verb in-process and read tables
// back as rows of text.
class CodesCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Variable 52 has a secondary code of 1 and no CODICE_PAGHE4, CODICE_PAGHE5 or
        // CodiceOperaio, so those columns hold null. Variable 53 fills all three, which lets the
        // clear test tell cleared columns from kept ones.
        f.addVariable(52, "Ore ordinarie", "0001", "ORD", "DaOreAOreLul", "DaOreAOre", 1);
        f.addVariable(53, "Straordinario", "0020", "STR", "DaMinutiAOreLul", "DaOreAGiorni", 0,
                      "S4", "ACC", "OP");
    }

    test::ConversionFixture::Run codes(std::vector<std::string> args) {
        // Callers pass only the operation and its options. args is taken by value, so prepending
        // "codes" leaves the caller's list untouched.
        args.insert(args.begin(), "codes");
        std::ostringstream out, err;
        test::ConversionFixture::Run r;
        r.exitCode = cli::runCli(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::string home() const { return f.home().string(); }

    Rows rows(std::string_view sql) {
        Rows out;
        auto q = f.db().query(sql);
        while (q.step()) {
            std::vector<std::string> r;
            // Every column goes through text(), so integers come back as strings: VARIABILE 52
            // reads "52", which is how the expected rows below are written.
            for (int i = 0; i < q.columnCount(); ++i)
                r.push_back(q.text(i));
            out.push_back(r);
        }
        return out;
    }
    // The whole table in a fixed order. Tests take it before an operation and compare it
    // afterwards to show that a refused or failed command changed nothing.
    Rows base() { return rows("SELECT * FROM LISTA_VARIABILI ORDER BY VARIABILE"); }

    test::ConversionFixture f;
};

TEST_F(CodesCommand, UsageErrorsExitTwoAndChangeNothing) {
    const Rows before = base();
    // Each list breaks the syntax one way: no operation, an unknown one, a missing or non-numeric
    // layout, a layout number the operation refuses ("3" for export, "0" for align), a missing
    // --home, an option the operation does not take (--csv on import, --file on clear, --yes on
    // export), clear without --yes, a stray second layout, or an empty --file value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob", "0", "--home", home()},
        {"export", "--home", home()},
        {"export", "uno", "--home", home()},
        {"export", "0"},
        {"export", "3", "--home", home()},
        {"import", "0", "--home", home(), "--csv"},
        {"clear", "0", "--home", home()},
        {"clear", "0", "--home", home(), "--file", "x.txt", "--yes"},
        {"align", "0", "--home", home()},
        {"align", "1", "2", "--home", home()},
        {"export", "0", "--home", home(), "--file", ""},
        {"export", "0", "--home", home(), "--yes"},
    };
    // The joined arguments become the trace, so a failing case names itself in the gtest output.
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        auto r = codes(args);
        EXPECT_EQ(r.exitCode, cli::kExitUsage);
        EXPECT_NE(r.err.find("uso: quilvarte-cli codes"), std::string::npos) << r.err;
        // Checked after every case, so a case that wrongly ran an operation is caught at once
        // rather than masked by a later one.
        EXPECT_EQ(base(), before);
    }
    // Export writes LISTA_VARIABILI.txt when no --file is given (see the round trip below). Its
    // absence shows that no refused export case wrote anything.
    EXPECT_FALSE(f.hasOutput("LISTA_VARIABILI.txt"));
}

TEST_F(CodesCommand, ClearWithoutYesSaysHowToConfirm) {
    auto r = codes({"clear", "0", "--home", home()});
    EXPECT_EQ(r.exitCode, cli::kExitUsage);
    // The exit is the same as for any usage error, but the message has to say which option
    // confirms the clearing.
    EXPECT_NE(r.err.find("confermare con --yes"), std::string::npos) << r.err;
}

TEST_F(CodesCommand, ExportThenImportRestoresTheRows) {
    const Rows before = base();

    // Without --file the export goes to LISTA_VARIABILI.txt in the export folder, one entry per
    // variable: 2 here.
    auto exported = codes({"export", "0", "--home", home()});
    ASSERT_EQ(exported.exitCode, cli::kExitOk) << exported.err;
    EXPECT_TRUE(f.hasOutput("LISTA_VARIABILI.txt"));
    EXPECT_NE(exported.out.find("Esportate 2 variabili"), std::string::npos) << exported.out;

    // Both changes matter. The update shows that import overwrites existing codes, and the delete
    // shows that it re-creates a missing row, so the table equals the snapshot again.
    f.db().execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'X', CODICE_PAGHE3 = 'Y'");
    f.db().execute("DELETE FROM LISTA_VARIABILI WHERE VARIABILE = 53");

    auto imported = codes({"import", "0", "--home", home()});
    ASSERT_EQ(imported.exitCode, cli::kExitOk) << imported.err;
    EXPECT_NE(imported.out.find("Importate 2 variabili"), std::string::npos) << imported.out;
    EXPECT_EQ(base(), before);
}

TEST_F(CodesCommand, ImportOfAMissingFileExitsOneAndKeepsTheTable) {
    const Rows before = base();

    auto r = codes({"import", "0", "--home", home(), "--file", "assente.txt"});

    // A missing input file is a failure, not a usage error: exit 1, with the file named and the
    // table stated to be unchanged.
    EXPECT_EQ(r.exitCode, cli::kExitFailure);
    EXPECT_NE(r.err.find("assente.txt"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("non è stata modificata"), std::string::npos) << r.err;
    EXPECT_EQ(base(), before);
}

TEST_F(CodesCommand, CsvGoesToTheNamedFileInTheExportFolder) {
    // --file names a file inside the installation's export folder, which is where output() reads
    // it from.
    auto r = codes({"export", "0", "--home", home(), "--csv", "--file", "codici.csv"});

    ASSERT_EQ(r.exitCode, cli::kExitOk) << r.err;
    std::string csv = f.output("codici.csv");
    // Only the header, up to the first CR LF: the fields in table order, separated by semicolons.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "VARIABILE;Descrizione;AGGIORNA_STATISTICA;CODICE_PAGHE;"
              "CODICE_NUMERICO_SECONDARIO;CODICE_PAGHE3;CODICE_PAGHE4;CODICE_PAGHE5;"
              "CodiceOperaio;ConversioneRisultato;ConversioneRisultatoTot");
    // The CR LF on both sides pins a whole line. Row 53 appears in column order:
    // AGGIORNA_STATISTICA, which SetUp never set, reads 0, the secondary code reads 0, then the
    // codes and both conversions follow as SetUp stored them.
    EXPECT_NE(csv.find("\r\n53;Straordinario;0;0020;0;STR;S4;ACC;OP;DaMinutiAOreLul;"
                       "DaOreAGiorni\r\n"),
              std::string::npos)
        << csv;
}

TEST_F(CodesCommand, ClearWithYesBlanksTheCodes) {
    auto r = codes({"clear", "0", "--home", home(), "--yes"});

    ASSERT_EQ(r.exitCode, cli::kExitOk) << r.err;
    // After clearing, CODICE_PAGHE, PAGHE3 and PAGHE4 read empty and the secondary code reads 0
    // (52's was 1). Variable 53's CODICE_PAGHE5 keeps "ACC", so clear leaves that column alone.
    EXPECT_EQ(rows("SELECT CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, "
                   "CODICE_PAGHE4, CODICE_PAGHE5 FROM LISTA_VARIABILI ORDER BY VARIABILE"),
              (Rows{{"", "0", "", "", ""}, {"", "0", "", "", "ACC"}}));
}

TEST_F(CodesCommand, AlignFillsAnExistingLayoutOnly) {
    // Align needs the layout to exist as a TRACCIATO row; the name's trailing blanks are stored as
    // given.
    f.db().execute("INSERT INTO TRACCIATO VALUES (2, 'Paghe Alfa  ')");

    auto r = codes({"align", "2", "--home", home()});
    ASSERT_EQ(r.exitCode, cli::kExitOk) << r.err;
    // The matrix starts empty, so both variables count as added and none as updated.
    EXPECT_NE(r.out.find("2 variabili aggiunte, 0 aggiornate"), std::string::npos) << r.out;
    // Each variable's CODICE_PAGHE, CODICE_PAGHE3 and secondary code are copied for layout 2:
    // variable 52 gives 0001, ORD, 1.
    EXPECT_EQ(rows("SELECT IDTracciato, IDVariabile, CodicePaghe, CodicePaghe3, "
                   "CodiceNumericoSecondario FROM MATRICE_TRACCIATO_VARIABILE "
                   "ORDER BY IDVariabile"),
              (Rows{{"2", "52", "0001", "ORD", "1"}, {"2", "53", "0020", "STR", "0"}}));

    // Layout 9 has no TRACCIATO row, so this is a failure (exit 1), not a usage error.
    auto missing = codes({"align", "9", "--home", home()});
    EXPECT_EQ(missing.exitCode, cli::kExitFailure);
    EXPECT_NE(missing.err.find("il tracciato 9 non esiste"), std::string::npos) << missing.err;
}

} // namespace
