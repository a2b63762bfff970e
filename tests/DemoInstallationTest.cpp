/*
 * Tests for the demo installation generator and the init-demo command. Each Demo builds an
 * installation in a temporary folder from its options: employee count, year, month and seed. The
 * tests then read back the configuration, the company file, the exported daily and period result
 * files and the generated database. Export lines are split by crlfLines, converted and cut into
 * fixed-width fields by cut, and their hh:mm results turned into minutes by minutesOf. These are
 * compared with RISULTATI_VIRTUALI and RISULTATI_MENSILI and with the personal, contract and
 * absence tables.
 */
#include "TestSupport.h"

#include "cli/Command.h"
#include "db/Database.h"
#include "demo/DemoInstallation.h"
#include "shell/AttendanceSchema.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "text/Encoding.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace quilvarte {
namespace {

namespace fs = std::filesystem;
using demo::createDemoInstallation;
using demo::DemoOptions;

/// The lines of an exported file, still in Windows-1252. Every line must end
/// with CR LF and hold no other CR or LF.
std::vector<std::string> crlfLines(const fs::path& file) {
    // Walks the raw bytes from one CR LF to the next. For example "a\r\nb\r\n" gives {"a", "b"}.
    // Trailing bytes without a CR LF record a failure and are dropped.
    const std::string bytes = test::readFile(file);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << file << ": last line without CR LF";
            break;
        }
        std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos)
            << file << ": stray line end in line " << lines.size() + 1;
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return lines;
}

/// One exported line cut at the positions of the standard layout.
struct ExportLine {
    // The fields in the order cut fills them.
    std::string badge, fiscalCode, meccano, nominativo, codice, date, result, reparto, matricola,
        funzione, livello, desAzienda, unused, meccano2, id;
};

// The line is converted to UTF-8 first, so that an accented letter (one byte in Windows-1252)
// counts as one character for text::mid. Each field starts where the previous one ends: 1+5=6,
// 6+16=22, and so on up to 215+5. Counting from 1, the last field ends at 219, the line length the
// tests check.
ExportLine cut(const std::string& windows1252) {
    const std::string l = text::windows1252ToUtf8(windows1252);
    auto f = [&](std::size_t pos, std::size_t width) {
        return std::string(text::mid(l, pos, width));
    };
    return {f(1, 5),    f(6, 16),   f(22, 10), f(32, 40),  f(72, 3),
            f(75, 8),   f(83, 6),   f(89, 20), f(109, 10), f(119, 20),
            f(139, 10), f(149, 42), f(191, 4), f(195, 20), f(215, 5)};
}

/// "hhh:mm" or "-hh:mm" as minutes; a negative result is negative throughout.
int minutesOf(const std::string& result) {
    // For example "-01:30" has the sign, hours "01" and minutes "30": 1*60+30 = 90, returned as
    // -90. "170:05" gives 170*60+5 = 10205.
    EXPECT_EQ(result.size(), 6u) << result;
    EXPECT_EQ(result[result.size() - 3], ':') << result;
    const bool negative = result[0] == '-';
    const std::string hours =
        result.substr(negative ? 1 : 0, result.size() - 3 - (negative ? 1 : 0));
    const int minutes = std::stoi(hours) * 60 + std::stoi(result.substr(result.size() - 2));
    return negative ? -minutes : minutes;
}

std::string trimmed(const std::string& s) {
    return std::string(text::trim(s));
}

// dir is declared first, so the temporary folder exists before createDemoInstallation writes under
// dir/"demo" and is removed only after demo is gone.
struct Demo {
    test::TempDir dir;
    demo::DemoInstallation demo;
    explicit Demo(DemoOptions options = {}) {
        demo = createDemoInstallation(dir / "demo", options);
    }
};

TEST(DemoInstallation, SmallDemoStartsCleanly) {
    // The options are employees, year, month and seed, as the range test further down shows.
    Demo d({4, 2024, 4, 1});
    shell::StartupResult start = shell::runStartup(d.demo.home, "QUILVARTE80");
    EXPECT_TRUE(start.problems.empty()) << start.problems.front();
    EXPECT_FALSE(start.mustEnd) << start.endMessage;
    ASSERT_TRUE(start.session->database.has_value());
    EXPECT_FALSE(start.view.programNames.empty());
    EXPECT_TRUE(start.view.expenseFieldsVisible); // version 8.0.x
    // The customer code selects no site variant: it is none of the ones the converter knows.
    EXPECT_EQ(start.session->customerNumber, 27182);
    EXPECT_EQ(start.session->codes[52].description, "Ore ordinarie");
    EXPECT_EQ(start.session->codes[2].codiceNumericoSecondario, "1"); // sickness: long period
    EXPECT_EQ(start.session->company.codCliPaghe, "000123");
}

