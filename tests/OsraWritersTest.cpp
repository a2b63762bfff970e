// The OSRA payroll files, compared byte for byte with records worked out by hand
// from their layouts.

#include "ConversionFixture.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

// An employee as the attendance database knows it.
struct Person {
    int id = 1;
    std::string meccano;
    std::string meccano2;
    std::string funzione = "OPERAIO";
    int partTime = 0;
    std::string azienda; // an AZIENDA key, empty for none
};

void addPerson(ConversionFixture& f, const Person& p) {
    f.db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                   "CODICE_MECCANOGRAFICO2, FUNZIONE, AZIENDA, PartTime) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {std::int64_t{p.id}, p.meccano, p.meccano2, p.funzione, p.azienda,
                    std::int64_t{p.partTime}});
}

void addCompany(ConversionFixture& f, const std::string& key, const std::string& programCode,
                const std::string& totalsCode) {
    auto v = [](const std::string& s) -> db::Value {
        return s.empty() ? db::null() : db::Value(s);
    };
    f.db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe, "
                   "CodClientePagheTotali) VALUES (?, ?, ?, ?)",
                   {key, "Ditta " + key, v(programCode), v(totalsCode)});
}

ResultLine line(int id, const std::string& meccano, const std::string& name,
                const std::string& funzione, int variable, const std::string& date,
                const std::string& result, const std::string& meccano2 = "") {
    ResultLine l;
    l.badge = id;
    l.idPersona = id;
    l.codiceMeccano = meccano;
    l.codiceMeccano2 = meccano2;
    l.nominativo = name;
    l.funzione = funzione;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

// ---------------------------------------------------------------------------
// The monthly record, field by field.
struct Monthly {
    std::string company = "001";
    std::string employee;       // 4-13
    std::string v101a = "0000"; // 51-54
    std::string v101b = "0000"; // 55-58
    std::string v115 = "0000";  // 59-62
    std::string v73 = "00000";  // 75-79
    std::string v51 = "00000";  // 80-84 and 85-89
    char saturdays = '5';       // 90
    std::vector<std::string> slots;
};

std::string slot(const std::string& code, const std::string& value) {
    EXPECT_EQ(code.size(), 3u);
    EXPECT_EQ(value.size(), 5u);
    return code + "0000" + value;
}

std::string monthlyLine(const Monthly& m) {
    EXPECT_EQ(m.company.size(), 3u);
    EXPECT_EQ(m.employee.size(), 10u);
    EXPECT_EQ(m.v101a.size(), 4u);
    EXPECT_EQ(m.v101b.size(), 4u);
    EXPECT_EQ(m.v115.size(), 4u);
    EXPECT_EQ(m.v73.size(), 5u);
    EXPECT_EQ(m.v51.size(), 5u);
    EXPECT_LE(m.slots.size(), 40u);
    std::string slots;
    for (const auto& s : m.slots)
        slots += s;
    slots += std::string((40 - m.slots.size()) * 12, '0');
    std::string r = m.company + m.employee + std::string(19, ' ') + "000" + std::string(15, '0') +
                    m.v101a + m.v101b + m.v115 + std::string(12, '0') + m.v73 + m.v51 + m.v51 +
                    m.saturdays + std::string(4, ' ') + slots + std::string(26, ' ') +
                    std::string(16, '0') + " " + "00000" + std::string(18, ' ');
    EXPECT_EQ(r.size(), 640u);
    return r + "\r\n";
}

// Codes of the monthly record: Codice Paghe 1, and Codice Paghe 4 for
// blue-collar workers, different so the one chosen shows.
class MonthlyFixture : public ConversionFixture {
public:
    MonthlyFixture() {
        // variable, description, first code, third, mode, totals mode, secondary, fourth
        addVariable(52, "Ordinarie", "10", "", "", "", 0, "20");
        addVariable(53, "Straordinario", "11", "", "", "", 0, "21");
        addVariable(1, "Giorni", "5", "", "", "", 0, "6");
        addVariable(114, "Decimale", "30", "", "", "", 0, "31");
        addVariable(120, "Pasti", "40", "", "", "", 0, "41");
        addVariable(51, "Ore contratto", "50", "", "", "", 0, "50");
        addVariable(73, "Permessi", "73", "", "", "", 0, "73");
        addVariable(101, "Giorni lavorati", "99", "", "", "", 0, "99");
        addVariable(115, "Trasferte", "15", "", "", "", 0, "15");
        addVariable(60, "Ferie"); // no code
    }
};

} // namespace

