/*
 * Builds the codes tab and drives it through CodeEditor, which finds each control again by the
 * object name given here, so those names are the link between the two halves. buildCodesTab puts
 * the variable list, with its search and step buttons, on the left and a scrolling column of
 * detail frames on the right. CodeEditor shows the codes of the variable on the chosen list line
 * and stores an edit when a field is left. It keeps stored_ as the last state read or written,
 * which Escape and a refused save bring back. The chosen layout becomes the main window's layout
 * in force, and that decides whether the list shows base codes or the layout's codes.
 */
#include "CodesTab.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QAction>
#include <QEvent>
#include <QSignalBlocker>

#include "AccessCodes.h"
#include "CharacteristicsWindow.h"
#include "MainWindow.h"
#include "mapping/CodeEditorQueries.h"
#include "mapping/CodeFile.h"

namespace quilvarte::gui {
namespace {

// Sets the object name and returns the same pointer with its own type, so a widget can be made,
// named and placed in one expression; CodeEditor later looks it up by this name.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The buddy sends focus to the field when the label's mnemonic is used; the label's own name lets
// CodeEditor watch some captions, such as Label13, for double-clicks.
QLabel* caption(const QString& text, const char* name, QWidget* buddy) {
    auto* label = named(new QLabel(text), name);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* field(const char* name) {
    return named(new QLineEdit, name);
}

// CodiceVariabile is filled only by CodeEditor, which makes it read-only.
QGroupBox* variableFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Giustificativi Zelto")), "Frame4");
    auto* form = new QFormLayout(frame);
    auto* code = field("CodiceVariabile");
    auto* description = field("txtDescrizione");
    form->addRow(caption(QStringLiteral("Codice"), "lblCodiceVariabile", code), code);
    form->addRow(caption(QStringLiteral("Descrizione"), "lblDescrizione", description),
                 description);
    return frame;
}

// The totals conversion combo is left empty here; CodeEditor adds its modes and makes it editable.
QGroupBox* payslipFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Codici per cedolini")), "Frame2");
    auto* form = new QFormLayout(frame);
    auto* code1 = field("txtCodiceMensile");
    auto* code2 = field("CodiceNumericoSecondario");
    auto* mode = named(new QComboBox, "cboConversioneRisultatoTot");
    form->addRow(caption(QStringLiteral("Codice Paghe 1"), "lblCodiceMensile", code1), code1);
    form->addRow(caption(QStringLiteral("Codice Paghe 2"), "lblCodiceNumericoSecondario", code2),
                 code2);
    form->addRow(caption(QStringLiteral("Conversione"), "lblConversioneRisultatoTot", mode), mode);
    return frame;
}

// The daily conversion combo is filled by CodeEditor, like the one in the payslip frame.
QGroupBox* bookFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Codici Libro unico")), "Frame3");
    auto* form = new QFormLayout(frame);
    auto* code3 = field("txtCodiceGiornaliero");
    auto* code4 = field("Text_codice4");
    auto* code5 = field("Text8");
    auto* workers = field("txtCodiceOperaio");
    auto* mode = named(new QComboBox, "cboConversioneRisultato");
    form->addRow(caption(QStringLiteral("Codice Paghe 3"), "lblCodiceGiornaliero", code3), code3);
    form->addRow(caption(QStringLiteral("Codice Paghe 4"), "lblCodice4", code4), code4);
    form->addRow(
        caption(QStringLiteral("Voce maggiorazione per accantonamento"), "lblText8", code5), code5);
    form->addRow(caption(QStringLiteral("Voce per operai"), "lblCodiceOperaio", workers), workers);
    form->addRow(caption(QStringLiteral("Conversione"), "lblConversioneRisultato", mode), mode);
    form->addRow(named(new QPushButton(QStringLiteral("Aggiorna conversione")),
                       "cmdAggionraConversioneRisultato"));
    return frame;
}

// Names and numeric ids sit in two lists kept row for row: CodeEditor reads the id of the chosen
// name from the same row of lstCodiceTracciato.
QGroupBox* layoutFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Tracciato")), "fraTracciato");
    auto* grid = new QGridLayout(frame);
    auto* names = named(new QListWidget, "lstTracciato");
    auto* codes = named(new QListWidget, "lstCodiceTracciato");
    auto* id = field("txtIDTracciato");
    auto* description = field("txtTracciatoDescrizione");
    names->setMaximumHeight(90);
    codes->setMaximumHeight(90);
    codes->setMaximumWidth(60);
    grid->addWidget(names, 0, 0, 1, 3);
    grid->addWidget(codes, 0, 3);
    grid->addWidget(caption(QStringLiteral("Codice"), "lblIDTracciato", id), 1, 0);
    grid->addWidget(id, 1, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Descrizione"), "lblTracciatoDescrizione", description),
                    2, 0);
    grid->addWidget(description, 2, 1, 1, 3);
    grid->addWidget(named(new QPushButton(QStringLiteral("Nuovo")), "cmdNuovoTracciato"), 3, 1);
    grid->addWidget(named(new QPushButton(QStringLiteral("Elimina")), "cmdEliminaTracciato"), 3, 2);
    return frame;
}

