#include "MainWindow.h"
#include "shell/Installation.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "AccessCodes.h"
#include "CodesTab.h"
#include "ConfigurationNotes.h"
#include "ConversionRun.h"
#include "StartupRun.h"
#include "VersionPictures.h"
#include "engine/ConversionDriver.h"
#include "engine/PreflightCheck.h"
#include "text/Numbers.h"
#include "text/TextFile.h"

namespace quilvarte::gui {
namespace {

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* caption(const QString& text, const char* name, QWidget* buddy = nullptr) {
    auto* label = named(new QLabel(text), name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The date fields read "__/__/____" while empty, as the conversion expects.
QLineEdit* dateField(const char* name) {
    auto* field = named(new QLineEdit, name);
    field->setInputMask(QStringLiteral("00/00/0000;_"));
    field->setMaximumWidth(110);
    return field;
}

QFont courier() {
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// The ready-made statement of "Codice 1 su 3": the daily code of layout 1 takes
// the monthly one.
constexpr std::string_view kCode1On3 =
    "UPDATE MATRICE_TRACCIATO_VARIABILE SET CodicePaghe3 = CodicePaghe WHERE IDTracciato = 1";

constexpr qsizetype kRejectedLinesShown = 10;

} // namespace

MainWindow::MainWindow(QWidget* parent) : MainWindow(std::make_unique<QtDialogs>(), parent) {}

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), port_(this, std::move(dialogs)) {
    setObjectName(QStringLiteral("frmPaghe"));
    setWindowTitle(fromUtf8(shell::kApplicationTitle));

    tab1_ = named(new QTabWidget, "Tab1");
    tab1_->addTab(buildCodesTab(tab1_), QStringLiteral("&Codici"));
    tab1_->addTab(buildConversionTab(), QStringLiteral("Co&nverte"));
    // The operator opens the window to convert the month: that tab comes first.
    tab1_->setCurrentIndex(1);

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->addWidget(tab1_, 1);
    column->addWidget(buildSqlConsole());
    setCentralWidget(central);

    buildMenus();

    // The layout frames stay hidden until "Utility" or the editor unlocks them.
    for (const char* frame : {"fraTracciato", "fraPulsanti"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(frame)))
            w->hide();
    new CodeEditor(this);
    // An Alt chord is a command, never text: Alt+F in a field opens "File", and an
    // Alt chord without a command types nothing into a payroll code or a setting.
    for (auto* field : findChildren<QLineEdit*>())
        field->installEventFilter(this);
    fitToScreen(QSize(1000, 700));
}

void MainWindow::fitToScreen(QSize wanted) {
    // A 1280x720 screen at 150% offers 853x480 device-independent pixels, less
    // the panels: the window never asks for more than the screen has.
    if (const QScreen* s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size());
    resize(wanted);
}

MainWindow::~MainWindow() {
    // A start-up or a run still on stops first: they work on the installation.
    startup_.reset();
    run_.reset();
    // The editor stores an edit when its field loses the focus, which closing the
    // characteristics window causes: both go while the session is still there.
    if (auto* editor = findChild<CodeEditor*>()) {
        delete editor->characteristicsWindow();
        delete editor;
    }
}

void MainWindow::buildMenus() {
    auto* file = named(menuBar()->addMenu(QStringLiteral("&File")), "filemnu");
    auto* clearCodes = named(file->addAction(QStringLiteral("Azzera TUTTI i Codici")), "AzzeraMnu");
    // Clearing the codes belongs to the code editor, which attaches to this item.
    clearCodes->setEnabled(false);
    auto* characteristics = named(
        file->addAction(QStringLiteral("Caratteristiche dei dipendenti...")), "mnuCaratteristiche");
    connect(characteristics, &QAction::triggered, this, [this] {
        if (auto* editor = findChild<CodeEditor*>())
            editor->openCharacteristics();
    });
    // The console runs whatever SQL is typed on the office's data: it opens only
    // once "Utility" has been unlocked with its password.
    sqlConsoleAction_ = named(file->addAction(QStringLiteral("Console SQL")), "mnuConsoleSql");
    sqlConsoleAction_->setEnabled(false);
    connect(sqlConsoleAction_, &QAction::triggered, this, [this] {
        sqlConsole_->show();
        txtSql_->setFocus();
    });
    auto* exit = named(file->addAction(QStringLiteral("Uscita")), "mnuexit");
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // "Utility" is a command of the menu bar itself, with no submenu.
    auto* utility = named(menuBar()->addAction(QStringLiteral("&Utility")), "mnuUtility");
    connect(utility, &QAction::triggered, this, &MainWindow::unlockWithPassword);
}

QWidget* MainWindow::buildConversionTab() {
    auto* page = new QWidget;

    image70_ = named(new QLabel, "Image70");
    image80_ = named(new QLabel, "Image80");
    // Small beside the customer code: the settings need the room on a laptop.
    image70_->setPixmap(versionPicture(7).scaledToHeight(32, Qt::SmoothTransformation));
    image80_->setPixmap(versionPicture(8).scaledToHeight(32, Qt::SmoothTransformation));
    image70_->hide();
    image80_->hide();
    // Label6 shows the installation's customer code; a double-click on it opens the
    // SQL console.
    label6_ = named(new QLabel, "Label6");
    label6_->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(image70_);
    top->addWidget(image80_);
    top->addStretch();
    top->addWidget(label6_);

    auto* frame = named(new QGroupBox, "fraTab3");

    // The company settings scroll on a small screen; the action area below them
    // stays in sight.
    settings_ = new QWidget;
    auto* grid = new QGridLayout(settings_);
    grid->setContentsMargins(0, 0, 0, 0);

    comboPaghe_ = named(new QComboBox, "comboPaghe");
    comboPaghe_->setEditable(false);
    // As wide as a usual program name, whichever is chosen: the fields do not move.
    comboPaghe_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboPaghe_->setMinimumContentsLength(24);
    comboPaghe_->installEventFilter(this);
    codCliPaghe_ = named(new QLineEdit, "CodCliPaghe");
    filiale_ = named(new QLineEdit, "txtFiliale");
    cf_ = named(new QLineEdit, "txtCF");
    nomeFile_ = named(new QLineEdit, "txtNomeFile");
    dataElab_ = dateField("DataElabCedolino");

    int row = 0;
    auto addRow = [&](QLabel* label, QWidget* field) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    addRow(caption(QStringLiteral("Programma PAGHE utilizzato:"), "lblComboPaghe", comboPaghe_),
           comboPaghe_);
    addRow(caption(QStringLiteral("Co&dice per Paghe:"), "lblCodCliPaghe", codCliPaghe_),
           codCliPaghe_);
    addRow(caption(QStringLiteral("Filiale:"), "lblFiliale", filiale_), filiale_);
    addRow(caption(QStringLiteral("CF azienda:"), "lblCF", cf_), cf_);
    addRow(caption(QStringLiteral("Nome file:"), "lblNomeFile", nomeFile_), nomeFile_);
    addRow(caption(QStringLiteral("Data Elaborazione:"), "lblDataElabCedolino", dataElab_),
           dataElab_);

    auto* frame6 = named(new QGroupBox, "Frame6");
    auto* inner = new QGridLayout(frame6);
    periodoDal_ = dateField("PeriodoDal");
    periodoAl_ = dateField("PeriodoAl");
    dataspese_ = dateField("dataspese");
    newSpesa_ = named(new QLineEdit, "txtNewSpesa");
    newTicket_ = named(new QLineEdit, "txtNewTicket");
    inner->addWidget(caption(QStringLiteral("Ticket dal:"), "Label9", periodoDal_), 0, 0);
    inner->addWidget(periodoDal_, 0, 1);
    inner->addWidget(caption(QStringLiteral("Ticket al:"), "Label10", periodoAl_), 1, 0);
    inner->addWidget(periodoAl_, 1, 1);
    // The two long captions wrap rather than widen the column of every field.
    auto* expensesCaption = caption(QStringLiteral("Periodo di riferimento per Ticket e Spese :"),
                                    "lblDataspese", dataspese_);
    auto* spesaCaption = caption(QStringLiteral("Nuova gestione Nota Spese - Codice per Importo "
                                                "Spesa :"),
                                 "Label20", newSpesa_);
    auto* ticketCaption = caption(QStringLiteral("Nuova gestione Nota Spese - Codice per Ticket :"),
                                  "Label21", newTicket_);
    for (QLabel* l : {expensesCaption, spesaCaption, ticketCaption})
        l->setWordWrap(true);
    inner->addWidget(expensesCaption, 2, 0);
    inner->addWidget(dataspese_, 2, 1);
    inner->addWidget(spesaCaption, 3, 0);
    inner->addWidget(newSpesa_, 3, 1);
    inner->addWidget(ticketCaption, 4, 0);
    inner->addWidget(newTicket_, 4, 1);
    grid->addWidget(frame6, row++, 0, 1, 2);

    centesimi_ = named(new QCheckBox(QStringLiteral("In centesimi")), "chkCentesimi");
    visualizza_ = named(new QCheckBox(QStringLiteral("Visualizza file")), "Check1");
    grid->addWidget(centesimi_, row, 0);
    grid->addWidget(visualizza_, row++, 1);
    grid->setRowStretch(row, 1);

    auto* settingsScroll = new QScrollArea;
    settingsScroll->setObjectName(QStringLiteral("settingsScroll"));
    settingsScroll->setWidget(settings_);
    settingsScroll->setWidgetResizable(true);
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settingsScroll->setMinimumWidth(settings_->sizeHint().width() +
                                    settingsScroll->verticalScrollBar()->sizeHint().width());

    // The action area: the button, "Annulla", the bar and the status of the last run.
    // Hidden captions keep their room, so that nothing moves when they come and go.
    converteButton_ = named(new QPushButton(QStringLiteral("Converte")), "cdmConverte");
    connect(converteButton_, &QPushButton::clicked, this, &MainWindow::converte);
    verificaButton_ = named(new QPushButton(QStringLiteral("Verifica")), "cmdVerifica");
    connect(verificaButton_, &QPushButton::clicked, this, &MainWindow::verifica);
    cancelButton_ = named(new QPushButton(QStringLiteral("Annulla")), "cmdAnnulla");
    cancelButton_->setEnabled(false);
    connect(cancelButton_, &QPushButton::clicked, this, &MainWindow::cancelConversion);
    progressBar_ = named(new QProgressBar, "barAvanzamento");
    progressBar_->setTextVisible(true);
    auto* progress =
        named(new QLabel(QStringLiteral("Elaborazione in corso attendere:")), "LAbelscorrimento");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(converteButton_);
    buttons->addWidget(verificaButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(progress);
    buttons->addWidget(progressBar_, 1);

    auto* status = new QGridLayout;
    auto* label1 = named(new QLabel(QStringLiteral("N.Record elaborati:")), "Label1");
    auto* nrecord = named(new QLabel, "nrecord");
    status->addWidget(label1, 0, 0);
    status->addWidget(nrecord, 0, 1);
    // The count above follows each writer's own rule (a file written at once counts
    // one); the records the file holds are told apart.
    auto* recordsCaption =
        named(new QLabel(QStringLiteral("Record nel file:")), "LabelRecordNelFile");
    auto* recordsInFile = named(new QLabel, "recordsInFile");
    status->addWidget(recordsCaption, 2, 0);
    status->addWidget(recordsInFile, 2, 1);
    auto* fixedCaption =
        named(new QLabel(QStringLiteral("File da consegnare per le paghe:")), "LabelMsgfisso");
    auto* message = named(new QLabel(QStringLiteral("Paghe.txt")), "labelMsg");
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->addWidget(fixedCaption, 1, 0);
    status->addWidget(message, 1, 1);
    status->setColumnStretch(1, 1);
    // Nothing is converting and nothing has been produced yet.
    for (QWidget* w :
         std::initializer_list<QWidget*>{progress, fixedCaption, message, progressBar_}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }

    port_.bindLabel(engine::Label::nrecord, nrecord);
    port_.bindLabel(engine::Label::recordsInFile, recordsInFile);
    port_.bindLabel(engine::Label::LAbelscorrimento, progress);
    port_.bindLabel(engine::Label::LabelMsgfisso, fixedCaption);
    port_.bindLabel(engine::Label::labelMsg, message);
    port_.bindProgress(progressBar_);

    auto* sstab = named(new QTabWidget, "SSTab1");
    auto* notesPage = new QWidget;
    auto* notesColumn = new QVBoxLayout(notesPage);
    noteHeading_ =
        named(new QLabel(QStringLiteral("Note per la configurazione:")), "lblNoteIntestazione");
    notes_ = named(new QLabel(QStringLiteral("Note per la configurazione:")), "lblNote");
    for (QLabel* l : {noteHeading_, notes_}) {
        l->setFont(courier());
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        notesColumn->addWidget(l);
    }
    notesColumn->addStretch();
    auto* notesScroll = new QScrollArea;
    notesScroll->setWidget(notesPage);
    notesScroll->setWidgetResizable(true);
    notesScroll->setFrameShape(QFrame::NoFrame);
    sstab->addTab(notesScroll, QStringLiteral("Configurazione"));
    auto* text9 = named(new QPlainTextEdit, "Text9");
    text9->setFont(courier());
    text9->setReadOnly(true);
    text9->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int displayTab = sstab->addTab(text9, QStringLiteral("Tracciato"));
    port_.bindOutputDisplay(text9, sstab, displayTab);

    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(settingsScroll);
    frameRow->addWidget(sstab, 1);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->addLayout(frameRow, 1);
    frameColumn->addLayout(buttons);
    frameColumn->addLayout(status);

    auto* column = new QVBoxLayout(page);
    column->addLayout(top);
    column->addWidget(frame, 1);

    connect(comboPaghe_, &QComboBox::currentTextChanged, this, &MainWindow::showNotes);
    // The count and the file of the last run belong to the program it ran for.
    connect(comboPaghe_, &QComboBox::currentTextChanged, this, [this] {
        if (!run_)
            clearStatus();
    });
    return page;
}

QGroupBox* MainWindow::buildSqlConsole() {
    sqlConsole_ = named(new QGroupBox, "Frame5");
    txtSql_ = named(new QPlainTextEdit, "txtSql");
    txtSql_->setMaximumHeight(80);
    auto* text7 = named(new QLineEdit, "Text7");
    auto* run = named(new QPushButton(QStringLiteral("Esegui")), "Command1");
    auto* code1On3 = named(new QPushButton(QStringLiteral("Codice 1 su 3")), "Command2");
    auto* closeConsole = named(new QPushButton(QStringLiteral("Chiudi")), "cmdChiudiSql");
    connect(closeConsole, &QPushButton::clicked, sqlConsole_, &QWidget::hide);
    sqlResult_ = named(new QTableWidget, "tblSql");
    sqlResult_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sqlResult_->setMinimumHeight(100);
    txtSql_->installEventFilter(this);
    sqlResult_->installEventFilter(this);
    connect(run, &QPushButton::clicked, this, &MainWindow::runSql);
    connect(code1On3, &QPushButton::clicked, this,
            [this] { txtSql_->setPlainText(fromUtf8(kCode1On3)); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(code1On3);
    buttons->addWidget(text7);
    buttons->addWidget(closeConsole);
    auto* editing = new QHBoxLayout;
    editing->addWidget(txtSql_, 1);
    editing->addLayout(buttons);
    auto* row = new QVBoxLayout(sqlConsole_);
    row->addLayout(editing);
    row->addWidget(sqlResult_, 1);
    sqlConsole_->hide();
    return sqlConsole_;
}

void MainWindow::load(const std::filesystem::path& home, const std::string& edition) {
    if (startup_ || session_)
        return;
    home_ = home;
    edition_ = edition;
    startStartup(false);
}

void MainWindow::startStartup(bool takeOver) {
    // Until start-up hands the session over there is nothing to convert or edit:
    // the window says what it waits for.
    holdSession(true);
    progressBar_->setRange(0, 0);
    progressBar_->setFormat(QString());
    progressBar_->show();
    statusBar()->showMessage(QStringLiteral("Avvio: apertura dell'archivio presenze..."));
    startup_ = std::make_unique<StartupRun>(home_, edition_, takeOver);
    connect(startup_.get(), &StartupRun::copyProgress, this, &MainWindow::showCopyProgress);
    connect(startup_.get(), &StartupRun::finished, this, &MainWindow::startupEnded);
    startup_->start();
}

void MainWindow::showCopyProgress(const QString& table, int tableNumber, int tables, qint64 rows) {
    const QString heading = QStringLiteral("Copia dell'archivio Access: ");
    const QString counted = fromUtf8(text::italianCount(rows));
    progressBar_->setRange(0, std::max(tables, 1));
    if (table.isEmpty()) {
        // Every table is read: the rows go into the companion in one transaction.
        progressBar_->setValue(progressBar_->maximum());
        progressBar_->setFormat(heading + QStringLiteral("scrittura della copia"));
        statusBar()->showMessage(heading +
                                 QStringLiteral("scrittura della copia, %1 righe").arg(counted));
        return;
    }
    progressBar_->setValue(std::min(tableNumber, progressBar_->maximum()));
    progressBar_->setFormat(heading + QStringLiteral("tabella %v di %m"));
    statusBar()->showMessage(heading + QStringLiteral("tabella %1 (%2 di %3), %4 righe")
                                           .arg(table)
                                           .arg(tableNumber)
                                           .arg(tables)
                                           .arg(counted));
}

void MainWindow::startupEnded() {
    if (!startup_)
        return;
    // The run's object goes once this slot, called from its signal, is over.
    StartupRun* run = startup_.release();
    run->deleteLater();
    progressBar_->hide();
    statusBar()->clearMessage();
    // Closed meanwhile: there is no window left to fill.
    if (run->stopRequested()) {
        emit startupFinished(false);
        return;
    }
    if (!run->failure().empty()) {
        port_.showMessage(run->failure(), shell::kApplicationTitle, engine::MessageIcon::Critical,
                          engine::MessageButtons::Ok);
        endStartup(false);
        return;
    }
    shell::StartupResult& result = run->result();
    if (result.companionLost) {
        // The office's mapping was in the lost companion: taking the Access file's
        // over again is the operator's choice, never the default.
        const auto answer = port_.showMessage(
            result.endMessage +
                "\n\nRiprendere ora dall'archivio Access i codici paghe, i tracciati e le "
                "caratteristiche? La copia che c'è, se c'è, viene messa da parte.",
            shell::kApplicationTitle, engine::MessageIcon::Exclamation,
            engine::MessageButtons::YesNo);
        if (answer == engine::MessageAnswer::Yes)
            startStartup(true);
        else
            endStartup(false);
        return;
    }
    endStartup(showStartupResult(result));
}

void MainWindow::endStartup(bool ready) {
    if (ready) {
        holdSession(false);
        keepWindowState();
    } else {
        startupFailed_ = true;
        close();
    }
    emit startupFinished(ready);
}

bool MainWindow::showStartupResult(shell::StartupResult& result) {
    if (result.mustEnd) {
        // Without the installation's data there was no version to compare: the
        // version message would send the operator after the wrong fault.
        const bool versionCompared = !result.session->info.tipoSoftware.empty();
        if (versionCompared) {
            // The product's own words, then which window fits this archive.
            std::string text = result.endMessage;
            for (const char* fits : {"quilvarte60", "quilvarte70", "quilvarte80"})
                if (shell::versionTest(result.session->info.tipoSoftware,
                                       QString::fromLatin1(fits).toUpper().toStdString())
                        .passed)
                    text += "\n\nQuesto archivio (" + result.session->info.tipoSoftware +
                            ") si converte con " + fits + ".";
            port_.showMessage(text, shell::kApplicationTitle, engine::MessageIcon::None,
                              engine::MessageButtons::Ok);
        } else if (result.problems.empty()) {
            // Start-up named its own cause (an empty or locked database...).
            port_.showMessage(result.endMessage, shell::kApplicationTitle,
                              engine::MessageIcon::Critical, engine::MessageButtons::Ok);
        } else {
            std::string text = "Quilvarte non può partire:";
            for (const auto& p : result.problems)
                text += "\n" + p;
            port_.showMessage(text, shell::kApplicationTitle, engine::MessageIcon::Critical,
                              engine::MessageButtons::Ok);
        }
        return false;
    }
    session_ = std::move(result.session);
    fillCompanyFields(session_->company);
    showStartup(result.view);
    if (auto* editor = findChild<CodeEditor*>())
        editor->load();
    // The program of the last session, rather than the catalogue's last entry: a
    // "Converte" straight away must not write for a program nobody chose.
    if (const auto last = shell::readLastProgram(lastProgramPath())) {
        const int at = comboPaghe_->findText(fromUtf8(*last));
        if (at >= 0)
            comboPaghe_->setCurrentIndex(at);
    }
    loaded_ = true;
    if (!result.databaseReport.empty())
        statusBar()->showMessage(fromUtf8(result.databaseReport));
    if (!result.problems.empty())
        showStartupProblems(result.problems);
    return true;
}

void MainWindow::showStartupProblems(const std::vector<std::string>& problems) {
    std::string text = "Avvio incompleto:";
    for (const auto& p : problems)
        text += "\n" + p;
    port_.showMessage(text, "Attenzione", engine::MessageIcon::Exclamation,
                      engine::MessageButtons::Ok);
}

void MainWindow::showStartup(const shell::StartupView& view) {
    setWindowTitle(fromUtf8(view.windowCaption));
    label6_->setText(QStringLiteral("Cliente: %1").arg(fromUtf8(session_->customerCode)));

    for (const char* name : {"PeriodoDal", "PeriodoAl", "Label9", "Label10"})
        findChild<QWidget*>(QString::fromLatin1(name))->setVisible(view.ticketFieldsVisible);
    // The caption of dataspese goes with its field.
    for (const char* name :
         {"txtNewSpesa", "txtNewTicket", "dataspese", "Label20", "Label21", "lblDataspese"})
        findChild<QWidget*>(QString::fromLatin1(name))->setVisible(view.expenseFieldsVisible);

    image70_->setVisible(view.picture == shell::VersionPicture::Image70);
    image80_->setVisible(view.picture == shell::VersionPicture::Image80);
    if (view.picture != shell::VersionPicture::None)
        setWindowIcon(
            QIcon(versionPicture(view.picture == shell::VersionPicture::Image70 ? 7 : 8)));

    {
        // The notes are written once for the selection below, not for every entry added.
        const QSignalBlocker quiet(comboPaghe_);
        comboPaghe_->clear();
        for (const auto& name : view.programNames)
            comboPaghe_->addItem(fromUtf8(name));
        // No program is chosen for the operator: the one of the last session is chosen
        // again once load() reads it, and without one "Converte" asks for a choice
        // rather than writing the file of the catalogue's last entry.
        comboPaghe_->setCurrentIndex(-1);
    }
    showNotes(comboPaghe_->currentText());
    maximised_ = view.maximised;
}

void MainWindow::present() {
    fitToScreen(size());
    if (maximised_)
        showMaximized();
    else
        showNormal();
}

void MainWindow::keepWindowState() {
    // Normal when the archive carries a conversion marker, maximised otherwise;
    // the operator may still minimise it.
    if (!loaded_ || (windowState() & Qt::WindowMinimized))
        return;
    const bool isMaximised = windowState() & Qt::WindowMaximized;
    if (isMaximised != maximised_)
        setWindowState(maximised_ ? Qt::WindowMaximized : Qt::WindowNoState);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        keepWindowState();
}

void MainWindow::showNotes(const QString& program) {
    const ConfigurationNotes notes = notesFor(program.toStdString());
    noteHeading_->setText(fromUtf8(kNotesHeading) + QLatin1Char('\n'));
    QString text;
    for (const auto& line : notes.lines)
        text += fromUtf8(line) + QLatin1Char('\n');
    notes_->setText(text);

    static constexpr std::array<const char*, 5> codeCaptions{
        "lblCodiceMensile", "lblCodiceNumericoSecondario", "lblCodiceGiornaliero", "lblCodice4",
        "lblText8"};
    for (std::size_t i = 0; i < codeCaptions.size(); ++i)
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(codeCaptions[i])))
            label->setText(fromUtf8(notes.captions.codes[i]));
    if (auto* label = findChild<QLabel*>(QStringLiteral("lblCodice4")))
        label->setVisible(notes.captions.code4Used);
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("Text_codice4")))
        field->setEnabled(notes.captions.code4Used);
}

void MainWindow::fillCompanyFields(const shell::CompanySettings& company) {
    codCliPaghe_->setText(fromUtf8(company.codCliPaghe));
    filiale_->setText(fromUtf8(company.filiale));
    centesimi_->setChecked(company.centesimi);
    cf_->setText(fromUtf8(company.cf));
    newSpesa_->setText(fromUtf8(company.newSpesa));
    newTicket_->setText(fromUtf8(company.newTicket));
}

shell::CompanySettings MainWindow::companyFromFields() const {
    shell::CompanySettings company;
    company.codCliPaghe = codCliPaghe_->text().toStdString();
    company.filiale = filiale_->text().toStdString();
    company.centesimi = centesimi_->isChecked();
    company.cf = cf_->text().toStdString();
    company.newSpesa = newSpesa_->text().toStdString();
    company.newTicket = newTicket_->text().toStdString();
    return company;
}

engine::ConversionRequest MainWindow::requestFromFields() const {
    engine::ConversionRequest request;
    request.program = comboPaghe_->currentText().toStdString();
    request.processingDate = dataElab_->displayText().toStdString();
    request.expensesDate = dataspese_->displayText().toStdString();
    request.ticketFrom = periodoDal_->displayText().toStdString();
    request.ticketTo = periodoAl_->displayText().toStdString();
    request.showOutput = visualizza_->isChecked();
    request.layoutInForce = layoutInForce_;
    return request;
}

void MainWindow::converte() {
    if (!session_ || run_)
        return;
    session_->company = companyFromFields();
    engine::ConversionRequest request = requestFromFields();
    // What would not reach the payroll file is shown before it is written, and the
    // operator decides whether to go on.
    request.preflight = engine::Preflight::Ask;

    port_.takeWarnings(engine::WarningKind::RejectedLine);
    port_.takeWarnings(engine::WarningKind::Conversion);
    setConverting(true);
    run_ = std::make_unique<ConversionRun>(*session_, port_, std::move(request));
    connect(run_.get(), &ConversionRun::finished, this, &MainWindow::conversionEnded);
    run_->start();
}

void MainWindow::verifica() {
    if (!session_ || run_)
        return;
    session_->company = companyFromFields();
    const engine::ConversionRequest request = requestFromFields();
    const auto chosen = port_.chooseFile(
        {"Verifica File Paghe", text::joinFolder(session_->folders.exportFolder, "*.*").string(),
         std::string(engine::kFileFilter)});
    if (!chosen || chosen->empty())
        return;
    // The check imports as a conversion does, and its counts pass through the
    // status labels: they go back to naming the last file written.
    struct Shown {
        QLabel* label;
        QString text;
        bool visible;
    };
    std::vector<Shown> status;
    for (const char* name : {"labelMsg", "nrecord", "recordsInFile", "LabelMsgfisso"})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            status.push_back({label, label->text(), label->isVisibleTo(this)});
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const engine::CheckOutcome outcome = engine::Verifica(*session_, port_, request, *chosen);
    QGuiApplication::restoreOverrideCursor();
    for (const Shown& s : status) {
        s.label->setText(s.text);
        s.label->setVisible(s.visible);
    }
    // The findings name the rejected lines themselves.
    port_.takeWarnings(engine::WarningKind::RejectedLine);
    port_.takeWarnings(engine::WarningKind::Conversion);
    if (outcome.status != engine::ConversionStatus::Completed) {
        port_.showMessage("Verifica non eseguita: " + outcome.reason, "Attenzione",
                          engine::MessageIcon::Critical, engine::MessageButtons::Ok);
        return;
    }

    // A window of its own, left open beside the main one while the operator
    // mends the codes.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("frmVerifica"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Verifica: ") + comboPaghe_->currentText());
    auto* list = named(new QListWidget, "lstVerifica");
    // A finding wraps rather than running off the dialog's edge.
    list->setWordWrap(true);
    for (const auto& f : outcome.findings)
        list->addItem(fromUtf8(f.text()));
    if (outcome.findings.empty())
        list->addItem(QStringLiteral("Nessun problema: tutto il file arriva alle paghe."));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addWidget(close);
    dialog->resize(640, 320);
    dialog->show();
}

void MainWindow::cancelConversion() {
    if (run_)
        run_->cancel();
}

void MainWindow::conversionEnded() {
    if (!run_)
        return;
    // The run's object goes once this slot, called from its signal, is over.
    ConversionRun* run = run_.release();
    run->deleteLater();
    const RunResult& result = run->result();
    if (result.outcome)
        layoutInForce_ = result.outcome->layoutInForce;
    setConverting(false);
    // The run is over whatever happened; a result that is not a file handed over
    // leaves no count and no file name behind.
    port_.setLabelVisible(engine::Label::LAbelscorrimento, false);
    const bool handedOver = result.outcome &&
                            result.outcome->status == engine::ConversionStatus::Completed &&
                            !result.outcome->runs.empty();
    if (!handedOver)
        clearStatus(result.cancelled ? QStringLiteral("Conversione annullata") : QString());
    else
        rememberProgram();
    reportWarnings();
    if (!result.failure.empty()) {
        // The driver reports the failures of a run itself; this is what lies outside
        // a run (the work table could not be emptied).
        port_.showMessage("Conversione non eseguita: " + result.failure, "Attenzione",
                          engine::MessageIcon::Critical, engine::MessageButtons::Ok);
    }
    emit conversionFinished();
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

std::filesystem::path MainWindow::lastProgramPath() const {
    return session_->home / std::string(shell::kLastProgramFile);
}

void MainWindow::rememberProgram() {
    if (comboPaghe_->currentText().isEmpty())
        return;
    try {
        shell::writeLastProgram(lastProgramPath(), comboPaghe_->currentText().toStdString());
    } catch (const std::exception&) {
        // Closing the window tries again, and says so if it fails.
    }
}

void MainWindow::clearStatus(const QString& note) {
    port_.setLabelVisible(engine::Label::LAbelscorrimento, false);
    port_.setLabelVisible(engine::Label::LabelMsgfisso, false);
    port_.setLabel(engine::Label::nrecord, "");
    port_.setLabel(engine::Label::recordsInFile, "");
    port_.setLabel(engine::Label::labelMsg, note.toStdString());
    port_.setLabelVisible(engine::Label::labelMsg, !note.isEmpty());
}

void MainWindow::holdSession(bool held) {
    converteButton_->setEnabled(!held);
    verificaButton_->setEnabled(!held);
    menuBar()->setEnabled(!held);
    tab1_->widget(0)->setEnabled(!held);
    settings_->setEnabled(!held);
    sqlConsole_->setEnabled(!held);
    if (auto* editor = findChild<CodeEditor*>())
        if (auto* characteristics = editor->characteristicsWindow())
            characteristics->setEnabled(!held);
}

void MainWindow::setConverting(bool converting) {
    // While the worker runs, the session and its database are its own: nothing that
    // reads or writes them may be used, and nothing may start a second conversion.
    holdSession(converting);
    cancelButton_->setEnabled(converting);
    if (converting) {
        progressBar_->reset();
        progressBar_->setFormat(QString());
        progressBar_->show();
    } else {
        progressBar_->hide();
    }
}

void MainWindow::reportWarnings() {
    // Lines the import did not store, and what the writer could not put in the file
    // although its lines were imported: two lists, each under its own heading.
    QString text;
    const auto section = [&text](const QString& heading, const QStringList& items) {
        if (items.isEmpty())
            return;
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += heading;
        for (qsizetype i = 0; i < items.size() && i < kRejectedLinesShown; ++i)
            text += QLatin1Char('\n') + items[i];
        if (items.size() > kRejectedLinesShown)
            text += QStringLiteral("\n... e altre %1").arg(items.size() - kRejectedLinesShown);
    };
    section(QStringLiteral("Righe del file non importate:"),
            port_.takeWarnings(engine::WarningKind::RejectedLine));
    section(QStringLiteral("Avvisi della conversione:"),
            port_.takeWarnings(engine::WarningKind::Conversion));
    if (text.isEmpty())
        return;
    port_.showMessage(text.toStdString(), "Attenzione", engine::MessageIcon::Exclamation,
                      engine::MessageButtons::Ok);
}

void MainWindow::unlockWithPassword() {
    const auto answer =
        port_.askText(QStringLiteral("Password"), fromUtf8(shell::kApplicationTitle), true);
    if (answer.isNull() || !session_)
        return;
    // A wrong answer is not reported.
    if (answer.toStdString() != accessCode(session_->home, kUtilityCodeName, kUtilityCodeDefault))
        return;
    for (const char* frame : {"fraTracciato", "fraPulsanti"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(frame)))
            w->show();
    sqlConsoleAction_->setEnabled(true);
}

void MainWindow::runSql() {
    const std::string statement = txtSql_->toPlainText().trimmed().toStdString();
    if (statement.empty() || !session_)
        return;
    if (!session_->database) {
        port_.showMessage("Il database presenze non è aperto.", "Attenzione",
                          engine::MessageIcon::Critical, engine::MessageButtons::Ok);
        return;
    }
    // Running what the operator typed is the console's whole purpose; a query
    // shows its rows in the table, other statements run as typed, and a failure
    // shows the database's own words.
    constexpr int kRowsShown = 1000;
    try {
        sqlResult_->clear();
        sqlResult_->setRowCount(0);
        sqlResult_->setColumnCount(0);
        db::Statement query = session_->database->prepare(statement);
        if (query.columnCount() == 0) {
            session_->database->execute(statement);
            return;
        }
        QStringList headers;
        for (int c = 0; c < query.columnCount(); ++c)
            headers << fromUtf8(query.columnName(c));
        sqlResult_->setColumnCount(query.columnCount());
        sqlResult_->setHorizontalHeaderLabels(headers);
        int rows = 0;
        while (rows < kRowsShown && query.step()) {
            sqlResult_->insertRow(rows);
            for (int c = 0; c < query.columnCount(); ++c)
                sqlResult_->setItem(rows, c,
                                    new QTableWidgetItem(query.isNull(c)
                                                             ? QStringLiteral("NULL")
                                                             : fromUtf8(query.text(c))));
            ++rows;
        }
    } catch (const std::exception& e) {
        port_.showMessage(e.what(), "Attenzione", engine::MessageIcon::Critical,
                          engine::MessageButtons::Ok);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // AltGr, which types "@" and "#" on an Italian keyboard, comes as Ctrl+Alt
        // on some systems: only a plain Alt chord is held back.
        const auto mods = key->modifiers();
        if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) &&
            qobject_cast<QLineEdit*>(watched))
            return true;
    }
    if (watched == comboPaghe_ && event->type() == QEvent::KeyPress) {
        // Typing looks the program up: the first name that begins with what was
        // typed (within a second) is chosen; a key that matches none changes nothing.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            if (!typedAt_.isValid() || typedAt_.elapsed() > 1000)
                typed_.clear();
            typedAt_.restart();
            typed_ += key->text();
            for (int i = 0; i < comboPaghe_->count(); ++i)
                if (comboPaghe_->itemText(i).startsWith(typed_, Qt::CaseInsensitive)) {
                    comboPaghe_->setCurrentIndex(i);
                    break;
                }
            return true;
        }
    }
    if ((watched == txtSql_ || watched == sqlResult_) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        sqlConsole_->hide();
        return true;
    }
    if (watched == label6_ && event->type() == QEvent::MouseButtonDblClick) {
        // The console runs any statement on the office's data: Utility's password first.
        if (!sqlConsoleAction_->isEnabled())
            unlockWithPassword();
        if (sqlConsoleAction_->isEnabled())
            sqlConsole_->show();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// What the operator changed in the company settings is saved only once it is
// seen: the question names each change, and "No" (the default) keeps the file.
void MainWindow::saveCompanySettings() {
    const shell::CompanySettings typed = companyFromFields();
    const shell::CompanySettings saved =
        shell::readCompanySettings(session_->companySettingsPath());
    std::string changes;
    auto compare = [&](const char* caption, const std::string& before, const std::string& after) {
        if (before != after)
            changes +=
                std::string("\n") + caption + ": \"" + before + "\" diventa \"" + after + "\"";
    };
    compare("Codice per Paghe", saved.codCliPaghe, typed.codCliPaghe);
    compare("Filiale", saved.filiale, typed.filiale);
    compare("In centesimi", saved.centesimi ? "sì" : "no", typed.centesimi ? "sì" : "no");
    compare("CF azienda", saved.cf, typed.cf);
    compare("Codice spese", saved.newSpesa, typed.newSpesa);
    compare("Codice ticket", saved.newTicket, typed.newTicket);
    if (changes.empty())
        return;
    if (port_.showMessage("Salvare le impostazioni cambiate?" + changes, "Impostazioni",
                          engine::MessageIcon::Exclamation,
                          engine::MessageButtons::YesNo) == engine::MessageAnswer::Yes)
        shell::writeCompanySettings(session_->companySettingsPath(), typed);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Start-up has not filled the window yet: there is nothing to save. A copy of
    // the Access archive still on stops, leaving the companion as it was; the
    // window's end waits for its thread.
    if (startup_) {
        startup_->stop();
        event->accept();
        return;
    }
    // The worker holds the database: the window stays until the run is over.
    // Asked, the operator may cancel it; the window then closes once it ends.
    if (run_) {
        event->ignore();
        if (!closeAfterRun_ &&
            port_.showMessage("Una conversione è in corso. Annullarla e chiudere la finestra?",
                              "Conversione in corso", engine::MessageIcon::Exclamation,
                              engine::MessageButtons::YesNo) == engine::MessageAnswer::Yes) {
            closeAfterRun_ = true;
            if (run_)
                run_->cancel();
        }
        return;
    }
    if (loaded_ && session_) {
        try {
            saveCompanySettings();
            if (!comboPaghe_->currentText().isEmpty())
                shell::writeLastProgram(lastProgramPath(),
                                        comboPaghe_->currentText().toStdString());
        } catch (const std::exception& e) {
            port_.showMessage(std::string("Impostazioni non salvate: ") + e.what(), "Attenzione",
                              engine::MessageIcon::Exclamation, engine::MessageButtons::Ok);
        }
    }
    event->accept();
}

} // namespace quilvarte::gui