TEST(OsraWriters, MonthlyRecordsOfPagheOsraWholeFile) {
    MonthlyFixture f;
    const std::string d = "20240331"; // March 2024 has five Saturdays
    auto input = f.writeResults(
        "RIS_T.TXT", {
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 52, d, "160:30"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 51, d, "168:00"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 53, d, "-02:15"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 73, d, "004:45"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 1, d, "016:00"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 101, d, "000:22"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 114, d, "012.5"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 115, d, "000:07"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 120, d, "000:03"),
                         line(1, "0000000042", "Rossi Mario", "OPERAIO", 60, d, "008:00"),
                         line(2, "0000000314", "Bianchi Anna", "IMPIEGATO", 52, d, "120:00"),
                         line(2, "0000000314", "Bianchi Anna", "IMPIEGATO", 51, d, "160:00"),
                         line(2, "0000000314", "Bianchi Anna", "IMPIEGATO", 101, d, "000:20"),
                     });

    Monthly rossi;
    rossi.employee = "0000000042";
    rossi.v101a = "0220"; // 22 days: "02200", its first three digits and "0"
    rossi.v101b = "2200"; // a worker: the value's last four digits
    rossi.v115 = "0700";  // 7, last four digits of "00700"
    rossi.v73 = "00475";  // 4 h 45 min = 4.75 h
    rossi.v51 = "16800";  // a worker: his own hours
    rossi.slots = {
        slot("020", "16050"), // 52 by Codice Paghe 4: 160 h 30 min = 160.50 h
        slot("021", "00225"), // 53: -2 h 15 min, without sign, 2.25 h
        slot("006", "00200"), // 1: 16 h are 2 days of 8 hours
        slot("031", "01250"), // 114: 12.5 is 012 and 50
        slot("041", "00300"), // 120: a count of 3
                              // 60 has no code: nothing
    };
    Monthly bianchi;
    bianchi.employee = "0000000314";
    bianchi.v101a = "0200";                 // 20 days
    bianchi.v101b = "2600";                 // a clerk: 26 days
    bianchi.v51 = "20800";                  // a clerk: 208 hours
    bianchi.slots = {slot("010", "12000")}; // 52 by Codice Paghe 1

    auto run = f.convert("Paghe OSRA", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 2\nRecord nel file: 2\nFile da consegnare per le paghe: RILE01.txt\n");
    EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(rossi) + monthlyLine(bianchi));
}

