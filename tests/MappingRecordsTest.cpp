/*
 * Tests the record classes that store layouts, layout code sets, the variable list,
 * characteristics, employee assignments and characteristic overrides, each test on a fresh
 * in-memory database. The fixture builds the tables, then reads results back with its own SQL
 * helpers. That way each record method is checked against what the tables really hold, not against
 * the record's own find methods. Key tests set two text-to-number rules apart: TRACCIATOC's layout
 * key takes a leading number rounded half to even, while every other key accepts only a whole
 * number and keeps its old value on failure. Update tests set the code-set update that throws
 * against the one that returns a flag.
 */
#include "mapping/MappingRecords.h"
#include "db/Database.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace quilvarte;
using db::Database;
using db::DatabaseError;
using mapping::CARATTERISTICAC;
using mapping::KeyConversionError;
using mapping::LISTA_VARIABILIC;
using mapping::MATRICE_DIPE_CARATC;
using mapping::MATRICE_TRACCIATO_CARATC;
using mapping::MATRICE_TRACCIATO_VARIABILEC;
using mapping::TRACCIATOC;

namespace {

// gtest builds a new fixture for each TEST_F, so every test starts with empty tables in its own
// in-memory database.
class MappingRecords : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& def :
             {shell::tracciatoTable(), shell::matriceTracciatoVariabileTable(),
              shell::caratteristicaTable(), shell::matriceDipendenteCaratteristicaTable(),
              shell::matriceTracciatoCaratteristicaTable()})
            db.createTable(def);
        db.executeScript("CREATE TABLE LISTA_VARIABILI (VARIABILE INTEGER PRIMARY KEY, "
                         "Descrizione TEXT, AGGIORNA_STATISTICA INTEGER)");
        // The fields are added to the table created just above, so the two steps must stay in this
        // order; the variable-list test's insert fills CODICE_PAGHE and the other columns this
        // loop supplies.
        for (const auto& field : shell::listaVariabiliAddedFields())
            db.addField("LISTA_VARIABILI", field);
    }

    /// The texts of the first row of a query, or nothing when it has no row.
    std::optional<std::vector<std::string>> firstRow(std::string_view sql,
                                                     const db::Values& values = {}) const {
        auto q = db.query(sql, values);
        // A false step() means no row, so nullopt tells a missing row apart from a row whose texts
        // are empty.
        if (!q.step())
            return std::nullopt;
        std::vector<std::string> texts;
        // Every column is read through text(), so callers compare strings only, whatever the
        // stored type.
        for (int i = 0; i < q.columnCount(); ++i)
            texts.push_back(q.text(i));
        return texts;
    }

    std::int64_t count(std::string_view table) const {
        // COUNT(*) always yields one row, 0 for an empty table, so the optional holds a value; the
        // name is quoted because it is concatenated into the SQL.
        return *db.scalarInteger("SELECT COUNT(*) FROM " + db::quoteIdentifier(table));
    }

    /// The stored code set of (layout, variable), columns in a fixed order.
    std::optional<std::vector<std::string>> layoutRow(std::int64_t layout,
                                                      std::int64_t variable) const {
        // The column order is the one kOvertimeRow uses, so a stored code set can be compared with
        // it in one check; layout and variable are bound as parameters.
        return firstRow("SELECT CodicePaghe, Descrizione, CodiceNumericoSecondario, CodicePaghe3, "
                        "CodicePaghe4, CodicePaghe5, CodiceOperaio, ConversioneRisultatoTot, "
                        "ConversioneRisultato FROM MATRICE_TRACCIATO_VARIABILE "
                        "WHERE IDTracciato = ? AND IDVariabile = ?",
                        {layout, variable});
    }

    using OverrideKey = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    /// Every replacement code by (layout, characteristic, variable).
    std::map<OverrideKey, std::string> overrides() const {
        std::map<OverrideKey, std::string> all;
        auto q = db.query("SELECT IDTracciato, IDCaratteristica, IDVariabile, CodicePaghe "
                          "FROM MATRICE_TRACCIATO_CARATTERISTICA");
        // The table refuses a second row with the same triple (see the last test), so each stored
        // row gives one map entry and no entry overwrites another.
        while (q.step())
            all[{q.integer(0), q.integer(1), q.integer(2)}] = q.text(3);
        return all;
    }

    // One private in-memory database per fixture instance, dropped when the test ends.
    Database db = Database::openInMemory();
};

