// Aligning a layout with the base codes, clearing every code, and the editor's
// save with the customer rules and the refusal of a code that does not fit.

#include "mapping/CodeOperations.h"
#include "db/Database.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilvarte;
using mapping::CodeOperationError;
using mapping::CodeTooLongError;

namespace {

using Rows = std::vector<std::vector<std::string>>;

class CodeOperations : public ::testing::Test {
protected:
    // Each test starts with base rows 52 and 53 and a single TRACCIATO row, 3. Row 53 has nulls in
    // CODICE_PAGHE4, CODICE_PAGHE5 and CodiceOperaio, which show how nulls are copied and cleared.
    void SetUp() override {
        shell::createAttendanceSchema(db);
        shell::CaricaCodici(db);
        // Values differ per column, so a code in the wrong column shows.
        db.execute("INSERT INTO LISTA_VARIABILI VALUES "
                   "(52, 'Ore ordinarie', 0, '0001', 1, 'ORD', 'O4', 'ACC1', 'OP1', "
                   "'DaOreAOreLul', 'DaOreAOre'), "
                   "(53, 'Straordinario dell''anno', 0, '0020', 5, 'STR', NULL, NULL, NULL, "
                   "'DaMinutiAOreLul', 'DaOreAGiorni')");
        db.execute("INSERT INTO TRACCIATO VALUES (3, 'Zucchetti .D  ')");
    }

    // Fills every other column with fixed old values, so any column the operation under test
    // leaves alone keeps them where they can be seen. The column list names
    // ConversioneRisultatoTot before ConversioneRisultato, so 'DaGiorniAOre' goes into the former.
    void addLayoutRow(int layout, int variable, const std::string& code) {
        db.execute("INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, "
                   "CodicePaghe, Descrizione, CodiceNumericoSecondario, CodicePaghe3, "
                   "CodicePaghe4, CodicePaghe5, CodiceOperaio, ConversioneRisultatoTot, "
                   "ConversioneRisultato) VALUES (?, ?, ?, 'vecchia', '9', 'V3', 'V4', 'V5', "
                   "'VOP', 'DaGiorniAOre', 'DaGiorniAOreLul')",
                   {std::int64_t{layout}, std::int64_t{variable}, code});
    }

    /// Rows of the layout table in the column order of the record class, with the
    /// layout and variable first.
    Rows layoutRows() const {
        Rows out;
        auto q = db.query("SELECT IDTracciato, IDVariabile, CodicePaghe, Descrizione, "
                          "CodiceNumericoSecondario, CodicePaghe3, CodicePaghe4, CodicePaghe5, "
                          "CodiceOperaio, ConversioneRisultato, ConversioneRisultatoTot "
                          "FROM MATRICE_TRACCIATO_VARIABILE ORDER BY IDTracciato, IDVariabile");
        while (q.step()) {
            std::vector<std::string> r;
            for (int i = 0; i < q.columnCount(); ++i)
                r.push_back(q.isNull(i) ? "<null>" : q.text(i));
            out.push_back(r);
        }
        return out;
    }

    Rows baseRows() const {
        Rows out;
        // SELECT * gives the columns in table order, the same order as the values in SetUp's
        // insert.
        auto q = db.query("SELECT * FROM LISTA_VARIABILI ORDER BY VARIABILE");
        while (q.step()) {
            std::vector<std::string> r;
            for (int i = 0; i < q.columnCount(); ++i)
                r.push_back(q.isNull(i) ? "<null>" : q.text(i));
            out.push_back(r);
        }
        return out;
    }

