/*
 * Tests for the employee loaders and the lookup helpers on an in-memory attendance schema. SetUp
 * fills the schema from kAttendanceData and creates an empty work table. aggiungi stores result
 * rows there as an import would. CaricaDipendenti turns those rows into clsDipendente entries, by
 * badge or by identifier depending on the first row, and adds presence, company and expense data.
 * The other tests call the single-purpose readers: expenses of one month, name by employee number,
 * daily base of a weekday and whether a contract has ended.
 */
#include "engine/Employees.h"
#include "WorkRowsFill.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quilvarte;
using namespace std::chrono_literals;
using db::Database;
using engine::clsDipendente;

namespace {

// Three people with badges 123, 45 and 77; person 1003 has no presences row,
// person 1002 no timetable. Every column holds a value of its own, so a field
// taken from the wrong column shows.
constexpr const char* kAttendanceData = R"(
    INSERT INTO ANAG_COMUNICAZIONE (NUMERO_BADGE, ID_PERSONA) VALUES (123, 1001), (45, 1002),
                                                                     (77, 1003);
    INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, CODICE_MECCANOGRAFICO2,
        Matricola, FUNZIONE, AZIENDA, DATA_ASSUNZIONE, SCAD_CONTRATTO, Turnista, PartTime,
        AccantonamentoStraordinario) VALUES
        (1001, 'MEC1001', 'M2-1001', '123', 'OPERAIO', 'AZ1', '2019-04-01', '2024-12-31', -1, 1, 0),
        (1002, 'MEC1002', 'M2-1002', 'A45', 'IMPIEGATO', 'az2', '2020-01-15', NULL, 0, 0, -1),
        (1004, 'MEC1004', '', '4', '', '', '2018-02-01', '2024-06-30 00:00:00', 0, 0, 0);
    INSERT INTO ANAG_PERSONALI (ID_PERSONA, Cognome, Nome, CODICE_FISCALE) VALUES
        (1001, 'ROSSI', 'MARIO', 'RSSMRA80A01H501U'),
        (1002, 'BIANCHI ', 'ANNA', 'BNCNNA85B41F205X'),
        (1003, 'VERDI', 'LUCA', 'VRDLCU90C03L219K');
    INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe, Filiale,
                         CodClientePagheTotali) VALUES
        ('AZ1', 'Ditta Uno', 'CPP1', 'FIL1', 'CLT1'),
        ('AZ2', 'Ditta Due', 'CPP2', 'FIL2', 'CLT2');
    INSERT INTO RIMBORSISPESE_TICKET (ID_PERSONA, MESE, ANNO, IMPORTONOTA, IMPORTOTICKET,
                                      IMPORTOTICKETTOT, NTICKET) VALUES
        (1001, 3, 2024, 12.5, 7.0, 140.0, 20),
        (1001, 4, 2024, 99.0, 8.0, 160.0, 21),
        (1002, 3, 2024, NULL, 5.5, NULL, NULL);
    INSERT INTO ANAG_CALCOLO (ID_PERSONA, GRUPPO_ORARIO, BASECALC_FERIE) VALUES (1001, 7, 8);
    INSERT INTO GRPCAL_PARAMETRI (GRUPPO_ORARIO, GIORNO_0, GIORNO_1, GIORNO_2, GIORNO_3,
                                  GIORNO_4, GIORNO_5, GIORNO_6) VALUES
        (7, 10, 11, 12, 13, 14, 15, 16);
    INSERT INTO DAY_PARAMETRI (RIFERIMENTO_GIORNO, BASE_GIORNALIERA) VALUES
        (10, 480), (11, 470), (12, 460), (13, 450), (14, 440), (15, 240), (16, 0);
)";

// One result line of the exported file as the import stores it.
struct Riga {
    // Zero stands for a line that carries no employee identifier.
    std::int64_t id = 0;
    std::string badge;
    std::string codiceFiscale;
    // Stored with trailing blanks, which the loaders must trim.
    std::string codiceMeccano;
    std::string nominativo;
    std::string matricola;
    std::string codiceMeccano2;
    std::string desAzienda;
    std::string livello;
};

