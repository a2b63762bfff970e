// Bad input, bad state and concurrent runs, one fixture each: the operator is
// never handed a file that silently differs from the input. A line that cannot
// be converted is named (file and line) and the rest converts; a run that cannot
// be right stops with its reason and exit 1 (2 for a usage error). In every case
// the payroll file of the previous good run is still there, byte for byte.

#include "ConversionFixture.h"
#include "RecordingInterface.h"
#include "engine/Conversion.h"
#include "engine/ConversionDriver.h"
#include "shell/InstallationLock.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;

namespace {

constexpr const char* kProgram = "Paghe ZUCCHETTI";
constexpr const char* kOutput = "TRRIPA.D";

ResultLine rossi(int variable, const std::string& date, const std::string& result) {
    ResultLine l = test::row(1, "Rossi Mario", variable, date, result);
    l.codiceMeccano = "345";
    return l;
}

const std::vector<ResultLine>& goodLines() {
    static const std::vector<ResultLine> lines = {rossi(52, "20240401", "008:00"),
                                                  rossi(52, "20240402", "007:30"),
                                                  rossi(101, "20240402", "000:01")};
    return lines;
}

// The good lines as the export writes them (Windows-1252), each followed by `end`.
std::string goodBytes(const std::string& end = "\r\n") {
    std::string bytes;
    for (const auto& l : goodLines())
        bytes += text::utf8ToWindows1252(l.text()) + end;
    return bytes;
}

struct Installation {
    ConversionFixture f;
    Installation() {
        //            var  description     Paghe1  Paghe3  daily mode            totals mode
        f.addVariable(52, "Ordinarie", "0001", "01", "DaOreAOre", "DaOreAOre");
        f.addVariable(101, "Buoni pasto", "0901", "TK", "DaGiorniAGiorniLul", "DaGiorniAGiorni");
        f.db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, PartTime) "
                       "VALUES (1, '345', 0)");
    }
    std::filesystem::path input(const std::string& bytes, const std::string& name = "RIS_G.TXT") {
        test::writeFile(f.exportFolder() / name, bytes);
        return f.exportFolder() / name;
    }
    // The good lines and one more line.
    std::filesystem::path withLine(const std::string& line) {
        return input(goodBytes() + text::utf8ToWindows1252(line) + "\r\n");
    }
};

std::string lineWith(std::function<void(ResultLine&)> change) {
    ResultLine l = rossi(52, "20240403", "008:00");
    change(l);
    return l.text();
}

struct Case {
    const char* name;
    std::function<std::filesystem::path(Installation&)> arrange; // the input to convert
    std::vector<std::string> extra;                              // further options
    int exitCode;
    std::string says; // on stderr (empty: nothing is said)
    std::function<void(Installation&)> alsoTrue = nullptr;
};

// A conversion started while another run holds the installation, waiting only
// briefly: from its start-up (which writes the code cache) or only once started.
ConversionFixture::Run convertWhileLocked(Installation& i, const std::filesystem::path& input,
                                          bool fromStartup) {
    const auto brief = std::chrono::milliseconds(300);
    std::optional<shell::StartupResult> start;
    if (!fromStartup)
        start = shell::runStartup(i.f.home(), "QUILVARTE80", brief);
    auto held = shell::InstallationLock::acquire((i.f.home() / "db").string(), "altra",
                                                 std::chrono::milliseconds(0));
    EXPECT_TRUE(std::holds_alternative<shell::InstallationLock>(held));
    if (fromStartup)
        start = shell::runStartup(i.f.home(), "QUILVARTE80", brief);
    ConversionFixture::Run run;
    if (start->mustEnd) {
        run.exitCode = 1;
        run.err = start->endMessage;
        return run;
    }
    test::RecordingInterface ui;
    ui.nextFiles = {input.string()};
    engine::ConversionRequest request;
    request.program = kProgram;
    request.installationWait = brief;
    auto outcome = engine::Converte(*start->session, ui, request);
    run.exitCode = outcome.status == engine::ConversionStatus::Completed ? 0 : 1;
    for (const auto& m : ui.messages)
        run.err += m.title + ": " + m.text + "\n";
    return run;
}

