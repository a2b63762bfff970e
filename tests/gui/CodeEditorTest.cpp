// The code editor of the "&Codici" tab on a demonstration installation: edits
// stored as typed, layouts chosen, created and deleted, the search and the moves,
// the installation rules of the base row, refusals, the bulk buttons, the menu
// that clears every code, and the characteristics window.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "CodesTab.h"
#include "MainWindow.h"
#include "ScriptedDialogs.h"
#include "WindowStartup.h"
#include "db/Database.h"
#include "demo/DemoInstallation.h"
#include "mapping/CodeOperations.h"

using namespace quilvarte;
using gui::MainWindow;
using gui::ScriptedWindow;

namespace {

// Edition passed to test::startUp on every window start, so each test opens the window under the
// same edition.
constexpr const char* kEdition = "QUILVARTE80";

// Builds the space runs that pad the expected list lines column by column; for example, "Zelto"
// plus blanks(10) fills a 15-character first column.
std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

} // namespace

// Qt Test runs each private slot as one test, with init() before it and cleanup() after it, so
// every test starts from a freshly created demo installation in its own temporary folder.
class CodeEditorTest : public QObject {
    Q_OBJECT

private:
    // Owns the temporary folder that holds the demo; resetting it in cleanup() removes the folder
    // and everything the test wrote there.
    std::unique_ptr<QTemporaryDir> dir_;
    // Set by init(); its database path feeds database() and its home folder feeds start() and the
    // export checks.
    demo::DemoInstallation demo_;

    // Opens a new handle on the demo database on each call, so a check made after a window action
    // queries the database itself rather than the window's copy of the data.
    db::Database database() { return db::Database::open(demo_.database); }

    // Returns the first value of the query as text, or an empty optional when there is none; the
    // tests use !text(...) to prove that a row is gone.
    std::optional<std::string> text(const std::string& sql, const db::Values& values = {}) {
        return database().scalarText(sql, values);
    }

    // Layout 3 for "Paghe ZUCCHETTI", aligned with the base codes, before start.
    void addLayout3() {
        // One handle serves both the insert and the alignment, so the alignment works on a layout
        // that already exists.
        db::Database db = database();
        // The description carries a "°1" suffix: the layout list shows it as "Paghe ZUCCHETTI",
        // while the characteristics window lists the full text.
        db.execute("INSERT INTO TRACCIATO VALUES (3, 'Paghe ZUCCHETTI°1')");
        // Copies the base codes into MATRICE_TRACCIATO_VARIABILE for layout 3, which gives the 200
        // rows counted in the rebuild test and the "0501" that layout 3 shows for variable 2.
        mapping::alignLayoutFromBase(db, 3);
    }

    // Returns nullptr when startup fails, which is why every test checks QVERIFY(w) before
    // touching the window.
    std::unique_ptr<ScriptedWindow> start() {
        auto w = std::make_unique<ScriptedWindow>();
        if (!test::startUp(*w, demo_.home, kEdition))
            return nullptr;
        // The operator works on the "&Codici" tab.
        child<QTabWidget>(*w, "Tab1")->setCurrentIndex(0);
        // The window is shown so that clicks, key presses and focus changes reach real widgets.
        w->show();
        return w;
    }

    // Looks up a descendant by object name and type; a missing or wrongly typed control stops the
    // run through qFatal instead of handing back a null pointer.
    template <typename W = QWidget> static W* child(QObject& w, const char* name) {
        W* found = w.findChild<W*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control named %s", name);
        return found;
    }

    // A real mouse click, so the button's clicked signal fires just as it does for the operator.
    static void click(QObject& w, const char* button) {
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    }

    // Double-click on "Spostamento" with the unlock code.
    static void unlockLayouts(ScriptedWindow& w) {
        // The answer is queued before the double click so that the prompt the click opens reads
        // "#"; queuing "ricomporre" instead starts the rebuild of the layout codes.
        w.script().setNextText(QStringLiteral("#"));
        QTest::mouseDClick(child(w, "Label15"), Qt::LeftButton);
    }