// Each test gets its own in-memory database and work table.
class EmployeesTest : public ::testing::Test {
protected:
    // The schema must exist before the work table and the data are added to it.
    void SetUp() override {
        shell::createAttendanceSchema(db);
        shell::freshWorkTable(db, work);
        db.executeScript(kAttendanceData);
    }

    // Stores the line twice, on two days: an employee is listed once all the same.
    void aggiungi(const Riga& r) {
        // Each Riga becomes two rows, for 01 and 02 March 2024, with Datarisultato YYYYMMDD and
        // Dataris dd/mm/yy. Each row takes the next Ordinamento. For example, the first Riga gets
        // 1 and 2.
        for (const char* giorno : {"01", "02"}) {
            test::storeWorkRows(
                db, work,
                "(IDDipendente, Datarisultato, Codice, Dataris, "
                "CodiceFiscale, CodiceMeccano, Nominativo, Risultato, Reparto, Matricola, "
                "Funzione, Livello, DesAzienda, CodiceMeccano2, NumeroBadge, Ordinamento) "
                "VALUES (?, ?, 51, ?, ?, ?, ?, '008:00', 'REPARTO', ?, 'FUNZ FILE', ?, ?, "
                "?, ?, ?)",
                {r.id, "202403" + std::string(giorno), std::string(giorno) + "/03/24",
                 r.codiceFiscale, r.codiceMeccano, r.nominativo, r.matricola, r.livello,
                 r.desAzienda, r.codiceMeccano2, r.badge, ++ordinamento});
        }
    }

    // Members are destroyed in reverse order, so db goes before work.
    shell::WorkRows work; // before the connection that reads it
    Database db = Database::openInMemory();
    // Counts rows across aggiungi calls, giving each stored row its own order number.
    std::int64_t ordinamento = 0;
};

// Compares every field. Amounts use EXPECT_DOUBLE_EQ, and the trace names the badge, so each
// failing field shows whose it is.
void expectSameEmployee(const clsDipendente& e, const clsDipendente& a) {
    SCOPED_TRACE("badge " + e.NumeroBadge);
    EXPECT_EQ(a.IDPersona, e.IDPersona);
    EXPECT_EQ(a.IDDipendente, e.IDDipendente);
    EXPECT_EQ(a.NumeroBadge, e.NumeroBadge);
    EXPECT_EQ(a.CodiceFiscale, e.CodiceFiscale);
    EXPECT_EQ(a.CodiceMeccano, e.CodiceMeccano);
    EXPECT_EQ(a.CodiceMeccano2, e.CodiceMeccano2);
    EXPECT_EQ(a.Nominativo, e.Nominativo);
    EXPECT_EQ(a.Matricola, e.Matricola);
    EXPECT_EQ(a.DesAzienda, e.DesAzienda);
    EXPECT_EQ(a.livello, e.livello);
    EXPECT_EQ(a.cognome, e.cognome);
    EXPECT_EQ(a.Nome, e.Nome);
    EXPECT_EQ(a.Funzione, e.Funzione);
    EXPECT_EQ(a.DataAssunzione, e.DataAssunzione);
    EXPECT_EQ(a.DataCessazione, e.DataCessazione);
    EXPECT_EQ(a.Turnista, e.Turnista);
    EXPECT_EQ(a.PartTime, e.PartTime);
    EXPECT_EQ(a.AccantonamentoStraordinari, e.AccantonamentoStraordinari);
    EXPECT_EQ(a.CodiceProgrammaPaghe, e.CodiceProgrammaPaghe);
    EXPECT_EQ(a.filiale, e.filiale);
    EXPECT_EQ(a.CodClientePagheTotali, e.CodClientePagheTotali);
    EXPECT_EQ(a.NumeroTicket, e.NumeroTicket);
    EXPECT_DOUBLE_EQ(a.ImportoTicketSingolo, e.ImportoTicketSingolo);
    EXPECT_DOUBLE_EQ(a.ImportoTicketTot, e.ImportoTicketTot);
    EXPECT_DOUBLE_EQ(a.importospesa, e.importospesa);
}

