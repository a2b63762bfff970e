// The main window on a demonstration installation: start-up as the window shows it,
// the conversion through "Co&nverte" with the file dialog answered beforehand, the
// configuration notes, the menus, the SQL console, and the settings saved on close.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <variant>

#include "MainWindow.h"
#include "ScriptedDialogs.h"
#include "WindowStartup.h"
#include "db/Database.h"
#include "demo/DemoInstallation.h"
#include "engine/ConversionDriver.h"
#include "shell/AttendanceArchive.h"
#include "shell/InstallationLock.h"

using namespace quilvarte;
using gui::MainWindow;
using gui::ScriptedWindow;

namespace {

// The edition passed to start-up. The demo accepts this one, while "QUILVARTE70" is rejected in
// versionTestFailureShowsTheMessageAndEnds.
constexpr const char* kEdition = "QUILVARTE80";

// Opens in binary mode so "\r\n" is written unchanged, and truncates any existing file. Empty
// bytes leave an empty file, which is how the marker files are made.
void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened reads as an empty QByteArray, so a missing file and an empty one
// compare alike; tests that must tell them apart use std::filesystem::exists.
QByteArray readFile(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

// init builds a new demo installation in a new temporary directory before every test function and
// every data row, and cleanup deletes it, so no test sees another's files or settings.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so cleanup can delete the directory, and everything written into it, between
    // tests.
    std::unique_ptr<QTemporaryDir> dir_;
    // The demo's paths (home, database, companySettings, dailyResults) and its employee count,
    // used by every test.
    demo::DemoInstallation demo_;

    // Changes the installation before the window starts on it.
    void setInfo(const std::string& column, const std::string& value) {
        // The column name is spliced into the SQL text while the value is bound as a parameter.
        // There is no WHERE clause, so every INFO row gets the value. Call it before start(),
        // since start-up reads INFO.
        db::Database db = db::Database::open(demo_.database);
        const std::string sql = "UPDATE INFO SET " + column + " = ?";
        db.execute(sql, {value});
    }

    // Returns nullptr when start-up fails, so each test can stop at QVERIFY(w) instead of using a
    // window that never filled.
    std::unique_ptr<ScriptedWindow> start() {
        // As the program starts it: the window first, start-up behind it.
        auto w = std::make_unique<ScriptedWindow>();
        w->present();
        if (!test::startUp(*w, demo_.home, kEdition))
            return nullptr;
        return w;
    }

    // A missing object name aborts the whole run through qFatal instead of returning null. W
    // defaults to QWidget for checks that only need visibility, enabled state or geometry.
    template <typename W = QWidget> static W* child(QObject& w, const char* name) {
        W* found = w.findChild<W*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }

    static QString labelText(MainWindow& w, const char* name) {
        return child<QLabel>(w, name)->text();
    }

    // Presses "Converte" and waits for the run on its worker thread to end. The
    // demo's results hold a variable without codes (73), so the check before the
    // writer asks whether to go on: yes.
    static bool convert(ScriptedWindow& w) {
        // The answer is queued before the click because the run asks its question on its own; if
        // nothing were queued, the script would have no answer ready.
        w.script().setNextAnswer(engine::MessageAnswer::Yes);
        QSignalSpy finished(&w, &MainWindow::conversionFinished);
        QTest::mouseClick(child(w, "cdmConverte"), Qt::LeftButton);
        // count() == 1 covers a run that already ended during the click, such as a cancelled
        // dialog or a refused program; otherwise it waits up to 20 s for the signal.
        return finished.count() == 1 || finished.wait(20000);
    }

    // The attendance product's Access file in place of the demo's SQLite archive.
    std::filesystem::path useAccessArchive() {
        // The Access file is copied over the demo's database path, so the rest of the installation
        // reaches it under the same name.
        std::filesystem::copy_file(accessDemo(), demo_.database,
                                   std::filesystem::copy_options::overwrite_existing);
        return demo_.database;
    }
    static std::filesystem::path accessDemo() {
        // QUILVARTE_TEST_DATA is a path macro given at build time; the test data lives under its
        // "access" folder.
        return std::filesystem::path(QUILVARTE_TEST_DATA) / "access" / "zelto-demo.mdb";
    }

    // Holds the installation as another run would: start-up waits for it.
    std::optional<shell::InstallationLock> holdInstallation() {
        // A timeout of 0 makes acquire return at once. Its result is a variant: when it holds a
        // lock, that lock is moved out and kept alive by the caller; otherwise nullopt, which
        // callers reject with QVERIFY.
        auto lock = shell::InstallationLock::acquire(demo_.database.parent_path().string(),
                                                     "un'altra", std::chrono::milliseconds(0));
        if (auto* held = std::get_if<shell::InstallationLock>(&lock))
            return std::move(*held);
        return std::nullopt;
    }

    // The office's mapping and the record of the last copy, as text to compare.
    static std::string mappingAndCopyRecord(const std::filesystem::path& companion) {
        // Runs three queries and joins them into one string: each cell is followed by "|" and each
        // row by a newline, with NULL written as "<null>" so it differs from empty text. For
        // example, variable 1 with code X1 and no code 3 gives "1|X1|<null>|\n".
        db::Database db = db::Database::open(companion);
        std::string all;
        for (const char* sql : {"SELECT VARIABILE, CODICE_PAGHE, CODICE_PAGHE3 FROM "
                                "LISTA_VARIABILI ORDER BY VARIABILE",
                                "SELECT IDTracciato, Descrizione FROM TRACCIATO",
                                "SELECT CopiatoIl, Dimensione, Modificato FROM "
                                "COPIA_ARCHIVIO_ACCESS"}) {
            auto rows = db.query(sql);
            while (rows.step()) {
                for (int c = 0; c < rows.columnCount(); ++c)
                    all += (rows.isNull(c) ? std::string("<null>") : rows.text(c)) + "|";
                all += "\n";
            }
        }
        return all;
    }
    // Makes two changes that a copy taken from the Access file would not contain: variable 1 gets
    // code "X1", which the tests read back as codes[1], and a third layout row is added. Tests use
    // them to tell the office's mapping from the archive's.
    static void mapTheOffice(const std::filesystem::path& companion) {
        db::Database db = db::Database::open(companion);
        db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'X1' WHERE VARIABILE = 1");
        db.execute("INSERT INTO TRACCIATO (IDTracciato, Descrizione) VALUES (3, 'Paghe "
                   "ZUCCHETTI°1')");
    }
    // Makes the archive look written again by the attendance product.
    void touchArchive() {
        // Moves the modification time 2 s forward and leaves the bytes as they are, so start-up
        // sees the archive as changed and copies it again.
        const auto t = std::filesystem::last_write_time(demo_.database);
        std::filesystem::last_write_time(demo_.database, t + std::chrono::seconds(2));
    }

private slots:
    // Runs before every test function and every data row, so each row starts from an untouched
    // demo.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        demo_ = demo::createDemoInstallation(dir_->filePath("demo").toStdString());
    }
    void cleanup() { dir_.reset(); }