// Variable 114 is a decimal number: its whole part and two decimals, whichever
// side of the point is missing.
TEST(OsraWriters, MonthlyDecimalVariable) {
    struct Case {
        std::string result, value;
    } cases[] = {{"012.5", "01250"}, {"12.", "01200"}, {".5", "00050"},
                 {".25", "00025"},   {"7", "00700"},   {"3.456", "00345"}};
    for (const auto& c : cases) {
        MonthlyFixture f;
        auto run =
            f.convert("Paghe OSRA",
                      f.writeResults("RIS_T.TXT", {line(2, "0000000314", "Bianchi Anna",
                                                        "IMPIEGATO", 114, "20240331", c.result)}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Monthly m;
        m.employee = "0000000314";
        m.slots = {slot("030", c.value)};
        EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(m)) << c.result;
    }
}

TEST(OsraWriters, MonthlyRecordVariantsByProgramAndInstallation) {
    struct Case {
        std::string program;
        std::string customer;
        std::string codCliPaghe;
        std::string company;
        std::string employee;
        std::string v101b; // 55-58 as the record starts
        std::string code;  // item code of variable 52
        std::string v51;
    };
    // "OPERATORE" holds "OPERA" but not "OPERAIO".
    const std::vector<Case> cases = {
        {"Paghe OSRA", "00100", "000123", "001", "0000000042", "0000", "010", "20800"},
        {"Paghe OSRA Nuovo", "00100", "4567", "456", "0000000042", "0000", "020", "16000"},
        {"Paghe OSRA Nuovo", "00100", "12", "012", "0000000042", "0000", "020", "16000"},
        // 4005: the second employee code, 26 days from the start, no blank buffer
        {"Paghe OSRA", "04005", "000123", "001", "K77       ", "2600", "010", "20800"},
        {"Paghe OSRA Nuovo", "23633", "000123", "000", "K77       ", "0000", "020", "16000"},
    };
    for (const auto& c : cases) {
        MonthlyFixture f;
        f.setCustomer(c.customer);
        f.setCompany({c.codCliPaghe, "01", false, "01234567890", "SPE", "TCK"});
        auto input = f.writeResults(
            "RIS_T.TXT",
            {line(1, "0000000042", "Rossi Mario", "OPERATORE", 52, "20240430", "008:30", "K77"),
             line(1, "0000000042", "Rossi Mario", "OPERATORE", 51, "20240430", "160:00", "K77")});
        Monthly m;
        m.company = c.company;
        m.employee = c.employee;
        m.v101b = c.v101b;
        m.v51 = c.v51;
        m.saturdays = '4'; // April 2024
        m.slots = {slot(c.code, "00850")};
        auto run = f.convert(c.program, input);
        ASSERT_EQ(run.exitCode, 0) << c.program << " " << c.customer << run.err;
        EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(m)) << c.program << " " << c.customer;
    }
}