// The frame has no title; its buttons act on the variable list and on the layouts.
QGroupBox* buttonsFrame() {
    auto* frame = named(new QGroupBox, "fraPulsanti");
    auto* grid = new QGridLayout(frame);
    const std::pair<const char*, const char*> buttons[] = {
        {"Importa .txt", "cmdImportaTxt"},         {"Esporta .csv", "cmdEsportaExcel"},
        {"Esporta .txt", "cmdEsportaTxt"},         {"Aggiorna", "cmdAggiornaVariabile"},
        {"Allinea da zelto", "cmdAllineaDaZelto"}, {"Aggiorna lista", "cmdAggiornaLista"},
        {"Solo attivi", "cmdSoloAttivi"},
    };
    // Buttons fill a two-column grid: row i / 2, column i % 2, so the seventh button (i = 6) sits
    // alone in row 3, column 0.
    int i = 0;
    for (const auto& [text, name] : buttons) {
        grid->addWidget(named(new QPushButton(QString::fromUtf8(text)), name), i / 2, i % 2);
        ++i;
    }
    return frame;
}

} // namespace

// The page must be inside the main window before CodeEditor is built, because the editor finds
// every control with findChild on that window.
QWidget* buildCodesTab(QWidget* parent) {
    auto* page = new QWidget(parent);

    auto* list = named(new QListWidget, "List1");
    // The list lines are columns of text. The TypeWriter hint lets Qt fall back to another
    // fixed-pitch font when Courier is missing, so the columns still line up.
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    list->setFont(courier);

    auto* search = field("Text5");
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(caption(QStringLiteral("Ricerca per codice"), "Label13", search));
    searchRow->addWidget(search);

    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(named(new QLabel(QStringLiteral("Spostamento")), "Label15"));
    moveRow->addWidget(named(new QPushButton(QStringLiteral("Indietro")), "cmdIndietro"));
    moveRow->addWidget(named(new QPushButton(QStringLiteral("Avanti")), "cmdAvanti"));

    // The list with its search and navigation on the left; the variable's detail,
    // then the layout frames, in one column beside it that scrolls when the screen
    // is short (a laptop at 150%), so the list keeps the width its lines need.
    auto* left = new QVBoxLayout;
    left->addLayout(searchRow);
    left->addLayout(moveRow);
    // Stretch 1 gives the list all the spare height under the search and move rows.
    left->addWidget(list, 1);

    auto* column = new QWidget;
    auto* detail = new QVBoxLayout(column);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->addWidget(variableFrame());
    detail->addWidget(payslipFrame());
    detail->addWidget(bookFrame());
    detail->addWidget(layoutFrame());
    detail->addWidget(buttonsFrame());
    detail->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width is the column's preferred width plus the vertical scroll bar. With
    // horizontal scrolling turned off, the column is then never clipped when the bar appears.
    scroll->setMinimumWidth(column->sizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());

    auto* row = new QHBoxLayout(page);
    // Only the left side stretches, so spare width goes to the list and the scroll area keeps its
    // minimum.
    row->addLayout(left, 1);
    row->addWidget(scroll);
    return page;
}

// ----------------------------------------------------------------- editor

namespace {

// The explicit length is passed because a string_view need not end in a null character.
QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// The conversion modes of the daily file and of the totals file, in the order offered.
constexpr const char* kDailyModes[] = {"DaOreAOreLul", "DaGiorniAGiorniLul", "DaOreAGiorniLul",
                                       "DaGiorniAOreLul", "DaMinutiAOreLul"};
// The constructor reads exactly five entries from each array, at the same index in one loop, so
// both must keep five modes.
constexpr const char* kTotalsModes[] = {"DaOreAOre", "DaGiorniAGiorni", "DaOreAGiorniTot",
                                        "DaOreAGiorni", "DaGiorniAOre"};

// Searches every descendant of window by object name. Q_ASSERT checks only in debug builds;
// elsewhere a missing name yields a null pointer.
template <typename W> W* control(QObject* window, const char* name) {
    W* found = window->findChild<W*>(QString::fromLatin1(name));
    Q_ASSERT(found);
    return found;
}

constexpr std::string_view kWarningTitle = "Attenzione";
constexpr std::string_view kInformationTitle = "Informazione";

} // namespace