TEST(DemoInstallation, ConfigurationNamesTheThreeFoldersOfTheInstallation) {
    Demo d({1, 2024, 4, 1});
    const fs::path home = d.demo.home;
    const std::string sep(1, fs::path::preferred_separator);
    // Each line is a padded label, the absolute folder with a trailing separator, and CR LF.
    // readConfiguration must give back the same three paths.
    EXPECT_EQ(test::readFile(home / "Configurazione.ini"),
              "Applicazioni       :" + (home / "app").string() + sep + "\r\n" +
                  "Databases          :" + (home / "db").string() + sep + "\r\n" +
                  "Export             :" + (home / "export").string() + sep + "\r\n");
    shell::Folders folders = shell::readConfiguration(home / "Configurazione.ini", home);
    EXPECT_EQ(folders.applications, (home / "app").string() + sep);
    EXPECT_EQ(folders.databases, (home / "db").string() + sep);
    EXPECT_EQ(folders.exportFolder, (home / "export").string() + sep);
    for (const auto& folder : {"app", "db", "export"})
        EXPECT_TRUE(fs::is_directory(home / folder)) << folder;
    EXPECT_EQ(test::readFile(home / "CodAzienda.txt"),
              "000123\r\n01\r\n0\r\n04216370967\r\n0780\r\n0790\r\n");
}

TEST(DemoInstallation, DailyLinesFollowTheStandardLayoutAndTheDatabase) {
    Demo d({6, 2024, 4, 3});
    // Raw bytes: the accented names must be stored in single-byte Windows-1252, not in UTF-8.
    const std::string bytes = test::readFile(d.demo.dailyResults);
    // Windows-1252: "ò" is the single byte F2, "à" E0, "é" E9; no UTF-8 lead byte C3.
    EXPECT_NE(bytes.find("D'Angelo Niccol\xF2"), std::string::npos);
    EXPECT_NE(bytes.find("Luc\xE0 Desir\xE9"
                         "e"),
              std::string::npos);
    EXPECT_EQ(bytes.find('\xC3'), std::string::npos);

    db::Database db = db::Database::open(d.demo.database);
    // Finds a person by badge across the communication, personal and presence tables. Each export
    // line is checked field by field against this query.
    auto person =
        db.prepare("SELECT c.ID_PERSONA, p.CODICE_FISCALE, p.Cognome || ' ' || p.Nome, "
                   "a.CODICE_MECCANOGRAFICO, a.CODICE_MECCANOGRAFICO2, a.Matricola, a.FUNZIONE "
                   "FROM ANAG_COMUNICAZIONE c JOIN ANAG_PERSONALI p ON p.ID_PERSONA = c.ID_PERSONA "
                   "JOIN ANAG_PRESENZE a ON a.ID_PERSONA = c.ID_PERSONA WHERE c.NUMERO_BADGE = ?");
    auto daily = db.prepare("SELECT RIS_GIORNO FROM RISULTATI_VIRTUALI WHERE ID_PERSONA = ? "
                            "AND NUMERO_VARIABILE = ? AND DATA_RIS_GIORNO = ?");

    const auto lines = crlfLines(d.demo.dailyResults);
    // One exported line for each stored daily result, and no more.
    ASSERT_EQ(lines.size(), d.demo.dailyLines);
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()),
              db.scalarInteger("SELECT COUNT(*) FROM RISULTATI_VIRTUALI").value_or(-1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_EQ(text::charCount(text::windows1252ToUtf8(lines[i])), 219u);
        const ExportLine l = cut(lines[i]);
        // The badge field is parsed as a number and bound. A line whose badge finds no person
        // stops the test.
        ASSERT_TRUE(person.bindAll({std::int64_t{std::stoi(l.badge)}}).step()) << l.badge;
        EXPECT_EQ(std::stoi(l.id), person.integer(0));
        EXPECT_EQ(l.fiscalCode, person.text(1));
        EXPECT_EQ(trimmed(l.nominativo), person.text(2));
        EXPECT_EQ(l.meccano, person.text(3));
        EXPECT_EQ(trimmed(l.meccano2), person.text(4));
        EXPECT_EQ(l.matricola, person.text(5));
        EXPECT_EQ(trimmed(l.funzione), person.text(6));
        // The four-character unused field must be blank.
        EXPECT_EQ(l.unused, "    ");
        EXPECT_EQ(l.date.substr(0, 6), "202404");

        // The export date YYYYMMDD becomes ISO for the query. For example "20240403" becomes
        // "2024-04-03".
        const std::string iso =
            l.date.substr(0, 4) + "-" + l.date.substr(4, 2) + "-" + l.date.substr(6, 2);
        ASSERT_TRUE(
            daily.bindAll({std::int64_t{std::stoi(l.id)}, std::int64_t{std::stoi(l.codice)}, iso})
                .step());
        // The hh:mm result must equal the minutes stored in RIS_GIORNO for the same person,
        // variable and day.
        EXPECT_EQ(minutesOf(l.result), daily.integer(0));
    }
}