// Every column holds a value of its own, so a value stored in the wrong column shows.
MATRICE_TRACCIATO_VARIABILEC overtimeCodes(std::int32_t layout, std::int32_t variable) {
    MATRICE_TRACCIATO_VARIABILEC r;
    r.IDTracciato = layout;
    r.IDVariabile = variable;
    r.CodicePaghe = "0150";
    r.Descrizione = "Straordinario";
    // The leading zeros of "007" let the storage test see that the secondary code is kept as text.
    r.CodiceNumericoSecondario = "007";
    r.CodicePaghe3 = "L15";
    r.CodicePaghe4 = "L15B";
    r.CodicePaghe5 = "ACC15";
    r.CodiceOperaio = "OP15";
    r.ConversioneRisultatoTot = "DaOreAOre";
    r.ConversioneRisultato = "DaOreAOreLul";
    return r;
}

// The expected layoutRow for any overtimeCodes row; tests that must leave a row untouched compare
// with it.
const std::vector<std::string> kOvertimeRow = {
    "0150", "Straordinario", "007", "L15", "L15B", "ACC15", "OP15", "DaOreAOre", "DaOreAOreLul"};

} // namespace

// ------------------------------------------------------------------ layouts

TEST_F(MappingRecords, LayoutIsInsertedFoundAndDeleted) {
    // The key 70000 is beyond 16 bits, and the descriptions hold quotes and a degree sign, so the
    // round trip checks key width and unchanged text together.
    TRACCIATOC zucchetti{.IDTracciato = 3, .Descrizione = "Paghe Zucchetti°1"};
    TRACCIATOC other{.IDTracciato = 70000, .Descrizione = "Paghe dell'Orto 'nuovo'°1"};
    // InserisciSql returns the number of rows written, 1 for a new key.
    EXPECT_EQ(zucchetti.TRACCIATOInserisciSql(db), 1);
    EXPECT_EQ(other.TRACCIATOInserisciSql(db), 1);
    // typeof shows the key is stored as an integer, not as its text.
    EXPECT_EQ(db.scalarText("SELECT typeof(IDTracciato) FROM TRACCIATO WHERE IDTracciato = 3"),
              "integer");

    std::map<std::int64_t, std::string> found;
    // Rows go into a map because the order of TrovaSql0 is not asserted.
    for (auto q = TRACCIATOC::TRACCIATOTrovaSql0(db); q.step();)
        found[q.integer("IDTracciato")] = q.text("Descrizione");
    EXPECT_EQ(found, (std::map<std::int64_t, std::string>{{3, "Paghe Zucchetti°1"},
                                                          {70000, "Paghe dell'Orto 'nuovo'°1"}}));

    // A second delete of the same key finds nothing and returns 0 instead of throwing.
    EXPECT_EQ(zucchetti.TRACCIATOEliminaSql1(db), 1);
    EXPECT_EQ(zucchetti.TRACCIATOEliminaSql1(db), 0);
    // Only layout 70000 is left, and exactly one row of it.
    auto rest = TRACCIATOC::TRACCIATOTrovaSql0(db);
    ASSERT_TRUE(rest.step());
    EXPECT_EQ(rest.integer("IDTracciato"), 70000);
    EXPECT_FALSE(rest.step());
}