// The QObject parent is the main window, so the editor lives as long as that window.
CodeEditor::CodeEditor(MainWindow* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("CodeEditor"));
    list_ = control<QListWidget>(window, "List1");
    layouts_ = control<QListWidget>(window, "lstTracciato");
    layoutCodes_ = control<QListWidget>(window, "lstCodiceTracciato");
    variable_ = control<QLineEdit>(window, "CodiceVariabile");
    description_ = control<QLineEdit>(window, "txtDescrizione");
    code1_ = control<QLineEdit>(window, "txtCodiceMensile");
    code2_ = control<QLineEdit>(window, "CodiceNumericoSecondario");
    code3_ = control<QLineEdit>(window, "txtCodiceGiornaliero");
    code4_ = control<QLineEdit>(window, "Text_codice4");
    code5_ = control<QLineEdit>(window, "Text8");
    workersCode_ = control<QLineEdit>(window, "txtCodiceOperaio");
    dailyMode_ = control<QComboBox>(window, "cboConversioneRisultato");
    totalsMode_ = control<QComboBox>(window, "cboConversioneRisultatoTot");
    layoutId_ = control<QLineEdit>(window, "txtIDTracciato");
    layoutDescription_ = control<QLineEdit>(window, "txtTracciatoDescrizione");
    search_ = control<QLineEdit>(window, "Text5");

    // The variable shown is the key of every save: typing another number there
    // would store the codes on the wrong variable.
    variable_->setReadOnly(true);

    // The combos offer the modes and still show a stored mode that is not one of them.
    for (auto [combo, modes] : {std::pair{dailyMode_, std::begin(kDailyModes)},
                                std::pair{totalsMode_, std::begin(kTotalsModes)}}) {
        // Editable lets setEditText show a stored mode that is not among the items; NoInsert keeps
        // typed text from becoming a new item.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (int i = 0; i < 5; ++i)
            combo->addItem(QString::fromLatin1(modes[i]));
        // No mode is chosen until a variable is shown.
        combo->setCurrentIndex(-1);
        // activated is emitted only by a user choice, not by setEditText or setCurrentIndex from
        // code, so showing a variable stores nothing.
        connect(combo, &QComboBox::activated, this, [this] { saveVariable(); });
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { saveVariable(); });
        // The filter lets Escape on the combo's text restore the stored values, as it does for the
        // plain fields.
        combo->lineEdit()->installEventFilter(this);
    }
    // An edit is stored when the operator leaves the field (Enter, Tab, another
    // control), never keystroke by keystroke: a stray key is not a saved code,
    // and Escape takes the edit back before it is stored.
    for (QLineEdit* field : {description_, code1_, code2_, code3_, code4_, code5_, workersCode_}) {
        connect(field, &QLineEdit::editingFinished, this, [this] { saveVariable(); });
        // Filtered for Escape, which eventFilter turns into a return to stored_.
        field->installEventFilter(this);
    }

    // currentRowChanged covers keys, move() and search(). itemClicked also shows a line clicked
    // while it is already current, which does not change the row.
    connect(list_, &QListWidget::currentRowChanged, this, &CodeEditor::showVariable);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showVariable(list_->row(item)); });
    // The search runs on every keystroke, not when the field is left.
    connect(search_, &QLineEdit::textChanged, this, &CodeEditor::search);
    connect(control<QPushButton>(window, "cmdAvanti"), &QPushButton::clicked, this,
            [this] { move(1); });
    connect(control<QPushButton>(window, "cmdIndietro"), &QPushButton::clicked, this,
            [this] { move(-1); });

    // Same pairing as for the list: a click on the current layout chooses it again and reloads its
    // codes.
    connect(layouts_, &QListWidget::currentRowChanged, this, &CodeEditor::chooseLayout);
    connect(layouts_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseLayout(layouts_->row(item)); });
    connect(control<QPushButton>(window, "cmdNuovoTracciato"), &QPushButton::clicked, this,
            &CodeEditor::newLayout);
    connect(control<QPushButton>(window, "cmdEliminaTracciato"), &QPushButton::clicked, this,
            &CodeEditor::deleteLayout);

    connect(control<QPushButton>(window, "cmdAggiornaVariabile"), &QPushButton::clicked, this,
            [this] { saveVariable(); });
    // onlyActive_ persists, so later reloads, such as choosing another layout, keep the filter
    // last chosen here.
    connect(control<QPushButton>(window, "cmdAggiornaLista"), &QPushButton::clicked, this, [this] {
        onlyActive_ = false;
        loadLayoutList();
    });
    connect(control<QPushButton>(window, "cmdSoloAttivi"), &QPushButton::clicked, this, [this] {
        onlyActive_ = true;
        loadLayoutList();
    });
    connect(control<QPushButton>(window, "cmdAllineaDaZelto"), &QPushButton::clicked, this,
            &CodeEditor::alignFromBase);
    connect(control<QPushButton>(window, "cmdEsportaTxt"), &QPushButton::clicked, this,
            &CodeEditor::exportTxt);
    connect(control<QPushButton>(window, "cmdImportaTxt"), &QPushButton::clicked, this,
            &CodeEditor::importTxt);
    connect(control<QPushButton>(window, "cmdEsportaExcel"), &QPushButton::clicked, this,
            &CodeEditor::exportCsv);
    // "Aggiorna conversione" has nothing of its own to do: the combos store on change.

    control<QWidget>(window, "Label13")->installEventFilter(this);
    // Label13 and Label15 are watched only for double-clicks: Label13 opens the characteristics
    // window and Label15 asks for an access code.
    control<QWidget>(window, "Label15")->installEventFilter(this);
    // AzzeraMnu is a main-window menu action, found by name like the tab's controls.
    connect(control<QAction>(window, "AzzeraMnu"), &QAction::triggered, this,
            &CodeEditor::clearAllCodes);
}