const std::vector<Case>& cases() {
    auto good = [](Installation& i) { return i.input(goodBytes()); };
    static const std::vector<Case> all = {
        // 1. Two conversions at once.
        {"ConcurrentRun", good, {}, 1, "Un'altra conversione è in corso sull'installazione"},
        {"StartedWhileAnotherRuns",
         good,
         {},
         1,
         "Un'altra conversione è in corso sull'installazione"},
        // 2. Results that are no result of their variable.
        {"ResultOfLetters",
         [](Installation& i) {
             return i.withLine(lineWith([](auto& l) { l.risultato = "xx:yy"; }));
         },
         {},
         0,
         "RIS_G.TXT, riga 4: campo Risultato: \"xx:yy\" non è un risultato in ore"},
        {"MinutesOverSixty",
         [](Installation& i) {
             return i.withLine(lineWith([](auto& l) { l.risultato = "999:99"; }));
         },
         {},
         0,
         "riga 4: campo Risultato: \"999:99\""},
        {"DecimalForAnHoursVariable",
         [](Installation& i) {
             return i.withLine(lineWith([](auto& l) { l.risultato = "012.75"; }));
         },
         {},
         0,
         "riga 4: campo Risultato: \"012.75\""},
        {"ControlCharacter",
         [](Installation& i) {
             return i.withLine(lineWith([](auto& l) { l.risultato = "00\x01:00"; }));
         },
         {},
         0,
         "riga 4: carattere di controllo (codice 1)"},
        // 3. Dates.
        {"ImpossibleDate",
         [](Installation& i) { return i.withLine(lineWith([](auto& l) { l.date = "20240231"; })); },
         {},
         0,
         "riga 4: campo Datarisultato: \"20240231\" non è una data AAAAMMGG valida"},
        {"DateOfLetters",
         [](Installation& i) { return i.withLine(lineWith([](auto& l) { l.date = "2024AB01"; })); },
         {},
         0,
         "riga 4: campo Datarisultato: \"2024AB01\""},
        {"ProcessingDateNoDay",
         good,
         {"--processing-date", "99/99/9999"},
         1,
         "Data di elaborazione non valida: \"99/99/9999\""},
        {"ExpensesDateNoDay",
         good,
         {"--expenses-date", "31/02/2024"},
         1,
         "Data delle spese non valida: \"31/02/2024\""},
        // 4. Line ends and encodings: the same file, the same result.
        {"CarriageReturnLineEnds",
         [](Installation& i) { return i.input(goodBytes("\r")); },
         {},
         0,
         ""},
        {"LineFeedLineEnds", [](Installation& i) { return i.input(goodBytes("\n")); }, {}, 0, ""},
        {"Utf8ByteOrderMark",
         [](Installation& i) { return i.input("\xEF\xBB\xBF" + goodBytes()); },
         {},
         0,
         ""},
        {"Utf16",
         [](Installation& i) {
             std::string wide = "\xFF\xFE";
             for (char c : goodBytes())
                 wide += std::string{c, '\0'};
             return i.input(wide);
         },
         {},
         1,
         "è scritto in UTF-16"},
        // 5. A codes import of cut lines changes no code: the next run writes the same.
        {"CodesImportOfCutLines",
         [](Installation& i) {
             test::writeFile(i.f.exportFolder() / "codici.txt",
                             std::string("52") + std::string(48, ' ') + "Ordinarie\r\n");
             std::ostringstream out, err;
             EXPECT_EQ(cli::runCli({"codes", "import", "0", "--home", i.f.home().string(), "--file",
                                    "codici.txt"},
                                   out, err),
                       cli::kExitFailure);
             EXPECT_NE(err.str().find("troppo corta"), std::string::npos) << err.str();
             return i.input(goodBytes());
         },
         {},
         0,
         ""},
        // 6. Lines cut short or naming an unknown variable: one rule.
        {"ShortLine",
         [](Installation& i) { return i.withLine(lineWith([](auto&) {}).substr(0, 100)); },
         {},
         0,
         "riga 4: riga troppo corta (100 caratteri"},
        {"IntermediateLength",
         [](Installation& i) { return i.withLine(lineWith([](auto&) {}).substr(0, 217)); },
         {},
         0,
         "riga 4: riga tagliata nel numero della persona"},
        // Two employees under one person identifier: neither gets the other's month.
        {"IdentifierOfTwoEmployees",
         [](Installation& i) {
             ResultLine other = test::row(2, "Bianchi Anna", 52, "20240405", "008:00");
             other.idPersona = 1;
             other.codiceFiscale = "BNCNNA85B41F205X";
             return i.withLine(other.text());
         },
         {},
         1,
         "il numero della persona 1 è di più dipendenti (badge 1 Rossi Mario, badge 2 Bianchi "
         "Anna): scartate le loro 4 righe, dalla riga 1"},
        {"UnknownVariable",
         [](Installation& i) { return i.withLine(lineWith([](auto& l) { l.variable = 99; })); },
         {},
         0,
         "RIS_G.TXT: 4 righe lette, 3 memorizzate, 1 scartate"},
        // 7. Nothing to convert.
        {"EmptyFile",
         [](Installation& i) { return i.input(""); },
         {},
         1,
         "RIS_G.TXT: nessuna riga da convertire"},
        {"OnlyBlankLines",
         [](Installation& i) { return i.input("\r\n   \r\n\r\n"); },
         {},
         1,
         "nessuna riga da convertire"},
        {"NoLineConverts",
         [](Installation& i) {
             return i.input(lineWith([](auto& l) { l.risultato = "xx:yy"; }) + "\r\n");
         },
         {},
         1,
         "nessuna riga da convertire (1 righe lette, 0 memorizzate, 1 scartate)"},
        // 8. Installation settings.
        {"CompanySettingsMissing",
         [](Installation& i) {
             std::filesystem::remove(i.f.home() / "CodAzienda.txt");
             return i.input(goodBytes());
         },
         {},
         1,
         "CodAzienda.txt: senza il codice per paghe"},
        {"ConfigurationMissing",
         [](Installation& i) {
             std::filesystem::remove(i.f.home() / "Configurazione.ini");
             return i.input(goodBytes());
         },
         {},
         1,
         "Configurazione.ini: senza le cartelle"},
        {"NoExportLine",
         [](Installation& i) {
             test::writeFile(i.f.home() / "Configurazione.ini",
                             "Databases          :" + (i.f.home() / "db/").string() + "\r\n");
             return i.input(goodBytes());
         },
         {},
         1,
         "manca la riga \"Export             :\""},
        {"VariableListMissing",
         [](Installation& i) {
             i.f.db().execute("DROP TABLE LISTA_VARIABILI");
             return i.input(goodBytes());
         },
         {},
         1,
         "manca la tabella LISTA_VARIABILI"},
        // 10. Leftovers of a killed run go; the new file replaces the old one whole.
        {"LeftoversOfAKilledRun",
         [](Installation& i) {
             test::writeFile(i.f.exportFolder() / ".TRRIPA.D.quilvarte-Ab12Cd", "half");
             test::writeFile(i.f.exportFolder() / "LIBPRE1.TMP", goodBytes());
             return i.input(goodBytes());
         },
         {},
         0,
         "",
         [](Installation& i) {
             EXPECT_FALSE(
                 std::filesystem::exists(i.f.exportFolder() / ".TRRIPA.D.quilvarte-Ab12Cd"));
             EXPECT_FALSE(std::filesystem::exists(i.f.exportFolder() / "LIBPRE1.TMP"));
         }},
        // 11. Options and the state of the database.
        {"ProgramNameMistyped", good, {}, 2, "programma paghe sconosciuto: \"Paghe ZUCHETTI\""},
        {"InputEmpty",
         [](Installation&) { return std::filesystem::path(); },
         {},
         2,
         "--input vuole il file esportato"},
        {"InputPattern",
         [](Installation& i) { return i.f.exportFolder() / "*.*"; },
         {},
         2,
         "--input vuole il file esportato"},
        {"InputNotAFile",
         [](Installation& i) {
             EXPECT_EQ(::mkfifo((i.f.exportFolder() / "PIPE.TXT").c_str(), 0600), 0);
             return i.f.exportFolder() / "PIPE.TXT";
         },
         {},
         1,
         "PIPE.TXT: non è un file normale"},
        {"DatabaseOfZeroBytes",
         [](Installation& i) {
             std::filesystem::resize_file(i.f.home() / "db" / "ZELTO.MDB", 0);
             return i.input(goodBytes());
         },
         {},
         1,
         "è vuoto (0 byte)"},
        {"DatabaseLockedByAnotherProgram",
         [](Installation& i) {
             i.f.db().execute("BEGIN EXCLUSIVE");
             return i.input(goodBytes());
         },
         {},
         1,
         "è bloccato da un altro programma"},
        // Another program holds the database for writing while start-up would write
        // the code cache: without codes the conversion does not start.
        {"DatabaseWriteLockedAtStartup",
         [](Installation& i) {
             i.f.db().execute("BEGIN IMMEDIATE");
             return i.input(goodBytes());
         },
         {},
         1,
         "I codici paghe non sono stati preparati all'avvio"},
        {"DatabaseNotAFile",
         [](Installation& i) {
             std::filesystem::rename(i.f.home() / "db" / "ZELTO.MDB", i.f.home() / "db" / "OLD");
             EXPECT_EQ(::mkfifo((i.f.home() / "db" / "ZELTO.MDB").c_str(), 0600), 0);
             return i.input(goodBytes());
         },
         {},
         1,
         "ZELTO.MDB non è un file"},
    };
    return all;
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, IsNamedAndThePreviousFileStays) {
    const Case& c = GetParam();
    Installation i;
    auto first = i.f.convert(kProgram, i.input(goodBytes()));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string previous = i.f.output(kOutput);
    ASSERT_FALSE(previous.empty());

    const std::filesystem::path input = c.arrange(i);
    std::string program =
        std::string(c.name) == "ProgramNameMistyped" ? "Paghe ZUCHETTI" : kProgram;
    const std::string name = c.name;
    auto run = name == "ConcurrentRun" || name == "StartedWhileAnotherRuns"
                   ? convertWhileLocked(i, input, name == "StartedWhileAnotherRuns")
                   : i.f.convert(program, input, c.extra);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.says.empty())
        EXPECT_EQ(run.err, "");
    else
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(i.f.output(kOutput), previous);
    if (c.alsoTrue)
        c.alsoTrue(i);
}

