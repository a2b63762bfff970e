// What the code editor and the characteristics window read and write: the list
// lines, the codes a variable shows, the layouts, the characteristics with their
// employees and replacement codes, and a replacement code reaching the payroll file.

#include "mapping/CodeEditorQueries.h"

#include "ConversionFixture.h"
#include "db/Database.h"
#include "mapping/CodeOperations.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilvarte;
using mapping::CodeOperationError;
using mapping::CodeTooLongError;

namespace {

// Padding used to rebuild the fixed-width columns of the expected list lines.
std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Each test gets an in-memory database with the attendance schema, CaricaCodici run on it, base
// variables 52 and 53, and layout 3 with a row for each.
class CodeEditorQueries : public ::testing::Test {
protected:
    void SetUp() override {
        shell::createAttendanceSchema(db);
        // Variable 52 fills every base column while 53 leaves them all NULL, so the tests cover
        // both full and empty columns.
        shell::CaricaCodici(db);
        // Values differ per column, so a code in the wrong column shows.
        db.execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, CODICE_PAGHE, "
                   "CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, CODICE_PAGHE4, CODICE_PAGHE5, "
                   "CodiceOperaio, ConversioneRisultato, ConversioneRisultatoTot) VALUES "
                   "(52, ' Ore ordinarie ', '0001', 1, 'ORD', 'O4', 'ACC1', 'OP1', "
                   "'DaOreAOreLul', 'DaOreAOre'), "
                   "(53, 'Straordinario', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        // The description keeps its "°1" ending, which layoutEntries drops when it builds the list
        // text.
        db.execute("INSERT INTO TRACCIATO VALUES (3, 'Paghe ZUCCHETTI°1')");
        addLayoutRow(3, 52, "L1", "L3");
        addLayoutRow(3, 53, "", "S3");
    }

    // Every layout row gets the same fixed description, secondary code '2', codes L4, L5 and LOP
    // and the day conversions; only Codice Paghe and Codice Paghe 3 vary. A layout value can
    // therefore never be mistaken for the base ones ('1', 'O4', 'OP1').
    void addLayoutRow(int layout, int variable, const std::string& code, const std::string& code3) {
        db.execute("INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, "
                   "CodicePaghe, Descrizione, CodiceNumericoSecondario, CodicePaghe3, "
                   "CodicePaghe4, CodicePaghe5, CodiceOperaio, ConversioneRisultatoTot, "
                   "ConversioneRisultato) VALUES (?, ?, ?, 'Nel tracciato', '2', ?, 'L4', 'L5', "
                   "'LOP', 'DaGiorniAOre', 'DaGiorniAOreLul')",
                   {std::int64_t{layout}, std::int64_t{variable}, code, code3});
    }

