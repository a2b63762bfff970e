/*
 * Tests the Readers queries over an in-memory attendance database, where SetUp loads a small work
 * table and the lookup tables the readers join against. Employee 7 has rows stored under its
 * identifier and employee 12 only under its badge, so every reader is checked for both kinds of
 * key. Each test builds its own Readers on the shared fixture. The third constructor argument
 * changes which payroll code column an absence reports.
 */
#include "engine/Readers.h"
#include "WorkRowsFill.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using engine::Date;
using engine::EmployeeRows;
using engine::Readers;

namespace {

class ReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The schema must exist before codes are loaded and rows inserted; both later steps write
        // into its tables.
        shell::createAttendanceSchema(db);
        shell::CaricaCodici(db);
        shell::freshWorkTable(db, work);
        // Employee 7 exported with its identifier, employee with badge 12 without.
        test::storeWorkRows(db, work, R"(
            (IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge,
             Risultato, Matricola, Nominativo, Ordinamento) VALUES
              (7, '20240415', 53, '15/04/24', '7', ' 001:00 ', 'M7', 'Rossi', 2),
              (7, '20240415', 52, '15/04/24', '7', '008:00', 'M7', 'Rossi', 1),
              (7, '20240416', 52, '16/04/24', '7', '007:00', 'M7', 'Rossi', 3),
              (0, '20240415', 52, '15/04/24', '12', '004:00', 'M12', 'Bianchi', 4),
              (0, '20240415', 5, '15/04/24', '12', '002:00', 'M12', 'Bianchi', 5))");
        // Variable 60 (secondary 1) has both payroll code columns and 61 (secondary 0) has one.
        // The four absences of employee 7 are a Ferie spanning April, a closed period written with
        // timestamps, an open one, and one running from the previous year. Two April monthly rows
        // for code 52 let the test check which one wins.
        db.executeScript(R"(
            INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, CODICE_NUMERICO_SECONDARIO,
                                         CODICE_PAGHE3, CODICE_PAGHE4)
              VALUES (5, 'Banca ore', 1, NULL, NULL), (52, 'Ordinarie', 0, NULL, NULL),
                     (60, 'Malattia', 1, 'MAL3', 'MAL4'), (61, 'Ferie', 0, 'FER3', NULL);
            INSERT INTO GIUSTIFICATIVI VALUES
              (7, 61, '2024-04-01', '2024-04-30', 1),
              (7, 60, '2024-04-10 00:00:00', '2024-04-12 00:00:00', 1),
              (7, 60, '2024-04-20', NULL, 1),
              (7, 60, '2023-04-14', '2024-04-14', 1);
            INSERT INTO RISULTATI_MENSILI VALUES (7, 52, '2024-04-30', 9000),
                                                 (7, 52, '2024-04-30', 9600),
                                                 (7, 52, '2024-03-31', 1);
            INSERT INTO FESTIVITA VALUES ('2024-04-25'), ('2024-05-01 00:00:00');
            INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO) VALUES (7, '0000000042');
        )");
    }
    // Members are built in declaration order and destroyed in reverse, so the work rows outlive
    // the database that reads them.
    shell::WorkRows work; // before the connection that reads it
    db::Database db = db::Database::openInMemory();
};

} // namespace

TEST_F(ReadersTest, DayRowsOfEitherLoaderInImportOrder) {
    Readers r(db, work, 100);
    // The date text supplies month and year and the last argument the day. Rows come ordered by
    // Ordinamento, so code 52 (1) precedes 53 (2).
    auto rossi = r.LeggiRigheGiorno({7, "7"}, "01/04/24", 15);
    ASSERT_EQ(rossi.size(), 2u);
    EXPECT_EQ(rossi[0].Codice, 52);
    EXPECT_EQ(rossi[1].Codice, 53);
    EXPECT_EQ(rossi[1].risultato, "001:00"); // trimmed
    EXPECT_EQ(rossi[0].Dataris, "15/04/24");
    // A badge-loaded employee: its rows carry no identifier.
    auto bianchi = r.LeggiRigheGiorno({0, "12"}, "01/04/24", 15);
    ASSERT_EQ(bianchi.size(), 2u);
    EXPECT_EQ(bianchi[0].Matricola, "M12");
    EXPECT_TRUE(r.LeggiRigheGiorno({7, "7"}, "01/04/24", 17).empty());
    // Employee 7 has three rows across the 15th and 16th.
    EXPECT_EQ(r.LeggiRigheDipendente({7, "7"}).size(), 3u);
    // The day of the given date text is replaced: "30/04/24" with 5 gives "05/04/24".
    EXPECT_EQ(engine::dayText("30/04/24", 5), "05/04/24");
}