    void startUpFillsTheWindow() {
        // Settings whose lines differ, so a field filled from the wrong line shows.
        writeFile(demo_.companySettings, "C100\r\nF2\r\n1\r\nCF300\r\nSP4\r\nTK5\r\n");
        setInfo("RAGIONE_SOCIALE", "Officina Rossi");
        auto w = start();
        QVERIFY(w);

        // These object names are the ones findChild looks up throughout this file; renaming a
        // control breaks every test that uses it.
        QCOMPARE(w->objectName(), QStringLiteral("frmPaghe"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Quilvarte per 'Officina Rossi'"));
        auto* tabs = child<QTabWidget>(*w, "Tab1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("&Codici"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Co&nverte"));
        // Alt+N brings the tab forward: the button carries no accelerator of its own.
        QCOMPARE(child<QPushButton>(*w, "cdmConverte")->text(), QStringLiteral("Converte"));
        QCOMPARE(labelText(*w, "lblCodCliPaghe"), QStringLiteral("Co&dice per Paghe:"));
        QCOMPARE(labelText(*w, "lblComboPaghe"), QStringLiteral("Programma PAGHE utilizzato:"));
        QCOMPARE(labelText(*w, "Label1"), QStringLiteral("N.Record elaborati:"));
        QCOMPARE(child<QCheckBox>(*w, "chkCentesimi")->text(), QStringLiteral("In centesimi"));
        QCOMPARE(child<QCheckBox>(*w, "Check1")->text(), QStringLiteral("Visualizza file"));
        auto* notesTabs = child<QTabWidget>(*w, "SSTab1");
        QCOMPARE(notesTabs->tabText(0), QStringLiteral("Configurazione"));
        QCOMPARE(notesTabs->tabText(1), QStringLiteral("Tracciato"));

        QCOMPARE(child<QMenu>(*w, "filemnu")->title(), QStringLiteral("&File"));
        QCOMPARE(child<QAction>(*w, "AzzeraMnu")->text(), QStringLiteral("Azzera TUTTI i Codici"));
        QCOMPARE(child<QAction>(*w, "mnuexit")->text(), QStringLiteral("Uscita"));
        auto* utility = child<QAction>(*w, "mnuUtility");
        QCOMPARE(utility->text(), QStringLiteral("&Utility"));
        // Utility is an action that is triggered directly, not a submenu, so it has no menu of its
        // own.
        QVERIFY(!utility->menu());

        QCOMPARE(child<QLineEdit>(*w, "CodCliPaghe")->text(), QStringLiteral("C100"));
        QCOMPARE(child<QLineEdit>(*w, "txtFiliale")->text(), QStringLiteral("F2"));
        QVERIFY(child<QCheckBox>(*w, "chkCentesimi")->isChecked());
        QCOMPARE(child<QLineEdit>(*w, "txtCF")->text(), QStringLiteral("CF300"));
        QCOMPARE(child<QLineEdit>(*w, "txtNewSpesa")->text(), QStringLiteral("SP4"));
        QCOMPARE(child<QLineEdit>(*w, "txtNewTicket")->text(), QStringLiteral("TK5"));
        // An empty masked date field still shows its mask placeholders through displayText, while
        // text() would be empty.
        for (const char* date : {"DataElabCedolino", "PeriodoDal", "PeriodoAl", "dataspese"})
            QCOMPARE(child<QLineEdit>(*w, date)->displayText(), QStringLiteral("__/__/____"));

        // A ZELTO8 installation takes the picture of versions 6 and 8.
        QVERIFY(!child(*w, "Image80")->isHidden());
        QVERIFY(child(*w, "Image70")->isHidden());
        // Hidden until unlocked.
        QVERIFY(child(*w, "Frame5")->isHidden());
        QVERIFY(child(*w, "fraTracciato")->isHidden());
        QVERIFY(child(*w, "fraPulsanti")->isHidden());
        QCOMPARE(labelText(*w, "Label6"), QStringLiteral("Cliente: 27182"));

        // The program box holds the catalogue, with no program chosen on a first start.
        auto* combo = child<QComboBox>(*w, "comboPaghe");
        // A catalogue of more than 100 programs with index -1 means the box is filled but nothing
        // is chosen.
        QVERIFY(combo->count() > 100);
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!combo->isEditable());
    }

    void notesFollowTheSelectedProgram() {
        auto w = start();
        QVERIFY(w);
        auto* combo = child<QComboBox>(*w, "comboPaghe");
        combo->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        // The header line is padded with trailing spaces to a fixed width and, like every note
        // line, ends with "\n".
        QCOMPARE(labelText(*w, "lblNoteIntestazione"),
                 QStringLiteral(
                     "Codice Zelto          -> Codice Programma Paghe                     \n"));
        // Every note line is followed by "\n", including the last, so the label's text is exactly
        // the lines joined with newlines and one at the end.
        QCOMPARE(labelText(*w, "lblNote"),
                 QString::fromUtf8("Cod. Meccanografico 2 -> Codice paghe + n. rapporto\n"
                                   "Cod. Paghe 1          -> Cod. per record 02\n"
                                   "Cod. Paghe 3          -> Cod. per elaborazione giornaliero\n"
                                   "Cod. Paghe 4          -> Elab GG per Venerdì e StrPT\n"
                                   "Cod. Paghe 5          -> Record 02 per UNEBA\n"));

        // Seac renames three captions and switches the fourth code off: its caption is hidden and
        // its field disabled, not just left empty.
        combo->setCurrentText(QStringLiteral("Paghe Seac-Libro Unico F3525"));
        QCOMPARE(labelText(*w, "lblCodiceMensile"), QStringLiteral("Codice per cedolini"));
        QCOMPARE(labelText(*w, "lblCodiceNumericoSecondario"), QStringLiteral("Lungo periodo"));
        QCOMPARE(labelText(*w, "lblCodiceGiornaliero"), QStringLiteral("Codice per LUL"));
        QVERIFY(child(*w, "lblCodice4")->isHidden());
        QVERIFY(!child(*w, "Text_codice4")->isEnabled());

        // Another program puts the fourth code back.
        combo->setCurrentText(QStringLiteral("Paghe Inaz Euro"));
        QCOMPARE(labelText(*w, "lblCodice4"), QStringLiteral("Codice per supplemetari"));
        QCOMPARE(labelText(*w, "lblText8"), QStringLiteral("Codice per intermedi"));
        QVERIFY(!child(*w, "lblCodice4")->isHidden());
        QVERIFY(child(*w, "Text_codice4")->isEnabled());
    }

