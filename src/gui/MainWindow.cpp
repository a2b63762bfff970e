#include "MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

#include "AccessCodes.h"
#include "CodesTab.h"
#include "ConfigurationNotes.h"
#include "VersionPictures.h"
#include "engine/ConversionDriver.h"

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

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), port_(this) {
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
    resize(1000, 700);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    auto* file = named(menuBar()->addMenu(QStringLiteral("File")), "filemnu");
    auto* clearCodes = named(file->addAction(QStringLiteral("Azzera TUTTI i Codici")), "AzzeraMnu");
    // Clearing the codes belongs to the code editor, which attaches to this item.
    clearCodes->setEnabled(false);
    auto* exit = named(file->addAction(QStringLiteral("Uscita")), "mnuexit");
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // "Utility" is a command of the menu bar itself, with no submenu.
    auto* utility = named(menuBar()->addAction(QStringLiteral("Utility")), "mnuUtility");
    connect(utility, &QAction::triggered, this, &MainWindow::unlockWithPassword);
}

QWidget* MainWindow::buildConversionTab() {
    auto* page = new QWidget;

    image70_ = named(new QLabel, "Image70");
    image80_ = named(new QLabel, "Image80");
    image70_->setPixmap(versionPicture(7));
    image80_->setPixmap(versionPicture(8));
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
    auto* grid = new QGridLayout;

    comboPaghe_ = named(new QComboBox, "comboPaghe");
    comboPaghe_->setEditable(false);
    comboPaghe_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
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
    inner->addWidget(caption(QStringLiteral("Periodo di riferimento per Ticket e Spese :"),
                             "lblDataspese", dataspese_),
                     2, 0);
    inner->addWidget(dataspese_, 2, 1);
    inner->addWidget(caption(QStringLiteral("Nuova gestione Nota Spese - Codice per Importo "
                                            "Spesa :"),
                             "Label20", newSpesa_),
                     3, 0);
    inner->addWidget(newSpesa_, 3, 1);
    inner->addWidget(caption(QStringLiteral("Nuova gestione Nota Spese - Codice per Ticket :"),
                             "Label21", newTicket_),
                     4, 0);
    inner->addWidget(newTicket_, 4, 1);
    grid->addWidget(frame6, row++, 0, 1, 2);

    centesimi_ = named(new QCheckBox(QStringLiteral("In centesimi")), "chkCentesimi");
    visualizza_ = named(new QCheckBox(QStringLiteral("Visualizza file")), "Check1");
    grid->addWidget(centesimi_, row, 0);
    grid->addWidget(visualizza_, row++, 1);

    converteButton_ = named(new QPushButton(QStringLiteral("Co&nverte")), "cdmConverte");
    connect(converteButton_, &QPushButton::clicked, this, &MainWindow::converte);
    grid->addWidget(converteButton_, row++, 0, 1, 2);

    auto* label1 = named(new QLabel(QStringLiteral("N.Record elaborati:")), "Label1");
    auto* nrecord = named(new QLabel, "nrecord");
    grid->addWidget(label1, row, 0);
    grid->addWidget(nrecord, row++, 1);
    auto* progress =
        named(new QLabel(QStringLiteral("Elaborazione in corso attendere:")), "LAbelscorrimento");
    grid->addWidget(progress, row++, 0, 1, 2);
    auto* fixedCaption =
        named(new QLabel(QStringLiteral("File da consegnare per le paghe:")), "LabelMsgfisso");
    auto* message = named(new QLabel(QStringLiteral("Paghe.txt")), "labelMsg");
    grid->addWidget(fixedCaption, row, 0);
    grid->addWidget(message, row++, 1);
    grid->setRowStretch(row, 1);
    // Nothing is converting and nothing has been produced yet.
    progress->hide();
    fixedCaption->hide();
    message->hide();

    port_.bindLabel(engine::Label::nrecord, nrecord);
    port_.bindLabel(engine::Label::LAbelscorrimento, progress);
    port_.bindLabel(engine::Label::LabelMsgfisso, fixedCaption);
    port_.bindLabel(engine::Label::labelMsg, message);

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
    sstab->addTab(notesPage, QStringLiteral("Configurazione"));
    auto* text9 = named(new QPlainTextEdit, "Text9");
    text9->setFont(courier());
    text9->setReadOnly(true);
    text9->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int displayTab = sstab->addTab(text9, QStringLiteral("Tracciato"));
    port_.bindOutputDisplay(text9, sstab, displayTab);

    auto* frameRow = new QHBoxLayout(frame);
    frameRow->addLayout(grid);
    frameRow->addWidget(sstab, 1);

    auto* column = new QVBoxLayout(page);
    column->addLayout(top);
    column->addWidget(frame, 1);

    connect(comboPaghe_, &QComboBox::currentTextChanged, this, &MainWindow::showNotes);
    return page;
}