// The file's own values differ from the database's, so the expectations show which source each
// field was taken from. The blanks after the code and the name test the trimming.
const Riga kRossiSenzaId{0,
                         "123",
                         "CFFILE0000000123",
                         "FILE123   ",
                         "ROSSI MARIO         ",
                         "0000000123",
                         "FILEM2-123",
                         "DITTA UNO FILE",
                         "3A"};
const Riga kBianchiSenzaId{0,     "45",        "CFFILE0000000045", "FILE45", "BIANCHI ANNA",
                           "A45", "FILEM2-45", "DITTA DUE FILE",   "2B"};
const Riga kVerdiSenzaId{0,     "77",        "CFFILE0000000077", "FILE77", "VERDI LUCA",
                         "M77", "FILEM2-77", "DITTA TRE FILE",   "1C"};

} // namespace

// Regression: an employee found by badge got no function, flags or company data,
// so part-time and company rules never applied to exports without identifiers.
TEST_F(EmployeesTest, BadgeLoaderFindsThePersonAndReadsItsAttendanceData) {
    // Inserted out of order: the list follows the badges compared as text.
    aggiungi(kVerdiSenzaId);
    aggiungi(kBianchiSenzaId);
    aggiungi(kRossiSenzaId);

    // 15/03/2024 selects the March 2024 expense rows.
    auto dipendenti = engine::CaricaDipendenti(db, work, "15/03/2024");

    // Fields not set here, IDDipendente among them, keep their default, which the badge loader
    // must also leave.
    clsDipendente rossi;
    rossi.IDPersona = 1001;
    rossi.NumeroBadge = "123";
    rossi.CodiceFiscale = "RSSMRA80A01H501U";
    rossi.CodiceMeccano = "FILE123"; // the results file's code stays
    rossi.CodiceMeccano2 = "M2-1001";
    rossi.Nominativo = "ROSSI MARIO";
    rossi.Matricola = "0000000123";
    rossi.DesAzienda = "DITTA UNO FILE";
    rossi.livello = "3A";
    rossi.cognome = "ROSSI";
    rossi.Nome = "MARIO";
    rossi.Funzione = "OPERAIO";
    rossi.DataAssunzione = "2019-04-01";
    rossi.DataCessazione = "2024-12-31";
    // Turnista is stored as -1, which must read as true.
    rossi.Turnista = true;
    rossi.PartTime = true;
    rossi.CodiceProgrammaPaghe = "CPP1";
    rossi.filiale = "FIL1";
    rossi.CodClientePagheTotali = "CLT1";
    // The ticket and note amounts come from the March 2024 row, not April's.
    rossi.NumeroTicket = 20;
    rossi.ImportoTicketSingolo = 7.0;
    rossi.ImportoTicketTot = 140.0;
    rossi.importospesa = 12.5;

    // Bianchi's surname is stored with a trailing blank and must come out trimmed.
    clsDipendente bianchi;
    bianchi.IDPersona = 1002;
    bianchi.NumeroBadge = "45";
    bianchi.CodiceFiscale = "BNCNNA85B41F205X";
    bianchi.CodiceMeccano = "FILE45";
    bianchi.CodiceMeccano2 = "M2-1002";
    bianchi.Nominativo = "BIANCHI ANNA";
    bianchi.Matricola = "A45";
    bianchi.DesAzienda = "DITTA DUE FILE";
    bianchi.livello = "2B";
    bianchi.cognome = "BIANCHI";
    bianchi.Nome = "ANNA";
    bianchi.Funzione = "IMPIEGATO";
    bianchi.DataAssunzione = "2020-01-15";
    bianchi.DataCessazione = ""; // open-ended contract
    bianchi.AccantonamentoStraordinari = true;
    bianchi.CodiceProgrammaPaghe = "CPP2"; // company key 'az2' matches 'AZ2'
    bianchi.filiale = "FIL2";
    bianchi.CodClientePagheTotali = "CLT2";
    bianchi.ImportoTicketSingolo = 5.5; // the null amounts read as 0

    // No presences row: dates, function, flags and company stay empty, the
    // second code stays the file's; the personal row still gives the names.
    clsDipendente verdi;
    verdi.IDPersona = 1003;
    verdi.NumeroBadge = "77";
    verdi.CodiceFiscale = "VRDLCU90C03L219K";
    verdi.CodiceMeccano = "FILE77";
    verdi.CodiceMeccano2 = "FILEM2-77";
    verdi.Nominativo = "VERDI LUCA";
    verdi.Matricola = "M77";
    verdi.DesAzienda = "DITTA TRE FILE";
    verdi.livello = "1C";
    verdi.cognome = "VERDI";
    verdi.Nome = "LUCA";

    // By badge as text, "123" < "45" < "77", which gives Rossi, Bianchi, Verdi.
    ASSERT_EQ(dipendenti.size(), 3u);
    expectSameEmployee(rossi, dipendenti[0]);
    expectSameEmployee(bianchi, dipendenti[1]);
    expectSameEmployee(verdi, dipendenti[2]);
}