TEST_F(MappingRecords, DeletingALayoutKeepsItsCodeRows) {
    TRACCIATOC layout{.IDTracciato = 2, .Descrizione = "Paghe SPL°1"};
    layout.TRACCIATOInserisciSql(db);
    overtimeCodes(2, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    MATRICE_TRACCIATO_CARATC{
        .IDTracciato = 2, .IDCaratteristica = 4, .IDVariabile = 15, .CodicePaghe = "0151"}
        .MATRICE_TRACCIATO_CARATTERISTICAInserisciSql(db);

    // Deleting the layout removes only its TRACCIATO row: its code set and its override stay, so
    // nothing cascades from TRACCIATO.
    layout.TRACCIATOEliminaSql1(db);
    EXPECT_EQ(count("TRACCIATO"), 0);
    EXPECT_EQ(layoutRow(2, 15), kOvertimeRow);
    EXPECT_EQ(count("MATRICE_TRACCIATO_CARATTERISTICA"), 1);
}

TEST_F(MappingRecords, DuplicateLayoutIsRefusedAndTheFirstStays) {
    TRACCIATOC first{.IDTracciato = 1, .Descrizione = "Paghe OSRA°1"};
    first.TRACCIATOInserisciSql(db);
    TRACCIATOC again{.IDTracciato = 1, .Descrizione = "Paghe SCT°1"};
    // The key refuses the second insert with DatabaseError, and the first description is kept.
    EXPECT_THROW(again.TRACCIATOInserisciSql(db), DatabaseError);
    EXPECT_EQ(firstRow("SELECT Descrizione FROM TRACCIATO"),
              (std::vector<std::string>{"Paghe OSRA°1"}));
    EXPECT_EQ(count("TRACCIATO"), 1);
}

// Half to even: "2.5" lies between 2 and 3 and goes to the even 2, while "3.5" goes to 4; text
// with no leading digits, as "abc", gives 0.
TEST(MappingLayoutKey, TakesTheLeadingNumberRoundedHalfToEven) {
    struct Case {
        std::string_view text;
        std::int32_t key;
        std::string_view shown;
    };
    const Case cases[] = {
        {"12abc", 12, "12"},
        {"", 0, "0"},
        {"7", 7, "7"},
        {"2.5", 2, "2"},
        {"3.5", 4, "4"},
        {"abc", 0, "0"},
        {" 42", 42, "42"},
        {"-3", -3, "-3"},
        {"70000", 70000, "70000"},
        {"2147483647", 2147483647, "2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The key starts at 99, so each case shows the setter overwrites it, even when the result
        // is 0.
        TRACCIATOC layout;
        layout.IDTracciato = 99;
        layout.setIDTracciatoText(c.text);
        EXPECT_EQ(layout.IDTracciato, c.key);
        // IDTracciatoText shows the stored number, not the input: "12abc" reads back "12" and "
        // 42" reads back "42".
        EXPECT_EQ(layout.IDTracciatoText(), c.shown);
    }
}

// "2147483647.5" is refused although its whole part fits: rounded half to even it becomes
// 2147483648, one past the int32 maximum.
TEST(MappingLayoutKey, RefusesANumberBeyondThirtyTwoBits) {
    for (std::string_view text :
         {"2147483648", "2147483647.5", "-2147483649", "99999999999999999999999999999"}) {
        SCOPED_TRACE(text);
        TRACCIATOC layout;
        layout.IDTracciato = 5;
        try {
            layout.setIDTracciatoText(text);
            // Reaching this line means no exception was thrown; ADD_FAILURE lets the loop go on to
            // the check below and to the other cases.
            ADD_FAILURE() << "no error";
        } catch (const KeyConversionError& e) {
            EXPECT_EQ(e.property(), "IDTracciato");
            EXPECT_EQ(e.text(), text);
        }
        // A refused text leaves the earlier key of 5 in place.
        EXPECT_EQ(layout.IDTracciato, 5);
    }
}

// --------------------------------------------------- keys that must be numbers

TEST(MappingKeys, TextKeysOtherThanTheLayoutsRequireAWholeNumber) {
    // The three records outlive the loop, and the lambdas capture them by reference, so each key's
    // set and get act on the same object.
    LISTA_VARIABILIC variable;
    MATRICE_TRACCIATO_VARIABILEC codes;
    CARATTERISTICAC characteristic;
    struct Key {
        std::string_view property;
        std::function<void(std::string_view)> set;
        std::function<std::string()> get;
    };
    const Key keys[] = {
        {"VARIABILE", [&](auto t) { variable.setVARIABILEText(t); },
         [&] { return variable.VARIABILEText(); }},
        {"IDTracciato", [&](auto t) { codes.setIDTracciatoText(t); },
         [&] { return codes.IDTracciatoText(); }},
        {"IDVariabile", [&](auto t) { codes.setIDVariabileText(t); },
         [&] { return codes.IDVariabileText(); }},
        {"IDCaratteristica", [&](auto t) { characteristic.setIDCaratteristicaText(t); },
         [&] { return characteristic.IDCaratteristicaText(); }},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.property);
        // Setting "5" first gives a known value that each refused text must leave in place.
        key.set("5");
        EXPECT_EQ(key.get(), "5");
        // Unlike the layout key, these keys refuse trailing letters ("12abc"), fractions ("2.5"),
        // empty or blank text, and values past the int32 maximum.
        for (std::string_view bad : {"", "abc", "12abc", "2.5", " ", "2147483648"}) {
            SCOPED_TRACE(bad);
            try {
                key.set(bad);
                ADD_FAILURE() << "no error";
            } catch (const KeyConversionError& e) {
                EXPECT_EQ(e.property(), key.property);
                EXPECT_EQ(e.text(), bad);
            }
            EXPECT_EQ(key.get(), "5"); // the old key stays
        }
        // Surrounding spaces and a leading sign are accepted, and the shown text is the bare
        // number: " 70000 " reads back "70000" and "+8" reads back "8".
        for (auto [good, shown] : {std::pair{"42", "42"}, std::pair{" 70000 ", "70000"},
                                   std::pair{"-1", "-1"}, std::pair{"+8", "8"}}) {
            SCOPED_TRACE(good);
            key.set(good);
            EXPECT_EQ(key.get(), shown);
        }
    }
}

TEST(MappingKeys, ConversionErrorSaysWhichKeyAndWhichText) {
    MATRICE_TRACCIATO_VARIABILEC codes;
    try {
        codes.setIDVariabileText("abc");
        FAIL() << "no error";
    } catch (const KeyConversionError& e) {
        // what() joins the property name, the quoted input and a reason; a non-number and an
        // out-of-range number get different reasons.
        EXPECT_STREQ(e.what(), "IDVariabile: \"abc\" non è un numero");
    }
    CARATTERISTICAC characteristic;
    try {
        characteristic.setIDCaratteristicaText("99999999999");
        FAIL() << "no error";
    } catch (const KeyConversionError& e) {
        EXPECT_STREQ(
            e.what(),
            "IDCaratteristica: \"99999999999\" è fuori dall'intervallo dei numeri ammessi");
    }
}

// ------------------------------------------------------- layout code sets

TEST_F(MappingRecords, LayoutCodeSetIsStoredColumnByColumn) {
    EXPECT_EQ(overtimeCodes(2, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db), 1);
    EXPECT_EQ(layoutRow(2, 15), kOvertimeRow);
    // The secondary code is text in a layout: its leading zeros stay.
    EXPECT_EQ(db.scalarText("SELECT typeof(CodiceNumericoSecondario) FROM "
                            "MATRICE_TRACCIATO_VARIABILE"),
              "text");

    // Only the two key fields are set; TrovaSql2 selects by both, and the final step() returning
    // false shows exactly one row matched.
    MATRICE_TRACCIATO_VARIABILEC key;
    key.IDTracciato = 2;
    key.IDVariabile = 15;
    auto q = key.MATRICE_TRACCIATO_VARIABILETrovaSql2(db);
    ASSERT_TRUE(q.step());
    // fromRow builds a whole record, keys included, from the row the query stands on.
    auto found = MATRICE_TRACCIATO_VARIABILEC::fromRow(q);
    EXPECT_EQ(found.IDTracciato, 2);
    EXPECT_EQ(found.IDVariabile, 15);
    EXPECT_EQ(found.CodicePaghe, "0150");
    EXPECT_EQ(found.Descrizione, "Straordinario");
    EXPECT_EQ(found.CodiceNumericoSecondario, "007");
    EXPECT_EQ(found.CodicePaghe3, "L15");
    EXPECT_EQ(found.CodicePaghe4, "L15B");
    EXPECT_EQ(found.CodicePaghe5, "ACC15");
    EXPECT_EQ(found.CodiceOperaio, "OP15");
    EXPECT_EQ(found.ConversioneRisultatoTot, "DaOreAOre");
    EXPECT_EQ(found.ConversioneRisultato, "DaOreAOreLul");
    EXPECT_FALSE(q.step());
}

TEST_F(MappingRecords, LayoutRowsAreFoundByLayoutAndByVariable) {
    overtimeCodes(2, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    overtimeCodes(2, 16).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    overtimeCodes(3, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);

    // Only the layout is set; TrovaSql1 filters by layout alone, so (2,15) and (2,16) come back
    // but (3,15) does not.
    MATRICE_TRACCIATO_VARIABILEC key;
    key.setIDTracciatoText("2");
    std::vector<std::int64_t> variables;
    for (auto q = key.MATRICE_TRACCIATO_VARIABILETrovaSql1(db); q.step();)
        variables.push_back(q.integer("IDVariabile"));
    // Sorted because the row order of TrovaSql1 is not asserted.
    std::sort(variables.begin(), variables.end());
    EXPECT_EQ(variables, (std::vector<std::int64_t>{15, 16}));

    // The layout is still 2 from above; no stored row has both layout 2 and variable 17.
    key.setIDVariabileText("17");
    EXPECT_FALSE(key.MATRICE_TRACCIATO_VARIABILETrovaSql2(db).step());
}

TEST_F(MappingRecords, LayoutCodeSetIsUpdatedOnlyForItsLayoutAndVariable) {
    overtimeCodes(2, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    overtimeCodes(2, 16).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    overtimeCodes(3, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);

    // Every non-key column gets a new value, so the check below shows ModificaSql writes each one.
    MATRICE_TRACCIATO_VARIABILEC change;
    change.IDTracciato = 2;
    change.IDVariabile = 15;
    change.CodicePaghe = "0900";
    change.Descrizione = "Straordinario festivo";
    change.CodiceNumericoSecondario = "1";
    change.CodicePaghe3 = "F90";
    change.CodicePaghe4 = "F90B";
    change.CodicePaghe5 = "ACC90";
    change.CodiceOperaio = "OP90";
    change.ConversioneRisultatoTot = "DaGiorniAOre";
    change.ConversioneRisultato = "DaMinutiAOreLul";
    EXPECT_EQ(change.MATRICE_TRACCIATO_VARIABILEModificaSql(db), 1);

    EXPECT_EQ(layoutRow(2, 15),
              (std::vector<std::string>{"0900", "Straordinario festivo", "1", "F90", "F90B",
                                        "ACC90", "OP90", "DaGiorniAOre", "DaMinutiAOreLul"}));
    // Rows that share only the layout or only the variable keep their values, so the update
    // matches on both keys.
    EXPECT_EQ(layoutRow(2, 16), kOvertimeRow);
    EXPECT_EQ(layoutRow(3, 15), kOvertimeRow);
}

TEST_F(MappingRecords, QuotesInDescriptionsAndCodesAreStoredIntact) {
    auto codes = overtimeCodes(2, 15);
    codes.Descrizione = "Ore dell'ufficio 'notte'";
    codes.CodicePaghe = "A'1";
    codes.CodiceOperaio = "'";
    EXPECT_EQ(codes.MATRICE_TRACCIATO_VARIABILEInserisciSql(db), 1);
    auto stored = layoutRow(2, 15);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[0], "A'1");
    EXPECT_EQ((*stored)[1], "Ore dell'ufficio 'notte'");
    EXPECT_EQ((*stored)[6], "'");

    codes.Descrizione = "Festivita' soppresse";
    // "B''2" comes back with both quotes, so codes are stored as given, with quotes neither
    // doubled nor collapsed.
    codes.CodicePaghe = "B''2";
    EXPECT_EQ(codes.MATRICE_TRACCIATO_VARIABILEModificaSql(db), 1);
    stored = layoutRow(2, 15);
    EXPECT_EQ((*stored)[0], "B''2");
    EXPECT_EQ((*stored)[1], "Festivita' soppresse");

    codes.Descrizione = "Banca ore dell'anno";
    codes.CodicePaghe = "C'3";
    // ModificaSql2 reports the outcome as a bool, not as a row count.
    EXPECT_TRUE(codes.MATRICE_TRACCIATO_VARIABILEModificaSql2(db));
    stored = layoutRow(2, 15);
    EXPECT_EQ((*stored)[0], "C'3");
    EXPECT_EQ((*stored)[1], "Banca ore dell'anno");
}

TEST_F(MappingRecords, UpdatingAMissingLayoutRowChangesNothing) {
    overtimeCodes(2, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    auto missing = overtimeCodes(2, 99);
    missing.CodicePaghe = "9999";
    // No row has (2,99): ModificaSql returns 0 while ModificaSql2 still returns true, so its flag
    // means no error, not that a row changed.
    EXPECT_EQ(missing.MATRICE_TRACCIATO_VARIABILEModificaSql(db), 0);
    EXPECT_TRUE(missing.MATRICE_TRACCIATO_VARIABILEModificaSql2(db));
    auto layoutZero = overtimeCodes(0, 15);
    layoutZero.CodicePaghe = "9999";
    EXPECT_EQ(layoutZero.MATRICE_TRACCIATO_VARIABILEModificaSql(db), 0);

    EXPECT_EQ(count("MATRICE_TRACCIATO_VARIABILE"), 1);
    EXPECT_EQ(layoutRow(2, 15), kOvertimeRow);
}

TEST_F(MappingRecords, EditorSaveSwallowsARefusedUpdateWhileTheOtherUpdateRaisesIt) {
    overtimeCodes(2, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    // The trigger aborts every update of this table, so both update methods meet a database error
    // on an existing row.
    db.executeScript("CREATE TRIGGER blocca BEFORE UPDATE ON MATRICE_TRACCIATO_VARIABILE "
                     "BEGIN SELECT RAISE(ABORT, 'modifica bloccata'); END");
    auto change = overtimeCodes(2, 15);
    change.CodicePaghe = "0900";

    EXPECT_THROW(change.MATRICE_TRACCIATO_VARIABILEModificaSql(db), DatabaseError);
    bool accepted = true;
    // ModificaSql2 catches the failure and returns false; accepted starts true so that the false
    // surely comes from the call.
    EXPECT_NO_THROW(accepted = change.MATRICE_TRACCIATO_VARIABILEModificaSql2(db));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(layoutRow(2, 15), kOvertimeRow);

    // A missing table gives the same split: ModificaSql throws while ModificaSql2 returns false.
    db.dropTable("MATRICE_TRACCIATO_VARIABILE");
    EXPECT_THROW(change.MATRICE_TRACCIATO_VARIABILEModificaSql(db), DatabaseError);
    EXPECT_FALSE(change.MATRICE_TRACCIATO_VARIABILEModificaSql2(db));
}

TEST_F(MappingRecords, DuplicateLayoutCodeSetIsRefused) {
    overtimeCodes(2, 15).MATRICE_TRACCIATO_VARIABILEInserisciSql(db);
    auto again = overtimeCodes(2, 15);
    again.CodicePaghe = "0900";
    // The (layout, variable) pair is unique, so a second insert throws and the first code set
    // stays.
    EXPECT_THROW(again.MATRICE_TRACCIATO_VARIABILEInserisciSql(db), DatabaseError);
    EXPECT_EQ(layoutRow(2, 15), kOvertimeRow);
}

TEST_F(MappingRecords, LayoutRowIsReadTrimmedWithNullsAsEmptyText) {
    // Raw SQL lets the stored text carry padding and an explicit NULL.
    db.execute("INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, CodicePaghe, "
               "Descrizione, CodicePaghe3) VALUES (4, 20, ' 0200  ', '  Ferie ', NULL)");
    MATRICE_TRACCIATO_VARIABILEC key;
    key.IDTracciato = 4;
    key.IDVariabile = 20;
    auto q = key.MATRICE_TRACCIATO_VARIABILETrovaSql2(db);
    ASSERT_TRUE(q.step());
    // fromRow trims surrounding spaces and gives empty text for NULL, both for the NULL written
    // explicitly (CodicePaghe3) and for columns left out of the insert.
    auto found = MATRICE_TRACCIATO_VARIABILEC::fromRow(q);
    EXPECT_EQ(found.CodicePaghe, "0200");
    EXPECT_EQ(found.Descrizione, "Ferie");
    EXPECT_EQ(found.CodicePaghe3, "");
    EXPECT_EQ(found.ConversioneRisultato, "");
    EXPECT_EQ(found.CodiceNumericoSecondario, "");
}

// --------------------------------------------------------- variable list

TEST_F(MappingRecords, VariablesAreFoundAndReadBack) {
    // Here CODICE_NUMERICO_SECONDARIO is written as the number 2 and read into an integer field,
    // unlike the text column of the layout table; Descrizione and CODICE_PAGHE4 carry padding for
    // fromRow to trim.
    db.execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, AGGIORNA_STATISTICA, "
               "CODICE_PAGHE, CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, CODICE_PAGHE4, "
               "CODICE_PAGHE5, CodiceOperaio) VALUES (15, ' Straordinario ', 1, '0150', 2, "
               "'L15', 'L15B ', 'ACC', 'OP15')");
    // Row 16 holds only its key, to show how fromRow fills the other fields.
    db.execute("INSERT INTO LISTA_VARIABILI (VARIABILE) VALUES (16)");

    std::vector<std::int64_t> all;
    for (auto q = LISTA_VARIABILIC::LISTA_VARIABILITrovaSql0(db); q.step();)
        all.push_back(q.integer("VARIABILE"));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::int64_t>{15, 16}));

    LISTA_VARIABILIC key;
    key.setVARIABILEText("15");
    auto q = key.LISTA_VARIABILITrovaSql1(db);
    ASSERT_TRUE(q.step());
    auto v = LISTA_VARIABILIC::fromRow(q);
    EXPECT_EQ(v.VARIABILE, 15);
    EXPECT_EQ(v.VARIABILEText(), "15");
    EXPECT_EQ(v.Descrizione, "Straordinario");
    EXPECT_EQ(v.AGGIORNA_STATISTICA, 1);
    EXPECT_EQ(v.CODICE_NUMERICO_SECONDARIO, 2);
    EXPECT_EQ(v.CODICE_PAGHE, "0150");
    EXPECT_EQ(v.CODICE_PAGHE3, "L15");
    EXPECT_EQ(v.CODICE_PAGHE4, "L15B");
    EXPECT_EQ(v.CODICE_PAGHE5, "ACC");
    EXPECT_EQ(v.CodiceOperaio, "OP15");
    EXPECT_FALSE(q.step());

    // The key can also be set directly; TrovaSql1 selects by VARIABILE alone.
    key.VARIABILE = 16;
    auto empty = key.LISTA_VARIABILITrovaSql1(db);
    ASSERT_TRUE(empty.step());
    auto blank = LISTA_VARIABILIC::fromRow(empty);
    EXPECT_EQ(blank.VARIABILE, 16);
    EXPECT_EQ(blank.Descrizione, "");
    // NULL numeric columns read as 0, and NULL text columns read as empty text.
    EXPECT_EQ(blank.AGGIORNA_STATISTICA, 0);
    EXPECT_EQ(blank.CODICE_NUMERICO_SECONDARIO, 0);
    EXPECT_EQ(blank.CODICE_PAGHE, "");
    EXPECT_EQ(blank.CODICE_PAGHE5, "");
    EXPECT_EQ(blank.CodiceOperaio, "");

    key.VARIABILE = 99;
    EXPECT_FALSE(key.LISTA_VARIABILITrovaSql1(db).step());
}

// ------------------------------------------------------- characteristics

TEST_F(MappingRecords, CharacteristicIsInsertedAndFound) {
    CARATTERISTICAC building;
    // The key is set through the strict text setter here and by designated initialiser below; both
    // are stored as integers.
    building.setIDCaratteristicaText("4");
    building.Descrizione = "Contratto dell'edilizia";
    EXPECT_EQ(building.CARATTERISTICAInserisciSql(db), 1);
    CARATTERISTICAC partTime{.IDCaratteristica = 70000, .Descrizione = "Part-time"};
    EXPECT_EQ(partTime.CARATTERISTICAInserisciSql(db), 1);

    std::map<std::int64_t, std::string> found;
    for (auto q = CARATTERISTICAC::CARATTERISTICATrovaSql0(db); q.step();)
        found[q.integer("IDCaratteristica")] = q.text("Descrizione");
    EXPECT_EQ(found, (std::map<std::int64_t, std::string>{{4, "Contratto dell'edilizia"},
                                                          {70000, "Part-time"}}));

    CARATTERISTICAC again{.IDCaratteristica = 4, .Descrizione = "Altro"};
    // A repeated characteristic key throws, and the count stays at the two rows already stored.
    EXPECT_THROW(again.CARATTERISTICAInserisciSql(db), DatabaseError);
    EXPECT_EQ(count("CARATTERISTICA"), 2);
}

TEST_F(MappingRecords, EmployeeCharacteristicsAreAssignedFoundAndRemoved) {
    // A person identifier beyond 16 bits is an ordinary employee.
    for (auto [employee, characteristic] :
         {std::pair{100000, 4}, std::pair{100000, 2}, std::pair{7, 4}})
        EXPECT_EQ((MATRICE_DIPE_CARATC{.IDDipendente = employee, .IDCaratteristica = characteristic}
                       .MATRICE_DIPENDENTE_CARATTERISTICAInserisciSql(db)),
                  1);

    auto characteristicsOf = [&](std::int32_t employee) {
        std::vector<std::int64_t> ids;
        // Only the employee is set; TrovaSql1 selects by employee, and its result is not sorted,
        // so the checks below rely on the order of insertion.
        MATRICE_DIPE_CARATC key{.IDDipendente = employee};
        for (auto q = key.MATRICE_DIPENDENTE_CARATTERISTICATrovaSql1(db); q.step();)
            ids.push_back(q.integer("IDCaratteristica"));
        return ids;
    };
    // The first row is the characteristic the conversion uses: assignment order.
    EXPECT_EQ(characteristicsOf(100000), (std::vector<std::int64_t>{4, 2}));
    EXPECT_EQ(characteristicsOf(7), (std::vector<std::int64_t>{4}));

    std::vector<std::int64_t> employees;
    MATRICE_DIPE_CARATC byCharacteristic{.IDCaratteristica = 4};
    // TrovaSqlIDCara selects by characteristic only; the result is sorted because its order is not
    // asserted.
    for (auto q = byCharacteristic.MATRICE_DIPENDENTE_CARATTERISTICATrovaSqlIDCara(db); q.step();)
        employees.push_back(q.integer("IDDipendente"));
    std::sort(employees.begin(), employees.end());
    EXPECT_EQ(employees, (std::vector<std::int64_t>{7, 100000}));

    MATRICE_DIPE_CARATC assignment{.IDDipendente = 100000, .IDCaratteristica = 4};
    // EliminaSql2 removes one (employee, characteristic) pair: employee 100000 keeps 2 and
    // employee 7 keeps 4.
    EXPECT_EQ(assignment.MATRICE_DIPENDENTE_CARATTERISTICAEliminaSql2(db), 1);
    EXPECT_EQ(characteristicsOf(100000), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(characteristicsOf(7), (std::vector<std::int64_t>{4}));
}

// ------------------------------------------------ characteristic overrides

TEST_F(MappingRecords, OverrideUpdateAndDeleteTouchOnlyTheirOwnRow) {
    // Each of the other three triples differs from (1,4,15) in just one part, so an update or
    // delete that ignored any key part would change one of them.
    const std::map<OverrideKey, std::string> initial = {
        {{1, 4, 15}, "0150"}, {{1, 4, 16}, "0160"}, {{1, 5, 15}, "0151"}, {{2, 4, 15}, "0152"}};
    for (const auto& [key, code] : initial) {
        // The map's int64 key parts are narrowed to the record's int32 fields; every value here is
        // small.
        MATRICE_TRACCIATO_CARATC r{.IDTracciato = static_cast<std::int32_t>(std::get<0>(key)),
                                   .IDCaratteristica = static_cast<std::int32_t>(std::get<1>(key)),
                                   .IDVariabile = static_cast<std::int32_t>(std::get<2>(key)),
                                   .CodicePaghe = code};
        EXPECT_EQ(r.MATRICE_TRACCIATO_CARATTERISTICAInserisciSql(db), 1);
    }
    EXPECT_EQ(overrides(), initial);

    MATRICE_TRACCIATO_CARATC target{
        .IDTracciato = 1, .IDCaratteristica = 4, .IDVariabile = 15, .CodicePaghe = "X'9"};
    // ModificaSql3 matches all three keys; the new code contains a quote, to show it is stored
    // intact.
    EXPECT_EQ(target.MATRICE_TRACCIATO_CARATTERISTICAModificaSql3(db), 1);
    auto expected = initial;
    expected[{1, 4, 15}] = "X'9";
    EXPECT_EQ(overrides(), expected);

    auto q = target.MATRICE_TRACCIATO_CARATTERISTICATrovaSql3(db);
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text("CodicePaghe"), "X'9");
    EXPECT_FALSE(q.step());

    EXPECT_EQ(target.MATRICE_TRACCIATO_CARATTERISTICAEliminaSql2(db), 1);
    expected.erase({1, 4, 15});
    EXPECT_EQ(overrides(), expected);
    EXPECT_FALSE(target.MATRICE_TRACCIATO_CARATTERISTICATrovaSql3(db).step());
    // After the delete the update finds no row, returns 0 and does not bring the row back.
    EXPECT_EQ(target.MATRICE_TRACCIATO_CARATTERISTICAModificaSql3(db), 0);
    EXPECT_EQ(overrides(), expected);
}

TEST_F(MappingRecords, OverrideWithAQuoteIsStoredAndADuplicateIsRefused) {
    MATRICE_TRACCIATO_CARATC r{
        .IDTracciato = 1, .IDCaratteristica = 4, .IDVariabile = 15, .CodicePaghe = "O'1"};
    EXPECT_EQ(r.MATRICE_TRACCIATO_CARATTERISTICAInserisciSql(db), 1);
    auto again = r;
    again.CodicePaghe = "0999";
    // The same triple with another code throws, and the stored code keeps its quote.
    EXPECT_THROW(again.MATRICE_TRACCIATO_CARATTERISTICAInserisciSql(db), DatabaseError);
    EXPECT_EQ(overrides(), (std::map<OverrideKey, std::string>{{{1, 4, 15}, "O'1"}}));
}