    // A fresh database for each test, since the fixture is rebuilt per test.
    db::Database db = db::Database::openInMemory();
};

// ------------------------------------------------------------- list lines

TEST_F(CodeEditorQueries, BaseListHeaderAndLinesHaveTheirWidths) {
    // With layout 0, baseList gives a header and then one line per variable, in variable order.
    const auto lines = mapping::baseList(db, 100, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Zelto" + blanks(10) + "Descrizione" + blanks(19) + "Mensile" + blanks(3) +
                            "Continua" + blanks(7) + "LUL" + blanks(7) + "Conversione Ris" +
                            blanks(5) + "Conversione Ris Tot");
    // The columns are 15, 30, 10, 15, 10 and 20 characters wide, and the last column is not
    // padded. The description ' Ore ordinarie ' is trimmed before it is padded.
    EXPECT_EQ(lines[1], "52" + blanks(13) + "Ore ordinarie" + blanks(17) + "0001" + blanks(6) +
                            "1" + blanks(14) + "ORD" + blanks(7) + "DaOreAOreLul" + blanks(8) +
                            "DaOreAOre");
    // Nulls are empty columns; the last column is not filled.
    EXPECT_EQ(lines[2],
              "53" + blanks(13) + "Straordinario" + blanks(17) + blanks(10 + 15 + 10 + 20));
}

// Offset 45 is the Codice Paghe column, after 15 for the variable and 30 for the description.
TEST_F(CodeEditorQueries, BaseListShowsTheCodesInForceUnderTheLayout) {
    // The default installation takes layout 3's codes; 9172 keeps the base codes
    // for layouts 1 and 2 only.
    db.execute("INSERT INTO TRACCIATO VALUES (2, 'Altro°1')");
    addLayoutRow(2, 52, "D1", "D3");
    // Layout 2 has a row for 52 with code D1, so the check for customer 9172 under layout 2 shows
    // the base code winning over that layout row.
    EXPECT_EQ(mapping::baseList(db, 100, 3)[1].substr(45, 10), "L1" + blanks(8));
    EXPECT_EQ(mapping::baseList(db, 9172, 2)[1].substr(45, 10), "0001" + blanks(6));
    EXPECT_EQ(mapping::baseList(db, 9172, 3)[1].substr(45, 10), "L1" + blanks(8));
}

// The layout list uses 10-character columns, apart from a 30-character description. Data rows are
// padded through the last column, while the header ends unpadded at "Cod. Paghe".
TEST_F(CodeEditorQueries, LayoutListAndItsActiveFilter) {
    const std::string header = "Zelto" + blanks(5) + "Descrizione" + blanks(19) + blanks(10) +
                               "Continua" + blanks(2) + "Cod. Paghe";
    const std::string row52 = "52" + blanks(8) + "Nel tracciato" + blanks(17) + "L1" + blanks(8) +
                              "2" + blanks(9) + "L3" + blanks(8) + "L4" + blanks(8) + "L5" +
                              blanks(8) + "LOP" + blanks(7);
    const std::string row53 = "53" + blanks(8) + "Nel tracciato" + blanks(17) + blanks(10) + "2" +
                              blanks(9) + "S3" + blanks(8) + "L4" + blanks(8) + "L5" + blanks(8) +
                              "LOP" + blanks(7);
    // With the filter off, both layout rows show; with it on, only 52 remains, whose layout Codice
    // Paghe is not empty.
    EXPECT_EQ(mapping::layoutList(db, 3, false), (std::vector<std::string>{header, row52, row53}));
    EXPECT_EQ(mapping::layoutList(db, 3, true), (std::vector<std::string>{header, row52}));
    // Layout 4 has no rows, so only the header comes back.
    EXPECT_EQ(mapping::layoutList(db, 4, false), std::vector<std::string>{header});
}

TEST(CodeEditorLines, VariableOfALineAndTheSearch) {
    // variableOfLine reads the first 10 characters, drops every blank and parses the rest; a
    // non-numeric or empty field gives nullopt.
    EXPECT_EQ(mapping::variableOfLine("52        Ore"), 52);
    EXPECT_EQ(mapping::variableOfLine("1 2       x"), 12); // blanks inside are dropped
    EXPECT_EQ(mapping::variableOfLine("Zelto     Descrizione"), std::nullopt);
    EXPECT_EQ(mapping::variableOfLine(""), std::nullopt);
    // Only the first 10 characters count: a longer code is not read back.
    EXPECT_EQ(mapping::variableOfLine("12345678901"), 1234567890);

    struct Case {
        const char* line;
        const char* search;
        bool match;
    };
    // The search is trimmed and must equal the line's leading field exactly. Case matters, "52"
    // does not match "520", and an 11-digit field still matches even though variableOfLine reads
    // only ten digits.
    for (const Case& c :
         {Case{"52             Ore", "52", true}, Case{"52        Ore", " 52 ", true},
          Case{"520       Ore", "52", false}, Case{"Zelto     Des", "zelto", false},
          Case{"Zelto     Des", "Zelto", true}, Case{"12345678901", "12345678901", true}})
        EXPECT_EQ(mapping::lineMatchesSearch(c.line, c.search), c.match)
            << c.line << " / " << c.search;
}

// ------------------------------------------------------------ show variable

TEST_F(CodeEditorQueries, AVariableShowsTheCodesInForce) {
    // Layout 0 gives the base codes of variable 52 as stored, with the description trimmed.
    auto base = mapping::variableInForce(db, 100, 0, 52);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->descrizione, "Ore ordinarie");
    EXPECT_EQ(base->codicePaghe, "0001");
    EXPECT_EQ(base->codiceNumericoSecondario, "1");
    EXPECT_EQ(base->codicePaghe4, "O4");
    EXPECT_EQ(base->conversioneRisultatoTot, "DaOreAOre");