// Every row carries an identifier, so the identifier loader runs: mechanographic codes come from
// the presence table, and the list is sorted by name.
TEST_F(EmployeesTest, IdentifierLoaderReplacesCodesAndSortsByName) {
    Riga rossi = kRossiSenzaId;
    rossi.id = 1001;
    Riga bianchi = kBianchiSenzaId;
    bianchi.id = 1002;
    Riga verdi = kVerdiSenzaId;
    verdi.id = 1003;
    verdi.badge = "9"; // first by badge as text, last by name
    aggiungi(rossi);
    aggiungi(verdi);
    aggiungi(bianchi);

    // The empty date mask gives no expense month, so all amounts stay zero.
    auto dipendenti = engine::CaricaDipendenti(db, work, "__/__/____");

    // Unlike the badge loader, this one sets IDDipendente and takes CodiceMeccano from
    // ANAG_PRESENZE.
    clsDipendente eBianchi;
    eBianchi.IDPersona = 1002;
    eBianchi.IDDipendente = 1002;
    eBianchi.NumeroBadge = "45";
    eBianchi.CodiceFiscale = "BNCNNA85B41F205X";
    eBianchi.CodiceMeccano = "MEC1002";
    eBianchi.CodiceMeccano2 = "M2-1002";
    eBianchi.Nominativo = "BIANCHI ANNA";
    eBianchi.Matricola = "A45";
    eBianchi.DesAzienda = "DITTA DUE FILE";
    eBianchi.livello = "2B";
    eBianchi.cognome = "BIANCHI";
    eBianchi.Nome = "ANNA";
    eBianchi.Funzione = "IMPIEGATO";
    eBianchi.DataAssunzione = "2020-01-15";
    eBianchi.AccantonamentoStraordinari = true;
    eBianchi.CodiceProgrammaPaghe = "CPP2";
    eBianchi.filiale = "FIL2";
    eBianchi.CodClientePagheTotali = "CLT2";

    clsDipendente eRossi;
    eRossi.IDPersona = 1001;
    eRossi.IDDipendente = 1001;
    eRossi.NumeroBadge = "123";
    eRossi.CodiceFiscale = "RSSMRA80A01H501U";
    eRossi.CodiceMeccano = "MEC1001";
    eRossi.CodiceMeccano2 = "M2-1001";
    eRossi.Nominativo = "ROSSI MARIO";
    eRossi.Matricola = "0000000123";
    eRossi.DesAzienda = "DITTA UNO FILE";
    eRossi.livello = "3A";
    eRossi.cognome = "ROSSI";
    eRossi.Nome = "MARIO";
    eRossi.Funzione = "OPERAIO";
    eRossi.DataAssunzione = "2019-04-01";
    eRossi.DataCessazione = "2024-12-31";
    eRossi.Turnista = true;
    eRossi.PartTime = true;
    eRossi.CodiceProgrammaPaghe = "CPP1";
    eRossi.filiale = "FIL1";
    eRossi.CodClientePagheTotali = "CLT1";

    clsDipendente eVerdi;
    eVerdi.IDPersona = 1003;
    eVerdi.IDDipendente = 1003;
    eVerdi.NumeroBadge = "9";
    eVerdi.CodiceFiscale = "VRDLCU90C03L219K";
    eVerdi.CodiceMeccano = "FILE77"; // no presences row: the file's codes stay
    eVerdi.CodiceMeccano2 = "FILEM2-77";
    eVerdi.Nominativo = "VERDI LUCA";
    eVerdi.Matricola = "M77";
    eVerdi.DesAzienda = "DITTA TRE FILE";
    eVerdi.livello = "1C";
    eVerdi.cognome = "VERDI";
    eVerdi.Nome = "LUCA";

    // Sorted by name: BIANCHI, ROSSI, VERDI.
    ASSERT_EQ(dipendenti.size(), 3u);
    expectSameEmployee(eBianchi, dipendenti[0]);
    expectSameEmployee(eRossi, dipendenti[1]);
    expectSameEmployee(eVerdi, dipendenti[2]);
}