TEST(DemoInstallation, TotalsAreTheSumsOfTheDailyLines) {
    Demo d({12, 2024, 4, 5});
    using Key = std::tuple<std::string, std::string>; // IDDipendente, variable
    // Daily minutes summed per employee and variable, the values each total line must equal.
    std::map<Key, int> sums;
    for (const auto& line : crlfLines(d.demo.dailyResults)) {
        const ExportLine l = cut(line);
        sums[{l.id, l.codice}] += minutesOf(l.result);
    }

    db::Database db = db::Database::open(d.demo.database);
    auto monthly = db.prepare("SELECT RIS_MESE FROM RISULTATI_MENSILI WHERE ID_PERSONA = ? "
                              "AND NUMERO_VARIABILE = ? AND DATA_FINE_MESE = '2024-04-30'");
    std::map<Key, int> totals;
    bool negative = false;
    // Each total line must be unique for its key, dated the last day of the month, and equal to
    // RIS_MESE for April 2024.
    for (const auto& line : crlfLines(d.demo.periodTotals)) {
        ASSERT_EQ(text::charCount(text::windows1252ToUtf8(line)), 219u);
        const ExportLine l = cut(line);
        EXPECT_EQ(l.date, "20240430"); // the last day of April
        EXPECT_TRUE(totals.emplace(Key{l.id, l.codice}, minutesOf(l.result)).second)
            << "two totals for " << l.id << " " << l.codice;
        negative = negative || l.result[0] == '-';
        ASSERT_TRUE(
            monthly.bindAll({std::int64_t{std::stoi(l.id)}, std::int64_t{std::stoi(l.codice)}})
                .step());
        EXPECT_EQ(minutesOf(l.result), monthly.integer(0));
    }
    EXPECT_EQ(totals, sums);
    EXPECT_EQ(totals.size(), d.demo.totalLines);
    // The variables the payroll writers treat apart all occur.
    std::set<std::string> variables;
    for (const auto& [key, total] : totals)
        variables.insert(std::get<1>(key));
    for (const char* v : {"002", "016", "052", "053", "073", "101", "102", "120"})
        EXPECT_TRUE(variables.count(v)) << v;
}

TEST(DemoInstallation, EasterSunday) {
    struct Case {
        int year, month, day;
    };
    // Each case pairs a year with the Easter Sunday easterSunday must return.
    for (Case c : {Case{2000, 4, 23}, Case{2019, 4, 21}, Case{2024, 3, 31}, Case{2025, 4, 20},
                   Case{2038, 4, 25}}) {
        demo::MonthDay easter = demo::easterSunday(c.year);
        EXPECT_EQ(easter.month, c.month) << c.year;
        EXPECT_EQ(easter.day, c.day) << c.year;
    }
}