    // Under layout 3 the layout's codes, the description stays the base one.
    for (std::int64_t customer : {100, 667}) {
        // Under layout 3 the codes and conversions come from the layout row for both customers,
        // but the description stays the base one and not "Nel tracciato".
        auto layout = mapping::variableInForce(db, customer, 3, 52);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->descrizione, "Ore ordinarie");
        EXPECT_EQ(layout->codicePaghe, "L1");
        EXPECT_EQ(layout->codiceNumericoSecondario, "2");
        EXPECT_EQ(layout->codicePaghe3, "L3");
        EXPECT_EQ(layout->codiceOperaio, "LOP");
        EXPECT_EQ(layout->conversioneRisultato, "DaGiorniAOreLul");
    }
    // 6809 keeps the base codes under layout 1.
    EXPECT_EQ(mapping::variableInForce(db, 6809, 1, 52)->codicePaghe, "0001");
    // A variable not in the list gives nullopt, not an empty record.
    EXPECT_EQ(mapping::variableInForce(db, 100, 0, 99), std::nullopt);
}

// ---------------------------------------------------------------- layouts

TEST_F(CodeEditorQueries, EveryLayoutIsListedWithoutItsLastTwoCharacters) {
    // Together with layout 3, these are ids 4 to 10 created through the API, and 11 and 12
    // inserted directly.
    for (int id = 4; id <= 10; ++id)
        mapping::createLayout(db, std::to_string(id), "Programma " + std::to_string(id) + "°1");
    db.execute("INSERT INTO TRACCIATO VALUES (11, 'AB'), (12, '  ')");
    const auto layouts = mapping::layoutEntries(db);
    // Of ids 3 to 12, only 12 is left out, for its blank description. Id 11 stays, and because its
    // two-character description loses two characters, its list text is empty.
    ASSERT_EQ(layouts.size(), 9u); // more than six; the empty description is left out
    EXPECT_EQ(layouts[0].id, 3);
    EXPECT_EQ(layouts[0].listText, "Paghe ZUCCHETTI");
    // The entries are in id order, so index 7 holds id 10 and the text without its "°1".
    EXPECT_EQ(layouts[7].listText, "Programma 10");
    EXPECT_EQ(layouts[8].id, 11);
    EXPECT_EQ(layouts[8].listText, "");
}