TEST_F(EmployeesTest, FirstDistinctRowDecidesTheLoader) {
    // Badge "123" sorts first and carries no identifier: everyone is found by badge,
    // and an employee whose rows do carry one keeps it as the key of its rows.
    Riga bianchi = kBianchiSenzaId;
    bianchi.id = 1002;
    aggiungi(bianchi);
    aggiungi(kRossiSenzaId);

    // Rossi's badge "123" sorts before "45" and carries id 0, so the badge loader decides for
    // both. Bianchi keeps 1002 as her key, but her code stays the file's.
    auto dipendenti = engine::CaricaDipendenti(db, work, "");
    ASSERT_EQ(dipendenti.size(), 2u);
    EXPECT_EQ(dipendenti[0].NumeroBadge, "123");
    EXPECT_EQ(dipendenti[0].CodiceMeccano, "FILE123");
    EXPECT_EQ(dipendenti[1].NumeroBadge, "45");
    EXPECT_EQ(dipendenti[1].IDPersona, 1002);
    EXPECT_EQ(dipendenti[1].IDDipendente, 1002);
    EXPECT_EQ(dipendenti[1].CodiceMeccano, "FILE45");
}

// No stored rows give an empty list, not an error.
TEST_F(EmployeesTest, EmptyWorkTableGivesNoEmployees) {
    EXPECT_TRUE(engine::CaricaDipendenti(db, work, "15/03/2024").empty());
}

TEST_F(EmployeesTest, ExpenseAmountsFollowTheExpensesDate) {
    aggiungi(kRossiSenzaId);
    struct Caso {
        const char* dataSpese;
        double nota, ticket, ticketTot;
        std::int64_t numeroTicket;
    };
    // Only month and year of the expense date count. A date with no matching row, or no date at
    // all, gives zeros.
    const Caso casi[] = {
        {"", 0, 0, 0, 0},           // no expenses date
        {"__/__/____", 0, 0, 0, 0}, // the empty mask of the date field
        {"15/03/2024", 12.5, 7.0, 140.0, 20},
        {"01/04/2024", 99.0, 8.0, 160.0, 21},
        {"15/05/2024", 0, 0, 0, 0}, // a month without a row
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dataSpese);
        auto dipendenti = engine::CaricaDipendenti(db, work, c.dataSpese);
        ASSERT_EQ(dipendenti.size(), 1u);
        EXPECT_DOUBLE_EQ(dipendenti[0].importospesa, c.nota);
        EXPECT_DOUBLE_EQ(dipendenti[0].ImportoTicketSingolo, c.ticket);
        EXPECT_DOUBLE_EQ(dipendenti[0].ImportoTicketTot, c.ticketTot);
        EXPECT_EQ(dipendenti[0].NumeroTicket, c.numeroTicket);
    }
}