    // The rows show a leading zero and trailing letters still select the ticket fields, while a
    // shorter number such as "2363" and the demo's own code do not.
    void ticketFieldsOnlyForCustomer23633_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("23633") << "23633" << true;
        QTest::newRow("leading zero") << "023633" << true;
        QTest::newRow("letters after") << "23633AB" << true;
        QTest::newRow("2363") << "2363" << false;
        QTest::newRow("demo") << "27182" << false;
    }
    void ticketFieldsOnlyForCustomer23633() {
        QFETCH(QString, customer);
        QFETCH(bool, shown);
        // Written into INFO before start(), since the fields are shown or hidden only at start-up.
        setInfo("CODICE_CLIENTE", customer.toStdString());
        auto w = start();
        QVERIFY(w);
        for (const char* name : {"PeriodoDal", "PeriodoAl", "Label9", "Label10"})
            QCOMPARE(child(*w, name)->isHidden(), !shown);
        // The captions are set even on rows where the fields are hidden.
        QCOMPARE(labelText(*w, "Label9"), QStringLiteral("Ticket dal:"));
        QCOMPARE(labelText(*w, "Label10"), QStringLiteral("Ticket al:"));
    }

    // Only the version's first number decides: "8.0.12" and "5.0" show the expense fields, while
    // "9.0" and "4.9" hide them.
    void expenseFieldsOnlyForVersions5To8_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("shown");
        QTest::newRow("8.0 and more digits") << "8.0.12" << true;
        QTest::newRow("5.0") << "5.0" << true;
        QTest::newRow("9.0") << "9.0" << false;
        QTest::newRow("4.9") << "4.9" << false;
    }
    void expenseFieldsOnlyForVersions5To8() {
        QFETCH(QString, version);
        QFETCH(bool, shown);
        setInfo("VERSIONE", version.toStdString());
        auto w = start();
        QVERIFY(w);
        for (const char* name : {"txtNewSpesa", "txtNewTicket", "dataspese", "Label20", "Label21"})
            QCOMPARE(child(*w, name)->isHidden(), !shown);
    }

    void maximisedUnlessTheArchiveCarriesAConversionMarker_data() {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("no marker") << "" << true;
        QTest::newRow("conv80.ini") << "conv80.ini" << false;
        QTest::newRow("conv50.ini") << "conv50.ini" << false;
    }
    void maximisedUnlessTheArchiveCarriesAConversionMarker() {
        QFETCH(QString, marker);
        QFETCH(bool, maximised);
        // An empty marker writes no file; the other rows put an empty marker file beside the
        // database.
        if (!marker.isEmpty())
            writeFile(demo_.database.parent_path() / marker.toStdString(), "");
        auto w = start();
        QVERIFY(w);
        // The window may become visible only after events are processed, so QTRY polls instead of
        // checking once.
        QTRY_VERIFY(w->isVisible());
        QCOMPARE(bool(w->windowState() & Qt::WindowMaximized), maximised);
        // The state holds when something tries to change it.
        w->setWindowState(maximised ? Qt::WindowNoState : Qt::WindowMaximized);
        QTRY_COMPARE(bool(w->windowState() & Qt::WindowMaximized), maximised);
    }

    void versionTestFailureShowsTheMessageAndEnds() {
        // The demo is a ZELTO8 installation; a window built for Zelto 7 must not run on it.
        ScriptedWindow w;
        w.show();
        w.script().setNextAnswer(engine::MessageAnswer::Ok);
        QVERIFY(!test::startUp(w, demo_.home, "QUILVARTE70"));
        QVERIFY(w.startupFailed());
        const auto& messages = w.script().messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(messages[0].text,
                 QStringLiteral("Quilvarte non adatto per la versione di Zelto in uso\n\n"
                                "Questo archivio (ZELTO8 Rilevazione presenze) si converte con "
                                "quilvarte80."));
        QCOMPARE(messages[0].title, QStringLiteral("Quilvarte"));
        QVERIFY(messages[0].icon == engine::MessageIcon::None);
        QVERIFY(messages[0].buttons == engine::MessageButtons::Ok);
        // After the failure the window is hidden and has no session, so nothing could be converted
        // from it.
        QVERIFY(!w.isVisible());
        QVERIFY(w.session() == nullptr);
    }

    // The window is there before start-up ends: here start-up waits for a run that
    // holds the installation, then copies the changed Access archive on its thread
    // while the bar and the status line say how far it is, "Converte" and the code
    // editor waiting, and ends with the window filled as before.
    void theWindowComesAtOnceAndTheCopyRunsBehindIt() {
        // The lock is taken first so start-up stops before copying, which leaves time to check the
        // window's state while it is starting.
        const auto archive = useAccessArchive();
        auto held = holdInstallation();
        QVERIFY(held);
        ScriptedWindow w;
        w.present();
        auto* bar = child<QProgressBar>(w, "barAvanzamento");
        QStringList lines;
        connect(w.statusBar(), &QStatusBar::messageChanged,
                [&](const QString& line) { lines << line; });
        // One entry per step of the bar: its value, its maximum, and whether "Converte" and the
        // code editor tab were enabled at that moment.
        struct Seen {
            int bar, of;
            bool converteEnabled, editorEnabled;
        };
        std::vector<Seen> seen;
        // Connected before load, so every value the bar takes during start-up is recorded.
        connect(bar, &QProgressBar::valueChanged, [&](int value) {
            seen.push_back({value, bar->maximum(), child(w, "cdmConverte")->isEnabled(),
                            child<QTabWidget>(w, "Tab1")->widget(0)->isEnabled()});
        });
        QSignalSpy finished(&w, &MainWindow::startupFinished);
        // load returns while start-up goes on behind it, as the isStarting check below confirms.
        w.load(demo_.home, kEdition);

        QVERIFY(w.isVisible());
        QVERIFY(w.isStarting());
        QVERIFY(!w.session());
        QVERIFY(!child(w, "cdmConverte")->isEnabled());
        QVERIFY(!child(w, "cmdVerifica")->isEnabled());
        QVERIFY(!child<QTabWidget>(w, "Tab1")->widget(0)->isEnabled());
        QVERIFY(!w.menuBar()->isEnabled());
        QVERIFY(!bar->isHidden());
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Avvio: apertura dell'archivio presenze..."));
        // A press of "Converte" meanwhile converts nothing.
        QTest::mouseClick(child(w, "cdmConverte"), Qt::LeftButton);
        QVERIFY(w.script().fileRequests().empty());
        // 300 ms with no startupFinished, and no companion on disk, show that start-up is still
        // waiting for the held installation.
        QVERIFY(!finished.wait(300));
        QVERIFY(!std::filesystem::exists(shell::companionPath(archive)));

        // Releasing the lock lets start-up go on; the copy then has up to 30 s to finish.
        held.reset();
        QVERIFY(finished.wait(30000));
        // The signal's first argument reports whether start-up succeeded.
        QCOMPARE(finished.front().at(0).toBool(), true);

        // The bar went through the tables one by one, up to the storing of the
        // copy, with nothing to press meanwhile.
        QVERIFY(seen.size() >= 15);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            QVERIFY(!seen[i].converteEnabled && !seen[i].editorEnabled);
            if (i > 0)
                QVERIFY(seen[i].bar > seen[i - 1].bar);
        }
        QCOMPARE(seen.back().bar, seen.back().of);
        // Row counts use a dot as the thousands separator: "1.126" is 1126 rows.
        QVERIFY2(lines.contains(
                     QStringLiteral("Copia dell'archivio Access: tabella INFO (1 di 21), 0 righe")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.contains(QStringLiteral(
                     "Copia dell'archivio Access: scrittura della copia, 1.126 righe")),
                 qPrintable(lines.join(QLatin1Char('\n'))));

        // Filled as before, the line of the copy in the status bar.
        QVERIFY(!w.isStarting());
        QCOMPARE(w.windowTitle(), QString::fromUtf8("Quilvarte per 'Officine Meccaniche Baldù "
                                                    "S.r.l.'"));
        QVERIFY(child<QComboBox>(w, "comboPaghe")->count() > 100);
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Archivio Access letto: 15 tabelle, 1.121 righe, da ") +
                     QString::fromStdString(archive.string()));
        QVERIFY(bar->isHidden());
        QVERIFY(child(w, "cdmConverte")->isEnabled());
        QVERIFY(child<QTabWidget>(w, "Tab1")->widget(0)->isEnabled());
        QVERIFY(w.menuBar()->isEnabled());
        // "0401" is variable 1's code as it comes from the Access data; tests that keep the
        // office's own mapping expect "X1" instead.
        QCOMPARE(QString::fromStdString(w.session()->codes[1].codicePaghe), QStringLiteral("0401"));
        QVERIFY(w.script().messages().empty());
    }

    // A copy that fails (the archive damaged) says why, and leaves the companion
    // with the office's mapping as it was; the window stays for the mapping, and
    // "Converte" refuses, never converting on a copy older than the archive.
    void aFailedCopySaysWhyAndKeepsTheMapping() {
        const auto archive = useAccessArchive();
        const auto companion = shell::companionPath(archive);
        {
            // A first, successful start in its own scope creates the companion; the window is
            // destroyed before its mapping is changed.
            MainWindow first;
            QVERIFY(test::startUp(first, demo_.home, kEdition));
        }
        mapTheOffice(companion);
        const std::string before = mappingAndCopyRecord(companion);
        const auto output = demo_.home / "export" / "TRRIPA.D";
        // The previous month's file is written first, so the test can show that no conversion
        // overwrote it.
        writeFile(output, "previous month");
        std::string bytes = readFile(accessDemo()).toStdString();
        // Keeping only the first 20000 bytes damages the archive and also changes its file time,
        // so the next start tries to copy it again.
        writeFile(archive, bytes.substr(0, 20000));

        auto w = std::make_unique<ScriptedWindow>();
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        w->present();
        // Start-up still succeeds: the window stays open for editing the mapping even though the
        // copy failed.
        QVERIFY(test::startUp(*w, demo_.home, kEdition));
        QCOMPARE(w->script().messages().size(), std::size_t{1});
        const auto said = w->script().messages()[0];
        // The single message must contain each of these texts: the archive's path, the damage, the
        // refusal to convert, and that the mapping was kept.
        for (const QString& part :
             {QString::fromStdString(archive.string()), QStringLiteral("danneggiat"),
              QStringLiteral("La conversione non parte"),
              QStringLiteral("I codici paghe, i tracciati e le "
                             "caratteristiche dell'ufficio sono rimasti "
                             "come erano")})
            QVERIFY2(said.text.contains(part), qPrintable(said.text));
        QVERIFY(w->statusBar()->currentMessage().startsWith(
            QStringLiteral("Archivio Access non copiato")));
        QCOMPARE(mappingAndCopyRecord(companion), before);
        // The code editor works on the office's mapping.
        QCOMPARE(QString::fromStdString(w->session()->codes[1].codicePaghe), QStringLiteral("X1"));

        // A conversion is attempted with a file name and an Ok answer queued. It is refused before
        // the file dialog, so no file request is recorded and the output still holds "previous
        // month".
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        QSignalSpy converted(w.get(), &MainWindow::conversionFinished);
        QTest::mouseClick(child(*w, "cdmConverte"), Qt::LeftButton);
        QVERIFY(converted.count() == 1 || converted.wait(20000));
        QCOMPARE(w->script().messages().size(), std::size_t{2});
        QVERIFY2(w->script().messages()[1].text.contains(QStringLiteral("danneggiat")),
                 qPrintable(w->script().messages()[1].text));
        QVERIFY(w->script().fileRequests().empty());
        QCOMPARE(readFile(output), QByteArray("previous month"));
        QCOMPARE(mappingAndCopyRecord(companion), before);
    }

    // Closing the window while start-up copies stops the copy: nothing of it is
    // kept, its reading process is gone, and the next start copies.
    void closingDuringTheCopyLeavesTheCompanionAsItWas_data() {
        QTest::addColumn<bool>("firstCopy");
        QTest::newRow("first copy") << true;
        QTest::newRow("copy after a change") << false;
    }
    void closingDuringTheCopyLeavesTheCompanionAsItWas() {
        QFETCH(bool, firstCopy);
        const auto archive = useAccessArchive();
        const auto companion = shell::companionPath(archive);
        std::string before;
        // The second row needs an existing copy: one start creates it, the office's mapping is
        // added, and the archive is touched so the next start copies again.
        if (!firstCopy) {
            {
                MainWindow first;
                QVERIFY(test::startUp(first, demo_.home, kEdition));
            }
            mapTheOffice(companion);
            before = mappingAndCopyRecord(companion);
            touchArchive();
        }
        {
            // Closed while start-up waits for the installation: once the
            // installation is free the copy starts, and stops at its first report.
            auto held = holdInstallation();
            QVERIFY(held);
            MainWindow w;
            w.present();
            QSignalSpy finished(&w, &MainWindow::startupFinished);
            w.load(demo_.home, kEdition);
            QVERIFY(w.isStarting());
            // close() is not refused during start-up, unlike during a conversion.
            QVERIFY(w.close());
            QVERIFY(!w.isVisible());
            held.reset();
            // The window's end waits for the thread of its start-up.
        }
        // errno is cleared first. waitpid(-1, WNOHANG) returning -1 with ECHILD means the test
        // process has no child left, either running or waiting to be reaped.
        errno = 0;
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
        // A temporary copy would sit beside the archive under this prefix; none may remain.
        for (const auto& e : std::filesystem::directory_iterator(archive.parent_path()))
            QVERIFY2(!e.path().filename().string().starts_with("ZELTO.MDB.quilvarte.nuova-"),
                     "a first copy stayed behind");
        // On a first copy no companion may exist; otherwise the companion's dump must match the
        // one taken before.
        if (firstCopy)
            QVERIFY(!std::filesystem::exists(companion));
        else
            QCOMPARE(mappingAndCopyRecord(companion), before);

        // The next start copies in full: the status reports the Access file as read, and codes[1]
        // is the archive's "0401" or the kept "X1".
        MainWindow next;
        QVERIFY(test::startUp(next, demo_.home, kEdition));
        QVERIFY(next.statusBar()->currentMessage().startsWith(
            QStringLiteral("Archivio Access letto:")));
        QCOMPARE(QString::fromStdString(next.session()->codes[1].codicePaghe),
                 firstCopy ? QStringLiteral("0401") : QStringLiteral("X1"));
    }

    // An Access archive whose companion, with the office's mapping, was lost: the
    // window says where the mapping was and takes the Access file's data over only
    // when the operator answers Yes.
    void aLostCompanionIsTakenOverOnlyWhenAsked() {
        const auto archive = useAccessArchive();
        const auto companion = shell::companionPath(archive);
        {
            MainWindow first;
            QVERIFY(test::startUp(first, demo_.home, kEdition));
        }
        QVERIFY(std::filesystem::exists(companion));
        // The companion is removed only after a successful start has created it, so it is lost
        // rather than never made.
        std::filesystem::remove(companion);

        ScriptedWindow declined;
        declined.script().setNextAnswer(engine::MessageAnswer::No);
        // Answering No makes start-up fail, creates no new companion and leaves no session.
        QVERIFY(!test::startUp(declined, demo_.home, kEdition));
        QCOMPARE(declined.script().messages().size(), std::size_t{1});
        const auto& question = declined.script().messages()[0];
        QVERIFY(question.buttons == engine::MessageButtons::YesNo);
        // The question must name the companion's full path so the operator knows where the mapping
        // used to be.
        QVERIFY2(question.text.contains(QString::fromStdString(companion.string()) +
                                        QStringLiteral(" dell'archivio Access non c'è più")),
                 qPrintable(question.text));
        QVERIFY(!std::filesystem::exists(companion));
        QVERIFY(declined.session() == nullptr);

        ScriptedWindow accepted;
        accepted.script().setNextAnswer(engine::MessageAnswer::Yes);
        // Answering Yes rebuilds the companion from the Access data, so codes[1] is the archive's
        // "0401".
        QVERIFY(test::startUp(accepted, demo_.home, kEdition));
        QVERIFY(std::filesystem::exists(companion));
        QCOMPARE(QString::fromStdString(accepted.session()->codes[1].codicePaghe),
                 QStringLiteral("0401"));
    }

    // Regression: every start-up failure used to read as a version mismatch.
    void startUpFailureNamesItsCause_data() {
        // Each row names a fault to cause and a text the error message must contain.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named");
        QTest::newRow("no database") << "no database"
                                     << "ZELTO.MDB";
        QTest::newRow("Access file") << "Access file"
                                     << "database Access";
        QTest::newRow("no Configurazione.ini") << "no configuration"
                                               << "Configurazione.ini";
        QTest::newRow("no INFO row") << "no INFO row"
                                     << "tabella INFO";
    }
    void startUpFailureNamesItsCause() {
        QFETCH(QString, fault);
        QFETCH(QString, named);
        if (fault == QLatin1String("no database")) {
            std::filesystem::remove(demo_.database);
        } else if (fault == QLatin1String("Access file")) {
            std::filesystem::remove(demo_.database);
            // The literal's length of 20 is given so its embedded NUL bytes are kept, since a
            // plain C-string constructor would stop at the first one. The file is 20 + 2000 = 2020
            // bytes: that header text followed by zeros.
            writeFile(demo_.database,
                      std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(2000, '\0'));
        } else if (fault == QLatin1String("no configuration")) {
            std::filesystem::remove(demo_.home / "Configurazione.ini");
        } else {
            // Deleting every INFO row leaves the database readable but without the row start-up
            // needs.
            db::Database::open(demo_.database).execute("DELETE FROM INFO");
        }
        ScriptedWindow w;
        w.script().setNextAnswer(engine::MessageAnswer::Ok);
        QVERIFY(!test::startUp(w, demo_.home, kEdition));
        const auto& messages = w.script().messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QVERIFY2(messages[0].text.contains(named), qPrintable(messages[0].text));
        // The message must name its own cause and not the version text, and it uses the Critical
        // icon where the version failure uses None.
        QVERIFY2(!messages[0].text.contains(QStringLiteral("non adatto")),
                 qPrintable(messages[0].text));
        QVERIFY(messages[0].icon == engine::MessageIcon::Critical);
        QVERIFY(w.session() == nullptr);
    }

    void converteProducesTheFileToHandOver() {
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        QSignalSpy finished(w.get(), &MainWindow::conversionFinished);

        QTest::mouseClick(child(*w, "cdmConverte"), Qt::LeftButton);
        // QTRY_COMPARE turns the event loop until the run's signal arrives.
        QTRY_COMPARE(finished.count(), 1);

        const auto& asked = w->script().fileRequests();
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(asked[0].title), QStringLiteral("Converte File Paghe"));
        // The filter is given as pipe-separated pairs of description and pattern, ending with a
        // pipe.
        QCOMPARE(QString::fromStdString(asked[0].filter),
                 QStringLiteral("Formato Testo (*.txt)|*.TXT|Tutti i Files (*.*)|*.*|"));
        // The dialog starts in the installation's export folder with "*.*" as the name.
        QCOMPARE(QString::fromStdString(asked[0].initialName),
                 QString::fromStdString((demo_.home / "export" / "*.*").string()));
        // The one message is the check's question, with what will not be transferred.
        const auto& messages = w->script().messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(messages[0].title, QStringLiteral("Verifica"));
        QVERIFY(messages[0].buttons == engine::MessageButtons::YesNo);
        QVERIFY2(messages[0].text.contains(QStringLiteral("Presenza (73)")),
                 qPrintable(messages[0].text));

        // "TRRIPA.D" is written whole at once: it counts as one record, and the
        // row beside it says how many records the file holds.
        QCOMPARE(labelText(*w, "nrecord"), QStringLiteral("1"));
        // recordsInFile counts the 100-character records inside the single file that nrecord
        // counts as one.
        QCOMPARE(labelText(*w, "recordsInFile"), QStringLiteral("599"));
        QCOMPARE(labelText(*w, "labelMsg"), QStringLiteral("...TRRIPA.D"));
        QVERIFY(!child(*w, "labelMsg")->isHidden());
        QVERIFY(!child(*w, "LabelMsgfisso")->isHidden());
        const QByteArray output = readFile(demo_.home / "export" / "TRRIPA.D");
        QVERIFY(!output.isEmpty());
        // No line ends are written, so the size is an exact multiple of 100 (599 records make
        // 59900 bytes).
        QCOMPARE(output.size() % 100, 0); // 100-character records, no line ends
        QVERIFY(child(*w, "cdmConverte")->isEnabled());
    }

    // Regression: the window froze for the whole conversion.
    void conversionRunsWhileTheEventLoopTurns() {
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        int turnsWhileConverting = 0;
        // A zero-interval timer fires on every turn of the event loop; each firing adds 1 while
        // isConverting() is true, since the bool converts to 0 or 1.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { turnsWhileConverting += w->isConverting(); });
        timer.start(0);
        w->script().setNextAnswer(engine::MessageAnswer::Yes); // the check's question
        QSignalSpy finished(w.get(), &MainWindow::conversionFinished);

        QTest::mouseClick(child(*w, "cdmConverte"), Qt::LeftButton);
        // The click returns at once: the run waits for its file dialog, which only
        // the turning event loop can answer.
        QCOMPARE(finished.count(), 0);
        // While the run is going, only "Annulla" stays enabled: "Converte", the menus, the code
        // editor and the program box are all locked.
        QVERIFY(w->isConverting());
        QVERIFY(!child(*w, "cdmConverte")->isEnabled());
        QVERIFY(child(*w, "cmdAnnulla")->isEnabled());
        QVERIFY(!w->menuBar()->isEnabled());
        QVERIFY(!child<QTabWidget>(*w, "Tab1")->widget(0)->isEnabled()); // the code editor
        QVERIFY(!child(*w, "comboPaghe")->isEnabled());
        QVERIFY(!child(*w, "barAvanzamento")->isHidden());

        QVERIFY(finished.wait(20000));
        QVERIFY(turnsWhileConverting > 0);
        QCOMPARE(w->script().fileRequests().size(), std::size_t{1});
        QCOMPARE(labelText(*w, "labelMsg"), QStringLiteral("...TRRIPA.D"));
        // The bar ended on the writer's last employee.
        auto* bar = child<QProgressBar>(*w, "barAvanzamento");
        // The bar's maximum equals the demo's employee count, and the bar ends full.
        QCOMPARE(bar->maximum(), static_cast<int>(demo_.employees));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(child(*w, "cdmConverte")->isEnabled());
        QVERIFY(!child(*w, "cmdAnnulla")->isEnabled());
        QVERIFY(w->menuBar()->isEnabled());
        QVERIFY(child<QTabWidget>(*w, "Tab1")->widget(0)->isEnabled());
    }

    // A message of many lines is a scrollable text in a dialog that fits the screen;
    // Escape answers as the safe button.
    void aLongMessageFitsTheScreen() {
        auto w = start();
        QVERIFY(w);
        std::string text = "Righe del file non importate:";
        // A header line and then 200 lines, far more than a message box could show on screen.
        for (int i = 1; i <= 200; ++i)
            text += "\nRIS_G.TXT, riga " + std::to_string(i) + ": campo Risultato non valido";
        bool seen = false;
        // singleShot(0) fires inside the modal dialog's own event loop, while showMessage is still
        // blocked below.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* view = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtMessaggio"));
            QVERIFY(view && view->toPlainText().contains(QStringLiteral("riga 200:")));
            // Both the height and the width must fit within the available area of the screen the
            // dialog is on.
            const QSize room = dialog->screen()->availableGeometry().size();
            QVERIFY(dialog->height() <= room.height() && dialog->width() <= room.width());
            seen = true;
            // Escape on a Yes/No question must come back as No, as checked after showMessage
            // returns.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // Calls the window's message port directly, without a conversion; the call returns only
        // when the dialog closes.
        const auto answer = w->port().showMessage(
            text, "Attenzione", engine::MessageIcon::Exclamation, engine::MessageButtons::YesNo);
        QVERIFY(seen);
        QVERIFY(answer == engine::MessageAnswer::No);
    }

    // Closing the window during a run asks; "Sì" cancels the run, and the window
    // closes once it is over, the previous file kept.
    void closingDuringAConversionAsksAndCancels() {
        const auto output = demo_.home / "export" / "TRRIPA.D";
        writeFile(output, "previous month");
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        QSignalSpy finished(w.get(), &MainWindow::conversionFinished);
        QTest::mouseClick(child(*w, "cdmConverte"), Qt::LeftButton);
        QVERIFY(w->isConverting());
        // Queued after the click: the first message that takes an answer is the close question
        // titled "Conversione in corso", as checked at the end.
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        // The first close is refused while the run is going; the window hides by itself once
        // conversionFinished has been sent.
        QVERIFY(!w->close()); // not yet: the run ends first
        QVERIFY(finished.wait(20000));
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(w->script().messages().front().title, QStringLiteral("Conversione in corso"));
        QCOMPARE(readFile(output), QByteArray("previous month"));
    }

    // Rows cancel before the file is read, while the file is read, or while the payroll file is
    // written.
    void annullaKeepsThePreviousFile_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("before the file is read") << "at once";
        QTest::newRow("while the file is read") << "import";
        QTest::newRow("while the payroll file is written") << "writer";
    }
    void annullaKeepsThePreviousFile() {
        QFETCH(QString, when);
        const auto output = demo_.home / "export" / "TRRIPA.D";
        writeFile(output, "previous month");
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        if (when == QLatin1String("import"))
            w->script().setNextStop({engine::Stage::Import, 1});
        else if (when == QLatin1String("writer")) {
            w->script().setNextStop({engine::Stage::Writer, 2});
            // The writer comes after the check, so a Yes is queued to reach it.
            w->script().setNextAnswer(engine::MessageAnswer::Yes); // the check's question
        }
        QSignalSpy finished(w.get(), &MainWindow::conversionFinished);
        QTest::mouseClick(child(*w, "cdmConverte"), Qt::LeftButton);
        // In this row "Annulla" is clicked right after "Converte", before the file dialog has been
        // answered.
        if (when == QLatin1String("at once"))
            QTest::mouseClick(child(*w, "cmdAnnulla"), Qt::LeftButton);
        QVERIFY(finished.wait(20000));

        QCOMPARE(readFile(output), QByteArray("previous month"));
        // No temporary file whose name starts with ".TRRIPA.D" may remain in the export folder.
        for (const auto& entry : std::filesystem::directory_iterator(demo_.home / "export"))
            QVERIFY2(!entry.path().filename().string().starts_with(".TRRIPA.D"),
                     "a temporary file stayed behind");
        // The operator knows: nothing to report, at most the check's question, and
        // none once the run was cancelled before it.
        for (const auto& m : w->script().messages())
            QCOMPARE(m.title, QStringLiteral("Verifica"));
        // Only the writer row got as far as the check, so the other rows must show no message at
        // all.
        if (when != QLatin1String("writer"))
            QVERIFY(w->script().messages().empty());
        QVERIFY(child(*w, "cdmConverte")->isEnabled());

        // The next conversion rebuilds the work table and writes the file.
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        // A second run after the cancelled one must succeed and write a whole file, not only the
        // old bytes.
        QVERIFY(convert(*w));
        QVERIFY(readFile(output).size() > 100);
        QCOMPARE(labelText(*w, "labelMsg"), QStringLiteral("...TRRIPA.D"));
    }

    // Regression: the window asked for 1485x794 at 150% and its label column widened
    // after the first conversion, moving every field.
    void fitsASmallScreenAndNothingMovesAfterARun() {
        auto w = start();
        QVERIFY(w);
        // 1280x720 at 150% leaves 853x480 device-independent pixels, less a panel.
        const QSize least = w->minimumSizeHint();
        QVERIFY2(least.width() <= 853 && least.height() <= 450,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        w->showNormal();
        w->resize(853, 450);
        QCoreApplication::processEvents();
        const char* fields[] = {"comboPaghe",  "CodCliPaghe", "txtCF",
                                "cdmConverte", "nrecord",     "Label1"};
        std::map<std::string, QRect> before;
        // Geometries are recorded at 853x450 before the run and compared after it, once the run's
        // status labels are showing.
        for (const char* name : fields)
            before[name] = child(*w, name)->geometry();

        child<QComboBox>(*w, "comboPaghe")
            ->setCurrentText(QStringLiteral("Paghe Seac-Libro Unico F3525"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        QVERIFY(convert(*w));
        QVERIFY(!child(*w, "LabelMsgfisso")->isHidden());
        QCoreApplication::processEvents();
        for (const char* name : fields)
            QCOMPARE(child(*w, name)->geometry(), before[name]);
    }

    void altNBringsTheConversionTabForward() {
        auto w = start();
        QVERIFY(w);
        auto* tabs = child<QTabWidget>(*w, "Tab1");
        tabs->setCurrentIndex(0);
        w->activateWindow();
        // Waits until the window is active so the Alt+N chord reaches it and not some other
        // window.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 1);
    }

    void visualizzaFileShowsTheOutputOnTheTracciatoTab() {
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        child<QCheckBox>(*w, "Check1")->setChecked(true);
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        QVERIFY(convert(*w));

        const QByteArray output = readFile(demo_.home / "export" / "TRRIPA.D");
        QVERIFY(output.size() >= 100);
        // "Visualizza file" switches the notes tabs to "Tracciato", index 1.
        QCOMPARE(child<QTabWidget>(*w, "SSTab1")->currentIndex(), 1);
        // The first record, as the display reads the file.
        auto* shown = child<QPlainTextEdit>(*w, "Text9");
        // The file's first 100 bytes, read as Latin-1, must open the displayed text.
        QVERIFY(shown->toPlainText().startsWith(QString::fromLatin1(output.left(100))));
        // A second run shows its own file, from its start, not after the first one's.
        const QString first = shown->toPlainText();
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        QVERIFY(convert(*w));
        // A second run on the same input produces the same text, and the cursor is at position 0,
        // the start of the text.
        QCOMPARE(shown->toPlainText(), first);
        QCOMPARE(shown->textCursor().position(), 0);
    }

    // "No" to the check's question keeps the previous file and says nothing more.
    void declinedCheckWritesNothing() {
        const auto output = demo_.home / "export" / "TRRIPA.D";
        writeFile(output, "previous month");
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        w->script().setNextAnswer(engine::MessageAnswer::No);
        QSignalSpy finished(w.get(), &MainWindow::conversionFinished);
        QTest::mouseClick(child(*w, "cdmConverte"), Qt::LeftButton);
        QVERIFY(finished.count() == 1 || finished.wait(20000));
        QCOMPARE(readFile(output), QByteArray("previous month"));
        QCOMPARE(w->script().messages().size(), std::size_t{1}); // the question only
        // A declined check leaves the record count empty, as if no run had happened.
        QCOMPARE(labelText(*w, "nrecord"), QString());
    }

    // "Verifica" asks for the file and lists the findings with their counts,
    // writing no payroll file.
    void verificaListsTheFindings() {
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        const QString statusBefore = labelText(*w, "labelMsg");
        QTest::mouseClick(child(*w, "cmdVerifica"), Qt::LeftButton);
        auto* list = w->findChild<QListWidget*>(QStringLiteral("lstVerifica"));
        QVERIFY(list);
        // Exactly one finding: variable 73 with its count, marked as not transferred.
        QCOMPARE(list->count(), 1);
        QVERIFY2(list->item(0)->text().startsWith(QStringLiteral("Presenza (73): ")) &&
                     list->item(0)->text().endsWith(QStringLiteral(", non trasferite")),
                 qPrintable(list->item(0)->text()));
        // Checking writes no payroll file, so TRRIPA.D must not exist afterwards.
        QVERIFY(!std::filesystem::exists(demo_.home / "export" / "TRRIPA.D"));
        QVERIFY(w->script().messages().empty());
        // Regression: the status line then named "101", the last variable read.
        QCOMPARE(labelText(*w, "labelMsg"), statusBefore);
    }

    void cancelledDialogConvertsNothing() {
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        // nullopt answers the file dialog as cancelled; the Yes that convert queues is never used.
        w->script().setNextFileName(std::nullopt);
        QVERIFY(convert(*w));
        QCOMPARE(labelText(*w, "labelMsg"), QString());
        QCOMPARE(labelText(*w, "nrecord"), QString());
        QVERIFY(!std::filesystem::exists(demo_.home / "export" / "TRRIPA.D"));
        QVERIFY(w->script().messages().empty());
    }

    // Regression: "Elaborazione in corso attendere:", the count and the file name of
    // an earlier run stayed on screen when they no longer held.
    void statusOfTheLastRunGoesWhenItNoLongerHolds_data() {
        // The note is what labelMsg must show afterwards; only a stopped run leaves "Conversione
        // annullata".
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("note");
        QTest::newRow("cancelled file dialog") << "dialog cancelled"
                                               << "";
        QTest::newRow("failed run") << "failed"
                                    << "";
        QTest::newRow("stopped run") << "stopped"
                                     << "Conversione annullata";
        QTest::newRow("another program") << "program"
                                         << "";
    }
    void statusOfTheLastRunGoesWhenItNoLongerHolds() {
        QFETCH(QString, then);
        QFETCH(QString, note);
        auto w = start();
        QVERIFY(w);
        auto* combo = child<QComboBox>(*w, "comboPaghe");
        combo->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        QVERIFY(convert(*w));
        QCOMPARE(labelText(*w, "nrecord"), QStringLiteral("1"));
        QVERIFY(!child(*w, "LabelMsgfisso")->isHidden());

        if (then == QLatin1String("program")) {
            // Choosing another program clears the old run's status without starting a new run.
            combo->setCurrentText(QStringLiteral("Paghe Team System Lyra"));
        } else {
            if (then == QLatin1String("dialog cancelled")) {
                w->script().setNextFileName(std::nullopt);
            } else if (then == QLatin1String("failed")) {
                w->script().setNextFileName(
                    QString::fromStdString((demo_.home / "export" / "MANCANTE.TXT").string()));
                w->script().setNextAnswer(engine::MessageAnswer::Ok);
            } else {
                w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
                w->script().setNextStop({engine::Stage::Writer, 1});
            }
            QVERIFY(convert(*w));
        }
        QVERIFY(child(*w, "LAbelscorrimento")->isHidden());
        QVERIFY(child(*w, "LabelMsgfisso")->isHidden());
        QCOMPARE(labelText(*w, "nrecord"), QString());
        QCOMPARE(labelText(*w, "labelMsg"), note);
        // labelMsg must be hidden exactly when the expected note is empty.
        QCOMPARE(child(*w, "labelMsg")->isHidden(), note.isEmpty());
    }

    void failedConversionShowsWhy() {
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
        const auto missing = demo_.home / "export" / "MANCANTE_G.TXT";
        w->script().setNextFileName(QString::fromStdString(missing.string()));
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        QVERIFY(convert(*w));
        const auto& messages = w->script().messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(messages[0].title, QStringLiteral("Attenzione"));
        QVERIFY(messages[0].icon == engine::MessageIcon::Critical);
        QVERIFY2(messages[0].text.contains(QStringLiteral("MANCANTE_G.TXT")),
                 qPrintable(messages[0].text));
        QVERIFY(!std::filesystem::exists(demo_.home / "export" / "TRRIPA.D"));
    }

    // Lines the import did not store and what the writer could not write are two
    // lists under their own headings, in one message after the run.
    void warningsAreShownApartFromRejectedLines() {
        {
            db::Database db = db::Database::open(demo_.database);
            // Gives variable 52 the code "A1", which the writer reports in its warnings, as the
            // check on the message shows.
            db.execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'A1' WHERE VARIABILE = 52");
        }
        // Appending a short line to the daily results gives the import one line to reject.
        std::ofstream(demo_.dailyResults, std::ios::binary | std::ios::app) << "riga corta\r\n";
        auto w = start();
        QVERIFY(w);
        child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe OSRA Mensile"));
        w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
        w->script().setNextAnswer(engine::MessageAnswer::Yes); // the check's question
        // Answers are used in the order queued: Yes for the check, then Ok for the report after
        // the run.
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        QSignalSpy finished(w.get(), &MainWindow::conversionFinished);
        QTest::mouseClick(child(*w, "cdmConverte"), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);

        const auto& messages = w->script().messages();
        QCOMPARE(messages.size(), std::size_t{2});
        QCOMPARE(messages[0].title, QStringLiteral("Verifica"));
        const QString& text = messages[1].text;
        const auto rejected = text.indexOf(QStringLiteral("Righe del file non importate:"));
        const auto warnings = text.indexOf(QStringLiteral("Avvisi della conversione:"));
        const auto code = text.indexOf(QStringLiteral("il codice paghe \"A1\""));
        // The rejected lines' heading must open the message (index 0), with the warnings' heading
        // after it and the "A1" warning after that.
        QVERIFY2(rejected == 0 && warnings > rejected && code > warnings, qPrintable(text));
        // The program's output file is still written in spite of the warnings.
        QVERIFY(std::filesystem::exists(demo_.home / "export" / "Rstorc.txt"));
    }

    void emptyProgramIsRefused() {
        auto w = start();
        QVERIFY(w);
        // Index -1 clears the choice, as on a first start.
        child<QComboBox>(*w, "comboPaghe")->setCurrentIndex(-1);
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        QVERIFY(convert(*w));
        const auto& messages = w->script().messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(messages[0].text, QStringLiteral("Selezionare il programma paghe utilizzato."));
        QCOMPARE(messages[0].title, QStringLiteral("Attenzione"));
        // The program is checked before the file dialog, so no file request is made.
        QVERIFY(w->script().fileRequests().empty());
    }

    // A careless Enter on a question that destroys something answers "No" or "Annulla".
    void enterOnAQuestionDeclines_data() {
        // The enums are stored as int, since QTest data columns need types that QVariant knows.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("Sì/No") << int(engine::MessageButtons::YesNo)
                               << int(engine::MessageAnswer::No);
        QTest::newRow("OK/Annulla")
            << int(engine::MessageButtons::OkCancel) << int(engine::MessageAnswer::Cancel);
        QTest::newRow("OK alone") << int(engine::MessageButtons::Ok)
                                  << int(engine::MessageAnswer::Ok);
    }
    void enterOnAQuestionDeclines() {
        QFETCH(int, buttons);
        QFETCH(int, answer);
        auto w = start();
        QVERIFY(w);
        QTimer enter;
        // Every 10 ms, presses Return on whatever modal widget is active, until the dialog appears
        // and closes.
        connect(&enter, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        enter.start(10);
        const auto given =
            w->port().showMessage("Confermare ?", "Azzera codici", engine::MessageIcon::Exclamation,
                                  static_cast<engine::MessageButtons>(buttons));
        QCOMPARE(int(given), answer);
    }

    void typingIntoTheProgramBoxLooksTheProgramUp() {
        auto w = start();
        QVERIFY(w);
        auto* combo = child<QComboBox>(*w, "comboPaghe");
        combo->setFocus();
        QTest::keyClicks(combo, QStringLiteral("Paghe G"));
        QVERIFY2(combo->currentText().startsWith(QStringLiteral("Paghe G")),
                 qPrintable(combo->currentText()));
        // A key that matches no program leaves the choice as it was.
        const QString chosen = combo->currentText();
        // "Paghe GQ" matches no program, so the text typed before it stays.
        QTest::keyClick(combo, Qt::Key_Q);
        QCOMPARE(combo->currentText(), chosen);
    }

    void closeWritesCompanySettings() {
        auto w = start();
        QVERIFY(w);
        child<QLineEdit>(*w, "CodCliPaghe")->setText(QStringLiteral("000777"));
        child<QLineEdit>(*w, "txtFiliale")->clear();
        child<QCheckBox>(*w, "chkCentesimi")->setChecked(false);
        child<QLineEdit>(*w, "txtCF")->setText(QStringLiteral("CFX"));
        child<QLineEdit>(*w, "txtNewSpesa")->setText(QStringLiteral("S9"));
        child<QLineEdit>(*w, "txtNewTicket")->setText(QStringLiteral("T8"));
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        QVERIFY(w->close());
        // The question named each change before anything was saved.
        QCOMPARE(w->script().messages().size(), std::size_t{1});
        const auto& asked = w->script().messages()[0];
        QVERIFY(asked.buttons == engine::MessageButtons::YesNo);
        // The question shows the demo's old code and the new one, both quoted.
        QVERIFY2(asked.text.contains(QStringLiteral("Codice per Paghe: \"000123\" diventa "
                                                    "\"000777\"")),
                 qPrintable(asked.text));
        // An empty branch gives an empty second line, the unticked box "0".
        QCOMPARE(readFile(demo_.companySettings),
                 QByteArray("000777\r\n\r\n0\r\nCFX\r\nS9\r\nT8\r\n"));
    }

    // Regression: Alt+F and Alt+U in "Codice per Paghe" saved "000123fu" on closing.
    void settingsAreSavedOnlyWhenTheOperatorSaysSo() {
        const QByteArray before = readFile(demo_.companySettings);
        auto w = start();
        QVERIFY(w);
        auto* code = child<QLineEdit>(*w, "CodCliPaghe");
        code->setFocus();
        code->end(false);
        // An Alt chord types no letter into the field.
        QTest::keyClick(code, Qt::Key_X, Qt::AltModifier); // a chord: no letter
        QVERIFY(!code->text().contains(QLatin1Char('x')));
        QTest::keyClicks(code, QStringLiteral("fu")); // a slip of the fingers
        // Answering No to the save question leaves the settings file byte for byte as it was.
        w->script().setNextAnswer(engine::MessageAnswer::No);
        QVERIFY(w->close());
        QCOMPARE(w->script().messages().size(), std::size_t{1});
        QCOMPARE(readFile(demo_.companySettings), before);
    }

    // Regression: every start selected the catalogue's last entry, inviting a
    // conversion for a program nobody uses.
    void theLastProgramChosenIsChosenAgain() {
        const auto remembered = demo_.home / "ProgrammaPaghe.txt";
        {
            auto w = start();
            QVERIFY(w);
            child<QComboBox>(*w, "comboPaghe")
                ->setCurrentText(QStringLiteral("Paghe Seac-Libro Unico F3525"));
            QVERIFY(w->close());
        }
        QCOMPARE(readFile(remembered), QByteArray("Paghe Seac-Libro Unico F3525\r\n"));
        // The settings file still holds exactly six CRLF lines, so the program name is not stored
        // in it.
        QCOMPARE(readFile(demo_.companySettings).count("\r\n"), 6); // a file of its own
        {
            auto w = start();
            QVERIFY(w);
            QCOMPARE(child<QComboBox>(*w, "comboPaghe")->currentText(),
                     QStringLiteral("Paghe Seac-Libro Unico F3525"));
            // A conversion remembers its program at once.
            child<QComboBox>(*w, "comboPaghe")->setCurrentText(QStringLiteral("Paghe ZUCCHETTI"));
            w->script().setNextFileName(QString::fromStdString(demo_.dailyResults.string()));
            QVERIFY(convert(*w));
            QCOMPARE(readFile(remembered), QByteArray("Paghe ZUCCHETTI\r\n"));
        }
        // A name the catalogue no longer has, or no file at all, leaves no program
        // chosen: "Converte" then asks for one instead of writing some program's file.
        for (bool file : {true, false}) {
            if (file)
                writeFile(remembered, "Paghe Scomparse\r\n");
            else
                std::filesystem::remove(remembered);
            auto w = start();
            QVERIFY(w);
            QCOMPARE(child<QComboBox>(*w, "comboPaghe")->currentIndex(), -1);
        }
    }

    void exitMenuClosesAndSaves() {
        auto w = start();
        QVERIFY(w);
        child<QLineEdit>(*w, "txtFiliale")->setText(QStringLiteral("07"));
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        child<QAction>(*w, "mnuexit")->trigger();
        QTRY_VERIFY(!w->isVisible());
        // The new branch is saved as the second line, between two CRLFs.
        QVERIFY(readFile(demo_.companySettings).contains("\r\n07\r\n"));
    }

    void utilityUnlocksTheLayoutFrames() {
        auto w = start();
        QVERIFY(w);
        auto* utility = child<QAction>(*w, "mnuUtility");
        w->script().setNextText(QStringLiteral("Girasole"));
        utility->trigger();
        // The password is matched exactly: "Girasole" is refused and "girasole" opens the frames.
        QVERIFY(child(*w, "fraTracciato")->isHidden());
        QVERIFY(w->script().messages().empty()); // a wrong answer is not reported
        w->script().setNextText(QStringLiteral("girasole"));
        utility->trigger();
        QVERIFY(!child(*w, "fraTracciato")->isHidden());
        QVERIFY(!child(*w, "fraPulsanti")->isHidden());
    }

    void utilityPasswordIsAnInstallationSetting() {
        // With Accessi.ini present, its Utility value replaces "girasole", which no longer opens
        // anything.
        writeFile(demo_.home / "Accessi.ini", "Utility = tulipano\r\n");
        auto w = start();
        QVERIFY(w);
        auto* utility = child<QAction>(*w, "mnuUtility");
        w->script().setNextText(QStringLiteral("girasole"));
        utility->trigger();
        QVERIFY(child(*w, "fraTracciato")->isHidden());
        w->script().setNextText(QStringLiteral("tulipano"));
        utility->trigger();
        QVERIFY(!child(*w, "fraTracciato")->isHidden());
    }

    void sqlConsole() {
        auto w = start();
        QVERIFY(w);
        // The console asks for Utility's password first; a wrong one opens nothing.
        w->script().setNextText(QStringLiteral("sbagliata"));
        // Double-clicking the customer label asks for the password and opens the console only when
        // it is right.
        QTest::mouseDClick(child(*w, "Label6"), Qt::LeftButton);
        QVERIFY(child(*w, "Frame5")->isHidden());
        w->script().setNextText(QStringLiteral("girasole"));
        QTest::mouseDClick(child(*w, "Label6"), Qt::LeftButton);
        QVERIFY(!child(*w, "Frame5")->isHidden());

        auto* sql = child<QPlainTextEdit>(*w, "txtSql");
        // A statement on a table that does not exist gives one Critical message naming the table.
        sql->setPlainText(QStringLiteral("UPDATE NESSUNA SET X = 1"));
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        QTest::mouseClick(child(*w, "Command1"), Qt::LeftButton);
        QCOMPARE(w->script().messages().size(), std::size_t{1});
        QVERIFY(w->script().messages()[0].icon == engine::MessageIcon::Critical);
        QVERIFY2(w->script().messages()[0].text.contains(QStringLiteral("NESSUNA")),
                 qPrintable(w->script().messages()[0].text));

        // "Codice 1 su 3" only prepares its statement; "Esegui" runs it.
        db::Database& db = *w->session()->database;
        db.execute("INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, "
                   "CodicePaghe, CodicePaghe3) VALUES (1, 5, 'M5', 'G5'), (2, 5, 'M6', 'G6')");
        // "Command2" only fills txtSql with an UPDATE limited to IDTracciato = 1; the row still
        // holds "G5".
        QTest::mouseClick(child(*w, "Command2"), Qt::LeftButton);
        QCOMPARE(sql->toPlainText(), QStringLiteral("UPDATE MATRICE_TRACCIATO_VARIABILE SET "
                                                    "CodicePaghe3 = CodicePaghe WHERE "
                                                    "IDTracciato = 1"));
        QCOMPARE(db.scalarText("SELECT CodicePaghe3 FROM MATRICE_TRACCIATO_VARIABILE "
                               "WHERE IDTracciato = 1")
                     .value_or(""),
                 std::string("G5"));
        // Running it copies M5 into row 1's code 3, leaves row 2 at "G6", and adds no message.
        QTest::mouseClick(child(*w, "Command1"), Qt::LeftButton);
        QCOMPARE(w->script().messages().size(), std::size_t{1}); // success is not reported
        QCOMPARE(db.scalarText("SELECT CodicePaghe3 FROM MATRICE_TRACCIATO_VARIABILE "
                               "WHERE IDTracciato = 1")
                     .value_or(""),
                 std::string("M5"));
        QCOMPARE(db.scalarText("SELECT CodicePaghe3 FROM MATRICE_TRACCIATO_VARIABILE "
                               "WHERE IDTracciato = 2")
                     .value_or(""),
                 std::string("G6"));

        // A query shows its rows in a table.
        sql->setPlainText(QStringLiteral("SELECT IDTracciato, CodicePaghe3 FROM "
                                         "MATRICE_TRACCIATO_VARIABILE ORDER BY IDTracciato"));
        QTest::mouseClick(child(*w, "Command1"), Qt::LeftButton);
        auto* table = child<QTableWidget>(*w, "tblSql");
        // Two rows, the second column headed by its column name, and cell (1, 1) holding row 2's
        // "G6".
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("CodicePaghe3"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("G6"));
        // Escape closes the console.
        QTest::keyClick(sql, Qt::Key_Escape);
        QVERIFY(child(*w, "Frame5")->isHidden());
    }

    // The console has a menu entry, open once "Utility" is unlocked; the
    // characteristics window has one of its own.
    void consoleAndCharacteristicsHaveMenuEntries() {
        auto w = start();
        QVERIFY(w);
        auto* console = child<QAction>(*w, "mnuConsoleSql");
        // The console entry is disabled until Utility has been unlocked with its password.
        QVERIFY(!console->isEnabled());
        w->script().setNextText(QStringLiteral("girasole"));
        child<QAction>(*w, "mnuUtility")->trigger();
        QVERIFY(console->isEnabled());
        console->trigger();
        QVERIFY(!child(*w, "Frame5")->isHidden());
        QTest::mouseClick(child(*w, "cmdChiudiSql"), Qt::LeftButton);
        QVERIFY(child(*w, "Frame5")->isHidden());
        child<QAction>(*w, "mnuCaratteristiche")->trigger();
        auto* characteristics = w->findChild<QWidget*>(QStringLiteral("frmConfigurazione"));
        // The characteristics window may appear only after events are processed, so QTRY polls for
        // it.
        QTRY_VERIFY(characteristics && characteristics->isVisible());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and modal dialogs in these tests need.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