INSTANTIATE_TEST_SUITE_P(EveryClass, BadInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Regression: the warnings of a program that imports a work copy of the chosen file
// named the copy ("LIBPRE1.TMP"), a file the operator never saw.
TEST(RejectedLine, NamesTheOperatorsFileNotTheWorkCopy) {
    Installation i;
    auto run = i.f.convert("Paghe SCT - STP-WIN",
                           i.withLine(lineWith([](auto& l) { l.risultato = "xx:yy"; })));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 4: campo Risultato"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("LIBPRE1.TMP"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(i.f.exportFolder() / "LIBPRE1.TMP"));
}

TEST(OutputName, BuiltFromDataStaysAPlainFileName) {
    for (const char* plain : {"TRRIPA.D", "DC000123202404.TXT", "dati mese.txt"})
        EXPECT_EQ(engine::outputNameProblem(plain), std::nullopt) << plain;
    for (const char* bad :
         {"", ".", "..", "../TRRIPA.D", "sub/TRRIPA.D", "..\\x.txt", "C:x.txt", "a\nb.txt"})
        EXPECT_NE(engine::outputNameProblem(bad), std::nullopt) << bad;
}

// The lock dies with its process: a run killed while converting never blocks the next.
TEST(InstallationLock, DiesWithItsProcess) {
    test::TempDir dir;
    const std::string folder = dir.path().string();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = shell::InstallationLock::acquire(folder, "x", std::chrono::milliseconds(0));
        const char held_ = std::holds_alternative<shell::InstallationLock>(held) ? 'y' : 'n';
        if (::write(ready[1], &held_, 1) != 1 || held_ != 'y')
            ::_exit(3);
        ::pause(); // killed here, holding the lock
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    auto during = shell::InstallationLock::acquire(folder, "altra", std::chrono::milliseconds(200));
    ASSERT_TRUE(std::holds_alternative<shell::InstallationLock::Refusal>(during));
    EXPECT_NE(std::get<shell::InstallationLock::Refusal>(during).reason.find(
                  "Un'altra conversione è in corso sull'installazione \"altra\""),
              std::string::npos);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    auto after = shell::InstallationLock::acquire(folder, "x", std::chrono::milliseconds(0));
    EXPECT_TRUE(std::holds_alternative<shell::InstallationLock>(after));
}

// Everything of the office's own in the attendance database: the mapping and the
// characteristics, as text to compare.
std::string officeData(const db::Database& db) {
    return test::tablesAsText(db,
                              {"LISTA_VARIABILI", "TRACCIATO", "MATRICE_TRACCIATO_VARIABILE",
                               "CARATTERISTICA", "MATRICE_TRACCIATO_CARATTERISTICA"},
                              "1, 2");
}

// A run killed outright (power cut, kill -9) in the middle of the import or of the
// writer leaves the office's mapping whole, the previous payroll file in place,
// and an installation that converts again at once.
TEST(KilledConversion, LeavesTheMappingAndThePreviousFile) {
    for (const engine::Stage killedIn : {engine::Stage::Import, engine::Stage::Writer}) {
        SCOPED_TRACE(killedIn == engine::Stage::Import ? "import" : "writer");
        ConversionFixture f;
        f.addVariable(52, "Ordinarie", "0001");
        f.addVariable(53, "Straordinario", "0002", "", "DaMinutiAOreLul");
        f.db().execute("INSERT INTO TRACCIATO VALUES (3, 'Altro°1')");
        f.db().execute("INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, "
                       "CodicePaghe) VALUES (3, 52, 'X52')");
        std::vector<ResultLine> lines;
        for (int person = 1; person <= 40; ++person)
            for (int day = 1; day <= 30; ++day) {
                ResultLine l;
                l.badge = l.idPersona = person;
                l.variable = day % 2 ? 52 : 53;
                l.date = "202404" + text::padLeft(std::to_string(day), 2, '0');
                lines.push_back(l);
            }
        const auto input = f.writeResults("RIS_G.TXT", lines);
        test::writeFile(f.exportFolder() / "TRRIPA.D", "previous month");
        const std::string before = officeData(f.db());
        f.closeDatabase();

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed halfway through the stage: no handler, no destructor runs.
            struct Killer : test::RecordingInterface {
                engine::Stage stage;
                void progress(engine::Stage s, std::int64_t done, std::int64_t total) override {
                    if (s == stage && total > 0 && done * 2 >= total)
                        ::raise(SIGKILL);
                }
            } ui;
            ui.stage = killedIn;
            ui.nextFiles = {input.string()};
            auto start = shell::runStartup(f.home(), "QUILVARTE80");
            engine::ConversionRequest request;
            request.program = "Paghe ZUCCHETTI";
            engine::Converte(*start.session, ui, request);
            ::_exit(0); // the kill did not happen
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        EXPECT_EQ(test::readFile(f.exportFolder() / "TRRIPA.D"), "previous month");
        {
            db::Database db = db::Database::open(f.home() / "db" / "ZELTO.MDB");
            EXPECT_EQ(db.scalarText("PRAGMA integrity_check"), "ok");
            EXPECT_EQ(officeData(db), before);
        }
        auto run = f.convert("Paghe ZUCCHETTI", input);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(test::readFile(f.exportFolder() / "TRRIPA.D"), "previous month");
    }
}

} // namespace