// Month and year are read from positions 4-5 and 7-10. An empty date, the mask, or month 00 gives
// no value.
TEST(MeseDelleSpese, TakesMonthAndYearByPosition) {
    auto m = engine::MeseDelleSpese("15/03/2024");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mese, 3);
    EXPECT_EQ(m->anno, 2024);
    EXPECT_FALSE(engine::MeseDelleSpese(""));
    EXPECT_FALSE(engine::MeseDelleSpese("__/__/____"));
    EXPECT_FALSE(engine::MeseDelleSpese("15/00/2024"));
}

// A NULL amount and a missing row both read as 0.
TEST_F(EmployeesTest, MonthAmountsReadOneMonthOfOnePerson) {
    EXPECT_DOUBLE_EQ(engine::ImportoNotaDelMese(db, 1001, 3, 2024), 12.5);
    EXPECT_DOUBLE_EQ(engine::ImportoTicketDelMese(db, 1001, 3, 2024), 7.0);
    EXPECT_DOUBLE_EQ(engine::ImportoTicketTotDelMese(db, 1001, 3, 2024), 140.0);
    EXPECT_EQ(engine::NumeroTicketDelMese(db, 1001, 3, 2024), 20);
    EXPECT_DOUBLE_EQ(engine::ImportoNotaDelMese(db, 1001, 4, 2024), 99.0);
    EXPECT_DOUBLE_EQ(engine::ImportoNotaDelMese(db, 1002, 3, 2024), 0); // null
    EXPECT_DOUBLE_EQ(engine::ImportoTicketDelMese(db, 1002, 3, 2024), 5.5);
    EXPECT_DOUBLE_EQ(engine::ImportoTicketDelMese(db, 1001, 3, 2023), 0); // no row
    EXPECT_EQ(engine::NumeroTicketDelMese(db, 1003, 3, 2024), 0);
}

// DipendenteFind1 takes codes from the presence table. Fields from the results file, such as
// Matricola, livello and DesAzienda, stay empty.
TEST_F(EmployeesTest, DipendenteFind1BuildsTheEmployeeOfABadge) {
    clsDipendente d = engine::DipendenteFind1(db, "123");
    clsDipendente e;
    e.IDPersona = 1001;
    e.NumeroBadge = "123";
    e.CodiceFiscale = "RSSMRA80A01H501U";
    e.CodiceMeccano = "MEC1001";
    e.CodiceMeccano2 = "M2-1001";
    e.cognome = "ROSSI";
    e.Nome = "MARIO";
    e.Nominativo = "ROSSI MARIO";
    e.Funzione = "OPERAIO";
    e.DataAssunzione = "2019-04-01";
    e.DataCessazione = "2024-12-31"; // the contract end, not the hiring date
    e.Turnista = true;
    e.PartTime = true;
    e.CodiceProgrammaPaghe = "CPP1";
    e.filiale = "FIL1";
    e.CodClientePagheTotali = "CLT1";
    expectSameEmployee(e, d);

    // An unknown badge gives an employee that has only the badge set.
    clsDipendente ignoto = engine::DipendenteFind1(db, "999");
    clsDipendente vuoto;
    vuoto.NumeroBadge = "999";
    expectSameEmployee(vuoto, ignoto);
}

TEST_F(EmployeesTest, SurnameAndNameByEmployeeNumber) {
    struct Caso {
        const char* matricola;
        const char* cognome;
        const char* nome;
    };
    // Matricola matches by numeric value or after trimming, so "123", "0000000123" and " A45 " all
    // find a person. No match gives empty names.
    const Caso casi[] = {
        {"123", "ROSSI", "MARIO"},
        {"0000000123", "ROSSI", "MARIO"}, // the number's value matches
        {"A45", "BIANCHI", "ANNA"},       // surname stored with a trailing blank
        {" A45 ", "BIANCHI", "ANNA"},
        {"999", "", ""},
        {"", "", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.matricola);
        EXPECT_EQ(engine::DipendenteCognome(db, c.matricola), c.cognome);
        EXPECT_EQ(engine::DipendenteNome(db, c.matricola), c.nome);
    }
}