TEST(DemoInstallation, NoOrdinaryHoursOnHolidaysAndWeekends) {
    // With 20 employees, enough working days are generated to catch hours placed on a day off.
    Demo d({20, 2024, 4, 1});
    db::Database db = db::Database::open(d.demo.database);
    std::set<std::string> holidays;
    for (auto q = db.query("SELECT DATA_FESTIVITA FROM FESTIVITA"); q.step();)
        holidays.insert(q.text(0));
    EXPECT_EQ(holidays.size(), 12u);
    EXPECT_TRUE(holidays.count("2024-04-01")); // Easter Monday
    EXPECT_TRUE(holidays.count("2024-04-25"));
    // April 2024: Saturdays 6, 13, 20, 27; Sundays 7, 14, 21, 28; holidays 1 and 25.
    const std::set<std::string> noWork = {"01", "06", "07", "13", "14",
                                          "20", "21", "25", "27", "28"};
    for (const auto& line : crlfLines(d.demo.dailyResults)) {
        const ExportLine l = cut(line);
        // Variable 052 (described as "Ore ordinarie" in the first test) and 101 must never fall on
        // a weekend or holiday. The day is the last two characters of the export date.
        if (l.codice == "052" || l.codice == "101") {
            EXPECT_FALSE(noWork.count(l.date.substr(6, 2))) << l.date;
        }
    }
}

TEST(DemoInstallation, AbsencesContractsAndPartTimeAgreeWithTheResults) {
    Demo d({40, 2024, 4, 2});
    db::Database db = db::Database::open(d.demo.database);
    // The generated variable list always holds 200 rows.
    EXPECT_EQ(db.scalarInteger("SELECT COUNT(*) FROM LISTA_VARIABILI").value_or(0), 200);
    auto secondary =
        db.prepare("SELECT CODICE_NUMERICO_SECONDARIO FROM LISTA_VARIABILI WHERE VARIABILE = ?");
    auto covered = db.prepare(
        "SELECT COUNT(*) FROM GIUSTIFICATIVI WHERE ID_PERSONA = ? AND CODICE_GIUSTIF = ? "
        "AND DATA_INIZIO_GIUST <= ? AND DATA_FINE_GIUST >= ?");
    auto contract = db.prepare(
        "SELECT PartTime, SCAD_CONTRATTO, DATA_ASSUNZIONE FROM ANAG_PRESENZE WHERE ID_PERSONA = ?");
    bool sawLongPeriod = false, sawPartTime = false, sawContractEnd = false;
    for (const auto& line : crlfLines(d.demo.dailyResults)) {
        const ExportLine l = cut(line);
        SCOPED_TRACE(l.id + " " + l.codice + " " + l.date);
        const std::int64_t id = std::stoi(l.id), variable = std::stoi(l.codice);
        const std::string iso =
            l.date.substr(0, 4) + "-" + l.date.substr(4, 2) + "-" + l.date.substr(6, 2);
        ASSERT_TRUE(contract.bindAll({id}).step());
        // ISO dates of fixed width compare as text in calendar order, so <= checks "not before
        // hiring".
        EXPECT_LE(contract.text(2), iso); // hired
        if (!contract.isNull(1)) {
            EXPECT_LE(iso, contract.text(1)); // nothing after the contract ends
            sawContractEnd = true;
        }
        // A non-zero PartTime flag caps variable 52 at 240 minutes on any day.
        if (variable == 52 && contract.integer(0) != 0) {
            EXPECT_LE(minutesOf(l.result), 240); // four hours a day
            sawPartTime = true;
        }
        // Codes below 51, other than 16, must lie inside exactly one absence period of that person
        // and code, and their secondary code must be 1 for codes 2 to 5 and 0 otherwise.
        if (variable < 51 && variable != 16) { // an absence: within one of its periods
            ASSERT_TRUE(covered.bindAll({id, variable, iso, iso}).step());
            EXPECT_EQ(covered.integer(0), 1);
            ASSERT_TRUE(secondary.bindAll({variable}).step());
            if (variable >= 2 && variable <= 5) {
                EXPECT_EQ(secondary.integer(0), 1);
                sawLongPeriod = true;
            } else {
                EXPECT_EQ(secondary.integer(0), 0);
            }
        }
    }
    // These flags prove the 40-employee demo exercises each case at least once, so the checks
    // above were not skipped.
    EXPECT_TRUE(sawLongPeriod);
    EXPECT_TRUE(sawPartTime);
    EXPECT_TRUE(sawContractEnd);
}