// When the characteristics window was never opened the pointer is null, and delete of null does
// nothing.
CodeEditor::~CodeEditor() {
    // The characteristics window is a window of its own, not a child of the main one.
    delete characteristics_.data();
}

// Null without a session or without an open database; every action checks this first and then does
// nothing.
db::Database* CodeEditor::database() const {
    shell::Session* session = window_->session();
    return session && session->database ? &*session->database : nullptr;
}

// Without a session the customer is 0.
std::int64_t CodeEditor::customer() const {
    return window_->session() ? window_->session()->customerNumber : 0;
}

// A failure gets the warning title and a critical icon; anything else gets the information title
// and icon.
void CodeEditor::report(const std::string& text, bool failure) {
    window_->port().showMessage(text, failure ? kWarningTitle : kInformationTitle,
                                failure ? engine::MessageIcon::Critical
                                        : engine::MessageIcon::Information,
                                engine::MessageButtons::Ok);
}

// The clear-codes menu is enabled only once a database is open.
void CodeEditor::load() {
    if (!database())
        return;
    control<QAction>(window_, "AzzeraMnu")->setEnabled(true);
    loadLayouts();
    // The layout frames stay behind the unlock, layouts or not; until a layout is
    // chosen there the list shows the base codes, so that an operator without the
    // access code still sees and edits them.
    for (const char* frame : {"fraTracciato", "fraPulsanti"})
        control<QWidget>(window_, frame)->hide();
    loadBaseList();
}

// A read error leaves entries empty, so both layout lists end up cleared after the report.
void CodeEditor::loadLayouts() {
    db::Database* db = database();
    if (!db)
        return;
    std::vector<mapping::LayoutEntry> entries;
    try {
        entries = mapping::layoutEntries(*db);
    } catch (const std::exception& e) {
        report(std::string("Tracciati non letti: ") + e.what(), true);
    }
    {
        // Blocked so that clearing and refilling do not emit currentRowChanged into chooseLayout
        // or showVariable.
        const QSignalBlocker quietNames(layouts_);
        const QSignalBlocker quietCodes(layoutCodes_);
        layouts_->clear();
        layoutCodes_->clear();
        // When layouts exist the variable list is emptied and marked as not showing a layout, so
        // stale layout lines are not left showing.
        if (!entries.empty()) {
            const QSignalBlocker quietList(list_);
            list_->clear();
            showingLayout_ = false;
        }
        for (const auto& e : entries) {
            // Name and id go in at the same row in both lists, which selectedLayout and
            // chooseLayout rely on.
            layouts_->addItem(fromUtf8(e.listText));
            layoutCodes_->addItem(QString::number(e.id));
        }
    }
    // The program combo is rebuilt from the names just loaded.
    offerLayoutsAsPrograms();
}

void CodeEditor::offerLayoutsAsPrograms() {
    // Every layout is offered as a payroll program, ahead of the catalogue; the
    // catalogue stays, and so does the operator's choice.
    auto* programs = control<QComboBox>(window_, "comboPaghe");
    // The choice is kept by text, because inserting and removing items shifts indexes.
    const QString chosen = programs->currentText();
    // Blocked so the rebuild does not report a change of program.
    const QSignalBlocker quiet(programs);
    // Only names this method inserted earlier are removed; catalogue entries stay.
    for (const QString& name : std::as_const(offeredPrograms_)) {
        const int at = programs->findText(name);
        if (at >= 0)
            programs->removeItem(at);
    }
    offeredPrograms_.clear();
    for (int i = 0; i < layouts_->count(); ++i) {
        const QString name = layouts_->item(i)->text();
        // Empty names, and names the combo already holds such as a catalogue entry, are skipped so
        // nothing is listed twice.
        if (name.isEmpty() || programs->findText(name) >= 0)
            continue;
        // Inserting at the count already offered keeps the layouts in order at the top: layouts A
        // and B before catalogue X give A, B, X.
        programs->insertItem(static_cast<int>(offeredPrograms_.size()), name);
        offeredPrograms_ << name;
    }
    // If the earlier choice is gone, findText gives -1 and the combo shows no program.
    programs->setCurrentIndex(programs->findText(chosen));
}