    db::Database db = db::Database::openInMemory();
};

TEST_F(CodeOperations, AlignCopiesEveryBaseVariableIntoTheLayout) {
    addLayoutRow(3, 52, "OLD");
    addLayoutRow(3, 199, "GONE"); // no longer in the base list: stays
    addLayoutRow(4, 52, "OTHER"); // another layout: untouched

    auto outcome = mapping::alignLayoutFromBase(db, 3);

    // Row (3, 52) already existed and is rewritten, while (3, 53) is new. Row 199 and layout 4 are
    // counted in neither total.
    EXPECT_EQ(outcome.updated, 1u);
    EXPECT_EQ(outcome.inserted, 1u);
    Rows expected = {
        {"3", "52", "0001", "Ore ordinarie", "1", "ORD", "O4", "ACC1", "OP1", "DaOreAOreLul",
         "DaOreAOre"},
        // Null base codes become the empty text.
        {"3", "53", "0020", "Straordinario dell'anno", "5", "STR", "", "", "", "DaMinutiAOreLul",
         "DaOreAGiorni"},
        {"3", "199", "GONE", "vecchia", "9", "V3", "V4", "V5", "VOP", "DaGiorniAOreLul",
         "DaGiorniAOre"},
        {"4", "52", "OTHER", "vecchia", "9", "V3", "V4", "V5", "VOP", "DaGiorniAOreLul",
         "DaGiorniAOre"},
    };
    EXPECT_EQ(layoutRows(), expected);
}

TEST_F(CodeOperations, AligningTwiceEqualsAligningOnce) {
    addLayoutRow(3, 52, "OLD");
    mapping::alignLayoutFromBase(db, 3);
    const Rows once = layoutRows();

    // Both rows now exist, so the second run counts two updates and no inserts even though no
    // value changes.
    auto second = mapping::alignLayoutFromBase(db, 3);

    EXPECT_EQ(layoutRows(), once);
    EXPECT_EQ(second.inserted, 0u);
    EXPECT_EQ(second.updated, 2u);
}

TEST_F(CodeOperations, AlignWithoutALayoutIsRefused) {
    // Layouts 0 and -1 are refused, and so is 8, which has no TRACCIATO row. Each is refused
    // before any layout row is written.
    for (int layout : {0, -1, 8}) {
        SCOPED_TRACE(layout);
        try {
            mapping::alignLayoutFromBase(db, layout);
            ADD_FAILURE() << "not refused";
        } catch (const CodeOperationError& e) {
            // rfind starting at position 0 can only match at the start, so this checks that the
            // message begins with the phrase.
            EXPECT_EQ(std::string(e.what()).rfind("Selezionare un tracciato", 0), 0u) << e.what();
        }
        EXPECT_TRUE(layoutRows().empty());
    }
}

TEST_F(CodeOperations, AlignThatFailsHalfwayLeavesTheLayoutAsItWas) {
    addLayoutRow(3, 52, "OLD");
    const Rows before = layoutRows();
    // Variable 52 is rewritten first; the insert of 53 then fails.
    db.executeScript("CREATE TRIGGER refuse53 BEFORE INSERT ON MATRICE_TRACCIATO_VARIABILE "
                     "WHEN NEW.IDVariabile = 53 BEGIN SELECT RAISE(ABORT, 'rifiutata'); END");

    // The trigger's abort reaches the caller as the database's own DatabaseError, not as
    // CodeOperationError.
    EXPECT_THROW(mapping::alignLayoutFromBase(db, 3), db::DatabaseError);

    // The rewrite of row 52 made before the failure is undone as well, and no transaction is left
    // open.
    EXPECT_EQ(layoutRows(), before);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(CodeOperations, ClearBlanksCodesOneToFourOnly) {
    // Aligning first fills layout 3, so the test can show that clearing leaves the layout table
    // alone.
    mapping::alignLayoutFromBase(db, 3);
    const Rows layoutBefore = layoutRows();

    // clearAllCodes empties CODICE_PAGHE, CODICE_PAGHE3 and CODICE_PAGHE4 and sets
    // CODICE_NUMERICO_SECONDARIO to 0. CODICE_PAGHE5, CodiceOperaio and both conversions keep
    // their values, and row 53's nulls stay null.
    shell::VariableCodeCache codes = mapping::clearAllCodes(db);

    Rows expected = {
        {"52", "Ore ordinarie", "0", "", "0", "", "", "ACC1", "OP1", "DaOreAOreLul", "DaOreAOre"},
        {"53", "Straordinario dell'anno", "0", "", "0", "", "", "<null>", "<null>",
         "DaMinutiAOreLul", "DaOreAGiorni"},
    };
    EXPECT_EQ(baseRows(), expected);
    EXPECT_EQ(layoutRows(), layoutBefore);
    // The returned cache holds the base codes as they read after clearing, with the secondary code
    // as the text "0".
    EXPECT_EQ(codes[52].codicePaghe, "");
    EXPECT_EQ(codes[52].codiceNumericoSecondario, "0");
    EXPECT_EQ(codes[52].codicePaghe5, "ACC1");

    // Aligning afterwards carries the cleared codes into the layout.
    mapping::alignLayoutFromBase(db, 3);
    EXPECT_EQ(layoutRows()[0],
              (std::vector<std::string>{"3", "52", "", "Ore ordinarie", "0", "", "", "ACC1", "OP1",
                                        "DaOreAOreLul", "DaOreAOre"}));
}

TEST_F(CodeOperations, ClearBringsBackADroppedLayoutTable) {
    db.dropTable("MATRICE_TRACCIATO_VARIABILE");
    // clearAllCodes creates the dropped layout table again, with no rows.
    mapping::clearAllCodes(db);
    EXPECT_TRUE(db.hasTable("MATRICE_TRACCIATO_VARIABILE"));
    EXPECT_TRUE(layoutRows().empty());
}

TEST(BaseRowWritten, FollowsTheInstallationRules) {
    struct Case {
        std::int64_t customer;
        std::vector<bool> writtenForLayout0to3;
    };
    // Customers 6653, 1095 and 666 never get the base row, and 667 and 7995 get it only at layout
    // 0. 9172 gets it at layouts 0 to 2, 6809 at 0 and 1, and 100 and 0 at every layout.
    const std::vector<Case> cases = {
        {6653, {false, false, false, false}}, {1095, {false, false, false, false}},
        {666, {false, false, false, false}},  {667, {true, false, false, false}},
        {7995, {true, false, false, false}},  {9172, {true, true, true, false}},
        {6809, {true, true, false, false}},   {100, {true, true, true, true}},
        {0, {true, true, true, true}},
    };
    for (const auto& c : cases)
        for (int layout = 0; layout < 4; ++layout)
            EXPECT_EQ(mapping::baseRowWritten(c.customer, layout),
                      c.writtenForLayout0to3[static_cast<std::size_t>(layout)])
                << "customer " << c.customer << ", layout " << layout;
}

// Every code differs from both the fixture's base values and addLayoutRow's values, so each column
// a save writes shows. The secondary code is left empty.
mapping::VariableCodesEdit edit52() {
    mapping::VariableCodesEdit e;
    e.variable = 52;
    e.descrizione = "Ore d'ufficio";
    e.codicePaghe = "0002";
    e.codiceNumericoSecondario = "";
    e.codicePaghe3 = "UFF";
    e.codicePaghe4 = "U4";
    e.codicePaghe5 = "ACC2";
    e.codiceOperaio = "OP2";
    e.conversioneRisultato = "DaGiorniAGiorniLul";
    e.conversioneRisultatoTot = "DaGiorniAGiorni";
    return e;
}

TEST_F(CodeOperations, SaveWritesTheRowsTheCustomerRuleAllows) {
    struct Case {
        std::int64_t customer;
        int layout;
        bool base;
        bool layoutRow;
    };
    const std::vector<Case> cases = {
        {100, 0, true, false},                        // layout 0 has no rows: only the base
        {100, 3, true, true},  {667, 3, false, true}, // base codes kept for the layouts
        {667, 0, true, false}, {6653, 3, false, true},
    };
    // The secondary code, typed empty, is stored as 0 in the base row.
    const Rows baseEdited = {{"52", "Ore d'ufficio", "0", "0002", "0", "UFF", "U4", "ACC2", "OP2",
                              "DaGiorniAGiorniLul", "DaGiorniAGiorni"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("customer " + std::to_string(c.customer) + ", layout " +
                     std::to_string(c.layout));
        // Each case resets the layout table to the single old row (3, 52) and resets the base
        // code, then takes fresh snapshots, because the previous case may have saved over them.
        db.execute("DELETE FROM MATRICE_TRACCIATO_VARIABILE");
        db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = '0001' WHERE VARIABILE = 52");
        addLayoutRow(3, 52, "OLD");
        const Rows baseBefore = baseRows();
        const Rows layoutBefore = layoutRows();

        auto outcome = mapping::saveVariableCodes(db, c.customer, c.layout, edit52());

        EXPECT_EQ(outcome.baseRowWritten, c.base);
        EXPECT_EQ(outcome.layoutRowWritten, c.layoutRow);
        Rows base = baseRows();
        if (c.base) {
            EXPECT_EQ(base[0], baseEdited[0]);
            // The outcome reports "0", the value stored, when the base row is written, and the
            // empty text as typed otherwise.
            EXPECT_EQ(outcome.codiceNumericoSecondario, "0");
        } else {
            EXPECT_EQ(base, baseBefore);
            EXPECT_EQ(outcome.codiceNumericoSecondario, "");
        }
        // Row 53 is never touched by a save of variable 52.
        EXPECT_EQ(base[1], baseBefore[1]);
        if (c.layoutRow)
            // Without the base row, "Codice Paghe 2" stays as typed (empty).
            EXPECT_EQ(layoutRows()[0],
                      (std::vector<std::string>{"3", "52", "0002", "Ore d'ufficio",
                                                c.base ? "0" : "", "UFF", "U4", "ACC2", "OP2",
                                                "DaGiorniAGiorniLul", "DaGiorniAGiorni"}));
        else
            EXPECT_EQ(layoutRows(), layoutBefore);
    }
}

TEST_F(CodeOperations, CodeLongerThanItsColumnIsRefusedAndNothingIsWritten) {
    addLayoutRow(3, 52, "OLD");
    const Rows baseBefore = baseRows();
    const Rows layoutBefore = layoutRows();

    struct Case {
        const char* name;
        std::int64_t customer;
        void (*change)(mapping::VariableCodesEdit&);
        std::string table, column;
        int width;
    };
    // In the base, CODICE_PAGHE takes 4 characters and CODICE_PAGHE3 takes 8; in the layout,
    // CodicePaghe takes 20. Customer 667 at layout 3 writes no base row, so only the layout width
    // applies to the third case.
    const std::vector<Case> cases = {
        {"code 1 in the base", 100, [](auto& e) { e.codicePaghe = "00021"; }, "LISTA_VARIABILI",
         "CODICE_PAGHE", 4},
        {"code 3 in the base", 100, [](auto& e) { e.codicePaghe3 = "LUL-ORDIN"; },
         "LISTA_VARIABILI", "CODICE_PAGHE3", 8},
        {"code 1 in the layout", 667, [](auto& e) { e.codicePaghe = std::string(21, '7'); },
         "MATRICE_TRACCIATO_VARIABILE", "CodicePaghe", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = edit52();
        c.change(e);
        try {
            mapping::saveVariableCodes(db, c.customer, 3, e);
            ADD_FAILURE() << "not refused";
        } catch (const CodeTooLongError& error) {
            EXPECT_EQ(error.table(), c.table);
            EXPECT_EQ(error.column(), c.column);
            EXPECT_EQ(error.width(), c.width);
            std::string message = error.what();
            EXPECT_NE(message.find("colonna " + c.column), std::string::npos) << message;
            EXPECT_NE(message.find("al massimo " + std::to_string(c.width) + " caratteri"),
                      std::string::npos)
                << message;
        }
        // When any column is too long, no row of either table is written.
        EXPECT_EQ(baseRows(), baseBefore);
        EXPECT_EQ(layoutRows(), layoutBefore);
    }

    // The same five characters fit the layout when the base row is not written.
    auto e = edit52();
    e.codicePaghe = "00021";
    // Customer 667 at layout 3 skips the base row, so "00021" meets only the 20-character layout
    // limit.
    auto outcome = mapping::saveVariableCodes(db, 667, 3, e);
    EXPECT_TRUE(outcome.layoutRowWritten);
    EXPECT_EQ(layoutRows()[0][2], "00021");
    EXPECT_EQ(baseRows(), baseBefore);
}

TEST_F(CodeOperations, NonNumericCodeTwoIsRefusedWhenTheBaseRowIsWritten) {
    addLayoutRow(3, 52, "OLD");
    const Rows baseBefore = baseRows();
    const Rows layoutBefore = layoutRows();
    auto e = edit52();
    // Customer 100 at layout 3 writes the base row, where an empty secondary code became 0 above.
    // The letter in "1a" gets the save refused, and the layout row is not written either.
    e.codiceNumericoSecondario = "1a";

    EXPECT_THROW(mapping::saveVariableCodes(db, 100, 3, e), CodeOperationError);

    EXPECT_EQ(baseRows(), baseBefore);
    EXPECT_EQ(layoutRows(), layoutBefore);
}

TEST_F(CodeOperations, SaveWithoutLayoutTableStillWritesTheBaseRow) {
    db.dropTable("MATRICE_TRACCIATO_VARIABILE");
    // Without the layout table the save reports no layout row and still writes the base row; index
    // 3 of a base row is CODICE_PAGHE.
    auto outcome = mapping::saveVariableCodes(db, 100, 3, edit52());
    EXPECT_TRUE(outcome.baseRowWritten);
    EXPECT_FALSE(outcome.layoutRowWritten);
    EXPECT_EQ(baseRows()[0][3], "0002");
}

} // namespace