TEST(DemoInstallation, SameSeedSameBytesAnotherSeedOtherBytes) {
    // a and b share every option, so all their files and the person data must be byte-identical. c
    // differs only in its seed, so its files must differ.
    Demo a({15, 2024, 4, 9}), b({15, 2024, 4, 9}), c({15, 2024, 4, 10});
    EXPECT_EQ(test::readFile(a.demo.dailyResults), test::readFile(b.demo.dailyResults));
    EXPECT_EQ(test::readFile(a.demo.periodTotals), test::readFile(b.demo.periodTotals));
    EXPECT_EQ(test::readFile(a.demo.companySettings), test::readFile(b.demo.companySettings));
    auto dump = [](const fs::path& file) {
        db::Database db = db::Database::open(file);
        std::string out;
        // Joins every column of every person as text with "|", in ID order, so two databases can
        // be compared as one string.
        for (auto q = db.query("SELECT * FROM ANAG_PERSONALI NATURAL JOIN ANAG_PRESENZE "
                               "ORDER BY ID_PERSONA");
             q.step();)
            for (int col = 0; col < q.columnCount(); ++col)
                out += q.text(col) + "|";
        return out;
    };
    EXPECT_EQ(dump(a.demo.database), dump(b.demo.database));
    EXPECT_NE(test::readFile(a.demo.dailyResults), test::readFile(c.demo.dailyResults));
    EXPECT_NE(dump(a.demo.database), dump(c.demo.database));
}

TEST(DemoInstallation, RefusesAFolderThatHoldsAnInstallation) {
    Demo d({2, 2024, 4, 1});
    const std::string database = test::readFile(d.demo.database);
    const std::string daily = test::readFile(d.demo.dailyResults);
    const std::string configuration = test::readFile(d.demo.configuration);
    // A folder that already holds an installation is refused, and none of the existing files is
    // touched.
    EXPECT_THROW(createDemoInstallation(d.demo.home, {3, 2024, 4, 2}), demo::DemoError);
    EXPECT_EQ(test::readFile(d.demo.database), database);
    EXPECT_EQ(test::readFile(d.demo.dailyResults), daily);
    EXPECT_EQ(test::readFile(d.demo.configuration), configuration);

    // A database alone is an installation too; nothing is added beside it.
    test::TempDir other;
    // A lone database file under db is enough to count as an installation, and no configuration or
    // export folder may appear beside it.
    test::writeFile(other / "db" / "ZELTO.MDB", "archivio del cliente");
    EXPECT_THROW(createDemoInstallation(other.path()), demo::DemoError);
    EXPECT_EQ(test::readFile(other / "db" / "ZELTO.MDB"), "archivio del cliente");
    EXPECT_FALSE(fs::exists(other / "Configurazione.ini"));
    EXPECT_FALSE(fs::exists(other / "export"));

    // So is an operator's CodAzienda.txt, which would otherwise be replaced.
    test::TempDir third;
    test::writeFile(third / "CodAzienda.txt", "999\r\n");
    EXPECT_THROW(createDemoInstallation(third.path()), demo::DemoError);
    EXPECT_EQ(test::readFile(third / "CodAzienda.txt"), "999\r\n");
    EXPECT_FALSE(fs::exists(third / "db"));
}

TEST(DemoInstallation, AFailedCreationLeavesNothingBehind) {
    // A file where the export folder must go: the folders made before it go again.
    test::TempDir dir;
    // A plain file named export blocks the export folder. The error must name it, and whatever
    // creation made before failing is removed.
    test::writeFile(dir / "export", "non una cartella");
    try {
        createDemoInstallation(dir.path(), {2, 2024, 4, 1});
        FAIL() << "created over a file named export";
    } catch (const demo::DemoError& e) {
        EXPECT_NE(std::string(e.what()).find("export"), std::string::npos) << e.what();
    }
    std::vector<std::string> left;
    // Only the blocking file may remain in the folder afterwards.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"export"});
    EXPECT_EQ(test::readFile(dir / "export"), "non una cartella");

    // A path that is a file is no folder for an installation.
    EXPECT_THROW(createDemoInstallation(dir / "export"), demo::DemoError);
}

TEST(DemoInstallation, OptionsOutOfRangeAreRejected) {
    test::TempDir dir;
    // Zero or 100000 employees, month 13 and year 1999 are each refused with invalid_argument,
    // before the target folder is made.
    for (DemoOptions o : {DemoOptions{0, 2024, 4, 1}, DemoOptions{100000, 2024, 4, 1},
                          DemoOptions{1, 2024, 13, 1}, DemoOptions{1, 1999, 12, 1}}) {
        EXPECT_THROW(createDemoInstallation(dir / "demo", o), std::invalid_argument);
        EXPECT_FALSE(fs::exists(dir / "demo"));
    }
}

