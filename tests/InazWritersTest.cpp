// The INAZ payroll files, compared byte for byte with records worked out by hand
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
    int setAside = 0;
    std::string azienda; // an AZIENDA key, empty for none
};

void addPerson(ConversionFixture& f, const Person& p) {
    f.db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                   "CODICE_MECCANOGRAFICO2, FUNZIONE, AZIENDA, PartTime, "
                   "AccantonamentoStraordinario) VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {std::int64_t{p.id}, p.meccano, p.meccano2, p.funzione, p.azienda,
                    std::int64_t{p.partTime}, std::int64_t{p.setAside}});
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

// Codes of the layout table (layout 0), which installations 666, 1095 and 6653
// always read.
void addLayoutCodes(ConversionFixture& f, int variable, const std::string& first,
                    const std::string& third) {
    f.db().execute("INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, "
                   "CodicePaghe, CodicePaghe3, CodiceNumericoSecondario) VALUES (0, ?, ?, ?, '0')",
                   {std::int64_t{variable}, first, third});
}

using test::row;

// A day record from its fields, each already written as the layout wants it.
std::string dayLine(const std::string& period, const std::string& company,
                    const std::string& employee, const std::string& code, const std::string& hours,
                    const std::string& date, const std::string& employee2, char flag,
                    std::size_t filler) {
    EXPECT_EQ(period.size(), 6u);
    EXPECT_EQ(company.size(), 5u);
    EXPECT_EQ(employee.size(), 5u);
    EXPECT_EQ(code.size(), 3u);
    EXPECT_EQ(hours.size(), 5u);
    EXPECT_EQ(date.size(), 8u);
    EXPECT_EQ(employee2.size(), 9u);
    return period + company + employee + "000" + code + "00" + hours + "00" + date + employee2 +
           "00000" + flag + std::string(filler, ' ') + "\r\n";
}

// A period record of DATRILEU from its fields.
std::string periodLine(char flag, const std::string& period, const std::string& company,
                       const std::string& employee, const std::string& code,
                       const std::string& quantity, const std::string& start = "") {
    EXPECT_EQ(period.size(), 6u);
    EXPECT_EQ(company.size(), 5u);
    EXPECT_EQ(employee.size(), 5u);
    EXPECT_EQ(code.size(), 3u);
    EXPECT_EQ(quantity.size(), 9u);
    return std::string(1, flag) + period + company + employee + "   " + "000" + "01" + code +
           quantity + std::string(22, '0') + text::padRight(start, 8) + std::string(8, ' ') +
           "N00" + std::string(50, ' ') + "\r\n";
}

// Two employees with codes that differ in every field; the results of March 2024.
class InazFixture : public ConversionFixture {
public:
    InazFixture() {
        // variable, description, first, third, mode, totals mode, secondary, fourth
        addVariable(52, "Ordinarie", "001", "ORD");
        addVariable(53, "Straordinario", "002", "S25", "", "", 0, "P25");
        addVariable(60, "Ferie", "", "", "", "", 0, "FER"); // a fourth code only
        addVariable(102, "Reperibilita", "", "RP");
        addVariable(16, "Banca ore", "", "BO");
        addCompany(*this, "A", "", "");
        addCompany(*this, "B", "77", "");
        addPerson(*this, {1, "42", "7001", "OPERAIO", 0, 0, "A"});
        addPerson(*this, {2, "314", "", "IMPIEGATO", 1, 0, "B"});
    }

    std::filesystem::path march() {
        return writeResults("RIS_G.TXT", {
                                             row(1, "Rossi Mario", 52, "20240301", "008:30"),
                                             // two rows on one day: written in the order imported
                                             row(1, "Rossi Mario", 53, "20240302", "001:15"),
                                             row(1, "Rossi Mario", 52, "20240302", "007:00"),
                                             row(1, "Rossi Mario", 60, "20240302", "008:00"),
                                             row(1, "Rossi Mario", 102, "20240303", "001:00"),
                                             row(1, "Rossi Mario", 16, "20240304", "-01:30"),
                                             row(2, "Bianchi Anna", 53, "20240304", "002:45"),
                                             row(2, "Bianchi Anna", 52, "20240305", "006:00"),
                                         });
    }
};

} // namespace