void CodeEditor::showList(const std::vector<std::string>& lines) {
    // Blocked so clearing the list does not call showVariable; afterwards no row is current.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const auto& line : lines)
        list_->addItem(fromUtf8(line));
}

// The list shows a stored edit at once: its lines are written again in place,
// the row chosen and the scroll kept.
void CodeEditor::refreshListTexts() {
    db::Database* db = database();
    if (!db)
        return;
    try {
        // The lines come from the same source the list shows now: the layout list or the base
        // list.
        const auto lines = showingLayout_
                               ? mapping::layoutList(*db, window_->layoutInForce(), onlyActive_)
                               : mapping::baseList(*db, customer(), window_->layoutInForce());
        // When the line count changed, the list is rebuilt and the row kept, clamped to the end.
        // Row 12 in a list now 10 lines long becomes row 9, and an empty list gives -1, no row.
        if (static_cast<int>(lines.size()) != list_->count()) {
            const int row = list_->currentRow();
            showList(lines);
            // Blocked so reselecting the row does not reload the fields that were just saved.
            const QSignalBlocker quiet(list_);
            list_->setCurrentRow(std::min(row, list_->count() - 1));
            return;
        }
        for (int i = 0; i < list_->count(); ++i) {
            const QString text = fromUtf8(lines[static_cast<std::size_t>(i)]);
            // Only changed lines are rewritten. The items stay, so the selection and scroll
            // position stay too.
            if (list_->item(i)->text() != text)
                list_->item(i)->setText(text);
        }
    } catch (const std::exception& e) {
        report(std::string("Elenco delle variabili non letto: ") + e.what(), true);
    }
}

void CodeEditor::loadBaseList() {
    db::Database* db = database();
    if (!db)
        return;
    try {
        // showingLayout_ changes only after the list is read, so a failure leaves the flag as it
        // was.
        showList(mapping::baseList(*db, customer(), window_->layoutInForce()));
        showingLayout_ = false;
    } catch (const std::exception& e) {
        report(std::string("Elenco delle variabili non letto: ") + e.what(), true);
    }
}

void CodeEditor::loadLayoutList() {
    db::Database* db = database();
    if (!db)
        return;
    // Without a layout there is only the base list to show.
    if (window_->layoutInForce() <= 0) {
        loadBaseList();
        return;
    }
    try {
        showList(mapping::layoutList(*db, window_->layoutInForce(), onlyActive_));
        showingLayout_ = true;
    } catch (const std::exception& e) {
        report(std::string("Codici del tracciato non letti: ") + e.what(), true);
    }
}

void CodeEditor::showVariable(int row) {
    db::Database* db = database();
    if (!db || row < 0 || row >= list_->count())
        return;
    // Lines that carry no variable number give nothing and are ignored.
    const auto variable = mapping::variableOfLine(utf8(list_->item(row)->text()));
    if (!variable)
        return; // the header line
    // A layout chosen in lstTracciato is made the layout in force first, so the codes read are
    // that layout's.
    if (auto layout = selectedLayout())
        window_->setLayoutInForce(*layout);
    try {
        // When no codes are found for the variable, the fields keep what they showed.
        if (auto codes =
                mapping::variableInForce(*db, customer(), window_->layoutInForce(), *variable))
            showFields(*codes);
    } catch (const std::exception&) {
        // The fields keep what they showed.
    }
}

void CodeEditor::showFields(const mapping::VariableCodesEdit& codes) {
    // Set before the fields: stored_ is the baseline that Escape and a refused save return to.
    stored_ = codes;
    // setText() and setEditText() are no edits: nothing is stored by showing.
    variable_->setText(QString::number(codes.variable));
    description_->setText(fromUtf8(codes.descrizione));
    code1_->setText(fromUtf8(codes.codicePaghe));
    code2_->setText(fromUtf8(codes.codiceNumericoSecondario));
    code3_->setText(fromUtf8(codes.codicePaghe3));
    code4_->setText(fromUtf8(codes.codicePaghe4));
    code5_->setText(fromUtf8(codes.codicePaghe5));
    workersCode_->setText(fromUtf8(codes.codiceOperaio));
    dailyMode_->setEditText(fromUtf8(codes.conversioneRisultato));
    totalsMode_->setEditText(fromUtf8(codes.conversioneRisultatoTot));
}