TEST_F(CodeEditorQueries, CreatingAndDeletingLayouts) {
    // The id text is read for its leading number ("7abc" gives 7), and that number is returned.
    EXPECT_EQ(mapping::createLayout(db, "7abc", "Paghe INAZ°1"), 7); // leading number
    EXPECT_EQ(db.scalarText("SELECT Descrizione FROM TRACCIATO WHERE IDTracciato = 7"),
              "Paghe INAZ°1");
    // Refused cases: an empty id, an id with no leading number, a blank description, and an id
    // that already exists.
    for (auto [id, description] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", "Paghe INAZ°1"}, {"abc", "Paghe INAZ°1"}, {"8", "  "}, {"3", "Doppio°1"}})
        EXPECT_THROW(mapping::createLayout(db, id, description), CodeOperationError) << id;
    // A 41-character description raises the more specific CodeTooLongError.
    EXPECT_THROW(mapping::createLayout(db, "9", std::string(41, 'x')), CodeTooLongError);
    // Only layouts 3 and 7 exist, so none of the refused calls left a row behind.
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM TRACCIATO"), 2);

    // deleteLayout returns the id it removed, and a second delete of the same id throws.
    EXPECT_EQ(mapping::deleteLayout(db, "3"), 3);
    EXPECT_THROW(mapping::deleteLayout(db, "3"), CodeOperationError);
    // The deleted layout's codes stay for a layout of the same number.
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM MATRICE_TRACCIATO_VARIABILE"), 2);
}

TEST_F(CodeEditorQueries, RebuildingTheLayoutCodesLeavesAnEmptyTable) {
    // The returned map, indexed by variable, holds the base codes. The layout-code table is kept
    // but emptied of its two rows, and the layouts themselves stay.
    auto codes = mapping::rebuildLayoutCodes(db);
    EXPECT_TRUE(db.hasTable("MATRICE_TRACCIATO_VARIABILE"));
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM MATRICE_TRACCIATO_VARIABILE"), 0);
    EXPECT_EQ(codes[52].codicePaghe, "0001");
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM TRACCIATO"), 1);
}

// -------------------------------------------------------- characteristics

class Characteristics : public CodeEditorQueries {
protected:
    // Three employees, one surname with a trailing blank, and two characteristics; the number " 2
    // " is stored as 2 once trimmed.
    void SetUp() override {
        CodeEditorQueries::SetUp();
        db.execute("INSERT INTO ANAG_PERSONALI (ID_PERSONA, Cognome, Nome) VALUES "
                   "(10, 'Rossi', 'Mario'), (20, 'Bianchi ', 'Anna'), (30, 'Verdi', 'Luca')");
        mapping::insertCharacteristic(db, "1", "Part-time");
        mapping::insertCharacteristic(db, " 2 ", "Apprendisti");
    }
};

TEST_F(Characteristics, ListsOfTheWindow) {
    EXPECT_EQ(mapping::employeeLines(db).size(), 3u);
    // Index 1 is employee 20, so the list is not sorted by surname. The text joins the trimmed
    // surname and the first name with one space.
    EXPECT_EQ(mapping::employeeLines(db)[1].id, 20);
    EXPECT_EQ(mapping::employeeLines(db)[1].text, "Bianchi Anna");
    const auto characteristics = mapping::characteristicLines(db);
    ASSERT_EQ(characteristics.size(), 2u);
    EXPECT_EQ(characteristics[1].id, 2);
    EXPECT_EQ(characteristics[1].text, "Apprendisti");
    // layoutLines keeps the full description, "°1" included, unlike layoutEntries.
    EXPECT_EQ(mapping::layoutLines(db)[0].text, "Paghe ZUCCHETTI°1");
}

TEST_F(Characteristics, InsertRefusesABadOrTakenNumber) {
    // The number must be digits only, and a number already taken is refused without overwriting
    // the stored description.
    EXPECT_THROW(mapping::insertCharacteristic(db, "", "X"), CodeOperationError);
    EXPECT_THROW(mapping::insertCharacteristic(db, "1a", "X"), CodeOperationError);
    EXPECT_THROW(mapping::insertCharacteristic(db, "2", "Doppione"), CodeOperationError);
    EXPECT_EQ(db.scalarText("SELECT Descrizione FROM CARATTERISTICA WHERE IDCaratteristica = 2"),
              "Apprendisti");
}

TEST_F(Characteristics, AssignmentsAreNeverDoubled) {
    // assignCharacteristic splits the requested employees into those newly assigned and those who
    // already had it. A pair is never stored twice: three rows after four requests.
    auto first = mapping::assignCharacteristic(db, 1, {10, 20});
    EXPECT_EQ(first.assigned, (std::vector<std::int64_t>{10, 20}));
    auto again = mapping::assignCharacteristic(db, 1, {20, 30});
    EXPECT_EQ(again.assigned, std::vector<std::int64_t>{30});
    EXPECT_EQ(again.alreadyAssigned, std::vector<std::int64_t>{20});
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM MATRICE_DIPENDENTE_CARATTERISTICA"), 3);
    EXPECT_EQ(mapping::employeesWith(db, 1), (std::vector<std::int64_t>{10, 20, 30}));

    // An employee with two characteristics shows the first one given.
    mapping::assignCharacteristic(db, 2, {20});
    // An employee with characteristics 1 and 2 shows 1 first. Once 1 is removed, 2 takes its
    // place, and an employee left with none gives nullopt.
    EXPECT_EQ(mapping::firstCharacteristicOf(db, 20), 1);
    // removeCharacteristic returns how many assignments it deleted.
    EXPECT_EQ(mapping::removeCharacteristic(db, 1, {20, 10}), 2u);
    EXPECT_EQ(mapping::firstCharacteristicOf(db, 20), 2);
    EXPECT_EQ(mapping::firstCharacteristicOf(db, 10), std::nullopt);
}

TEST_F(Characteristics, ReplacementCodesOfALayout) {
    // storeReplacementCode works per layout, characteristic and variable: a second store replaces
    // the code, and an empty string is stored as a real code.
    mapping::storeReplacementCode(db, 3, 1, 53, "X1");
    mapping::storeReplacementCode(db, 3, 1, 53, "X2"); // the last code wins, one row
    mapping::storeReplacementCode(db, 3, 2, 53, "");   // an empty code is a code
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM MATRICE_TRACCIATO_CARATTERISTICA"), 2);

    // layoutVariables gives one line per layout row, with the replacement stored for the given
    // characteristic.
    const auto lines = mapping::layoutVariables(db, 3, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].variable, 52);
    // The variable column is 4 wide and each conversion is cut to 10 characters, so
    // "DaGiorniAOreLul" and "DaGiorniAOre" both show as "DaGiorniAO".
    EXPECT_EQ(lines[0].text, "52  Nel tracciato" + blanks(17) + "L1" + blanks(8) + "2" + blanks(9) +
                                 "L3" + blanks(8) + "L4" + blanks(8) + "L5" + blanks(8) + "LOP" +
                                 blanks(7) + "DaGiorniAO" + "DaGiorniAO");
    // No stored replacement is nullopt, told apart from the empty code stored for characteristic
    // 2.
    EXPECT_EQ(lines[0].replacement, std::nullopt);
    EXPECT_EQ(lines[1].replacement, "X2");
    EXPECT_EQ(mapping::layoutVariables(db, 3, 2)[1].replacement, "");
    // Without a characteristic, no replacement is shown even where one is stored.
    EXPECT_EQ(mapping::layoutVariables(db, 3, std::nullopt)[1].replacement, std::nullopt);

    // deleteReplacementCode reports whether a row was removed, so the repeated call returns false.
    EXPECT_TRUE(mapping::deleteReplacementCode(db, 3, 1, 53));
    EXPECT_FALSE(mapping::deleteReplacementCode(db, 3, 1, 53));
    EXPECT_EQ(db.scalarInteger("SELECT count(*) FROM MATRICE_TRACCIATO_CARATTERISTICA"), 1);
}