TEST_F(EmployeesTest, BaseGiornalieraTakesTheProfileOfTheWeekday) {
    struct Caso {
        const char* data;
        int minuti;
    };
    // 18/03/24 is a Monday. GRPCAL_PARAMETRI maps each weekday, Monday to Sunday, to GIORNO_0 to
    // GIORNO_6, and DAY_PARAMETRI gives that profile's minutes.
    const Caso casi[] = {
        {"18/03/24", 480}, // Monday: GIORNO_0 -> profile 10
        {"19/03/24", 470}, // Tuesday: GIORNO_1 -> profile 11
        {"16/03/24", 240}, // Saturday: GIORNO_5 -> profile 15
        {"17/03/24", 0},   // Sunday: GIORNO_6 -> profile 16
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.data);
        auto base = engine::BaseGiornaliera(db, 1001, c.data);
        ASSERT_TRUE(base.has_value());
        EXPECT_EQ(*base, c.minuti);
    }
    // Person 1002 has no ANAG_CALCOLO row, so there is no timetable and no value.
    EXPECT_FALSE(engine::BaseGiornaliera(db, 1002, "18/03/24").has_value()); // no timetable
    // 31 February is no date, and the call must raise invalid_argument rather than return a value.
    EXPECT_THROW(engine::BaseGiornaliera(db, 1001, "31/02/24"), std::invalid_argument);
}

TEST_F(EmployeesTest, LicenziatoWhenTheContractEndIsNotAfterToday) {
    // Person 1006 has an empty code and no contract end, so the empty-code case below has a row to
    // match and must still give false.
    db.execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO) VALUES (1006, '')");
    struct Caso {
        const char* codice;
        std::chrono::year_month_day oggi;
        bool licenziato;
    };
    // True when the contract end is on or before today. An open-ended contract, an unknown code or
    // an empty code gives false.
    const Caso casi[] = {
        {"MEC1001", 2024y / 12 / 31, true},  // ends today
        {"MEC1001", 2024y / 12 / 30, false}, // ends tomorrow
        {"MEC1001", 2025y / 1 / 2, true},
        {" mec1001 ", 2024y / 12 / 31, true}, // codes compare as the product does
        {"MEC1002", 2024y / 12 / 31, false},  // open-ended
        {"MEC1004", 2024y / 6 / 30, true},    // a time part follows the date
        {"MEC1004", 2024y / 6 / 29, false},
        {"MEC9999", 2024y / 12 / 31, false}, // nobody has that code
        {"", 2024y / 12 / 31, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(engine::Licenziato(db, c.codice, c.oggi), c.licenziato);
    }
}

TEST_F(EmployeesTest, LicenziatoRefusesAContractEndThatIsNoDate) {
    // A contract end in dd/mm/yyyy form is not the expected date format. The error must name both
    // the code and the stored value.
    db.execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, SCAD_CONTRATTO) "
               "VALUES (1005, 'MEC1005', '31/12/2024')");
    try {
        engine::Licenziato(db, "MEC1005", 2024y / 12 / 31);
        FAIL() << "expected an error";
    } catch (const db::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("MEC1005"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("31/12/2024"), std::string::npos) << e.what();
    }
}

TEST_F(EmployeesTest, AMissingAttendanceTableIsReportedNotIgnored) {
    Riga rossi = kRossiSenzaId;
    rossi.id = 1001;
    aggiungi(rossi);
    // Without AZIENDA the loader must fail with DatabaseError instead of leaving the company
    // fields empty.
    db.execute("DROP TABLE AZIENDA");
    EXPECT_THROW(engine::CaricaDipendenti(db, work, ""), db::DatabaseError);
}