mapping::VariableCodesEdit CodeEditor::fieldsEdit() const {
    mapping::VariableCodesEdit edit;
    // The number comes from stored_, not from the read-only field; 0 only when nothing is shown,
    // which saveVariable never stores.
    edit.variable = stored_ ? stored_->variable : 0;
    edit.descrizione = utf8(description_->text());
    edit.codicePaghe = utf8(code1_->text());
    edit.codiceNumericoSecondario = utf8(code2_->text());
    edit.codicePaghe3 = utf8(code3_->text());
    edit.codicePaghe4 = utf8(code4_->text());
    edit.codicePaghe5 = utf8(code5_->text());
    edit.codiceOperaio = utf8(workersCode_->text());
    edit.conversioneRisultato = utf8(dailyMode_->currentText());
    edit.conversioneRisultatoTot = utf8(totalsMode_->currentText());
    return edit;
}

void CodeEditor::saveVariable() {
    db::Database* db = database();
    // Nothing to store before a variable is shown; a message box opened by a
    // refusal takes the focus, and that is no second edit.
    if (!db || !stored_ || saving_)
        return;
    // Set before the work so a second editingFinished, raised while a message box is open, returns
    // at once.
    saving_ = true;
    const mapping::VariableCodesEdit edit = fieldsEdit();
    try {
        const auto outcome =
            mapping::saveVariableCodes(*db, customer(), window_->layoutInForce(), edit);
        // stored_ takes the edit only after the save succeeded, so in the catch it still holds the
        // previous state.
        stored_ = edit;
        // The stored value of code 2 is the one the save returns, which can differ from the one
        // typed.
        stored_->codiceNumericoSecondario = outcome.codiceNumericoSecondario;
        // An empty "Codice Paghe 2" is stored as 0; the field says so once it is left.
        if (code2_->text() != fromUtf8(outcome.codiceNumericoSecondario))
            code2_->setText(fromUtf8(outcome.codiceNumericoSecondario));
        // The session's code table is reloaded only when the save wrote the base row.
        if (outcome.baseRowWritten)
            refreshCodes();
        // The list line of the variable shows the new codes at once.
        refreshListTexts();
    } catch (const std::exception& e) {
        // Nothing was stored: the fields go back to what the database holds.
        showFields(*stored_);
        report(e.what(), true);
    }
    // Reached on both paths, because the catch does not return.
    saving_ = false;
}

void CodeEditor::refreshCodes() {
    // A non-null database implies a session, so session() is not null here.
    if (db::Database* db = database())
        window_->session()->codes = shell::loadVariableCodes(*db);
}

// Each match becomes the current row and emits currentRowChanged, so its fields are shown; without
// a match the row stays where it was.
void CodeEditor::search(const QString& text) {
    const std::string wanted = utf8(text);
    // Every matching line is selected in turn: the last one stays.
    for (int i = 0; i < list_->count(); ++i)
        if (mapping::lineMatchesSearch(utf8(list_->item(i)->text()), wanted))
            list_->setCurrentRow(i);
}

// With no current row (-1), a step of 1 selects the first line; a step past either end does
// nothing.
void CodeEditor::move(int step) {
    const int row = list_->currentRow() + step;
    if (row >= 0 && row < list_->count())
        list_->setCurrentRow(row);
}

// The id is the text on the same row of lstCodiceTracciato; text that is not a number gives 0.
std::optional<std::int32_t> CodeEditor::selectedLayout() const {
    const int row = layouts_->currentRow();
    if (row < 0 || row >= layoutCodes_->count())
        return std::nullopt;
    return layoutCodes_->item(row)->text().toInt();
}

void CodeEditor::chooseLayout(int row) {
    if (row < 0 || row >= layoutCodes_->count())
        return;
    // The layout in force is shared with the main window and the characteristics window.
    window_->setLayoutInForce(layoutCodes_->item(row)->text().toInt());
    // The id and description fields are filled so Nuovo and Elimina act on what is shown.
    layoutId_->setText(layoutCodes_->item(row)->text());
    layoutDescription_->setText(layouts_->item(row)->text());
    // Falls back to the base list when the id read is 0 or less.
    loadLayoutList();
}

void CodeEditor::newLayout() {
    db::Database* db = database();
    if (!db)
        return;
    try {
        // The id and description are passed as typed; the lists change only when the layout was
        // created.
        mapping::createLayout(*db, utf8(layoutId_->text()), utf8(layoutDescription_->text()));
    } catch (const std::exception& e) {
        report(e.what(), true);
        return;
    }
    loadLayouts();
}