TEST(InazWriters, DatrilevWholeFileWithAndWithoutProcessingDate) {
    InazFixture f;
    auto input = f.march();

    auto expected = [](const std::string& period) {
        // The list is by name: Bianchi first. Her company has its own payroll code
        // (77); Rossi's has none, so the window's 000123 stands.
        return
            // Bianchi, part-timer: overtime takes the fourth code; 2 h 45 min = 2.75 h
            dayLine(period, "00077", "00314", "P25", "00275", "20240304", "000000000", 'G', 6) +
            dayLine(period, "00077", "00314", "ORD", "00600", "20240305", "000000000", 'G', 6) +
            // Rossi: 8 h 30 min = 8.50 h
            dayLine(period, "00123", "00042", "ORD", "00850", "20240301", "000007001", 'G', 6) +
            // day 2: 53 before 52, as imported; variable 60 has no third code
            dayLine(period, "00123", "00042", "S25", "00125", "20240302", "000007001", 'G', 6) +
            dayLine(period, "00123", "00042", "ORD", "00700", "20240302", "000007001", 'G', 6) +
            // variable 102 is always written as no hours
            dayLine(period, "00123", "00042", "RP ", "00000", "20240303", "000007001", 'G', 6) +
            // a negative balance has no sign in the field: 1 h 30 min = 1.50 h
            dayLine(period, "00123", "00042", "BO ", "00150", "20240304", "000007001", 'G', 6);
    };

    auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEV", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 7\nRecord nel file: 7\nFile da consegnare per le paghe: DATRILEV\n");
    EXPECT_EQ(f.output("DATRILEV"), expected("202403"));

    // The processing date relabels the period; the days stay those imported.
    run = f.convert("Paghe Inaz Euro EMENS-DATRILEV", input, {"--processing-date", "05/04/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("DATRILEV"), expected("202404"));
}

TEST(InazWriters, DatrilegRecordFlagByProgramAndInstallation) {
    InazFixture f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:30")});
    struct Case {
        std::string program, customer;
        char flag;
    } cases[] = {
        {"Paghe Inaz Euro EMENS-DATRILEG", "00100", 'X'},
        {"Paghe Inaz Euro EMENS-DATRILEG", "04164", 'R'},
        {"Paghe Inaz Euro EMENS-DATRILEG", "12872", 'R'},
        {"Paghe Inaz Euro EMENS-DATRILEG", "06500", 'G'},
        {"Paghe Inaz Euro EMENS-DATRILEG-R", "00100", 'R'},
        {"Paghe Inaz Euro EMENS-DATRILEG-R", "06500", 'R'},
        {"Paghe Inaz Euro EMENS-DATRILEG-G", "04164", 'G'},
    };
    for (const auto& c : cases) {
        f.setCustomer(c.customer);
        auto run = f.convert(c.program, input);
        ASSERT_EQ(run.exitCode, 0) << c.program << " " << c.customer << "\n" << run.err;
        EXPECT_EQ(run.out, "N.Record elaborati: 1\nRecord nel file: 1\nFile da consegnare per le "
                           "paghe: DATRILEG\n");
        EXPECT_EQ(f.output("DATRILEG"), dayLine("202403", "00123", "00042", "ORD", "00850",
                                                "20240301", "000007001", c.flag, 8))
            << c.program << " " << c.customer;
    }
}

TEST(InazWriters, DatrilegAtMatricolaInstallations) {
    ConversionFixture f;
    f.setCustomer("6653");
    f.addVariable(44, "Viaggio");
    f.addVariable(52, "Ordinarie");
    addLayoutCodes(f, 52, "001", "ORD"); // 44 has no codes: it only adds to 52
    addCompany(f, "A", "", "5");
    addPerson(f, {1, "42", "7001", "OPERAIO", 0, 0, "A"});
    auto line = [](const std::string& date, int variable, const std::string& result) {
        ResultLine l = row(1, "Rossi Mario", variable, date, result);
        l.matricola = "0000004567";
        return l;
    };
    auto input = f.writeResults("RIS_G.TXT", {
                                                 line("20240301", 44, "000:45"),
                                                 line("20240301", 52, "007:30"),
                                                 line("20240302", 52, "008:00"),
                                                 line("20240303", 52, "006:00"),
                                                 line("20240303", 44, "001:00"),
                                             });
    auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The name carries the company (CodClientePagheTotali 5 in 3 digits).
    EXPECT_EQ(run.out, "N.Record elaborati: 3\nRecord nel file: 3\nFile da consegnare per le "
                       "paghe: DATRILEG005\n");
    EXPECT_FALSE(f.hasOutput("DATRILEG"));
    // Both employee codes are the Matricola.
    EXPECT_EQ(
        f.output("DATRILEG005"),
        // 7:30 and the 0:45 of variable 44 before it: 8:15 = 8.25 h
        dayLine("202403", "00123", "04567", "ORD", "00825", "20240301", "000004567", 'X', 8) +
            dayLine("202403", "00123", "04567", "ORD", "00800", "20240302", "000004567", 'X', 8) +
            // variable 44 after 52 adds nothing to it
            dayLine("202403", "00123", "04567", "ORD", "00600", "20240303", "000004567", 'X', 8));
}

TEST(InazWriters, DatrilegCountsAsWholeHoursAt3103) {
    InazFixture f;
    f.addVariable(120, "Pasti", "", "PAS");
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:30"),
                                              row(1, "Rossi Mario", 120, "20240301", "000:03")});
    f.setCustomer("3103");
    auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        f.output("DATRILEG"),
        dayLine("202403", "00123", "00042", "ORD", "00850", "20240301", "000007001", 'X', 8) +
            // "000:03" is read as "003:00"
            dayLine("202403", "00123", "00042", "PAS", "00300", "20240301", "000007001", 'X', 8));

    // Elsewhere the 3 minutes are 0.05 hours.
    f.setCustomer("00100");
    run = f.convert("Paghe Inaz Euro EMENS-DATRILEG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        f.output("DATRILEG"),
        dayLine("202403", "00123", "00042", "ORD", "00850", "20240301", "000007001", 'X', 8) +
            dayLine("202403", "00123", "00042", "PAS", "00005", "20240301", "000007001", 'X', 8));
}

