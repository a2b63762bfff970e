// The office's Access archive: the companion copy and its rules, start-up on it,
// the db verbs, and conversions that give the same bytes from either form of the
// demo archive.

#include "shell/AttendanceArchive.h"
#include "JetPageBytes.h"
#include "RecordingInterface.h"
#include "TestSupport.h"
#include "cli/Command.h"
#include "engine/ConversionDriver.h"
#include "shell/InstallationLock.h"
#include "shell/Settings.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>

using namespace quilvarte;
using shell::companionPath;
using shell::syncCompanion;

namespace {

const std::filesystem::path kAccessData = std::filesystem::path(QUILVARTE_TEST_DATA) / "access";

// An installation folder whose "ZELTO.MDB" is a copy of one of the test archives.
class Installation {
public:
    explicit Installation(std::string_view archive) {
        std::filesystem::create_directories(dir_ / "db");
        std::filesystem::create_directories(dir_ / "export");
        test::writeFile(dir_ / "Configurazione.ini",
                        "Databases          :" + (dir_ / "db/").string() +
                            "\r\nExport             :" + (dir_ / "export/").string() + "\r\n");
        shell::writeCompanySettings(dir_ / "CodAzienda.txt",
                                    {"000123", "01", false, "01234567890", "SPE", "TCK"});
        replaceArchive(archive);
    }

    std::filesystem::path home() const { return dir_.path(); }
    std::filesystem::path archive() const { return dir_ / "db" / "ZELTO.MDB"; }
    std::filesystem::path companion() const { return companionPath(archive()); }

    /// Puts another file in place of ZELTO.MDB, as the attendance product would.
    void replaceArchive(std::string_view file) {
        test::writeFile(archive(), test::readFile(kAccessData / file));
    }
    void replaceArchiveBytes(std::string_view bytes) { test::writeFile(archive(), bytes); }
    /// Makes ZELTO.MDB look written again, with the same content.
    void touchArchive() {
        auto t = std::filesystem::last_write_time(archive());
        std::filesystem::last_write_time(archive(), t + std::chrono::seconds(2));
    }

    struct Run {
        int exitCode = -1;
        std::string out, err;
    };
    Run cli(std::vector<std::string> args) const {
        std::ostringstream out, err;
        Run r;
        r.exitCode = cli::runCli(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

private:
    test::TempDir dir_;
};

// Every row of a table as texts (null as "<null>", apart from an empty text),
// in a stable order.
std::vector<std::string> rowsOf(const db::Database& db, const std::string& table,
                                const std::vector<std::string>& columns) {
    std::string list;
    for (const auto& c : columns)
        list += (list.empty() ? "" : ", ") + db::quoteIdentifier(c);
    std::vector<std::string> rows;
    auto q = db.query("SELECT " + list + " FROM " + db::quoteIdentifier(table));
    while (q.step()) {
        std::string row;
        for (int i = 0; i < q.columnCount(); ++i)
            row += (q.isNull(i) ? std::string("<null>") : q.text(i)) + "|";
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> columnsOf(const db::Database& db, const std::string& table) {
    std::vector<std::string> names;
    for (const auto& f : db.fields(table))
        names.push_back(f.name);
    return names;
}

std::optional<std::string> textOf(const db::Database& db, std::string_view sql,
                                  const db::Values& values = {}) {
    return db.scalarText(sql, values);
}

} // namespace

TEST(AttendanceArchive, FirstCopyHoldsTheSqliteFormsRowsAndTheOfficesMapping) {
    Installation inst("zelto-demo.mdb");
    shell::ArchiveCopy copy = syncCompanion(inst.archive());
    EXPECT_TRUE(copy.copied);
    EXPECT_TRUE(copy.firstCopy);
    EXPECT_EQ(copy.format, "Jet 4");
    EXPECT_EQ(copy.tables, 15);
    EXPECT_EQ(copy.rows, 1121);
    EXPECT_EQ(shell::describeCopy(copy, inst.archive()),
              "Archivio Access letto: 15 tabelle, 1.121 righe, da " + inst.archive().string());

    db::Database sqlite = db::Database::open(kAccessData / "zelto-demo.sqlite");
    db::Database companion = db::Database::open(inst.companion());
    // The attendance tables with ISO dates, 0/1 flags and the amounts, and the
    // converter's data of the Access file (payroll codes, characteristics).
    std::vector<std::string> tables = shell::attendanceProductTables();
    tables.insert(tables.end(),
                  {"CARATTERISTICA", "MATRICE_DIPENDENTE_CARATTERISTICA",
                   "MATRICE_TRACCIATO_CARATTERISTICA", "TRACCIATO", "MATRICE_TRACCIATO_VARIABILE"});
    for (const auto& table : tables) {
        SCOPED_TRACE(table);
        auto columns = columnsOf(sqlite, table);
        ASSERT_FALSE(columns.empty());
        EXPECT_EQ(rowsOf(companion, table, columns), rowsOf(sqlite, table, columns));
    }
    EXPECT_EQ(textOf(companion, "SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 1"),
              "0401");
    EXPECT_EQ(companion.scalarText("SELECT typeof(IMPORTONOTA) FROM RIMBORSISPESE_TICKET"), "real");
    // The stored query the engine keeps open exists in the companion.
    EXPECT_EQ(companion.scalarInteger("SELECT count(*) FROM EstrapolaDatiPeriodo"), 753);
}

TEST(AttendanceArchive, CopiesOnlyWhenTheFileChangedAndKeepsTheConvertersData) {
    Installation inst("zelto-demo.mdb");
    syncCompanion(inst.archive());
    {
        db::Database companion = db::Database::open(inst.companion());
        // The office maps variable 1 anew, adds a layout, and the companion's copy
        // of the variable list drifts from the Access file.
        companion.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'X1', CODICE_PAGHE3 = "
                          "'L1', Descrizione = 'Vecchia' WHERE VARIABILE = 1");
        companion.execute("DELETE FROM LISTA_VARIABILI WHERE VARIABILE = 2");
        companion.execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, CODICE_PAGHE) "
                          "VALUES (250, 'Tolta dal programma presenze', 'Z9')");
        companion.execute("INSERT INTO TRACCIATO (IDTracciato, Descrizione) VALUES (3, 'Paghe "
                          "ZUCCHETTI°1')");
        companion.execute("DELETE FROM CARATTERISTICA WHERE IDCaratteristica = 2");
        companion.execute("UPDATE INFO SET RAGIONE_SOCIALE = 'Modificata'");
    }