// "Paghe Orpes" hands over a pair, "input_1" and "input_2": a run that cannot put
// one of them in place leaves both as the previous run wrote them, or absent
// when there were none.
TEST(OutputPair, IsReplacedWholeOrNotAtAll) {
    for (bool earlierRun : {true, false}) {
        SCOPED_TRACE(earlierRun ? "after a good run" : "first run");
        Installation i;
        i.f.addVariable(2, "Malattia", "0002", "02", "DaOreAOre", "DaOreAOre");
        const auto out = i.f.exportFolder();
        if (earlierRun) {
            auto first =
                i.f.convert("Paghe Orpes", i.withLine(rossi(2, "20240403", "008:00").text()));
            ASSERT_EQ(first.exitCode, 0) << first.err;
            std::filesystem::remove(out / "input_1");
        }
        const std::string previous2 = earlierRun ? i.f.output("input_2") : "";
        ASSERT_EQ(earlierRun, !previous2.empty());
        // "input_1" cannot be replaced: something else has its name.
        std::filesystem::create_directory(out / "input_1");
        auto run = i.f.convert("Paghe Orpes", i.withLine(rossi(2, "20240403", "004:00").text()));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("input_1"), std::string::npos) << run.err;
        EXPECT_EQ(std::filesystem::exists(out / "input_2"), earlierRun);
        if (earlierRun) {
            EXPECT_EQ(i.f.output("input_2"), previous2);
        }
        std::size_t leftOver = 0;
        for (const auto& e : std::filesystem::directory_iterator(out))
            leftOver += e.path().filename().string().starts_with(".");
        EXPECT_EQ(leftOver, 0u);
    }
}