TEST(OsraWriters, OrvendalSumsTheDaysThenPlacesTheTotalsOfTheSecondRun) {
    MonthlyFixture f;
    f.setCustomer("23633");
    f.addVariable(61, "Malattia", "12");
    // Variable 61 is given in days of 8 hours.
    test::writeFile(f.home() / "app" / "trasforma.ini", "61\r\n");
    const std::string who = "Rossi Mario";
    auto daily = f.writeResults(
        "RIS_G.TXT", {
                         line(1, "0000000042", who, "IMPIEGATO", 52, "20240301", "008:00", "ORV9"),
                         line(1, "0000000042", who, "IMPIEGATO", 52, "20240302", "007:30", "ORV9"),
                         line(1, "0000000042", who, "IMPIEGATO", 52, "20240304", "008:20", "ORV9"),
                         line(1, "0000000042", who, "IMPIEGATO", 61, "20240305", "004:00", "ORV9"),
                         line(1, "0000000042", who, "IMPIEGATO", 61, "20240306", "008:00", "ORV9"),
                     });
    f.writeResults("RIS_T.TXT",
                   {
                       line(1, "0000000042", who, "IMPIEGATO", 52, "20240331", "024:00", "ORV9"),
                       line(1, "0000000042", who, "IMPIEGATO", 61, "20240331", "012:00", "ORV9"),
                   });

    Monthly days;
    days.employee = "ORV9      "; // installation 23633: the second employee code
    days.v51 = "00000";
    days.slots = {
        slot("010", "02383"), // 8.00 + 7.50 + 8.33 hours
        slot("012", "00150"), // 4 h are half a day, 8 h one day
    };
    Monthly totals = days;
    totals.slots = {
        slot("010", "02400"), // 24 hours
        slot("012", "00150"), // 12 h are a day and a half
    };

    auto run = f.convert("Paghe OSRA Orvendal", daily);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both runs' files are handed over, each with its record.
    EXPECT_NE(run.out.find("Record nel file: 1 in RILE01.txt, 1 in RILE02.txt\n"
                           "File da consegnare per le paghe: RILE01.txt, RILE02.txt\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(days));
    EXPECT_EQ(f.output("RILE02.txt"), monthlyLine(totals));
}

TEST(OsraWriters, MensileWorkTableSumsEachEmployeesMonthIntoRstorc) {
    MonthlyFixture f;
    addPerson(f, {1, "0000000042", "", "OPERAIO", 0, ""});
    addPerson(f, {2, "0000000314", "", "IMPIEGATO", 0, ""});
    auto input = f.writeResults(
        "RIS_G.TXT",
        {
            line(1, "0000000042", "Rossi Mario", "OPERAIO", 52, "20240301", "008:00"),
            line(1, "0000000042", "Rossi Mario", "OPERAIO", 51, "20240301", "008:00"),
            line(1, "0000000042", "Rossi Mario", "OPERAIO", 101, "20240301", "000:01"),
            line(1, "0000000042", "Rossi Mario", "OPERAIO", 52, "20240302", "008:30"),
            line(1, "0000000042", "Rossi Mario", "OPERAIO", 51, "20240302", "008:00"),
            line(1, "0000000042", "Rossi Mario", "OPERAIO", 101, "20240302", "000:01"),
            // Bianchi has only a variable without a code: no record
            line(2, "0000000314", "Bianchi Anna", "IMPIEGATO", 60, "20240301", "008:00"),
        });
    Monthly rossi;
    rossi.employee = "0000000042";
    rossi.v101a = "0020"; // two days
    rossi.v101b = "0200";
    rossi.v51 = "01600";                  // 8 + 8 hours
    rossi.slots = {slot("020", "01650")}; // 8.00 + 8.50 hours, Codice Paghe 4

    auto run = f.convert("Paghe OSRA Mensile", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 1\nRecord nel file: 1\nFile da consegnare per le paghe: Rstorc.txt\n");
    EXPECT_EQ(f.output("Rstorc.txt"), monthlyLine(rossi));

    // The installation's catalogue can put it in the record stream: "RILE01.txt",
    // the same month from the imported lines.
    test::writeFile(f.home() / "CatalogoPaghe.txt", "Paghe OSRA Mensile\xC2\xB0"
                                                    "0\r\n");
    run = f.convert("Paghe OSRA Mensile", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Monthly bianchi; // the record starts at the employee's first line
    bianchi.employee = "0000000314";
    EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(rossi) + monthlyLine(bianchi));
}

TEST(OsraWriters, FortyItemsFillTheRecordAndTheFortyFirstIsReported) {
    ConversionFixture f;
    std::vector<ResultLine> lines;
    Monthly m;
    m.employee = "0000000042";
    for (int v = 2; v <= 42; ++v) {
        f.addVariable(v, "Voce " + std::to_string(v), std::to_string(v));
        lines.push_back(line(1, "0000000042", "Rossi Mario", "IMPIEGATO", v, "20240331", "001:00"));
        if (v <= 41)
            m.slots.push_back(
                slot(v < 10 ? "00" + std::to_string(v) : "0" + std::to_string(v), "00100"));
    }
    auto run = f.convert("Paghe OSRA", f.writeResults("RIS_T.TXT", lines));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(m));
    EXPECT_NE(run.err.find("Rossi Mario (badge 1), variabile 42"), std::string::npos) << run.err;
}

TEST(OsraWriters, MonthlyRecordErrorPaths) {
    // A line without employee code is reported and left out; the others stay.
    {
        MonthlyFixture f;
        auto run = f.convert(
            "Paghe OSRA",
            f.writeResults(
                "RIS_T.TXT",
                {line(1, "", "Senza Codice", "IMPIEGATO", 52, "20240331", "001:00"),
                 line(2, "0000000314", "Bianchi Anna", "IMPIEGATO", 52, "20240331", "002:00")}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Monthly bianchi;
        bianchi.employee = "0000000314";
        bianchi.slots = {slot("010", "00200")};
        EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(bianchi));
        EXPECT_NE(run.err.find("Senza Codice (badge 1)"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("manca il codice del dipendente"), std::string::npos) << run.err;
    }
    // A payroll code that is no number has no item code: its variable is left
    // out, and the operator is told once, not once per line; the other
    // variables are written. The same in the work-table "Rstorc.txt". Codes
    // that no row of the file needs are not the operator's concern.
    {
        ConversionFixture f;
        f.addVariable(52, "Ordinarie", "A1");
        f.addVariable(53, "Straordinario", "11");
        f.addVariable(54, "Notturno", "N1", "", "", "", 0, "N4");
        f.addVariable(55, "Festivo", "F1");
        auto input = f.writeResults(
            "RIS_G.TXT",
            {line(1, "0000000042", "Rossi Mario", "IMPIEGATO", 52, "20240301", "008:00"),
             line(1, "0000000042", "Rossi Mario", "IMPIEGATO", 52, "20240302", "008:00"),
             line(1, "0000000042", "Rossi Mario", "IMPIEGATO", 53, "20240302", "001:30")});
        Monthly m;
        m.employee = "0000000042";
        m.slots = {slot("011", "00150")};
        const std::string told =
            ": variabile 52: il codice paghe \"A1\" non è un numero, la variabile non viene "
            "scritta\n";

        auto run = f.convert("Paghe OSRA", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(f.output("RILE01.txt"), monthlyLine(m));
        // The check after the import says the same of the code, and that the
        // fixture's employee is not in the attendance database.
        const std::string check =
            "Avviso di conversione: Verifica: Dipendenti assenti dall'archivio presenze: 1 "
            "dipendente: Rossi Mario (badge 1), scritti con i soli dati del file\n"
            "Avviso di conversione: Verifica: Ordinarie (52): il codice paghe \"A1\" non è un "
            "numero: 2 righe, 1 dipendente, variabile non scritta\n";
        EXPECT_EQ(run.err, "Avviso di conversione: RILE01.txt" + told + check);

        run = f.convert("Paghe OSRA Mensile", input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(f.output("Rstorc.txt"), monthlyLine(m));
        EXPECT_EQ(run.err, check + "Avviso di conversione: Rstorc.txt" + told);
    }
    // A result date that names no month is a rejected line; with nothing else to
    // convert the run stops and says where; no file is left.
    {
        MonthlyFixture f;
        auto run =
            f.convert("Paghe OSRA",
                      f.writeResults("RIS_T.TXT", {line(1, "0000000042", "Rossi Mario", "IMPIEGATO",
                                                        52, "20241331", "008:00")}));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("RIS_T.TXT, riga 1: campo Datarisultato: \"20241331\" non è una "
                               "data AAAAMMGG valida"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("nessuna riga da convertire"), std::string::npos) << run.err;
        EXPECT_FALSE(f.hasOutput("RILE01.txt"));
    }
}

// ---------------------------------------------------------------------------
// Expense record

namespace {

std::string expenseLine(const std::string& company, const std::string& employee,
                        const std::string& branch, const std::string& amount) {
    EXPECT_EQ(company.size(), 3u);
    EXPECT_EQ(employee.size(), 10u);
    EXPECT_EQ(branch.size(), 3u);
    EXPECT_EQ(amount.size(), 9u);
    std::string amounts = amount;
    for (int i = 2; i <= 40; ++i)
        amounts += "000000000";
    std::string r = company + employee + std::string(19, ' ') + branch + std::string(15, ' ') +
                    amounts + std::string(150, ' ');
    EXPECT_EQ(r.size(), 560u);
    return r + "\r\n";
}

class ExpenseFixture : public ConversionFixture {
public:
    ExpenseFixture() {
        addVariable(52, "Ordinarie", "10");
        addCompany(*this, "A", "", "9");
        addPerson(*this, {1, "42", "", "OPERAIO", 0, "A"});
        addPerson(*this, {2, "314", "", "IMPIEGATO", 0, ""});
        addPerson(*this, {3, "7", "", "IMPIEGATO", 0, ""});
        db().execute("INSERT INTO RIMBORSISPESE_TICKET VALUES (1, 4, 2024, 123.45, 0, 0, 0)");
        db().execute("INSERT INTO RIMBORSISPESE_TICKET VALUES (3, 4, 2024, 1234567.8, 0, 0, 0)");
        db().execute("INSERT INTO RIMBORSISPESE_TICKET VALUES (2, 3, 2024, 50, 0, 0, 0)");
        input = writeResults("RIS_G.TXT",
                             {line(1, "42", "Rossi Mario", "OPERAIO", 52, "20240402", "008:00"),
                              line(2, "314", "Bianchi Anna", "IMPIEGATO", 52, "20240402", "008:00"),
                              line(3, "7", "Verdi Carla", "IMPIEGATO", 52, "20240402", "008:00")});
    }
    std::filesystem::path input;
};

} // namespace

TEST(OsraWriters, ExpenseRecordsOfTheMonth) {
    ExpenseFixture f;
    auto run = f.convert("Paghe OSRA Nota Spese", f.input, {"--expenses-date", "30/04/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 2\nRecord nel file: 2\nFile da consegnare per le paghe: RILE02.txt\n");
    // By name: Bianchi has no expense in April (only in March), Rossi's company
    // has its totals code 9, Verdi has none and takes the window's 000123.
    EXPECT_EQ(f.output("RILE02.txt"), expenseLine("009", "0000000042", "001", "000012345") +
                                          expenseLine("123", "0000000007", "001", "123456780"));

    // Without an expense code in the window nothing is written, and the operator
    // is told why.
    f.setCompany({"000123", "01", false, "01234567890", "", "TCK"});
    run = f.convert("Paghe OSRA Nota Spese", f.input, {"--expenses-date", "30/04/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("RILE02.txt"), "");
    EXPECT_NE(run.err.find("manca il codice delle spese"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------------------
// Attendance book

namespace {

class BookFixture : public ConversionFixture {
public:
    BookFixture() {
        // variable, description, first code, third, mode, totals mode, secondary, fourth
        addVariable(52, "Ordinarie", "", "OO", "DaOreAOre");
        addVariable(53, "Straordinario; diurno", "", "S1", "DaOreAOre", "", 0, "SP");
        addVariable(55, "Straord. festivo", "", "S3", "DaOreAOre");
        addVariable(120, "Presenze", "", "NR");
        addVariable(60, "Ferie", "", "", "", "", 0, "XX"); // no third code
        addCompany(*this, "A", "", "");
        addCompany(*this, "B", "77", "");
        input = writeResults(
            "RIS_G.TXT", {
                             line(1, "42", "Rossi Mario", "OPERAIO", 52, "20240402", "008:30"),
                             line(1, "42", "Rossi Mario", "OPERAIO", 53, "20240402", "001:15"),
                             line(1, "42", "Rossi Mario", "OPERAIO", 120, "20240403", "000:02"),
                             line(1, "42", "Rossi Mario", "OPERAIO", 60, "20240403", "008:00"),
                             line(2, "314", "Bianchi Anna", "IMPIEGATO", 53, "20240402", "002:45"),
                             // two rows of one day, written in the order imported
                             line(2, "314", "Bianchi Anna", "IMPIEGATO", 55, "20240404", "001:00"),
                             line(2, "314", "Bianchi Anna", "IMPIEGATO", 52, "20240404", "006:00"),
                         });
    }
    std::filesystem::path input;
};

std::string lines(std::initializer_list<std::string> list) {
    std::string s;
    for (const auto& l : list)
        s += l + "\r\n";
    return s;
}

// Bianchi is a part-timer ("pt" in her second code); Rossi works full time.
const std::string kBook = lines({
    // Company 77 first: Bianchi comes first by name.
    "77    ;;01;0000000314;20240402;SP;0245;02", // 53 of a part-timer: Codice Paghe 4
    "77    ;;01;0000000314;20240404;S3;0100;02", // 55: Codice Paghe 3
    "77    ;;01;0000000314;20240404;OO;0600;02",
    "77    ;;05;OO;Ordinarie;;;0010",
    "77    ;;05;S1;Straordinario, diurno;;;1000",
    "77    ;;05;SP;Ore Supplementari;;;0030",
    "77    ;;05;S3;Straord. festivo;;;1000",
    "77    ;;05;S3;Ore Supplementari;;;0030",
    // Rossi's company has no code of its own: the window's.
    "000123;;01;0000000042;20240402;OO;0830;02",
    "000123;;01;0000000042;20240402;S1;0115;02",
    "000123;;01;0000000042;20240403;NR;0200;05", // a count: 2 whole days
    "000123;;05;OO;Ordinarie;;;0010",
    "000123;;05;S1;Straordinario, diurno;;;1000",
    "000123;;05;S1;Straordinario, diurno;;;0020",
    "000123;;05;NR;Presenze;;;1000",
});

} // namespace

TEST(OsraWriters, AttendanceBookWholeFile) {
    BookFixture f;
    addPerson(f, {1, "42", "", "OPERAIO", 0, "A"});
    addPerson(f, {2, "314", " pt ", "IMPIEGATO", 0, "B"});
    auto run = f.convert("Paghe OSRA Libro", f.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 6\nRecord nel file: 15\nFile da consegnare per le "
                       "paghe: OsraLibro.txt\n");
    EXPECT_EQ(f.output("OsraLibro.txt"), kBook);

    // The record-stream style writes the same book into "OSRALIBRO.CSV".
    test::writeFile(f.home() / "CatalogoPaghe.txt", "Paghe OSRA Libro\xC2\xB0"
                                                    "0\r\n");
    run = f.convert("Paghe OSRA Libro", f.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 6\nRecord nel file: 15\nFile da consegnare per le "
                       "paghe: OSRALIBRO.CSV\n");
    EXPECT_EQ(f.output("OSRALIBRO.CSV"), kBook);
}

TEST(OsraWriters, AttendanceBookInHundredthsAtInstallation26500) {
    BookFixture f;
    f.setCustomer("26500");
    f.setCompany({"000123", "01", true, "01234567890", "SPE", "TCK"});
    // At 26500 the part-time flag decides, not the second code.
    addPerson(f, {1, "42", "", "OPERAIO", 1, "A"});
    addPerson(f, {2, "314", "PT", "IMPIEGATO", 0, "B"});
    auto run = f.convert("Paghe OSRA Libro", f.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("OsraLibro.txt"),
              lines({
                  "77    ;;01;0000000314;20240402;S1;0275;02", // 2 h 45 min = 2.75 h
                  "77    ;;01;0000000314;20240404;S3;0100;02",
                  "77    ;;01;0000000314;20240404;OO;0600;02",
                  "77    ;;05;OO;Ordinarie;;;0010",
                  "77    ;;05;S1;Straordinario, diurno;;;1000",
                  "77    ;;05;S1;Straordinario, diurno;;;0020",
                  "77    ;;05;S3;Straord. festivo;;;1000",
                  "77    ;;05;S3;Straord. festivo;;;0020",
                  "000123;;01;0000000042;20240402;OO;0850;02", // 8 h 30 min = 8.50 h
                  "000123;;01;0000000042;20240402;SP;0125;02",
                  "000123;;01;0000000042;20240403;NR;0200;05", // a count is no hours
                  "000123;;05;OO;Ordinarie;;;0010",
                  "000123;;05;S1;Straordinario, diurno;;;1000",
                  "000123;;05;SP;Ore Supplementari;;;0030",
                  "000123;;05;NR;Presenze;;;1000",
              }));
}