void CodeEditor::deleteLayout() {
    db::Database* db = database();
    if (!db)
        return;
    // A blank id shows as "?" in the question, but the blank text is still what gets deleted.
    const std::string id = utf8(layoutId_->text()).empty() ? "?" : utf8(layoutId_->text());
    if (window_->port().showMessage("Eliminare il tracciato " + id + " \"" +
                                        utf8(layoutDescription_->text()) +
                                        "\" con tutti i suoi codici paghe?",
                                    "Elimina tracciato", engine::MessageIcon::Exclamation,
                                    engine::MessageButtons::YesNo) != engine::MessageAnswer::Yes)
        return;
    try {
        // Returns the number of the layout deleted, which is compared with the layout in force.
        const std::int32_t layout = mapping::deleteLayout(*db, utf8(layoutId_->text()));
        // The codes of a deleted layout are in force no more.
        if (layout == window_->layoutInForce())
            window_->setLayoutInForce(0);
    } catch (const std::exception& e) {
        report(e.what(), true);
        return;
    }
    loadLayouts();
    // With no layouts left, the list goes back to the base codes.
    if (layoutCodes_->count() == 0)
        loadBaseList();
}

void CodeEditor::unlock() {
    shell::Session* session = window_->session();
    if (!session)
        return;
    const QString answer = window_->port().askText(QStringLiteral("Password"),
                                                   fromUtf8(shell::kApplicationTitle), true);
    // A null answer returns at once; an empty answer goes on to the comparisons.
    if (answer.isNull())
        return;
    const std::string given = utf8(answer);
    // The unlock code only shows the layout frames; nothing is stored.
    if (given == accessCode(session->home, kLayoutUnlockCodeName, kLayoutUnlockCodeDefault)) {
        for (const char* frame : {"fraTracciato", "fraPulsanti"})
            control<QWidget>(window_, frame)->show();
        return;
    }
    // The reset code goes on only when a database is open.
    if (given != accessCode(session->home, kLayoutResetCodeName, kLayoutResetCodeDefault) ||
        !session->database)
        return; // any other answer does nothing, and says nothing
    // Dropping the table takes every layout's codes with it: the operator confirms.
    const auto confirmed = window_->port().showMessage(
        "Attenzione !!! La tabella MATRICE_TRACCIATO_VARIABILE sarà ricomposta vuota: i codici "
        "di TUTTI i tracciati saranno cancellati. Confermare ?",
        "Ricomponi tracciati", engine::MessageIcon::Exclamation, engine::MessageButtons::OkCancel);
    if (confirmed != engine::MessageAnswer::Ok)
        return;
    try {
        // The session's codes become what the rebuild returns, so later work uses them.
        session->codes = mapping::rebuildLayoutCodes(*session->database);
    } catch (const std::exception& e) {
        report(std::string("Tabella dei tracciati non ricomposta: ") + e.what(), true);
        return;
    }
    // Only a list of layout codes is stale; the base list is left as it is.
    if (showingLayout_)
        loadLayoutList();
    report("Tabella MATRICE_TRACCIATO_VARIABILE ricomposta: i tracciati non hanno più codici "
           "finché non vengono allineati.",
           false);
}

// The window is made once and reused; load() runs on every opening so it shows the current data.
void CodeEditor::openCharacteristics() {
    if (!database())
        return;
    if (!characteristics_)
        characteristics_ = new CharacteristicsWindow(window_);
    characteristics_->load();
    characteristics_->show();
    characteristics_->raise();
    characteristics_->activateWindow();
}

void CodeEditor::alignFromBase() {
    db::Database* db = database();
    if (!db)
        return;
    // The layout chosen in lstTracciato is aligned, even when it is not the layout in force.
    const auto layout = selectedLayout();
    if (!layout) {
        window_->port().showMessage(mapping::kSelectLayoutMessage, kWarningTitle,
                                    engine::MessageIcon::Exclamation, engine::MessageButtons::Ok);
        return;
    }
    try {
        const auto outcome = mapping::alignLayoutFromBase(*db, *layout);
        // The list is reloaded only when it shows the aligned layout.
        if (showingLayout_ && window_->layoutInForce() == *layout)
            loadLayoutList();
        report("Tracciato " + std::to_string(*layout) +
                   " allineato ai codici di Zelto: " + std::to_string(outcome.inserted) +
                   " variabili aggiunte, " + std::to_string(outcome.updated) + " aggiornate.",
               false);
    } catch (const std::exception& e) {
        report(e.what(), true);
    }
}