QGroupBox* MainWindow::buildSqlConsole() {
    sqlConsole_ = named(new QGroupBox, "Frame5");
    txtSql_ = named(new QPlainTextEdit, "txtSql");
    txtSql_->setMaximumHeight(80);
    auto* text7 = named(new QLineEdit, "Text7");
    auto* run = named(new QPushButton(QStringLiteral("Esegui")), "Command1");
    auto* code1On3 = named(new QPushButton(QStringLiteral("Codice 1 su 3")), "Command2");
    connect(run, &QPushButton::clicked, this, &MainWindow::runSql);
    connect(code1On3, &QPushButton::clicked, this,
            [this] { txtSql_->setPlainText(fromUtf8(kCode1On3)); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(code1On3);
    buttons->addWidget(text7);
    auto* row = new QHBoxLayout(sqlConsole_);
    row->addWidget(txtSql_, 1);
    row->addLayout(buttons);
    sqlConsole_->hide();
    return sqlConsole_;
}

bool MainWindow::load(const std::filesystem::path& home, const std::string& edition) {
    shell::StartupResult result = shell::runStartup(home, edition);
    if (result.mustEnd) {
        // An archive that could not be read ends at the version test: say why first.
        if (!result.problems.empty())
            showStartupProblems(result.problems);
        port_.showMessage(result.endMessage, shell::kApplicationTitle, engine::MessageIcon::None,
                          engine::MessageButtons::Ok);
        close();
        return false;
    }
    session_ = std::move(result.session);
    fillCompanyFields(session_->company);
    showStartup(result.view);
    if (auto* editor = findChild<CodeEditor*>())
        editor->load();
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
        comboPaghe_->setCurrentIndex(
            view.selectedProgram ? comboPaghe_->findText(fromUtf8(*view.selectedProgram)) : -1);
    }
    showNotes(comboPaghe_->currentText());
    maximised_ = view.maximised;
}

void MainWindow::present() {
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

void MainWindow::converte() {
    if (!session_ || converting_)
        return;
    converting_ = true;
    // The window breathes at the refresh points: nothing may start a second
    // conversion or leave the window meanwhile.
    converteButton_->setEnabled(false);
    menuBar()->setEnabled(false);

    session_->company = companyFromFields();
    engine::ConversionRequest request;
    request.program = comboPaghe_->currentText().toStdString();
    request.processingDate = dataElab_->displayText().toStdString();
    request.expensesDate = dataspese_->displayText().toStdString();
    request.ticketFrom = periodoDal_->displayText().toStdString();
    request.ticketTo = periodoAl_->displayText().toStdString();
    request.showOutput = visualizza_->isChecked();
    request.layoutInForce = layoutInForce_;

    port_.takeWarnings(engine::WarningKind::RejectedLine);
    port_.takeWarnings(engine::WarningKind::Conversion);
    try {
        const engine::ConversionOutcome outcome = engine::Converte(*session_, port_, request);
        layoutInForce_ = outcome.layoutInForce;
        reportWarnings();
    } catch (const std::exception& e) {
        // The driver reports the failures of a run itself; this is what lies outside
        // a run (the work table could not be emptied).
        port_.showMessage(std::string("Conversione non eseguita: ") + e.what(), "Attenzione",
                          engine::MessageIcon::Critical, engine::MessageButtons::Ok);
    }

    menuBar()->setEnabled(true);
    converteButton_->setEnabled(true);
    converting_ = false;
    emit conversionFinished();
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
    // Running what the operator typed is the console's whole purpose; success is
    // not reported, a failure shows the database's own words.
    try {
        session_->database->execute(statement);
    } catch (const std::exception& e) {
        port_.showMessage(e.what(), "Attenzione", engine::MessageIcon::Critical,
                          engine::MessageButtons::Ok);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comboPaghe_ && event->type() == QEvent::KeyPress) {
        // Only a choice from the list is accepted: a typed character empties the box.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            comboPaghe_->setCurrentIndex(-1);
            return true;
        }
    }
    if (watched == label6_ && event->type() == QEvent::MouseButtonDblClick) {
        sqlConsole_->show();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (converting_) {
        event->ignore();
        return;
    }
    if (loaded_ && session_) {
        try {
            shell::writeCompanySettings(session_->companySettingsPath(), companyFromFields());
        } catch (const std::exception& e) {
            port_.showMessage(std::string("Impostazioni non salvate: ") + e.what(), "Attenzione",
                              engine::MessageIcon::Exclamation, engine::MessageButtons::Ok);
        }
    }
    event->accept();
}

} // namespace quilvarte::gui