// A file of many bad lines: the first hundred are named one by one, the rest
// counted in one line, and the counts still tell every line.
TEST(RejectedLine, PastAHundredTheyAreCountedInOneLine) {
    Installation i;
    std::string bytes = goodBytes();
    const std::string bad =
        text::utf8ToWindows1252(lineWith([](auto& l) { l.risultato = "xx:yy"; })) + "\r\n";
    for (int n = 0; n < 350; ++n)
        bytes += bad;
    auto run = i.f.convert(kProgram, i.input(bytes));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::size_t named = 0;
    for (std::size_t at = 0; (at = run.err.find("RIS_G.TXT, riga ", at)) != std::string::npos; ++at)
        ++named;
    EXPECT_EQ(named, 100u);
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 103: "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("RIS_G.TXT, riga 104: "), std::string::npos);
    EXPECT_NE(run.err.find("... e altri 250 avvisi di righe non importate, non elencati uno per "
                           "uno\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("RIS_G.TXT: 353 righe lette, 3 memorizzate, 350 scartate"),
              std::string::npos);
    EXPECT_NE(run.err.find("Righe non importate: 350 righe"), std::string::npos) << run.err;
}

// An operator who may read the installation but not write its database: start-up
// cannot prepare the payroll codes, and the conversion stops saying so instead of
// writing a file without codes. Run as another user when the tests run as root,
// for whom no permission bit is a refusal.
TEST(ReadOnlyDatabase, StopsTheConversionAndSaysWhoMustWrite) {
    Installation i;
    auto first = i.f.convert(kProgram, i.input(goodBytes()));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string previous = i.f.output(kOutput);
    const auto db = i.f.home() / "db";
    namespace fs = std::filesystem;
    fs::permissions(db / "ZELTO.MDB", fs::perms(0444));
    fs::permissions(db, fs::perms(0555));
    const auto input = i.f.exportFolder() / "RIS_G.TXT";

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        auto run = i.f.convert(kProgram, input);
        const std::string said = std::to_string(run.exitCode) + "\n" + run.err;
        if (::write(pipe[1], said.data(), said.size()) < 0)
            ::_exit(98);
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::permissions(db, fs::perms(0755));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said.substr(0, 2), "1\n") << said;
    EXPECT_NE(said.find("I codici paghe non sono stati preparati all'avvio"), std::string::npos)
        << said;
    EXPECT_NE(said.find("non si può scrivere con questo utente"), std::string::npos) << said;
    EXPECT_EQ(i.f.output(kOutput), previous);
}