TEST(DemoInstallation, AttendanceSchemaCreatesTheContractTables) {
    db::Database db = db::Database::openInMemory();
    // The schema alone, with no data, must provide every table the conversions read, plus the
    // AccantonamentoStraordinario field.
    shell::createAttendanceSchema(db);
    for (const char* table :
         {"INFO", "LISTA_VARIABILI", "RISULTATI_MENSILI", "RISULTATI_VIRTUALI", "GIUSTIFICATIVI",
          "GIUSTIF_GENERICA", "FESTIVITA", "ANAG_COMUNICAZIONE", "ANAG_PRESENZE", "ANAG_PERSONALI",
          "ANAG_CALCOLO", "GRPCAL_PARAMETRI", "DAY_PARAMETRI", "AZIENDA", "RIMBORSISPESE_TICKET",
          "CARATTERISTICA", "MATRICE_DIPENDENTE_CARATTERISTICA",
          "MATRICE_TRACCIATO_CARATTERISTICA"})
        EXPECT_TRUE(db.hasTable(table)) << table;
    EXPECT_TRUE(db.hasField("ANAG_PRESENZE", "AccantonamentoStraordinario"));
    // EstrapolaDatiPeriodo must be selectable and give four columns.
    EXPECT_TRUE(db.query("SELECT * FROM EstrapolaDatiPeriodo").columnCount() == 4);
}

// Runs the command with string streams in place of stdout and stderr, and returns the exit code.
int runCli(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    int rc = cli::runCli(args, o, e);
    out = o.str();
    err = e.str();
    return rc;
}

TEST(InitDemoCommand, WritesTheInstallationAndListsItsFiles) {
    test::TempDir dir;
    const fs::path home = dir / "nuova";
    std::string out, err;
    // Three employees for February 2024 with seed 7. The output must name the installation folder
    // and each file written.
    ASSERT_EQ(runCli({"init-demo", home.string(), "--employees", "3", "--month", "2024-02",
                      "--seed", "7"},
                     out, err),
              cli::kExitOk)
        << err;
    EXPECT_NE(out.find(home.string()), std::string::npos);
    for (const char* file : {"Configurazione.ini", "CodAzienda.txt", "ZELTO.MDB",
                             "RISULTATI_202402_G.TXT", "RISULTATI_202402_T.TXT"})
        EXPECT_NE(out.find(file), std::string::npos) << file;
    const auto totals = crlfLines(home / "export" / "RISULTATI_202402_T.TXT");
    ASSERT_FALSE(totals.empty());
    // Totals carry the last day of the month, and February 2024 has 29 days.
    for (const auto& line : totals)
        EXPECT_EQ(cut(line).date, "20240229"); // 2024 is a leap year

    // The same folder again: refused, exit 1, the reason on stderr.
    ASSERT_EQ(runCli({"init-demo", home.string()}, out, err), cli::kExitFailure);
    // The second run, on the same folder, must fail with exit code 1 and explain why on stderr.
    EXPECT_NE(err.find("contiene già un'installazione"), std::string::npos) << err;
}

TEST(InitDemoCommand, BadValuesAreUsageErrors) {
    test::TempDir dir;
    const std::string home = (dir / "demo").string();
    // Each case is a usage error: a missing folder, an extra argument, a count, month or seed out
    // of range or not a number, a month not written as YYYY-MM with two digits, or an unknown
    // option.
    const std::vector<std::vector<std::string>> cases = {
        {"init-demo"},
        {"init-demo", home, "altro"},
        {"init-demo", home, "--employees", "0"},
        {"init-demo", home, "--employees", "100000"},
        {"init-demo", home, "--employees", "12a"},
        {"init-demo", home, "--employees", "-3"},
        {"init-demo", home, "--employees"},
        {"init-demo", home, "--month", "2024-13"},
        {"init-demo", home, "--month", "2024-4"},
        {"init-demo", home, "--month", "1999-12"},
        {"init-demo", home, "--month", "04/2024"},
        {"init-demo", home, "--seed", "-1"},
        {"init-demo", home, "--seed", "uno"},
        {"init-demo", home, "--seed", "99999999999999999999999"},
        {"init-demo", home, "--dipendenti", "3"},
    };
    // Each bad command must print the usage line and create nothing.
    for (const auto& args : cases) {
        std::string out, err;
        EXPECT_EQ(runCli(args, out, err), cli::kExitUsage) << args.back();
        EXPECT_NE(err.find("uso: quilvarte-cli init-demo DIR"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(home)) << args.back();
    }
}

} // namespace
} // namespace quilvarte