TEST_F(ReadersTest, SingleResultReaders) {
    Readers r(db, work, 100);
    // Employee 7 has two code-52 rows; the row with Ordinamento 1 ("008:00") is returned. A
    // missing code gives an empty string.
    EXPECT_EQ(r.RisultatoCodice({7, "7"}, 52), "008:00");
    EXPECT_EQ(r.RisultatoCodice({7, "7"}, 99), "");
    EXPECT_EQ(r.RisultatoGiornoCodice({7, "7"}, 53, "01/04/24", 15), "001:00");
    EXPECT_EQ(r.RisultatoGiornoCodice({0, "12"}, 52, "01/04/24", 15), "004:00");
    // This lookup goes by Matricola: M12 has a variable-5 row and M7 has none.
    EXPECT_EQ(r.RisultatoVariabile5("M12"), "002:00");
    EXPECT_EQ(r.RisultatoVariabile5("M7"), "");
    EXPECT_EQ(r.ContaRisultati("7", 52), 2);
    EXPECT_EQ(r.ContaRisultati("12", 53), 0);
    // The date picks the month-end row; April has 9000 then 9600.
    EXPECT_EQ(r.RisultatoMensile(7, "15/04/24", 52), 9600); // the last row
    EXPECT_EQ(r.RisultatoMensile(7, "15/02/24", 52), 0);
}

TEST_F(ReadersTest, AbsenceOfTheDay) {
    Readers r(db, work, 100);
    // Only long-period absences count (secondary numeric code 1); Ferie does not.
    EXPECT_FALSE(r.GiustificativoDelGiorno(7, "01/04/24", 9));
    // The start is the 10th, so startsToday holds. The timestamp text still parses to a plain
    // Date.
    auto a = r.GiustificativoDelGiorno(7, "01/04/24", 10);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->code, "MAL3");
    EXPECT_EQ(a->variable, 60);
    EXPECT_TRUE(a->startsToday);
    EXPECT_EQ(a->start, (Date{2024, 4, 10}));
    a = r.GiustificativoDelGiorno(7, "01/04/24", 12);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->startsToday);
    // An absence started the year before is not searched.
    EXPECT_FALSE(r.GiustificativoDelGiorno(7, "01/04/24", 14));
    // Still open: no end date.
    EXPECT_TRUE(r.GiustificativoDelGiorno(7, "01/04/24", 28));
    // A day the month does not have.
    EXPECT_FALSE(r.GiustificativoDelGiorno(7, "01/04/24", 31));
    Readers site(db, work, 9734);
    // With 9734 the fourth payroll column (MAL4) is used, while the Lul variant keeps the third.
    EXPECT_EQ(site.GiustificativoDelGiorno(7, "01/04/24", 11)->code, "MAL4");
    EXPECT_EQ(site.GiustificativoDelGiornoLul(7, "01/04/24", 11)->code, "MAL3");
}

TEST_F(ReadersTest, AbsencePeriodsOfAPayrollCode) {
    Readers r(db, work, 100);
    // The period of the year before reaches into April too.
    EXPECT_EQ(r.PeriodiGiustificativo("42", 60, "20240411"), "10042024120420241404202314042024");
    EXPECT_EQ(r.PeriodiGiustificativo("42", 60, "202404"),
              "100420241204202420042024        1404202314042024");
    EXPECT_EQ(r.PeriodiGiustificativo("43", 60, "202404"), "");
}

TEST_F(ReadersTest, Holidays) {
    Readers r(db, work, 100);
    EXPECT_TRUE(r.EFestivo({2024, 4, 25}));
    // A holiday stored with a time part still matches its date.
    EXPECT_TRUE(r.EFestivo({2024, 5, 1}));
    EXPECT_FALSE(r.EFestivo({2024, 4, 24}));
}
