/*
 * Checks CodeLookup, which, given a customer number and a layout, returns the eight codes of a
 * variable. The codes come either from the base row in LISTA_VARIABILI or from the layout's row in
 * MATRICE_TRACCIATO_VARIABILE. The fixture gives variable 52 a base row and a row in each of
 * layouts 1 and 2, and variable 53 a base row only, so each test can tell from the values which
 * source was read. The helpers base52, layout1 and layout2 hold the expected codes, and rows in
 * MATRICE_TRACCIATO_CARATTERISTICA can further replace two of the layout codes.
 */
#include "engine/CodeLookup.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using engine::CodeLookup;
using engine::CurrentCodes;

namespace {

class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        shell::createAttendanceSchema(db);
        shell::CaricaCodici(db);
        // ' B1 ' is stored with spaces and the secondary code 1 as a number. base52 expects "B1"
        // and "1", so the lookup trims its values and returns them as text.
        db.executeScript(R"(
            INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, CODICE_PAGHE,
                CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, CODICE_PAGHE4, CODICE_PAGHE5,
                CodiceOperaio, ConversioneRisultato, ConversioneRisultatoTot)
            VALUES (52, 'Ordinarie', ' B1 ', 1, 'B3', 'B4', 'B5', 'BO', 'DaOreAOreLul', 'DaOreAOre'),
                   (53, 'Straordinario', 'S1', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
            INSERT INTO TRACCIATO VALUES (1, 'Uno°1'), (2, 'Due°1');
            INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, CodicePaghe,
                CodiceNumericoSecondario, CodicePaghe3, CodicePaghe4, CodicePaghe5, CodiceOperaio,
                ConversioneRisultato, ConversioneRisultatoTot)
            VALUES (1, 52, 'L1-1', '0', 'L1-3', 'L1-4', 'L1-5', 'L1-O', 'DaGiorniAGiorniLul', '32'),
                   (2, 52, 'L2-1', '2', 'L2-3', 'L2-4', 'L2-5', 'L2-O', 'DaMinutiAOreLul', '22');
        )");
    }
    db::Database db = db::Database::openInMemory();
};

CurrentCodes base52() {
    return {"B1", "1", "B3", "B4", "B5", "BO", "DaOreAOreLul", "DaOreAOre"};
}
CurrentCodes layout1() {
    return {"L1-1", "0", "L1-3", "L1-4", "L1-5", "L1-O", "DaGiorniAGiorniLul", "32"};
}
CurrentCodes layout2() {
    return {"L2-1", "2", "L2-3", "L2-4", "L2-5", "L2-O", "DaMinutiAOreLul", "22"};
}

// Compares all eight fields, and the tests call it through EXPECT_TRUE.
bool operator==(const CurrentCodes& a, const CurrentCodes& b) {
    return a.CodicePaghe == b.CodicePaghe &&
           a.CodiceNumericoSecondario == b.CodiceNumericoSecondario &&
           a.CodicePaghe3 == b.CodicePaghe3 && a.CodicePaghe4 == b.CodicePaghe4 &&
           a.CodicePaghe5 == b.CodicePaghe5 && a.CodiceOperaio == b.CodiceOperaio &&
           a.ConversioneRisultato == b.ConversioneRisultato &&
           a.ConversioneRisultatoTot == b.ConversioneRisultatoTot;
}

} // namespace

TEST_F(Lookup, CustomerRulesChooseBetweenBaseAndLayoutCodes) {
    // Customer 100 reads the layout rows for layouts 1 and 2 but the base for layout 0. 6809 reads
    // the base up to layout 1 and 9172 even at layout 2, while 667 and 7995 switch to the layout
    // at layouts 1 and 2.
    struct Case {
        std::int64_t customer;
        int layout;
        CurrentCodes expected;
    } cases[] = {
        {100, 0, base52()},  {100, 1, layout1()},  {100, 2, layout2()}, {6809, 0, base52()},
        {6809, 1, base52()}, {6809, 2, layout2()}, {9172, 2, base52()}, {26500, 1, base52()},
        {667, 0, base52()},  {7995, 2, layout2()}, {667, 1, layout1()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.customer) + " layout " + std::to_string(c.layout));
        CodeLookup lookup(db, c.customer, c.layout);
        EXPECT_TRUE(lookup.LeggiCodiciVariabile(52, 1) == c.expected);
    }
    // layoutTableUsed is true for customers 666, 1095 and 6653 even at layout 0, and for 9172 at
    // layout 3, although 9172 read the base at layout 2. A negative layout for customer 100 gives
    // false.
    EXPECT_TRUE(engine::layoutTableUsed(666, 0));
    EXPECT_TRUE(engine::layoutTableUsed(1095, 0));
    EXPECT_TRUE(engine::layoutTableUsed(6653, 0));
    EXPECT_TRUE(engine::layoutTableUsed(9172, 3));
    EXPECT_FALSE(engine::layoutTableUsed(100, -1));
}