    // Types into a field and commits with Enter, as the operator does.
    static void typeInto(QLineEdit* field, const QString& typed) {
        // Select-all before typing makes the typed text replace the whole field, and Return then
        // commits it, because keys alone store nothing.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static QString lastMessage(ScriptedWindow& w) {
        // Returns an empty string when no box has been shown, so a contains or startsWith check
        // then fails cleanly.
        return w.script().messages().empty() ? QString() : w.script().messages().back().text;
    }

private slots:
    // A new folder and demo per test keeps database changes from one test out of the next.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        // An invalid temporary folder leaves no place for the demo, so the test stops here.
        QVERIFY(dir_->isValid());
        demo_ = demo::createDemoInstallation(dir_->filePath("demo").toStdString());
    }
    // Deleting the temporary folder also deletes the demo database created in init().
    void cleanup() { dir_.reset(); }

    void baseListInFixedPitch() {
        auto w = start();
        QVERIFY(w);
        auto* list = child<QListWidget>(*w, "List1");
        // The list lines are aligned with spaces, so columns line up only in a fixed-pitch font.
        QVERIFY(QFontInfo(list->font()).fixedPitch());
        // Row 0 is the header and rows 1 to 200 are variables 1 to 200, so a variable's row number
        // equals its number.
        QCOMPARE(list->count(), 201); // header and the 200 variables
        // The column widths are 15, 30, 10, 15, 10 and 20: "Descrizione" (11 letters) plus 19
        // blanks gives 30, "Conversione Ris" (15) plus 5 gives 20.
        QCOMPARE(list->item(0)->text().toStdString(),
                 "Zelto" + blanks(10) + "Descrizione" + blanks(19) + "Mensile" + blanks(3) +
                     "Continua" + blanks(7) + "LUL" + blanks(7) + "Conversione Ris" + blanks(5) +
                     "Conversione Ris Tot");
        // Row 2 is variable 2: "2" plus 14 blanks fills the 15-character code column before
        // "Malattia".
        QVERIFY(list->item(2)->text().startsWith(QStringLiteral("2") + QString(14, u' ') +
                                                 QStringLiteral("Malattia")));
        auto* daily = child<QComboBox>(*w, "cboConversioneRisultato");
        // The daily conversion list holds 5 modes, running from DaOreAOreLul to DaMinutiAOreLul.
        QCOMPARE(daily->count(), 5);
        QCOMPARE(daily->itemText(0), QStringLiteral("DaOreAOreLul"));
        QCOMPARE(daily->itemText(4), QStringLiteral("DaMinutiAOreLul"));
        auto* totals = child<QComboBox>(*w, "cboConversioneRisultatoTot");
        QCOMPARE(totals->itemText(2), QStringLiteral("DaOreAGiorniTot"));
        QCOMPARE(totals->itemText(4), QStringLiteral("DaGiorniAOre"));
        QVERIFY(child<QAction>(*w, "AzzeraMnu")->isEnabled());
    }

    void typedCodeIsStoredAsTypedAndWhenLeft() {
        auto w = start();
        QVERIFY(w);
        // Focus changes produce focus events only in the active window, and storing an edit here
        // depends on leaving the field.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Typing a number in the search field selects that variable; the fields then show variable
        // 2 and its stored code "0501".
        child<QLineEdit>(*w, "Text5")->setText(QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(*w, "CodiceVariabile")->text(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(*w, "txtCodiceMensile")->text(), QStringLiteral("0501"));

        auto* code1 = child<QLineEdit>(*w, "txtCodiceMensile");
        // Keys alone store nothing: the edit is stored when the field is left.
        code1->setFocus();
        code1->selectAll();
        QTest::keyClicks(code1, QStringLiteral("AB"));
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "0501");
        QTest::keyClick(code1, Qt::Key_Return);
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "AB");
        // The list's line of the variable shows the stored code at once.
        auto* list = child<QListWidget>(*w, "List1");
        QVERIFY2(list->currentItem() && list->currentItem()->text().contains(QStringLiteral("AB")),
                 qPrintable(list->currentItem() ? list->currentItem()->text() : QString()));

        // Escape takes an edit back before it is stored, and leaving then stores nothing.
        auto* code4 = child<QLineEdit>(*w, "Text_codice4");
        // Read before the edit so the value can be compared after Escape and after the Alt chords.
        const auto before4 = text("SELECT CODICE_PAGHE4 FROM LISTA_VARIABILI WHERE VARIABILE = 2");
        const QString shown4 = code4->text();
        code4->setFocus();
        QTest::keyClicks(code4, QStringLiteral("zz"));
        QTest::keyClick(code4, Qt::Key_Escape);
        QCOMPARE(code4->text(), shown4);
        // Moving the focus to another field counts as leaving code4, which must store nothing
        // after Escape.
        child<QLineEdit>(*w, "txtCodiceGiornaliero")->setFocus();
        QCOMPARE(text("SELECT CODICE_PAGHE4 FROM LISTA_VARIABILI WHERE VARIABILE = 2"), before4);

        // An Alt chord is a command: it types no letter into a code.
        code4->setFocus();
        QTest::keyClick(code4, Qt::Key_K, Qt::AltModifier);
        QTest::keyClick(code4, Qt::Key_X, Qt::AltModifier);
        QCOMPARE(code4->text(), shown4);
        QTest::keyClick(code4, Qt::Key_Return);
        QCOMPARE(text("SELECT CODICE_PAGHE4 FROM LISTA_VARIABILI WHERE VARIABILE = 2"), before4);

        // An emptied "Codice Paghe 2" is stored as 0, and shows 0 once left.
        auto* code2 = child<QLineEdit>(*w, "CodiceNumericoSecondario");
        code2->setFocus();
        code2->selectAll();
        QTest::keyClick(code2, Qt::Key_Delete);
        child<QLineEdit>(*w, "txtCodiceGiornaliero")->setFocus();
        // QTRY_COMPARE polls, so the check does not require the "0" to appear at the very moment
        // the focus changes.
        QTRY_COMPARE(code2->text(), QStringLiteral("0"));
        QCOMPARE(text("SELECT CODICE_NUMERICO_SECONDARIO FROM LISTA_VARIABILI WHERE VARIABILE = 2"),
                 "0");
        // The session's in-memory codes for variable 2 hold the value stored by Return.
        QCOMPARE(w->session()->codes[2].codicePaghe, "AB");

        // A conversion mode chosen from the list is stored.
        auto* daily = child<QComboBox>(*w, "cboConversioneRisultato");
        // setCurrentIndex does not emit activated, which Qt emits only on user choice, so the test
        // emits it by hand with the same index, 3, which is DaGiorniAOreLul.
        daily->setCurrentIndex(3);
        emit daily->activated(3);
        QCOMPARE(text("SELECT ConversioneRisultato FROM LISTA_VARIABILI WHERE VARIABILE = 2"),
                 "DaGiorniAOreLul");
        // None of these edits may open a message box.
        QVERIFY(w->script().messages().empty());
    }

    void searchAndMoves() {
        auto w = start();
        QVERIFY(w);
        auto* list = child<QListWidget>(*w, "List1");
        // The blanks around the number are ignored: " 7 " selects row 7, which is variable 7.
        child<QLineEdit>(*w, "Text5")->setText(QStringLiteral(" 7 "));
        QCOMPARE(list->currentRow(), 7);
        QCOMPARE(child<QLineEdit>(*w, "txtDescrizione")->text(),
                 QStringLiteral("Permesso L. 104/92"));
        // From variable 7, "Avanti" moves to 8; two steps back from 8 land on 6.
        click(*w, "cmdAvanti");
        QCOMPARE(child<QLineEdit>(*w, "CodiceVariabile")->text(), QStringLiteral("8"));
        click(*w, "cmdIndietro");
        click(*w, "cmdIndietro");
        QCOMPARE(child<QLineEdit>(*w, "CodiceVariabile")->text(), QStringLiteral("6"));
        list->setCurrentRow(list->count() - 1);
        // At the last row, "Avanti" does not move, and the current row stays count - 1.
        click(*w, "cmdAvanti"); // at the last line: refused
        QCOMPARE(list->currentRow(), list->count() - 1);
    }

    void choosingALayoutShowsItsCodesAndItsActiveRows() {
        addLayout3();
        {
            db::Database db = database();
            // Only variables 1 and 2 keep a layout code, so the active-rows filter leaves 3 lines:
            // the header and those two.
            db.execute("UPDATE MATRICE_TRACCIATO_VARIABILE SET CodicePaghe = '' "
                       "WHERE IDVariabile NOT IN (1, 2)");
            db.execute("UPDATE MATRICE_TRACCIATO_VARIABILE SET CodicePaghe = 'L502' "
                       "WHERE IDVariabile = 2");
        }
        auto w = start();
        QVERIFY(w);
        // The layout frame stays hidden until the unlock double click.
        QVERIFY(child(*w, "fraTracciato")->isHidden());
        // Regression: with a layout defined and its frames locked the list was empty.
        // The base codes are listed and editable until a layout is chosen.
        auto* list = child<QListWidget>(*w, "List1");
        QCOMPARE(list->count(), 201);
        QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Zelto") + QString(10, u' ')));
        // With no layout chosen yet, the typed code goes to the base table LISTA_VARIABILI.
        child<QLineEdit>(*w, "Text5")->setText(QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(*w, "txtCodiceMensile")->text(), QStringLiteral("0501"));
        typeInto(child<QLineEdit>(*w, "txtCodiceMensile"), QStringLiteral("B2"));
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "B2");
        child<QLineEdit>(*w, "Text5")->clear();
        // The unlock shows both the layout frame and the button frame.
        unlockLayouts(*w);
        QVERIFY(!child(*w, "fraTracciato")->isHidden());
        QVERIFY(!child(*w, "fraPulsanti")->isHidden());

        auto* layouts = child<QListWidget>(*w, "lstTracciato");
        QCOMPARE(layouts->count(), 1);
        // Listed without its "°1" suffix.
        QCOMPARE(layouts->item(0)->text(), QStringLiteral("Paghe ZUCCHETTI"));
        layouts->setCurrentRow(0);
        // Choosing the only row puts layout 3 in force, and its number and name fill the layout
        // fields.
        QCOMPARE(w->layoutInForce(), 3);
        QCOMPARE(child<QLineEdit>(*w, "txtIDTracciato")->text(), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(*w, "txtTracciatoDescrizione")->text(),
                 QStringLiteral("Paghe ZUCCHETTI"));
        // In the layout view the code column is 10 wide, "Zelto" plus 5 blanks, instead of the 15
        // of the base view.
        QCOMPARE(list->item(0)->text().toStdString(), "Zelto" + blanks(5) + "Descrizione" +
                                                          blanks(19) + blanks(10) + "Continua" +
                                                          blanks(2) + "Cod. Paghe");
        QCOMPARE(list->count(), 201);
        // Row 2 reads "2" plus 9 blanks, "Malattia" padded to 30 characters, then the layout's
        // code "L502" from character 40 on.
        QVERIFY(list->item(2)->text().startsWith(QStringLiteral("2") + QString(9, u' ') +
                                                 QStringLiteral("Malattia") + QString(22, u' ') +
                                                 QStringLiteral("L502")));
        child<QLineEdit>(*w, "Text5")->setText(QStringLiteral("2"));
        // Under the layout, the first code field shows the layout's "L502", while the daily code
        // keeps "MA".
        QCOMPARE(child<QLineEdit>(*w, "txtCodiceMensile")->text(), QStringLiteral("L502"));
        QCOMPARE(child<QLineEdit>(*w, "txtCodiceGiornaliero")->text(), QStringLiteral("MA"));

        // Header plus variables 1 and 2, the only ones with a layout code.
        click(*w, "cmdSoloAttivi");
        QCOMPARE(list->count(), 3);
        layouts->setCurrentRow(-1);
        layouts->setCurrentRow(0); // the filter stays
        QCOMPARE(list->count(), 3);
        // "cmdAggiornaLista" drops the filter and lists all 200 variables again.
        click(*w, "cmdAggiornaLista");
        QCOMPARE(list->count(), 201);
    }

    void rebuildingTheLayoutCodesAsksFirst() {
        addLayout3();
        auto w = start();
        QVERIFY(w);
        const char* count = "SELECT count(*) FROM MATRICE_TRACCIATO_VARIABILE";
        // Both the text and the answer are queued before the double click; Cancel leaves the 200
        // layout rows and the hidden frame as they were.
        w->script().setNextText(QStringLiteral("ricomporre"));
        w->script().setNextAnswer(engine::MessageAnswer::Cancel);
        QTest::mouseDClick(child(*w, "Label15"), Qt::LeftButton);
        QCOMPARE(database().scalarInteger(count), 200);
        QVERIFY(child(*w, "fraTracciato")->isHidden());

        // Two Ok answers are queued for the boxes that follow the confirmed rebuild.
        w->script().setNextText(QStringLiteral("ricomporre"));
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        QTest::mouseDClick(child(*w, "Label15"), Qt::LeftButton);
        // The rebuild empties the layout codes, while TRACCIATO keeps its single layout.
        QCOMPARE(database().scalarInteger(count), 0); // the table is back, empty
        QCOMPARE(database().scalarInteger("SELECT count(*) FROM TRACCIATO"), 1);
    }

    void creatingAndDeletingALayout() {
        auto w = start();
        QVERIFY(w);
        unlockLayouts(*w);
        child<QLineEdit>(*w, "txtIDTracciato")->setText(QStringLiteral("5"));
        // The stored description keeps "°1", and the lists show "Paghe Prova".
        child<QLineEdit>(*w, "txtTracciatoDescrizione")->setText(QStringLiteral("Paghe Prova°1"));
        click(*w, "cmdNuovoTracciato");
        QCOMPARE(text("SELECT Descrizione FROM TRACCIATO WHERE IDTracciato = 5"), "Paghe Prova°1");
        auto* layouts = child<QListWidget>(*w, "lstTracciato");
        QCOMPARE(layouts->count(), 1);
        QCOMPARE(layouts->item(0)->text(), QStringLiteral("Paghe Prova"));
        // A parallel list holds the layout's number, 5, beside its name.
        QCOMPARE(child<QListWidget>(*w, "lstCodiceTracciato")->item(0)->text(),
                 QStringLiteral("5"));
        // The layout is offered as a payroll program.
        QVERIFY(child<QComboBox>(*w, "comboPaghe")->findText(QStringLiteral("Paghe Prova")) >= 0);

        // Ok is queued for the refusal box shown when layout 5 is created a second time.
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        click(*w, "cmdNuovoTracciato"); // the same number again
        QVERIFY(lastMessage(*w).contains(QStringLiteral("esiste già")));
        QCOMPARE(layouts->count(), 1);

        layouts->setCurrentRow(0);
        QCOMPARE(w->layoutInForce(), 5);
        // Deleting a layout asks first, naming it; "No" keeps it.
        w->script().setNextAnswer(engine::MessageAnswer::No);
        click(*w, "cmdEliminaTracciato");
        QVERIFY2(lastMessage(*w).contains(QStringLiteral("Eliminare il tracciato 5")),
                 qPrintable(lastMessage(*w)));
        QCOMPARE(text("SELECT Descrizione FROM TRACCIATO WHERE IDTracciato = 5"), "Paghe Prova°1");
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        click(*w, "cmdEliminaTracciato");
        QVERIFY(!text("SELECT Descrizione FROM TRACCIATO WHERE IDTracciato = 5"));
        QCOMPARE(layouts->count(), 0);
        // Deleting the layout in force leaves no layout in force, shown as 0.
        QCOMPARE(w->layoutInForce(), 0);
        // The deleted layout is no longer offered as a payroll program.
        QCOMPARE(child<QComboBox>(*w, "comboPaghe")->findText(QStringLiteral("Paghe Prova")), -1);
        QCOMPARE(child<QListWidget>(*w, "List1")->count(), 201); // the base list again
    }

    void installation667WritesOnlyTheLayoutRowUnderLayout3() {
        addLayout3();
        // The customer code is set before start() so the window starts as installation 667.
        database().execute("UPDATE INFO SET CODICE_CLIENTE = '667'");
        auto w = start();
        QVERIFY(w);
        unlockLayouts(*w);
        child<QListWidget>(*w, "lstTracciato")->setCurrentRow(0);
        child<QLineEdit>(*w, "Text5")->setText(QStringLiteral("2"));
        // Under layout 3 the typed code reaches only the layout row; the base table keeps "0501".
        typeInto(child<QLineEdit>(*w, "txtCodiceMensile"), QStringLiteral("Q1"));
        QCOMPARE(text("SELECT CodicePaghe FROM MATRICE_TRACCIATO_VARIABILE "
                      "WHERE IDTracciato = 3 AND IDVariabile = 2"),
                 "Q1");
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "0501");
    }

    void aCodeTooLongForTheBaseColumnIsRefused() {
        addLayout3();
        auto w = start();
        QVERIFY(w);
        unlockLayouts(*w);
        child<QListWidget>(*w, "lstTracciato")->setCurrentRow(0);
        child<QLineEdit>(*w, "Text5")->setText(QStringLiteral("2"));
        auto* code1 = child<QLineEdit>(*w, "txtCodiceMensile");
        // Ok is queued for the single box that refuses the code.
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        typeInto(code1, QStringLiteral("ABCDE")); // the fifth letter does not fit CODICE_PAGHE
        // Exactly one box: the refusal, naming the column CODICE_PAGHE and its 4-character limit.
        QCOMPARE(w->script().messages().size(), std::size_t{1});
        const QString message = lastMessage(*w);
        QVERIFY2(message.contains(QStringLiteral("CODICE_PAGHE")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("4 caratteri")), qPrintable(message));
        // Neither row took the refused code; the field shows what is stored.
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "0501");
        QCOMPARE(text("SELECT CodicePaghe FROM MATRICE_TRACCIATO_VARIABILE "
                      "WHERE IDTracciato = 3 AND IDVariabile = 2"),
                 "0501");
        // After the refusal the field goes back to the stored "0501".
        QCOMPARE(code1->text(), QStringLiteral("0501"));
    }

    void bulkButtonsSayWhatTheyDid() {
        auto w = start();
        QVERIFY(w);
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        // Aligning needs a chosen layout, and none is chosen yet.
        click(*w, "cmdAllineaDaZelto"); // no layout chosen
        QCOMPARE(lastMessage(*w), QStringLiteral("Selezionare un tracciato"));

        // The export is written to the export folder under the demo's home.
        const auto exported = demo_.home / "export" / "LISTA_VARIABILI.txt";
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        click(*w, "cmdEsportaTxt");
        QVERIFY2(lastMessage(*w).startsWith(QStringLiteral("Esportate 200 variabili")),
                 qPrintable(lastMessage(*w)));
        QVERIFY(std::filesystem::exists(exported));

        // A code changed after the export, so that a later import has a visible effect: "ZZ"
        // becomes "0501" again.
        database().execute("UPDATE LISTA_VARIABILI SET CODICE_PAGHE = 'ZZ' WHERE VARIABILE = 2");
        // Importing asks for the file and then whether to replace the codes.
        const QString exportedName = QString::fromStdString(exported.string());
        // A cancelled file dialog imports nothing.
        w->script().setNextFileName(std::nullopt); // the operator cancels the file dialog
        click(*w, "cmdImportaTxt");
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "ZZ");
        w->script().setNextFileName(exportedName);
        // Choosing the file but answering No imports nothing, and the message names the chosen
        // file.
        w->script().setNextAnswer(engine::MessageAnswer::No);
        click(*w, "cmdImportaTxt");
        QVERIFY2(lastMessage(*w).contains(exportedName), qPrintable(lastMessage(*w)));
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "ZZ");
        w->script().setNextFileName(exportedName);
        // Yes replaces the codes; Ok dismisses the report, which starts "Importate 200 variabili".
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        click(*w, "cmdImportaTxt");
        QVERIFY(lastMessage(*w).startsWith(QStringLiteral("Importate 200 variabili")));
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "0501");

        // With the file gone the import does not run, and LISTA_VARIABILI still holds its 200
        // rows.
        std::filesystem::remove(exported);
        w->script().setNextFileName(exportedName);
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        click(*w, "cmdImportaTxt");
        QVERIFY(lastMessage(*w).startsWith(QStringLiteral("Importazione non eseguita")));
        QCOMPARE(database().scalarInteger("SELECT count(*) FROM LISTA_VARIABILI"), 200);

        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        // The spreadsheet export writes a .csv beside the .txt export.
        click(*w, "cmdEsportaExcel");
        QVERIFY(std::filesystem::exists(demo_.home / "export" / "LISTA_VARIABILI.csv"));
    }

    void clearingEveryCodeAsksFirst() {
        auto w = start();
        QVERIFY(w);
        child<QLineEdit>(*w, "Text5")->setText(QStringLiteral("2"));
        auto* clear = child<QAction>(*w, "AzzeraMnu");
        // Cancel on the confirmation leaves every code in place.
        w->script().setNextAnswer(engine::MessageAnswer::Cancel);
        clear->trigger();
        QCOMPARE(w->script().messages().back().text,
                 QStringLiteral("Attenzione !!! confermare azzeramento codici ?"));
        QCOMPARE(w->script().messages().back().title, QStringLiteral("Azzera codici"));
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "0501");

        // Two Ok answers are queued: the first confirms the clearing, the second dismisses the box
        // that follows.
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        clear->trigger();
        // Both CODICE_PAGHE and CODICE_PAGHE3 are emptied for variable 2.
        QCOMPARE(text("SELECT CODICE_PAGHE FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "");
        QCOMPARE(text("SELECT CODICE_PAGHE3 FROM LISTA_VARIABILI WHERE VARIABILE = 2"), "");
        QCOMPARE(child<QLineEdit>(*w, "txtCodiceMensile")->text(), QString());
        // An empty "Codice Paghe 2" shows 0, as an emptied field does once left.
        QCOMPARE(child<QLineEdit>(*w, "CodiceNumericoSecondario")->text(), QStringLiteral("0"));
        QCOMPARE(w->session()->codes[2].codicePaghe, "");
    }

    void characteristicsWindow() {
        addLayout3();
        auto w = start();
        QVERIFY(w);
        // A double click on Label13 opens the characteristics window.
        QTest::mouseDClick(child(*w, "Label13"), Qt::LeftButton);
        // The window is reached through the CodeEditor found among the main window's children.
        auto* editor = w->findChild<gui::CodeEditor*>();
        QVERIFY(editor && editor->characteristicsWindow());
        auto& c = *editor->characteristicsWindow();
        QTRY_VERIFY(c.isVisible());
        QCOMPARE(c.objectName(), QStringLiteral("frmConfigurazione"));
        // A window of its own that belongs to the main one, which keeps it above.
        QVERIFY(c.isWindow());
        // Parented to the main window and transient for its native window, so the system keeps it
        // above the main one.
        QCOMPARE(c.parentWidget(), w.get());
        QVERIFY(c.windowHandle() && c.windowHandle()->transientParent() == w->windowHandle());

        // It fits a laptop at 150% (853x480 to offer), its buttons included.
        QVERIFY2(c.minimumSizeHint().height() <= 460 && c.minimumSizeHint().width() <= 840,
                 qPrintable(QStringLiteral("%1x%2")
                                .arg(c.minimumSizeHint().width())
                                .arg(c.minimumSizeHint().height())));

        auto* employees = child<QListWidget>(c, "lstDipendente");
        auto* characteristics = child<QListWidget>(c, "lstCaratteristica");
        // The demo holds 12 employees and 2 characteristics.
        QCOMPARE(employees->count(), 12);
        QCOMPARE(employees->item(0)->text(), QStringLiteral("D'Angelo Niccolò"));
        QCOMPARE(characteristics->count(), 2);
        QCOMPARE(child<QListWidget>(c, "lstTracciato")->item(0)->text(),
                 QStringLiteral("Paghe ZUCCHETTI°1"));

        // "Apprendista" marks its employees 5 and 9 (rows 4 and 8).
        characteristics->setCurrentRow(0);
        // Employee rows follow their ids, so employees 5 and 9 sit on rows 4 and 8.
        QCOMPARE(employees->selectedItems().size(), 2);
        QVERIFY(employees->item(4)->isSelected() && employees->item(8)->isSelected());

        // Employee 1 joins; 5 and 9 have it already and are not stored twice.
        employees->item(0)->setSelected(true);
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        click(c, "cmdDipendenteCaratteristica");
        QCOMPARE(
            database().scalarInteger("SELECT count(*) FROM MATRICE_DIPENDENTE_CARATTERISTICA WHERE "
                                     "IDCaratteristica = 1"),
            3);
        QVERIFY(lastMessage(*w).contains(employees->item(4)->text()));
        QVERIFY(!lastMessage(*w).contains(employees->item(0)->text()));

        // Taking it away asks first.
        for (int i = 0; i < employees->count(); ++i)
            employees->item(i)->setSelected(i == 0);
        w->script().setNextAnswer(engine::MessageAnswer::No);
        click(c, "cmdEliminaDipeCaratteristica");
        QCOMPARE(database().scalarInteger("SELECT count(*) FROM MATRICE_DIPENDENTE_CARATTERISTICA "
                                          "WHERE IDDipendente = 1"),
                 1);
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        click(c, "cmdEliminaDipeCaratteristica");
        QCOMPARE(database().scalarInteger("SELECT count(*) FROM MATRICE_DIPENDENTE_CARATTERISTICA "
                                          "WHERE IDDipendente = 1"),
                 0);

        // Regression: with "Apprendista" marking 5 and 9, a click on 9 to take it
        // away from her unmarks her, and the removal acted on 5, naming nobody.
        characteristics->setCurrentRow(1);
        characteristics->setCurrentRow(0);
        QVERIFY(employees->item(4)->isSelected() && employees->item(8)->isSelected());
        // A click on the centre of row 8 through the viewport, as the operator makes it; it leaves
        // row 8 unselected.
        QTest::mouseClick(employees->viewport(), Qt::LeftButton, {},
                          employees->visualItemRect(employees->item(8)).center());
        QVERIFY(!employees->item(8)->isSelected());
        w->script().setNextAnswer(engine::MessageAnswer::No);
        // "No" keeps both rows; the question names "Apprendista" and employee 5 but not employee
        // 9.
        click(c, "cmdEliminaDipeCaratteristica");
        const QString question = lastMessage(*w);
        QVERIFY2(question.contains(QStringLiteral("\"Apprendista\"")), qPrintable(question));
        QVERIFY2(question.contains(employees->item(4)->text().trimmed()), qPrintable(question));
        QVERIFY2(!question.contains(employees->item(8)->text().trimmed()), qPrintable(question));
        QCOMPARE(database().scalarInteger("SELECT count(*) FROM MATRICE_DIPENDENTE_CARATTERISTICA "
                                          "WHERE IDCaratteristica = 1"),
                 2);

        // A replacement code needs a variable.
        w->script().setNextAnswer(engine::MessageAnswer::Ok);
        // The variable check comes before anything is stored.
        click(c, "cmdTracciatoCaratteristica");
        QCOMPARE(lastMessage(*w), QStringLiteral("Selezionare una variabile"));
        // Regression: the box belonged to the main window and brought it forward.
        QCOMPARE(w->script().messages().back().over.data(), &c);
        child<QListWidget>(c, "lstTracciato")->setCurrentRow(0);
        // Choosing the layout here also puts it in force in the main window.
        QCOMPARE(w->layoutInForce(), 3);
        auto* variables = child<QListWidget>(c, "lstVariabile");
        // This list has no header line, so row 1 is variable 2.
        QCOMPARE(variables->count(), 200);
        QVERIFY(variables->item(1)->text().startsWith(QStringLiteral("2   Malattia")));
        variables->setCurrentRow(1);
        // The code is stored for layout 3, characteristic 1 and variable 2, and appears on row 1
        // of the parallel codes list.
        child<QLineEdit>(c, "txtVariabileCodicePaghe")->setText(QStringLiteral("AP2"));
        click(c, "cmdTracciatoCaratteristica");
        QCOMPARE(text("SELECT CodicePaghe FROM MATRICE_TRACCIATO_CARATTERISTICA WHERE "
                      "IDTracciato = 3 AND IDCaratteristica = 1 AND IDVariabile = 2"),
                 "AP2");
        QCOMPARE(child<QListWidget>(c, "lstCodicePaghe")->item(1)->text(), QStringLiteral("AP2"));

        // Regression: the codes stood beside the wrong variables once the list scrolled.
        auto* codes = child<QListWidget>(c, "lstCodicePaghe");
        // A smaller window makes the 200-row lists scroll.
        c.resize(700, 400);
        variables->scrollToBottom();
        QTRY_VERIFY(variables->verticalScrollBar()->value() > 0);
        // Each scroll bar follows the other, so rows 1, 150 and 199 keep the same top in both
        // lists.
        QCOMPARE(codes->verticalScrollBar()->value(), variables->verticalScrollBar()->value());
        for (int row : {1, 150, 199})
            QCOMPARE(codes->visualItemRect(codes->item(row)).top(),
                     variables->visualItemRect(variables->item(row)).top());
        codes->verticalScrollBar()->setValue(10);
        // Scrolling the codes list moves the variables list too, and the first visible row
        // matches.
        QCOMPARE(variables->verticalScrollBar()->value(), 10);
        QCOMPARE(variables->indexAt(QPoint(2, 2)).row(), codes->indexAt(QPoint(2, 2)).row());

        // "Yes" confirms; afterwards the query finds no code and row 1 of the codes list is blank.
        w->script().setNextAnswer(engine::MessageAnswer::Yes);
        click(c, "Command1");
        QVERIFY(!text("SELECT CodicePaghe FROM MATRICE_TRACCIATO_CARATTERISTICA"));
        QCOMPARE(child<QListWidget>(c, "lstCodicePaghe")->item(1)->text(), QString());

        // A new characteristic is listed at once.
        child<QLineEdit>(c, "txtCaratteristicaCodice")->setText(QStringLiteral("3"));
        child<QLineEdit>(c, "txtCaratteristicaDescrizione")->setText(QStringLiteral("Notturni"));
        // The new characteristic appears at once as the third row.
        click(c, "cmdInserisci");
        QCOMPARE(characteristics->count(), 3);
        QCOMPARE(characteristics->item(2)->text(), QStringLiteral("Notturni"));

        // Regression: reopening the window wiped what had been typed.
        child<QLineEdit>(c, "txtVariabileCodicePaghe")->setText(QStringLiteral("XY9"));
        child<QLineEdit>(c, "txtCaratteristicaDescrizione")->setText(QStringLiteral("Turni"));
        // The window is closed and reopened on the same object, which keeps the text typed before.
        c.close();
        QTest::mouseDClick(child(*w, "Label13"), Qt::LeftButton);
        QTRY_VERIFY(c.isVisible());
        QCOMPARE(child<QLineEdit>(c, "txtVariabileCodicePaghe")->text(), QStringLiteral("XY9"));
        QCOMPARE(child<QLineEdit>(c, "txtCaratteristicaDescrizione")->text(),
                 QStringLiteral("Turni"));
    }
};

// QTEST_MAIN builds the main function that runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(CodeEditorTest)
#include "CodeEditorTest.moc"