TEST(InazWriters, OvertimeCodeByFunctionAt11747) {
    ConversionFixture f;
    f.setCustomer("11747");
    // variable, description, first, third, mode, totals mode, secondary, fourth, fifth, blue-collar
    f.addVariable(53, "Straordinario", "S1", "S3", "", "", 0, "S4", "S5", "SO");
    f.addVariable(64, "Maggiorazione", "T1", "T3", "", "", 0, "T4", "T5", "TO");
    f.addVariable(52, "Ordinarie", "O1", "O3", "", "", 0, "O4", "O5", "OO");
    addPerson(f, {1, "1", "", " Operaio ", 0, 0, ""});
    addPerson(f, {2, "2", "", "intermedio", 0, 0, ""});
    addPerson(f, {3, "3", "", "IMPIEGATO", 0, 0, ""});
    addPerson(f, {4, "4", "", "OPERAIO", 1, 0, ""});
    std::vector<ResultLine> lines;
    for (auto [id, name] : {std::pair{1, "Alfa"}, {2, "Beta"}, {3, "Gamma"}, {4, "Delta"}}) {
        lines.push_back(row(id, name, 53, "20240301", "001:00"));
        lines.push_back(row(id, name, 64, "20240301", "002:00"));
        lines.push_back(row(id, name, 52, "20240301", "005:00"));
    }
    auto input = f.writeResults("RIS_G.TXT", lines);

    auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto day = [](const std::string& employee, const std::string& code, const std::string& hours) {
        return dayLine("202403", "00123", employee, code, hours, "20240301", "000000000", 'X', 8);
    };
    // By name: Alfa (blue-collar), Beta (intermediate), Delta (part-time), Gamma
    // (clerk); ordinary hours keep the third code for everyone.
    EXPECT_EQ(f.output("DATRILEG"),
              day("00001", "SO ", "00100") + day("00001", "TO ", "00200") +
                  day("00001", "O3 ", "00500") + day("00002", "S5 ", "00100") +
                  day("00002", "T5 ", "00200") + day("00002", "O3 ", "00500") +
                  day("00004", "S4 ", "00100") + day("00004", "T4 ", "00200") +
                  day("00004", "O3 ", "00500") + day("00003", "S3 ", "00100") +
                  day("00003", "T3 ", "00200") + day("00003", "O3 ", "00500"));

    // In DATRILEU the same choice, with the first code in place of the third.
    run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto period = [](const std::string& employee, const std::string& code,
                     const std::string& quantity) {
        return periodLine('X', "202403", "00123", employee, code, quantity);
    };
    EXPECT_EQ(f.output("DATRILEU"),
              period("00001", "SO ", "000010000") + period("00001", "TO ", "000020000") +
                  period("00001", "0O1", "000050000") + period("00002", "S5 ", "000010000") +
                  period("00002", "T5 ", "000020000") + period("00002", "0O1", "000050000") +
                  period("00004", "S4 ", "000010000") + period("00004", "T4 ", "000020000") +
                  period("00004", "0O1", "000050000") + period("00003", "S1 ", "000010000") +
                  period("00003", "T1 ", "000020000") + period("00003", "0O1", "000050000"));
}