TEST_F(Lookup, NullBaseColumnsAreEmptyAndAMissingVariableIsNamed) {
    CodeLookup lookup(db, 100, 0);
    // Variable 53's null base columns come back as empty texts.
    CurrentCodes c = lookup.LeggiCodiciVariabile(53, 1);
    EXPECT_EQ(c.CodicePaghe, "S1");
    EXPECT_EQ(c.CodiceNumericoSecondario, "");
    EXPECT_EQ(c.CodicePaghe5, "");
    EXPECT_EQ(c.ConversioneRisultatoTot, "");
    try {
        // Variable 77 has no base row, so the lookup must throw UnknownVariableError carrying the
        // number; FAIL ends the test if it does not.
        lookup.LeggiCodiciVariabile(77, 1);
        FAIL();
    } catch (const engine::UnknownVariableError& e) {
        EXPECT_EQ(e.variable(), 77);
        EXPECT_NE(std::string(e.what()).find("77"), std::string::npos);
    }
}

TEST_F(Lookup, ALayoutWithoutARowGivesNoCodes) {
    CodeLookup lookup(db, 100, 1);
    EXPECT_TRUE(lookup.LeggiCodiciVariabile(52, 1) == layout1());
    // Regression guard: variable 53 has no row in layout 1; it must not inherit 52's codes.
    EXPECT_TRUE(lookup.LeggiCodiciVariabile(53, 1) == CurrentCodes{});
    // With 6653 the layout table is used even for layout 0, which has no rows.
    CodeLookup always(db, 6653, 0);
    EXPECT_TRUE(always.LeggiCodiciVariabile(52, 1) == CurrentCodes{});
}

TEST_F(Lookup, CharacteristicReplacesPrimaryAndThirdCode) {
    // The second argument of LeggiCodiciVariabile is matched against the first column of
    // MATRICE_DIPENDENTE_CARATTERISTICA. 10 has characteristics 5 and 6, 11 has only 6 and 12 has
    // none, and override codes exist only for variable 52 in layout 1.
    db.executeScript(R"(
        INSERT INTO CARATTERISTICA VALUES (5, 'Apprendisti'), (6, 'Soci');
        INSERT INTO MATRICE_DIPENDENTE_CARATTERISTICA VALUES (10, 5), (10, 6), (11, 6);
        INSERT INTO MATRICE_TRACCIATO_CARATTERISTICA VALUES (1, 5, 52, ' AP52 '), (1, 6, 52, 'SO52');
    )");
    CodeLookup lookup(db, 100, 1);
    EXPECT_TRUE(lookup.characteristicCodesOn());
    CurrentCodes apprentice = layout1();
    apprentice.CodicePaghe = apprentice.CodicePaghe3 = "AP52"; // first characteristic wins
    // ' AP52 ' is trimmed, and only CodicePaghe and CodicePaghe3 change; the other six codes stay
    // those of layout 1.
    EXPECT_TRUE(lookup.LeggiCodiciVariabile(52, 10) == apprentice);
    CurrentCodes partner = layout1();
    partner.CodicePaghe = partner.CodicePaghe3 = "SO52";
    EXPECT_TRUE(lookup.LeggiCodiciVariabile(52, 11) == partner);
    EXPECT_TRUE(lookup.LeggiCodiciVariabile(52, 12) == layout1());      // no characteristic
    EXPECT_TRUE(lookup.LeggiCodiciVariabile(53, 10) == CurrentCodes{}); // no override row

    // Layout 2 has no characteristic codes: the switch stays off.
    CodeLookup other(db, 100, 2);
    EXPECT_FALSE(other.characteristicCodesOn());
    EXPECT_TRUE(other.LeggiCodiciVariabile(52, 10) == layout2());
}