// A conversion started while another holds the installation says that it waits,
// and goes on as soon as the other ends.
TEST(InstallationLock, AWaitingConversionSaysSoAndGoesOn) {
    Installation i;
    const auto input = i.input(goodBytes());
    auto start = shell::runStartup(i.f.home(), "QUILVARTE80");
    ASSERT_FALSE(start.mustEnd) << start.endMessage;
    std::optional<std::variant<shell::InstallationLock, shell::InstallationLock::Refusal>> held;
    held.emplace(shell::InstallationLock::acquire((i.f.home() / "db").string(), "altra",
                                                  std::chrono::milliseconds(0)));
    ASSERT_TRUE(std::holds_alternative<shell::InstallationLock>(*held));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        held.reset();
    });
    test::RecordingInterface ui;
    ui.nextFiles = {input.string()};
    engine::ConversionRequest request;
    request.program = kProgram;
    request.installationWait = std::chrono::seconds(10);
    auto outcome = engine::Converte(*start.session, ui, request);
    release.join();
    EXPECT_EQ(outcome.status, engine::ConversionStatus::Completed) << outcome.reason;
    EXPECT_NE(std::find(ui.labelsSet.begin(), ui.labelsSet.end(),
                        std::pair{engine::Label::labelMsg,
                                  std::string("In attesa che finisca l'altra conversione "
                                              "sull'installazione...")}),
              ui.labelsSet.end());
}