// ------------------------------------------------------ whole conversion

// A layout named like the program, aligned with the base codes; employee 1 has
// characteristic 1, whose replacement code for variable 52 is "75". Rossi's rows
// carry "75" as Codice Paghe 1 and 3, Bianchi's the layout's codes.
TEST(CharacteristicCode, ReachesTheTeamSystemFile) {
    test::ConversionFixture f;
    f.setCompany({"12", "", false, "01234567890", "SPE", "TCK"});
    f.addVariable(52, "Ordinarie", "", "ORD"); // only Codice Paghe 3: daily records
    mapping::createLayout(f.db(), "3", "Paghe Team System Lyra°1");
    // Aligning copies the base codes into layout 3, which is where Bianchi's "ORD" comes from.
    mapping::alignLayoutFromBase(f.db(), 3);
    mapping::insertCharacteristic(f.db(), "1", "Part-time");
    // Only employee 1 (Rossi) gets characteristic 1, so only Rossi's rows use the replacement.
    mapping::assignCharacteristic(f.db(), 1, {1});
    mapping::storeReplacementCode(f.db(), 3, 1, 52, "75");

    auto line = [](int badge, int id, const std::string& meccano, const std::string& name,
                   const std::string& date, const std::string& result) {
        test::ResultLine l;
        l.badge = badge;
        l.idPersona = id;
        l.codiceMeccano = meccano;
        l.nominativo = name;
        l.variable = 52;
        l.date = date;
        l.risultato = result;
        return l;
    };
    // Rossi's payroll code has nine digits and keeps its last seven, 3456789; Bianchi's 42 is
    // zero-filled to 0000042.
    auto input =
        f.writeResults("RIS_G.TXT", {line(1, 1, "123456789", "Rossi Mario", "20240401", "008:30"),
                                     line(2, 2, "42", "Bianchi Anna", "20240430", "007:00")});
    auto run = f.convert("Paghe Team System Lyra", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The daily record writes the replacement left-aligned ("75  "), while the monthly record
    // zero-fills it to "0075"; 8 h 30 is 00850 in both.
    const std::string head = "0012" // company "12" zero-filled
                             "00";  // no branch
    // Bianchi first (the list is by name): the layout's daily code. Rossi: the
    // replacement as daily code, and as monthly item (8.5 hours) since it also
    // stands for Codice Paghe 1.
    EXPECT_EQ(f.output("Ore.txt"), head + "0000042" + "240430" + "ORD " + "00700" + "\r\n" + //
                                       head + "3456789" + "240401" + "75  " + "00850" + "\r\n" +
                                       head + "3456789" + "240432" + "0075" + "00850" + "\r\n");
}

} // namespace