    // Unchanged file: nothing is copied, the companion stays as it is.
    shell::ArchiveCopy same = syncCompanion(inst.archive());
    EXPECT_FALSE(same.copied);
    EXPECT_EQ(shell::describeCopy(same, inst.archive())
                  .rfind("Archivio Access invariato: si usa la copia del ", 0),
              0u);
    {
        db::Database companion = db::Database::open(inst.companion());
        EXPECT_EQ(textOf(companion, "SELECT RAGIONE_SOCIALE FROM INFO"), "Modificata");
    }

    // Written again by the attendance product: the attendance tables and the
    // variable list follow the file, the codes stay with their variable, the
    // layouts and characteristics stay the converter's.
    inst.touchArchive();
    shell::ArchiveCopy copy = syncCompanion(inst.archive());
    EXPECT_TRUE(copy.copied);
    EXPECT_FALSE(copy.firstCopy);
    db::Database companion = db::Database::open(inst.companion());
    EXPECT_EQ(textOf(companion, "SELECT RAGIONE_SOCIALE FROM INFO"),
              "Officine Meccaniche Baldù S.r.l.");
    EXPECT_EQ(textOf(companion, "SELECT Descrizione || '/' || CODICE_PAGHE || '/' || CODICE_PAGHE3 "
                                "FROM LISTA_VARIABILI WHERE VARIABILE = 1"),
              "Ferie/X1/L1");
    // Variable 2 is back from the file; its codes went with the row the office deleted.
    EXPECT_EQ(textOf(companion, "SELECT Descrizione FROM LISTA_VARIABILI WHERE VARIABILE = 2"),
              "Malattia");
    EXPECT_EQ(textOf(companion, "SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"),
              std::nullopt);
    EXPECT_EQ(companion.scalarInteger("SELECT count(*) FROM LISTA_VARIABILI WHERE VARIABILE = 250"),
              0);
    EXPECT_EQ(companion.scalarInteger("SELECT count(*) FROM TRACCIATO"), 1);
    EXPECT_EQ(companion.scalarInteger("SELECT count(*) FROM CARATTERISTICA"), 1);
}

TEST(AttendanceArchive, AFailedCopyLeavesThePreviousCompanionWhole) {
    Installation inst("zelto-demo.mdb");
    syncCompanion(inst.archive());
    {
        db::Database companion = db::Database::open(inst.companion());
        companion.execute("UPDATE INFO SET RAGIONE_SOCIALE = 'Prima della copia'");
        // A failure late in the copy, after the first tables were already written.
        companion.execute("CREATE TRIGGER guasto BEFORE INSERT ON RIMBORSISPESE_TICKET "
                          "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
    }
    try {
        syncCompanion(inst.archive(), true);
        FAIL() << "the copy went through";
    } catch (const db::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("RIMBORSISPESE_TICKET, riga 1"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("disco pieno"), std::string::npos) << e.what();
    }
    db::Database companion = db::Database::open(inst.companion());
    EXPECT_EQ(textOf(companion, "SELECT RAGIONE_SOCIALE FROM INFO"), "Prima della copia");
    EXPECT_EQ(companion.scalarInteger("SELECT count(*) FROM RISULTATI_VIRTUALI"), 753);
    EXPECT_EQ(companion.scalarInteger("SELECT count(*) FROM RIMBORSISPESE_TICKET"), 11);
}

TEST(AttendanceArchive, AnUnreadableArchiveIsRefusedAndTheCompanionStaysAsItWas) {
    const std::string demo = test::readFile(kAccessData / "zelto-demo.mdb");
    std::string encrypted = test::readFile(kAccessData / "ace-types.accdb");
    encrypted[62] = static_cast<char>(encrypted[62] ^ 1);
    struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"a damaged Access file", demo.substr(0, 20000), "danneggiat"},
        {"an Access file cut at 30%", demo.substr(0, demo.size() * 3 / 10),
         "danneggiato o incompleto"},
        {"an encrypted ACE file", encrypted, "cifrato"},
        {"neither SQLite nor Access", std::string(8192, 'x'), "non è un database"},
        {"an Access file without the attendance tables",
         test::readFile(kAccessData / "jet3-types.mdb"), "manca la tabella INFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst("zelto-demo.mdb");
        syncCompanion(inst.archive());
        const std::string before = test::readFile(inst.companion());
        inst.replaceArchiveBytes(c.bytes);
        try {
            shell::openAttendanceArchive(inst.archive());
            FAIL() << "opened";
        } catch (const db::DatabaseError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(inst.archive().string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
        EXPECT_EQ(test::readFile(inst.companion()), before);
    }
}

TEST(AttendanceArchive, AMissingTableOrFieldIsNamedAndDbSyncFails) {
    // jet4-numeric.mdb is a genuine Access file without any attendance table.
    Installation inst("jet4-numeric.mdb");
    auto r = inst.cli({"db", "sync", "--home", inst.home().string()});
    EXPECT_EQ(r.exitCode, cli::kExitFailure);
    EXPECT_NE(r.err.find("manca la tabella INFO, la tabella LISTA_VARIABILI"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("il file è danneggiato o incompleto, oppure non è l'archivio di Zelto"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(inst.companion()));
    // Nothing half-built is left beside the archive either (the installation's
    // lock file stays: every run holds it).
    for (const auto& e : std::filesystem::directory_iterator(inst.archive().parent_path()))
        if (e.path().filename() != shell::kInstallationLockFile) {
            EXPECT_EQ(e.path().filename(), "ZELTO.MDB");
        }

    // The demo archive cut short, as an interrupted copy leaves it: named as such.
    inst.replaceArchiveBytes(test::readFile(kAccessData / "zelto-demo.mdb").substr(0, 200 * 1024));
    r = inst.cli({"db", "sync", "--home", inst.home().string()});
    EXPECT_EQ(r.exitCode, cli::kExitFailure);
    EXPECT_NE(r.err.find("il file è danneggiato o incompleto"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(inst.companion()));

    // The demo archive with one column renamed in its table definition (names
    // are stored there in UTF-16): "PartTime" becomes "PartTima".
    std::string renamed = test::readFile(kAccessData / "zelto-demo.mdb");
    const std::string partTime("P\0a\0r\0t\0T\0i\0m\0e\0", 16);
    auto at = renamed.find(partTime);
    ASSERT_NE(at, std::string::npos);
    renamed[at + 14] = 'a';
    inst.replaceArchiveBytes(renamed);
    r = inst.cli({"db", "sync", "--home", inst.home().string()});
    EXPECT_EQ(r.exitCode, cli::kExitFailure);
    EXPECT_NE(r.err.find("manca il campo ANAG_PRESENZE.PartTime: l'archivio non è stato copiato"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(inst.companion()));
}

TEST(AttendanceArchive, DbVerbsCopyAndTellWhatTheyFind) {
    Installation inst("zelto-demo.mdb");
    const std::string home = inst.home().string();
    auto status = inst.cli({"db", "status", "--home", home});
    EXPECT_EQ(status.exitCode, cli::kExitOk);
    EXPECT_NE(status.out.find("Formato: Access (Jet 4)"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Ultima copia: nessuna"), std::string::npos) << status.out;

    auto sync = inst.cli({"db", "sync", "--home", home});
    EXPECT_EQ(sync.exitCode, cli::kExitOk) << sync.err;
    EXPECT_NE(sync.out.find("RISULTATI_VIRTUALI: 753 righe\n"), std::string::npos) << sync.out;
    EXPECT_NE(sync.out.find("Archivio Access letto: 15 tabelle, 1.121 righe, da " +
                            inst.archive().string()),
              std::string::npos)
        << sync.out;

    status = inst.cli({"db", "status", "--home", home});
    EXPECT_NE(status.out.find("Copia: " + inst.companion().string()), std::string::npos);
    EXPECT_NE(status.out.find("(15 tabelle, 1.121 righe)"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("Stato: la copia è aggiornata"), std::string::npos) << status.out;
    inst.touchArchive();
    status = inst.cli({"db", "status", "--home", home});
    EXPECT_NE(status.out.find("è cambiato dopo l'ultima copia"), std::string::npos) << status.out;

    Installation sqlite("zelto-demo.sqlite");
    status = sqlite.cli({"db", "status", "--home", sqlite.home().string()});
    EXPECT_NE(status.out.find("Formato: SQLite"), std::string::npos) << status.out;
    sync = sqlite.cli({"db", "sync", "--home", sqlite.home().string()});
    EXPECT_EQ(sync.exitCode, cli::kExitOk);
    EXPECT_FALSE(std::filesystem::exists(sqlite.companion()));

    EXPECT_EQ(inst.cli({"db", "--home", home}).exitCode, cli::kExitUsage);
}

TEST(AttendanceArchive, StartupOnAnAccessArchiveReportsTheCopyInOneLine) {
    Installation inst("zelto-demo.mdb");
    shell::StartupResult first = shell::runStartup(inst.home(), "QUILVARTE80");
    ASSERT_FALSE(first.mustEnd) << (first.problems.empty() ? "" : first.problems[0]);
    EXPECT_TRUE(first.problems.empty());
    EXPECT_EQ(first.databaseReport,
              "Archivio Access letto: 15 tabelle, 1.121 righe, da " + inst.archive().string());
    EXPECT_EQ(first.view.windowCaption, "Quilvarte per 'Officine Meccaniche Baldù S.r.l.'");
    EXPECT_EQ(first.session->codes[1].codicePaghe, "0401");
    first.session.reset();

    shell::StartupResult again = shell::runStartup(inst.home(), "QUILVARTE80");
    EXPECT_EQ(again.databaseReport.rfind("Archivio Access invariato", 0), 0u)
        << again.databaseReport;

    // The SQLite form keeps working as it always did, with nothing to report.
    Installation sqlite("zelto-demo.sqlite");
    shell::StartupResult plain = shell::runStartup(sqlite.home(), "QUILVARTE80");
    ASSERT_FALSE(plain.mustEnd);
    EXPECT_TRUE(plain.databaseReport.empty());
    EXPECT_FALSE(std::filesystem::exists(sqlite.companion()));
}

TEST(AttendanceArchive, ConvertingGivesTheSameBytesFromEitherFormOfTheArchive) {
    Installation access("zelto-demo.mdb");
    Installation sqlite("zelto-demo.sqlite");
    const std::string input = (kAccessData / "zelto-demo_G.TXT").string();
    // Programs of different families: fixed records, semicolon text, the generic
    // layout, the INAZ monthly file, a record-stream writer.
    for (const char* program : {"Paghe ZUCCHETTI", "Paghe Team System Lyra", "PROVAGENERICO",
                                "Paghe Inaz Euro EMENS-DATRILEU", "Paghe CARTO", "Paghe OSRA"}) {
        SCOPED_TRACE(program);
        std::map<std::string, std::string> outputs[2];
        std::string counts[2];
        int i = 0;
        for (Installation* inst : {&access, &sqlite}) {
            const auto out = inst->home() / "out" / program;
            std::filesystem::create_directories(out);
            auto r = inst->cli({"convert", "--home", inst->home().string(), "--program", program,
                                "--input", input, "--out", out.string()});
            ASSERT_EQ(r.exitCode, cli::kExitOk) << r.err;
            counts[i] = r.out;
            for (const auto& e : std::filesystem::directory_iterator(out))
                outputs[i][e.path().filename().string()] = test::readFile(e.path());
            ++i;
        }
        ASSERT_FALSE(outputs[0].empty());
        for (const auto& [name, bytes] : outputs[0])
            EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(outputs[0], outputs[1]);
        EXPECT_EQ(counts[0], counts[1]);
    }
}

// What stands beside the archive in place of its companion, or is left of a
// killed copy, never keeps a run waiting and never stays for ever.
TEST(AttendanceArchive, TheCompanionIsAFileAndAbandonedCopiesGo) {
    Installation inst("zelto-demo.mdb");
    ASSERT_EQ(inst.cli({"db", "sync", "--home", inst.home().string()}).exitCode, cli::kExitOk);

    // A first copy killed: its file (and journal) go; a copy of a live process stays.
    const auto abandoned = inst.companion().string() + ".nuova-999999999";
    const auto live = inst.companion().string() + ".nuova-" + std::to_string(::getpid());
    for (const auto& f : {abandoned, abandoned + "-journal", live})
        test::writeFile(f, "");
    ASSERT_EQ(inst.cli({"db", "sync", "--home", inst.home().string()}).exitCode, cli::kExitOk);
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_FALSE(std::filesystem::exists(abandoned + "-journal"));
    EXPECT_TRUE(std::filesystem::exists(live));

    // A pipe in place of the companion is refused by every verb, at once.
    std::filesystem::remove(inst.companion());
    ASSERT_EQ(::mkfifo(inst.companion().c_str(), 0600), 0);
    for (const std::vector<std::string>& verb :
         {std::vector<std::string>{"db", "status"}, {"db", "sync"}}) {
        auto args = verb;
        args.insert(args.end(), {"--home", inst.home().string()});
        auto r = inst.cli(args);
        EXPECT_EQ(r.exitCode, cli::kExitFailure) << verb[1];
        EXPECT_NE(r.err.find("non è un file normale"), std::string::npos) << r.err;
    }
    auto start = shell::runStartup(inst.home(), "QUILVARTE80");
    EXPECT_TRUE(start.mustEnd);
    EXPECT_NE(start.endMessage.find("non è un file normale"), std::string::npos)
        << start.endMessage;
}

// A copy waits for the run that holds the installation, as a conversion does;
// an archive of no bytes is refused by sync as by convert.
TEST(AttendanceArchive, DbSyncWaitsForTheInstallationAndRefusesAnEmptyArchive) {
    Installation inst("zelto-demo.mdb");
    std::optional<std::variant<shell::InstallationLock, shell::InstallationLock::Refusal>> held;
    held.emplace(shell::InstallationLock::acquire(inst.archive().parent_path().string(), "altra",
                                                  std::chrono::milliseconds(0)));
    ASSERT_TRUE(std::holds_alternative<shell::InstallationLock>(*held));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        held.reset();
    });
    const auto started = std::chrono::steady_clock::now();
    auto r = inst.cli({"db", "sync", "--home", inst.home().string()});
    release.join();
    EXPECT_EQ(r.exitCode, cli::kExitOk) << r.err;
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));

    std::filesystem::resize_file(inst.archive(), 0);
    r = inst.cli({"db", "sync", "--home", inst.home().string()});
    EXPECT_EQ(r.exitCode, cli::kExitFailure);
    EXPECT_NE(r.err.find("è vuoto (0 byte)"), std::string::npos) << r.err;
}

// The companion holds the office's mapping: once an archive had one, a companion
// that is gone, emptied or without its copy record stops every run, saying
// where the mapping was, and the Access file's data comes back only on request.
TEST(AttendanceArchive, ALostCompanionStopsTheRunUntilRestoredOrTakenOver) {
    const std::string input = (kAccessData / "zelto-demo_G.TXT").string();
    struct Loss {
        const char* name;
        std::function<void(const std::filesystem::path&)> lose;
        const char* said;
        bool setAside; // a companion file is there for the take-over to keep
    };
    const std::vector<Loss> losses = {
        {"deleted", [](const auto& c) { std::filesystem::remove(c); }, "non c'è più", false},
        {"emptied", [](const auto& c) { std::filesystem::resize_file(c, 0); }, "è vuota", true},
        {"copy record emptied",
         [](const auto& c) { db::Database::open(c).execute("DELETE FROM COPIA_ARCHIVIO_ACCESS"); },
         "ha perso la registrazione della sua copia", true},
    };
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.name);
        Installation inst("zelto-demo.mdb");
        const std::string home = inst.home().string();
        const auto out = inst.home() / "out";
        std::filesystem::create_directories(out);
        const std::vector<std::string> convert = {"convert",   "--home",          home,
                                                  "--program", "Paghe ZUCCHETTI", "--input",
                                                  input,       "--out",           out.string()};
        ASSERT_EQ(inst.cli(convert).exitCode, cli::kExitOk);
        EXPECT_TRUE(std::filesystem::exists(shell::companionMarkerPath(inst.archive())));
        db::Database::open(inst.companion())
            .execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'X1' WHERE VARIABILE = 1");
        const std::string previous = test::readFile(out / "TRRIPA.D");
        loss.lose(inst.companion());
        const std::string companionBefore =
            std::filesystem::exists(inst.companion()) ? test::readFile(inst.companion()) : "";

        for (const auto& args : {convert, std::vector<std::string>{"db", "sync", "--home", home}}) {
            auto r = inst.cli(args);
            EXPECT_EQ(r.exitCode, cli::kExitFailure) << args[0];
            EXPECT_NE(r.err.find(loss.said), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("lì stanno i codici paghe"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("db sync --take-over"), std::string::npos) << r.err;
        }
        EXPECT_EQ(test::readFile(out / "TRRIPA.D"), previous);
        EXPECT_EQ(std::filesystem::exists(inst.companion()) ? test::readFile(inst.companion()) : "",
                  companionBefore);
        auto status = inst.cli({"db", "status", "--home", home});
        EXPECT_NE(status.out.find(loss.said), std::string::npos) << status.out;

        // Restoring the companion from a backup is the other way out; here the
        // operator takes the Access file's data over, and what was there is kept.
        auto taken = inst.cli({"db", "sync", "--take-over", "--home", home});
        ASSERT_EQ(taken.exitCode, cli::kExitOk) << taken.err;
        EXPECT_NE(taken.out.find("Prima copia: codici paghe"), std::string::npos) << taken.out;
        std::vector<std::filesystem::path> aside;
        for (const auto& e : std::filesystem::directory_iterator(inst.archive().parent_path()))
            if (e.path().filename().string().starts_with("ZELTO.MDB.quilvarte.sostituita-"))
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), loss.setAside ? 1u : 0u);
        if (loss.setAside) {
            EXPECT_NE(taken.out.find("messa da parte in " + aside[0].string()), std::string::npos);
            EXPECT_EQ(test::readFile(aside[0]), companionBefore);
        }
        EXPECT_EQ(textOf(db::Database::open(inst.companion()),
                         "SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 1"),
                  "0401");
        EXPECT_EQ(inst.cli(convert).exitCode, cli::kExitOk);
    }
}

// A companion made before the note existed gets it at the next run, so a later
// loss is caught too; an archive that never had a companion is copied freely.
TEST(AttendanceArchive, ACompanionWithoutItsNoteGetsIt) {
    Installation inst("zelto-demo.mdb");
    syncCompanion(inst.archive());
    const auto marker = shell::companionMarkerPath(inst.archive());
    ASSERT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);
    EXPECT_FALSE(syncCompanion(inst.archive()).copied);
    ASSERT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(inst.companion());
    EXPECT_THROW(syncCompanion(inst.archive()), shell::CompanionLost);

    std::filesystem::remove(marker);
    EXPECT_TRUE(syncCompanion(inst.archive()).firstCopy);
}

namespace {

// Regression: an ACE file with a damaged catalogue kept the library looping with
// ever more memory, and the copy (and the window waiting for it) never ended.
std::string damagedCatalogue(bool zeroed) {
    std::string bytes = test::readFile(kAccessData / "test2V2010.accdb");
    if (!zeroed)
        return bytes.substr(0, bytes.size() * 9 / 10);
    constexpr std::size_t kPage = 4096;
    bytes.replace(92 * kPage, kPage, std::string(kPage, '\0'));
    return bytes;
}

std::vector<std::string> workCopiesBeside(const std::filesystem::path& companion) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(companion.parent_path()))
        if (e.path().filename().string().starts_with(companion.filename().string() + ".nuova-"))
            names.push_back(e.path().filename().string());
    return names;
}

// The office's data in the companion and the record of its copy, as text to compare.
std::string officeDataAndCopyRecord(const std::filesystem::path& companion) {
    db::Database db = db::Database::open(companion);
    std::string all;
    for (const char* table : {"LISTA_VARIABILI", "TRACCIATO", "MATRICE_TRACCIATO_VARIABILE",
                              "CARATTERISTICA", "COPIA_ARCHIVIO_ACCESS", "INFO"})
        for (const auto& row : rowsOf(db, table, columnsOf(db, table)))
            all += std::string(table) + "|" + row + "\n";
    return all;
}

// The companion of the demo archive, with a mapping of the office's own.
void mapTheOffice(const std::filesystem::path& companion) {
    db::Database db = db::Database::open(companion);
    db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'X1', CODICE_PAGHE3 = 'L1' "
               "WHERE VARIABILE = 1");
    db.execute("INSERT INTO TRACCIATO (IDTracciato, Descrizione) VALUES (3, 'Paghe ZUCCHETTI°1')");
}

} // namespace