void CodeEditor::exportTxt() {
    db::Database* db = database();
    if (!db)
        return;
    // The path is built from the session's export folder and the table name; the operator does not
    // choose it.
    const auto file = mapping::codeFilePath(window_->session()->folders.exportFolder,
                                            mapping::kVariableListTable);
    try {
        const auto result = mapping::exportCodeFile(*db, mapping::kVariableListTable, file);
        std::string text =
            "Esportate " + std::to_string(result.rows) + " variabili in " + file.string() + ".";
        // Each warning from the export goes on a line of its own under the count.
        for (const auto& w : result.warnings)
            text += "\n" + w;
        report(text, false);
    } catch (const std::exception& e) {
        report(std::string("Esportazione non eseguita: ") + e.what(), true);
    }
}

void CodeEditor::importTxt() {
    db::Database* db = database();
    if (!db)
        return;
    // The operator chooses the file, and says yes to what it replaces.
    const auto offered = mapping::codeFilePath(window_->session()->folders.exportFolder,
                                               mapping::kVariableListTable);
    // The filter string is pairs of description and pattern separated by "|".
    const auto chosen =
        window_->port().chooseFile({"Importa i codici paghe", offered.string(),
                                    "Formato Testo (*.txt)|*.TXT|Tutti i Files (*.*)|*.*|"});
    // Nothing happens when the choice is cancelled or the path is empty.
    if (!chosen || chosen->empty())
        return;
    const std::filesystem::path file = *chosen;
    if (window_->port().showMessage(
            "I codici paghe dell'elenco delle variabili saranno sostituiti da quelli del file " +
                file.string() + ". Procedere?",
            "Importa .txt", engine::MessageIcon::Exclamation,
            engine::MessageButtons::YesNo) != engine::MessageAnswer::Yes)
        return;
    try {
        const std::size_t rows = mapping::importCodeFile(*db, mapping::kVariableListTable, file);
        // The session codes are reloaded first; the base list is redrawn only when it is showing.
        refreshCodes();
        if (!showingLayout_)
            loadBaseList();
        report("Importate " + std::to_string(rows) + " variabili da " + file.string() + ".", false);
    } catch (const std::exception& e) {
        report(std::string("Importazione non eseguita, l'elenco delle variabili non è cambiato: ") +
                   e.what(),
               true);
    }
}

void CodeEditor::exportCsv() {
    db::Database* db = database();
    if (!db)
        return;
    const auto file = mapping::codeFilePath(window_->session()->folders.exportFolder,
                                            mapping::kVariableListTable, ".csv");
    try {
        // The CSV goes to the same folder and name as the text export, with the ".csv" extension.
        const std::size_t rows = mapping::exportCodeCsv(*db, mapping::kVariableListTable, file);
        report("Esportate " + std::to_string(rows) + " variabili in " + file.string() + ".", false);
    } catch (const std::exception& e) {
        report(std::string("Esportazione non eseguita: ") + e.what(), true);
    }
}

void CodeEditor::clearAllCodes() {
    db::Database* db = database();
    if (!db)
        return;
    const auto answer = window_->port().showMessage(
        mapping::kClearCodesQuestion, mapping::kClearCodesTitle, engine::MessageIcon::Exclamation,
        engine::MessageButtons::OkCancel);
    if (answer != engine::MessageAnswer::Ok)
        return;
    try {
        // The session's codes become the cleared set returned by clearAllCodes.
        window_->session()->codes = mapping::clearAllCodes(*db);
    } catch (const std::exception& e) {
        report(std::string("Codici non azzerati: ") + e.what(), true);
        return;
    }
    // The fields show what is in force now: an edit right after must not write
    // back the codes that were just cleared, nor blank a layout's codes.
    if (stored_) {
        // A shown variable is read again as it is now in force; when none is found, the fields
        // stay as they are.
        if (auto codes = mapping::variableInForce(*db, customer(), window_->layoutInForce(),
                                                  stored_->variable))
            showFields(*codes);
    } else {
        // With no variable shown, the four cleared code fields are emptied.
        for (QLineEdit* field : {code2_, code1_, code3_, code4_})
            field->clear();
    }
    // A layout list is left as it is; only the base list is redrawn.
    if (!showingLayout_)
        loadBaseList();
    report("Codici azzerati: Codice Paghe 1, 2, 3 e 4 di tutte le variabili.", false);
}

bool CodeEditor::eventFilter(QObject* watched, QEvent* event) {
    // Escape restores the fields only on a line edit, including a combo's text, and only once a
    // variable has been shown.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && stored_ &&
        qobject_cast<QLineEdit*>(watched)) {
        showFields(*stored_);
        // The key is consumed, so the field does not handle Escape itself.
        return true;
    }
    // Double-clicks are told apart by object name, so the captions must keep the names Label15 and
    // Label13.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched->objectName() == QLatin1String("Label15")) {
            unlock();
            return true;
        }
        if (watched->objectName() == QLatin1String("Label13")) {
            openCharacteristics();
            return true;
        }
    }
    // Every other event goes on as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace quilvarte::gui