TEST(InazWriters, DatrileuWholeFile) {
    ConversionFixture f;
    // variable, description, first, third, mode, totals mode, secondary
    f.addVariable(52, "Ordinarie", "001", "ORD");
    f.addVariable(53, "Straordinario", "", "S25"); // no first code: no record
    f.addVariable(120, "Pasti", "120");
    f.addVariable(20, "Malattia", "MAL", "", "", "", 1);
    f.addVariable(30, "Maternita", "MAT", "", "", "", 1);
    addCompany(f, "A", "88", "9"); // DATRILEU takes the totals company code
    addPerson(f, {1, "42", "7001", "OPERAIO", 0, 0, "A"});
    addPerson(f, {2, "314", "", "IMPIEGATO", 0, 0, ""});
    f.db().executeScript(R"(
        INSERT INTO GIUSTIFICATIVI VALUES (1, 20, '2024-03-05', '2024-03-20', 12);
        INSERT INTO GIUSTIFICATIVI VALUES (1, 20, '2024-03-25 00:00:00', '2024-04-10', 5.5);
        INSERT INTO GIUSTIFICATIVI VALUES (1, 20, '2024-02-20', '2024-03-04', 10);
        INSERT INTO GIUSTIFICATIVI VALUES (2, 30, '2024-02-01', '2024-06-30', 100);
    )");
    auto input = f.writeResults("RIS_G.TXT", {
                                                 row(1, "Rossi Mario", 52, "20240301", "008:30"),
                                                 row(1, "Rossi Mario", 120, "20240301", "000:03"),
                                                 row(1, "Rossi Mario", 53, "20240301", "001:00"),
                                                 row(1, "Rossi Mario", 20, "20240305", "008:00"),
                                                 row(1, "Rossi Mario", 20, "20240306", "008:00"),
                                                 row(2, "Bianchi Anna", 30, "20240301", "001:00"),
                                                 row(2, "Bianchi Anna", 52, "20240302", "007:45"),
                                             });
    auto expected = [](const std::string& p) {
        return
            // Bianchi: no company of her own; her absence began in February, so
            // her row of 30 is an ordinary record: 1 h is 00001 and 0000
            periodLine('X', p, "00123", "00314", "MAT", "000010000") +
            periodLine('X', p, "00123", "00314", "001", "000077500") + // 7:45 = 7.75
            // Rossi: 8:30 = 8.50 h
            periodLine('X', p, "00009", "00042", "001", "000085000") +
            // the count of variable 120: 3 and four zeros
            periodLine('X', p, "00009", "00042", "120", "000030000") +
            // his sickness: one record per period starting in March, once for
            // both days, with the period's quantity and start
            periodLine('X', p, "00009", "00042", "MAL", "000120000", "05032024") +
            periodLine('X', p, "00009", "00042", "MAL", "000055000", "25032024");
    };

    auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 6\nRecord nel file: 6\nFile da consegnare per le paghe: DATRILEU\n");
    EXPECT_EQ(f.output("DATRILEU"), expected("202403"));

    // A processing date in April relabels the period; the absences are still
    // those that start in the imported month.
    run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input, {"--processing-date", "05/04/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("DATRILEU"), expected("202404"));
}

TEST(InazWriters, DatrileuClerkCodeAtInstallation99) {
    ConversionFixture f;
    f.addVariable(5, "Ordinarie", "398");
    addPerson(f, {1, "42", "", "ImPiegato", 0, 0, ""});
    addPerson(f, {2, "314", "", "OPERAIO", 0, 0, ""});
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 5, "20240301", "008:00"),
                                              row(2, "Bianchi Anna", 5, "20240301", "008:00")});
    f.setCustomer("99");
    auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("DATRILEU"),
              periodLine('X', "202403", "00123", "00314", "398", "000080000") +
                  periodLine('X', "202403", "00123", "00042", "027", "000080000"));

    f.setCustomer("00100");
    run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("DATRILEU"),
              periodLine('X', "202403", "00123", "00314", "398", "000080000") +
                  periodLine('X', "202403", "00123", "00042", "398", "000080000"));
}