TEST(AttendanceArchive, ADamagedCatalogueIsAnsweredInSecondsWithBoundedMemory) {
    struct Case {
        const char* what;
        bool zeroed;
        bool hadCompanion;
    } cases[] = {{"page 92 zeroed, first copy", true, false},
                 {"cut at 90%, over a companion with the office's mapping", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst("zelto-demo.mdb");
        std::string before;
        if (c.hadCompanion) {
            syncCompanion(inst.archive());
            mapTheOffice(inst.companion());
            before = officeDataAndCopyRecord(inst.companion());
        }
        inst.replaceArchiveBytes(damagedCatalogue(c.zeroed));

        const auto started = std::chrono::steady_clock::now();
        auto r = inst.cli({"db", "sync", "--home", inst.home().string()});
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(r.exitCode, cli::kExitFailure) << r.err;
        EXPECT_NE(r.err.find(inst.archive().string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("danneggiat"), std::string::npos) << r.err;
        EXPECT_LT(took, std::chrono::seconds(30));
        // The reader starts sharing this process's memory (larger under the
        // address sanitizer) and may add its limit to it, not the 0.5-0.9 GB
        // the library took before it was bounded.
        rusage self{}, children{};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        EXPECT_LT(children.ru_maxrss, self.ru_maxrss + 640L * 1024) << "KiB";

        EXPECT_EQ(workCopiesBeside(inst.companion()), std::vector<std::string>{});
        if (c.hadCompanion)
            EXPECT_EQ(officeDataAndCopyRecord(inst.companion()), before);
        else
            EXPECT_FALSE(std::filesystem::exists(inst.companion()));
    }
}

namespace {

// Where a copy is interrupted: as a table starts, or while its rows are stored.
struct CopyInterruption {
    const char* what;
    int table; // this table starts; 0 when the rows are being stored
    bool firstCopy;
    bool reachedBy(const shell::CopyProgress& p) const {
        return p.table.empty() ? table == 0 : p.tableNumber == table;
    }
};
constexpr CopyInterruption kCopyInterruptions[] = {
    {"first table", 1, false},
    {"sixth table", 6, false},
    {"before the copy is stored", 0, false},
    {"first copy halfway", 8, true},
    {"first copy before it is stored", 0, true},
};

// Readies the copy that `point` interrupts: a first copy, or a copy after a change
// over a companion that holds the office's mapping. What the companion must still
// hold afterwards (nothing on a first copy).
std::string readyCopy(Installation& inst, const CopyInterruption& point) {
    if (point.firstCopy)
        return {};
    syncCompanion(inst.archive());
    mapTheOffice(inst.companion());
    std::string before = officeDataAndCopyRecord(inst.companion());
    inst.touchArchive();
    return before;
}

// After an interrupted copy: the companion is whole as it was (none after a first
// copy), and the next run copies.
void expectCompanionAsBeforeThenCopied(Installation& inst, const CopyInterruption& point,
                                       const std::string& before) {
    if (point.firstCopy) {
        EXPECT_FALSE(std::filesystem::exists(inst.companion()));
    } else {
        EXPECT_EQ(textOf(db::Database::open(inst.companion()), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(officeDataAndCopyRecord(inst.companion()), before);
    }
    shell::ArchiveCopy next = syncCompanion(inst.archive());
    EXPECT_TRUE(next.copied);
    EXPECT_EQ(next.firstCopy, point.firstCopy);
    EXPECT_EQ(next.rows, 1121);
}

} // namespace

// A copy killed outright (kill -9, a power cut) at any point leaves the companion
// whole with the office's mapping and its previous copy record, and the next run
// copies. (The reader's own death is the reader's test.)
TEST(AttendanceArchive, AKilledCopyLeavesTheCompanionAndItsMappingWhole) {
    for (const auto& point : kCopyInterruptions) {
        SCOPED_TRACE(point.what);
        Installation inst("zelto-demo.mdb");
        const std::string before = readyCopy(inst, point);
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            try {
                syncCompanion(inst.archive(), false, false, [&](const shell::CopyProgress& p) {
                    if (point.reachedBy(p))
                        ::raise(SIGKILL); // no handler, no destructor runs
                });
            } catch (...) {
            }
            ::_exit(0); // the kill did not happen
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        expectCompanionAsBeforeThenCopied(inst, point, before);
        EXPECT_EQ(workCopiesBeside(inst.companion()), std::vector<std::string>{});
        if (!point.firstCopy) {
            EXPECT_EQ(textOf(db::Database::open(inst.companion()),
                             "SELECT CODICE_PAGHE || CODICE_PAGHE3 FROM LISTA_VARIABILI "
                             "WHERE VARIABILE = 1"),
                      "X1L1");
        }
    }
}

// The window stops a copy when it is closed by throwing from the copy's progress
// report: the copy unwinds as after a failure, at any point, its reading process
// stopped and reaped and nothing of it kept; the next run copies.
TEST(AttendanceArchive, ACopyStoppedFromItsReportLeavesTheCompanionAndItsMappingWhole) {
    struct Stopped {};
    for (const auto& point : kCopyInterruptions) {
        SCOPED_TRACE(point.what);
        Installation inst("zelto-demo.mdb");
        const std::string before = readyCopy(inst, point);
        bool reached = false;
        EXPECT_THROW(syncCompanion(inst.archive(), false, false,
                                   [&](const shell::CopyProgress& p) {
                                       if (point.reachedBy(p)) {
                                           reached = true;
                                           throw Stopped{};
                                       }
                                   }),
                     Stopped);
        EXPECT_TRUE(reached);
        // The reading process is gone, not left running or unreaped.
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        EXPECT_EQ(workCopiesBeside(inst.companion()), std::vector<std::string>{});
        expectCompanionAsBeforeThenCopied(inst, point, before);
    }
}

// A copy that fails at start-up over a companion an earlier copy made: start-up
// goes on with that companion, so the office's mapping stays at hand, and every
// conversion refuses, saying why; a failed first copy still ends start-up.
TEST(AttendanceArchive, AFailedCopyAtStartupKeepsTheMappingAndRefusesConversions) {
    const std::string damaged = test::readFile(kAccessData / "zelto-demo.mdb").substr(0, 20000);
    Installation inst("zelto-demo.mdb");
    const std::string home = inst.home().string();
    const std::string input = (kAccessData / "zelto-demo_G.TXT").string();
    syncCompanion(inst.archive());
    mapTheOffice(inst.companion());
    const std::string before = officeDataAndCopyRecord(inst.companion());
    const std::string copiedAt = *textOf(db::Database::open(inst.companion()),
                                         "SELECT CopiatoIl FROM COPIA_ARCHIVIO_ACCESS");
    inst.replaceArchiveBytes(damaged);

    {
        shell::StartupResult start = shell::runStartup(inst.home(), "QUILVARTE80");
        ASSERT_FALSE(start.mustEnd) << start.endMessage;
        ASSERT_TRUE(start.session->conversionBlocked);
        const std::string& why = *start.session->conversionBlocked;
        EXPECT_NE(why.find(inst.archive().string()), std::string::npos) << why;
        EXPECT_NE(why.find("danneggiat"), std::string::npos) << why;
        EXPECT_NE(why.find("La conversione non parte: la copia dell'archivio in uso, del " +
                           copiedAt + ", è più vecchia dell'archivio"),
                  std::string::npos)
            << why;
        EXPECT_EQ(start.problems, std::vector<std::string>{why});
        EXPECT_EQ(start.databaseReport, "Archivio Access non copiato: si usa la copia del " +
                                            copiedAt + " per i codici, la conversione non parte");
        // The mapping the office keeps in the companion, as the code editor sees it.
        EXPECT_EQ(start.session->codes[1].codicePaghe, "X1");
    }

    const auto out = inst.home() / "out";
    std::filesystem::create_directories(out);
    auto r = inst.cli({"convert", "--home", home, "--program", "Paghe ZUCCHETTI", "--input", input,
                       "--out", out.string()});
    EXPECT_EQ(r.exitCode, cli::kExitFailure);
    EXPECT_NE(r.err.find("è più vecchia dell'archivio"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(out));
    r = inst.cli({"check", "--home", home, "--program", "Paghe ZUCCHETTI", "--input", input});
    EXPECT_EQ(r.exitCode, cli::kExitFailure);
    EXPECT_NE(r.err.find("è più vecchia dell'archivio"), std::string::npos) << r.err;
    EXPECT_EQ(officeDataAndCopyRecord(inst.companion()), before);

    // The archive restored: the next start copies and conversions run again.
    inst.replaceArchive("zelto-demo.mdb");
    inst.touchArchive();
    r = inst.cli({"convert", "--home", home, "--program", "Paghe ZUCCHETTI", "--input", input,
                  "--out", out.string()});
    EXPECT_EQ(r.exitCode, cli::kExitOk) << r.err;

    // Without a companion to fall back on, a failed copy ends start-up as before.
    Installation first("zelto-demo.mdb");
    first.replaceArchiveBytes(damaged);
    shell::StartupResult start = shell::runStartup(first.home(), "QUILVARTE80");
    EXPECT_TRUE(start.mustEnd);
    EXPECT_NE(start.endMessage.find("danneggiat"), std::string::npos) << start.endMessage;
    EXPECT_FALSE(std::filesystem::exists(first.companion()));
}

// A window stays open for hours: a conversion first copies again an archive the
// attendance product wrote since start-up, and refuses when that copy fails.
TEST(AttendanceArchive, AConversionInAnOpenSessionCopiesAChangedArchiveFirst) {
    Installation inst("zelto-demo.mdb");
    const std::string input = (kAccessData / "zelto-demo_G.TXT").string();
    shell::StartupResult start = shell::runStartup(inst.home(), "QUILVARTE80");
    ASSERT_FALSE(start.mustEnd) << start.endMessage;
    const auto out = inst.home() / "out";
    std::filesystem::create_directories(out);
    auto convert = [&] {
        test::RecordingInterface ui;
        ui.nextFiles = {input};
        engine::ConversionRequest request;
        request.program = "Paghe ZUCCHETTI";
        request.outputFolder = out.string();
        return engine::Converte(*start.session, ui, request);
    };

    inst.touchArchive();
    EXPECT_FALSE(shell::archiveStatus(inst.archive()).current);
    auto outcome = convert();
    ASSERT_EQ(outcome.status, engine::ConversionStatus::Completed) << outcome.reason;
    EXPECT_TRUE(shell::archiveStatus(inst.archive()).current);
    const std::string written = test::readFile(out / "TRRIPA.D");
    EXPECT_FALSE(written.empty());

    const std::string before = officeDataAndCopyRecord(inst.companion());
    inst.replaceArchiveBytes(test::readFile(kAccessData / "zelto-demo.mdb").substr(0, 20000));
    outcome = convert();
    EXPECT_EQ(outcome.status, engine::ConversionStatus::Refused);
    EXPECT_NE(outcome.reason.find("danneggiat"), std::string::npos) << outcome.reason;
    EXPECT_NE(outcome.reason.find("è cambiato dopo l'avvio"), std::string::npos) << outcome.reason;
    EXPECT_EQ(test::readFile(out / "TRRIPA.D"), written);
    EXPECT_EQ(officeDataAndCopyRecord(inst.companion()), before);
}

namespace {

// The demo archive's pages, as its Jet 4 layout has them: 4,096 bytes; a data
// page holds the page of its table's definition at byte 4 and its row count at
// 12, followed by the rows' offsets (0x4000 marks a deleted row); a definition
// holds the table's row count at 16.
constexpr std::size_t kPage = 4096;
constexpr std::size_t kDailyResultsDefinition = 89;   // RISULTATI_VIRTUALI, data on pages 90-94
constexpr std::size_t kMonthlyResultsDefinition = 87; // RISULTATI_MENSILI, data on page 88

using test::get16;
using test::get32;
using test::put16;
using test::put32;
std::uint16_t rowsOnPage(const std::string& b, std::size_t page) {
    return get16(b, page * kPage + 12);
}
void addRows(std::string& b, std::size_t definition, int rows) {
    put32(b, definition * kPage + 16,
          static_cast<std::uint32_t>(static_cast<int>(get32(b, definition * kPage + 16)) + rows));
}

// Every row of the attendance tables, in the order of their rowids (the order
// the readers that sort by rowid see).
std::string attendanceRows(const std::filesystem::path& companion) {
    return test::tablesAsText(db::Database::open(companion), shell::attendanceProductTables(),
                              "rowid");
}

} // namespace

// A copy after the attendance product wrote the archive reads again only the
// pages of the large tables that changed, and gives the companion the same rows
// in the same order as a copy of everything would.
TEST(AttendanceArchive, ACopyAfterAChangeReadsOnlyTheChangedPagesAndEqualsAWholeCopy) {
    const std::string demo = test::readFile(kAccessData / "zelto-demo.mdb");
    ASSERT_EQ(get32(demo, 94 * kPage + 4), kDailyResultsDefinition);
    ASSERT_EQ(get32(demo, 88 * kPage + 4), kMonthlyResultsDefinition);
    struct Change {
        const char* what;
        std::function<void(std::string& bytes)> onArchive;
        std::function<void(db::Database& companion)> onCompanion;
        bool readsEverything;
    };
    const Change changes[] = {
        {"written again, same bytes", [](std::string&) {}, {}, false},
        {"a page of daily results rewritten",
         [](std::string& b) {
             addRows(b, kDailyResultsDefinition, rowsOnPage(b, 90) - rowsOnPage(b, 94));
             b.replace(94 * kPage, kPage, b.substr(90 * kPage, kPage));
         },
         {},
         false},
        {"every row of a page deleted",
         [](std::string& b) {
             const std::uint16_t rows = rowsOnPage(b, 93);
             for (std::size_t r = 0; r < rows; ++r) {
                 const std::size_t at = 93 * kPage + 14 + r * 2;
                 put16(b, at, static_cast<std::uint16_t>(get16(b, at) | 0x4000));
             }
             addRows(b, kDailyResultsDefinition, -rows);
         },
         {},
         false},
        {"the monthly results page changed",
         [](std::string& b) {
             // The same rows, their offsets listed as the same: one byte of the
             // first row's first value (its person) changes.
             const std::size_t row = 88 * kPage + (get16(b, 88 * kPage + 14) & 0x1fff);
             b[row + 2] = static_cast<char>(b[row + 2] + 1);
         },
         {},
         false},
        {"the companion's daily results edited", [](std::string&) {},
         [](db::Database& c) { c.execute("UPDATE RISULTATI_VIRTUALI SET RIS_GIORNO = 0"); }, true},
        {"page marks of an earlier version, a row a page", [](std::string&) {},
         [](db::Database& c) {
             c.execute("DROP TABLE COPIA_ARCHIVIO_IMPRONTE");
             c.execute("CREATE TABLE COPIA_ARCHIVIO_PAGINE (Tabella TEXT(64), Pagina INTEGER, "
                       "Impronta1 INTEGER, Impronta2 INTEGER, Righe INTEGER, "
                       "PRIMARY KEY (Tabella, Pagina))");
             c.execute("INSERT INTO COPIA_ARCHIVIO_PAGINE VALUES ('RISULTATI_VIRTUALI', 94, 1, 2, "
                       "150)");
         },
         true},
        {"an earlier version copied meanwhile, leaving these marks stale", [](std::string&) {},
         [](db::Database& c) {
             // It watches the companion's tables for its own record of pages, so
             // a change made meanwhile goes past this one's.
             for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                 c.execute(std::string("DROP TRIGGER copia_pagine_RISULTATI_VIRTUALI_") + event);
             c.execute("UPDATE RISULTATI_VIRTUALI SET RIS_GIORNO = 0");
             c.execute("CREATE TABLE COPIA_ARCHIVIO_PAGINE (Tabella TEXT(64), Pagina INTEGER, "
                       "Impronta1 INTEGER, Impronta2 INTEGER, Righe INTEGER, "
                       "PRIMARY KEY (Tabella, Pagina))");
         },
         true},
        {"page marks changed by hand", [](std::string&) {},
         [](db::Database& c) {
             c.execute("UPDATE COPIA_ARCHIVIO_IMPRONTE SET Pagine = x'5e000000' "
                       "WHERE Tabella = 'RISULTATI_VIRTUALI'");
         },
         true},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Installation inst("zelto-demo.mdb");
        syncCompanion(inst.archive());
        std::string bytes = demo;
        change.onArchive(bytes);
        inst.replaceArchiveBytes(bytes);
        inst.touchArchive();
        if (change.onCompanion) {
            db::Database companion = db::Database::open(inst.companion());
            change.onCompanion(companion);
        }
        shell::ArchiveCopy copy = syncCompanion(inst.archive());
        ASSERT_TRUE(copy.copied);

        Installation whole("zelto-demo.mdb");
        whole.replaceArchiveBytes(bytes);
        shell::ArchiveCopy reference = syncCompanion(whole.archive());
        EXPECT_EQ(copy.rows, reference.rows);
        EXPECT_EQ(copy.rowsPerTable, reference.rowsPerTable);
        EXPECT_EQ(attendanceRows(inst.companion()), attendanceRows(whole.companion()));
        // At least four pages of daily results (some 650 rows) stayed, unless the
        // companion's own copy of them was changed.
        if (change.readsEverything)
            EXPECT_GE(copy.rowsRead, reference.rowsPerTable[3].second);
        else
            EXPECT_LT(copy.rowsRead, copy.rows - 600) << copy.rowsRead << " of " << copy.rows;
        // Whatever this copy read, it left what the next needs to keep the pages.
        inst.touchArchive();
        const shell::ArchiveCopy next = syncCompanion(inst.archive());
        EXPECT_LT(next.rowsRead, next.rows - 600) << next.rowsRead << " of " << next.rows;
        EXPECT_EQ(attendanceRows(inst.companion()), attendanceRows(whole.companion()));

        // db sync reads everything again, to the same rows.
        EXPECT_EQ(syncCompanion(inst.archive(), true).rowsRead, reference.rows);
        EXPECT_EQ(attendanceRows(inst.companion()), attendanceRows(whole.companion()));
    }
}