TEST(InazWriters, DatrileuOvertimeSetAside) {
    ConversionFixture f;
    // variable, description, first, third, mode, totals mode, secondary, fourth, fifth
    f.addVariable(54, "Straordinario 30%", "054", "", "", "", 0, "", "A12B34");
    f.addVariable(55, "Straordinario 50%", "055", "", "", "", 0, "", "C56"); // one code only
    addPerson(f, {1, "1", "", "OPERAIO", 0, 1, ""});
    addPerson(f, {2, "2", "", "OPERAIO", 0, 1, ""});
    addPerson(f, {3, "3", "", "OPERAIO", 0, 0, ""});
    auto line = [](int id, const std::string& name, int variable, const std::string& company) {
        ResultLine l = row(id, name, variable, "20240301", "002:30");
        l.desAzienda = company;
        return l;
    };
    auto input = f.writeResults("RIS_G.TXT", {line(1, "Rossi Mario", 54, "Ditta Alfa"),
                                              line(1, "Rossi Mario", 55, "Ditta Alfa"),
                                              line(2, "Bianchi Anna", 54, "Filiale di Corsico"),
                                              line(3, "Verdi Luca", 54, "Ditta Alfa")});
    auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto record = [](const std::string& employee, const std::string& code) {
        return periodLine('X', "202403", "00123", employee, code, "000025000"); // 2:30 = 2.50
    };
    EXPECT_EQ(f.output("DATRILEU"),
              // Bianchi sets her overtime aside at Corsico: the hours go to 60A
              record("00002", "A12") + record("00002", "60A") +
                  // Rossi: the two codes of the fifth code; a fifth code of three
                  // characters gives one record
                  record("00001", "A12") + record("00001", "B34") + record("00001", "C56") +
                  // Verdi does not set overtime aside: the plain record
                  record("00003", "054"));
}

TEST(InazWriters, DatrileuCopiesOfOtherInstallations) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "001", "ORD");
    addLayoutCodes(f, 52, "001", "ORD");
    addPerson(f, {1, "42", "", "OPERAIO", 0, 0, ""});
    ResultLine l = row(1, "Rossi Mario", 52, "20240301", "008:30");
    l.matricola = "0000004567";
    auto input = f.writeResults("RIS_G.TXT", {l});
    struct Case {
        std::string customer;
        char flag;
        std::string employee;
    } cases[] = {
        {"04164", 'R', "00042"}, // the flag of their DATRILEG
        {"12872", 'R', "00042"},
        {"06653", 'X', "04567"}, // the employee by Matricola, as in their DATRILEG
        {"01095", 'X', "04567"},
        {"00666", 'X', "04567"},
        {"06500", 'X', "00042"}, // only DATRILEG knows 6500
    };
    for (const auto& c : cases) {
        f.setCustomer(c.customer);
        auto run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
        ASSERT_EQ(run.exitCode, 0) << c.customer << "\n" << run.err;
        EXPECT_EQ(f.output("DATRILEU"),
                  periodLine(c.flag, "202403", "00123", c.employee, "001", "000085000"))
            << c.customer;
    }
}

TEST(InazWriters, RecordStreamProgramsWriteTheLines) {
    InazFixture f;
    auto line = [](int id, const std::string& name, const std::string& meccano, int variable,
                   const std::string& date, const std::string& result) {
        ResultLine l = row(id, name, variable, date, result);
        l.codiceMeccano = meccano;
        l.codiceMeccano2 = id == 1 ? "7001" : "";
        return l;
    };
    auto input = f.writeResults("RIS_G.TXT",
                                {line(1, "Rossi Mario", "0000000042", 52, "20240301", "008:30"),
                                 line(1, "Rossi Mario", "0000000042", 60, "20240302", "008:00"),
                                 line(2, "Bianchi Anna", "0000000314", 53, "20240304", "002:45")});

    // The older releases read DATRILEV from the lines: the window's company, the
    // line's codes, the third code.
    const std::string datrilev =
        dayLine("202403", "00123", "00042", "ORD", "00850", "20240301", "000007001", 'G', 6) +
        dayLine("202403", "00123", "00314", "S25", "00275", "20240304", "000000000", 'G', 6);
    for (const char* program : {"Paghe Inaz 2.1", "Paghe Inaz 3.1"}) {
        auto run = f.convert(program, input);
        ASSERT_EQ(run.exitCode, 0) << program << "\n" << run.err;
        EXPECT_EQ(run.out, "N.Record elaborati: 2\nRecord nel file: 2\nFile da consegnare per le "
                           "paghe: Datrilev\n");
        EXPECT_EQ(f.output("Datrilev"), datrilev) << program;
    }

    // "Datrileu": the period record of each line, in file order.
    const std::string datrileuByLine =
        periodLine('X', "202403", "00123", "00042", "001", "000085000") +
        periodLine('X', "202403", "00123", "00314", "002", "000027500");
    for (const char* program : {"Paghe Inaz Euro", "Paghe Inaz Euro St.Belcor"}) {
        auto run = f.convert(program, input);
        ASSERT_EQ(run.exitCode, 0) << program << "\n" << run.err;
        EXPECT_EQ(run.out, "N.Record elaborati: 2\nRecord nel file: 2\nFile da consegnare per le "
                           "paghe: Datrileu\n");
        EXPECT_EQ(f.output("Datrileu"), datrileuByLine) << program;
    }

    // "Paghe Inaz Euro EMENS" writes after the import, from the work table: the
    // employees by name, with their attendance codes.
    const std::string datrileuAfterImport =
        periodLine('X', "202403", "00123", "00314", "002", "000027500") +
        periodLine('X', "202403", "00123", "00042", "001", "000085000");
    auto run = f.convert("Paghe Inaz Euro EMENS", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 2\nRecord nel file: 2\nFile da consegnare per le paghe: Datrileu\n");
    EXPECT_EQ(f.output("Datrileu"), datrileuAfterImport);

    // The installation's catalogue can put DATRILEG and DATRILEU in the record
    // stream.
    test::writeFile(f.home() / "CatalogoPaghe.txt", "Paghe Inaz Euro EMENS-DATRILEG\xC2\xB0"
                                                    "0\r\nPaghe Inaz Euro EMENS-DATRILEU\xC2\xB0"
                                                    "0\r\n");
    run = f.convert("Paghe Inaz Euro EMENS-DATRILEG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 2\nRecord nel file: 2\nFile da consegnare per le paghe: Datrileg\n");
    EXPECT_EQ(
        f.output("Datrileg"),
        dayLine("202403", "00123", "00042", "ORD", "00850", "20240301", "000007001", 'X', 8) +
            dayLine("202403", "00123", "00314", "S25", "00275", "20240304", "000000000", 'X', 8));

    run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("Datrileu"), datrileuByLine);

    // Installation 1980 writes it with its site writer after the import, once.
    f.setCustomer("1980");
    run = f.convert("Paghe Inaz Euro EMENS-DATRILEU", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 2\nRecord nel file: 2\nFile da consegnare per le paghe: Datrileu\n");
    EXPECT_EQ(f.output("Datrileu"), datrileuAfterImport);
}

// The line of a variable the list does not hold is named and left out; the rest converts.
TEST(InazWriters, AVariableMissingFromTheListIsARejectedLine) {
    InazFixture f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:30"),
                                              row(1, "Rossi Mario", 99, "20240302", "001:00")});
    for (const char* program :
         {"Paghe Inaz Euro EMENS-DATRILEV", "Paghe Inaz Euro EMENS-DATRILEU"}) {
        auto run = f.convert(program, input);
        EXPECT_EQ(run.exitCode, 0) << program;
        EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
                  std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(f.hasOutput("DATRILEV"));
    EXPECT_TRUE(f.hasOutput("DATRILEU"));
}
