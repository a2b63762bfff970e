/*
 * Drives a modeless window for managing employee characteristics. Layouts, characteristics,
 * employees and layout variables are read through the mapping queries into lists, each paired row
 * for row with a hidden list holding that row's database key. Choosing a layout or a
 * characteristic sets the main window's layout in force and reloads the variables with their
 * replacement codes; choosing a characteristic also marks its employees. The buttons insert
 * characteristics, assign them to or remove them from the marked employees, and store or delete
 * replacement codes, then reload what changed. With no database in the session, every action does
 * nothing; query failures become warnings over this window.
 */
#include "CharacteristicsWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "MainWindow.h"
#include "mapping/CodeEditorQueries.h"

namespace quilvarte::gui {
namespace {

// The length is passed explicitly, so a string_view that is not null-terminated still converts
// correctly.
QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Sets the object name and hands back the same widget, so creating and naming fit in one
// expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Every list uses a fixed-width face; the TypeWriter hint lets font matching pick another
// monospace font when Courier is absent.
QListWidget* list(const char* name) {
    auto* l = named(new QListWidget, name);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    l->setFont(courier);
    return l;
}

// A list of keys that stays in step with the list of texts beside it.
QListWidget* keyList(const char* name) {
    // Hidden: the keys are only ever read by row through keyAt.
    auto* l = list(name);
    l->hide();
    return l;
}

// Gives no key for a row out of range, including -1 when no row is current, or for an item that is
// not a whole number; callers treat both as nothing selected.
std::optional<std::int64_t> keyAt(const QListWidget* keys, int row) {
    if (row < 0 || row >= keys->count())
        return std::nullopt;
    bool ok = false;
    const qlonglong key = keys->item(row)->text().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(key) : std::nullopt;
}

constexpr std::string_view kWarningTitle = "Attenzione";
constexpr std::string_view kDeleteQuestion = "Si è sicuri di voler procedere all'eliminazione?";

} // namespace

CharacteristicsWindow::CharacteristicsWindow(MainWindow* window)
    : QWidget(window, Qt::Dialog), window_(window) {
    // A window of its own that belongs to the main window, modeless: as a dialog it
    // is transient for the main window, which the window manager keeps it above,
    // and it closes with it.
    setObjectName(QStringLiteral("frmConfigurazione"));
    setWindowTitle(QStringLiteral("Caratteristiche dei dipendenti"));
    // Closing this window must not end the application, even if it is the last window left open.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Each visible list is filled together with its hidden key list, so row i of one always
    // belongs to row i of the other.
    layouts_ = list("lstTracciato");
    layoutCodes_ = keyList("lstTracciatoCodice");
    characteristics_ = list("lstCaratteristica");
    characteristicCodes_ = keyList("lstCaratteristicaCodice");
    employees_ = list("lstDipendente");
    // Several employees can be marked at once; the marks show both the operator's picks and the
    // holders that markEmployeesOf sets.
    employees_->setSelectionMode(QAbstractItemView::MultiSelection);
    employeeCodes_ = keyList("lstDipendenteCodice");
    variables_ = list("lstVariabile");
    variableCodes_ = keyList("lstVariabileCodice");
    replacements_ = list("lstCodicePaghe");
    replacements_->setMaximumWidth(140);
    characteristicId_ = named(new QLineEdit, "txtCaratteristicaCodice");
    characteristicDescription_ = named(new QLineEdit, "txtCaratteristicaDescrizione");
    replacementCode_ = named(new QLineEdit, "txtVariabileCodicePaghe");
    auto* insert = named(new QPushButton(QStringLiteral("Inserisci")), "cmdInserisci");
    auto* storeCode = named(new QPushButton(QStringLiteral("Tracciato Caratteristica")),
                            "cmdTracciatoCaratteristica");
    auto* deleteCode =
        named(new QPushButton(QStringLiteral("Elimina Tracciato Caratteristica")), "Command1");
    auto* assign = named(new QPushButton(QStringLiteral("Dipendente Caratteristica")),
                         "cmdDipendenteCaratteristica");
    auto* unassign = named(new QPushButton(QStringLiteral("Elimina Dipendente Caratteristica")),
                           "cmdEliminaDipeCaratteristica");
    // Kept for the window's familiar shape; no operation uses them.
    auto* unusedFormat = named(new QComboBox, "cboFormatoRisultato");
    auto* unusedPicture = named(new QLabel, "Picture1");
    unusedFormat->hide();
    unusedPicture->hide();

    // Everything scrolls inside the window: with large fonts or a short screen the
    // buttons at the bottom stay reachable instead of falling off the screen.
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // Columns 0 to 2 hold layouts, characteristics and employees; the employee list spans rows 1
    // to 3, so the insert fields fit under the characteristics.
    grid->addWidget(new QLabel(QStringLiteral("Tracciati")), 0, 0);
    grid->addWidget(layouts_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Caratteristiche")), 0, 1);
    grid->addWidget(characteristics_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dipendenti")), 0, 2);
    grid->addWidget(employees_, 1, 2, 3, 1);

    auto* newCharacteristic = new QGridLayout;
    newCharacteristic->addWidget(new QLabel(QStringLiteral("Codice")), 0, 0);
    newCharacteristic->addWidget(characteristicId_, 0, 1);
    newCharacteristic->addWidget(new QLabel(QStringLiteral("Descrizione")), 1, 0);
    newCharacteristic->addWidget(characteristicDescription_, 1, 1);
    newCharacteristic->addWidget(insert, 2, 1);
    grid->addLayout(newCharacteristic, 2, 1);
    auto* employeeButtons = new QVBoxLayout;
    employeeButtons->addWidget(assign);
    employeeButtons->addWidget(unassign);
    grid->addLayout(employeeButtons, 4, 2);

    auto* variablesRow = new QHBoxLayout;
    variablesRow->addWidget(variables_, 1);
    variablesRow->addWidget(replacements_);
    grid->addWidget(new QLabel(QStringLiteral("Variabili del tracciato e codici della "
                                              "caratteristica")),
                    5, 0, 1, 3);
    grid->addLayout(variablesRow, 6, 0, 1, 3);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Codice paghe")));
    codeRow->addWidget(replacementCode_);
    codeRow->addWidget(storeCode);
    codeRow->addWidget(deleteCode);
    grid->addLayout(codeRow, 7, 0, 1, 3);
    // The hidden key lists and the unused controls share one cell: hidden widgets take no room,
    // and adding them to the grid gives them a parent that goes with the window.
    const QList<QWidget*> hiddenControls{layoutCodes_,   characteristicCodes_, employeeCodes_,
                                         variableCodes_, unusedFormat,         unusedPicture};
    for (QWidget* hidden : hiddenControls)
        grid->addWidget(hidden, 8, 0);
    // The variables row takes any spare height.
    grid->setRowStretch(6, 1);

    // Layouts and characteristics react to a change of current row, which is why their loaders
    // block signals while they rebuild the lists.
    connect(layouts_, &QListWidget::currentRowChanged, this, &CharacteristicsWindow::chooseLayout);
    connect(characteristics_, &QListWidget::currentRowChanged, this,
            &CharacteristicsWindow::chooseCharacteristic);
    // Employees react to a click rather than to the current row: in multi-selection a click
    // toggles a mark, and it should also show that employee's characteristic.
    connect(employees_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseEmployee(employees_->row(item)); });
    // A variable and its replacement code are one line across two lists: they scroll
    // together, line for line. Both keep a horizontal bar so that their rows stand at
    // the same heights; the codes need no vertical bar of their own.
    for (QListWidget* l : {variables_, replacements_}) {
        l->setUniformItemSizes(true);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    replacements_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The two bars follow each other without looping, because setValue with the value already held
    // emits nothing.
    connect(variables_->verticalScrollBar(), &QScrollBar::valueChanged,
            replacements_->verticalScrollBar(), &QScrollBar::setValue);
    connect(replacements_->verticalScrollBar(), &QScrollBar::valueChanged,
            variables_->verticalScrollBar(), &QScrollBar::setValue);
    // The blocker keeps the mirrored change from firing the opposite lambda back.
    connect(variables_, &QListWidget::currentRowChanged, replacements_, [this](int row) {
        const QSignalBlocker quiet(replacements_);
        replacements_->setCurrentRow(row);
    });
    connect(replacements_, &QListWidget::currentRowChanged, variables_, [this](int row) {
        const QSignalBlocker quiet(variables_);
        variables_->setCurrentRow(row);
    });
    connect(insert, &QPushButton::clicked, this, &CharacteristicsWindow::insertCharacteristic);
    connect(assign, &QPushButton::clicked, this, &CharacteristicsWindow::assignToEmployees);
    connect(unassign, &QPushButton::clicked, this, &CharacteristicsWindow::removeFromEmployees);
    connect(storeCode, &QPushButton::clicked, this, &CharacteristicsWindow::storeReplacement);
    connect(deleteCode, &QPushButton::clicked, this, &CharacteristicsWindow::deleteReplacement);
    // Never larger than the screen (a laptop at 150% has 853x480 to offer).
    QSize wanted(900, 600);
    // When the main window's screen is unknown, the wanted size stands unbounded.
    if (const QScreen* s = window->screen())
        wanted = wanted.boundedTo(s->availableGeometry().size());
    resize(wanted);
}

// Null when the main window has no session or the session has no open database; every action
// checks this first and then does nothing.
db::Database* CharacteristicsWindow::database() const {
    shell::Session* session = window_->session();
    return session && session->database ? &*session->database : nullptr;
}

// The messages belong to this window: a box over the main window would bring that
// one forward and hide this one behind it.
void CharacteristicsWindow::warn(const std::string& text) {
    window_->port().showMessageOver(this, text, kWarningTitle, engine::MessageIcon::Exclamation,
                                    engine::MessageButtons::Ok);
}

// True only when the operator answers Yes.
bool CharacteristicsWindow::confirmDeletion() {
    return window_->port().showMessageOver(
               this, kDeleteQuestion, kWarningTitle, engine::MessageIcon::Exclamation,
               engine::MessageButtons::YesNo) == engine::MessageAnswer::Yes;
}

// Characteristics load before the variables because loadVariables asks for the selected
// characteristic.
void CharacteristicsWindow::load() {
    loadEmployees();
    loadCharacteristics();
    loadVariables();
    loadLayouts();
    // Reopened, the window keeps what the operator had typed.
    if (loaded_)
        return;
    loaded_ = true;
    characteristicId_->clear();
    characteristicDescription_->clear();
    replacementCode_->clear();
}

void CharacteristicsWindow::loadEmployees() {
    db::Database* db = database();
    if (!db)
        return;
    // The lists are cleared only once a database is known, so without one the old lines stay; a
    // failure partway leaves the lines read so far.
    employees_->clear();
    employeeCodes_->clear();
    try {
        for (const auto& e : mapping::employeeLines(*db)) {
            employees_->addItem(fromUtf8(e.text));
            employeeCodes_->addItem(QString::number(e.id));
        }
    } catch (const std::exception& e) {
        // The failure is reported and loading goes on, so the loaders that follow in load() still
        // run.
        warn(std::string("Dipendenti non letti: ") + e.what());
    }
}

void CharacteristicsWindow::loadCharacteristics() {
    db::Database* db = database();
    if (!db)
        return;
    // Remembered by key before the clear, so the same characteristic is current again even if its
    // row moved. Blocking signals keeps the restore from running chooseCharacteristic.
    const auto chosen = selectedCharacteristic();
    const QSignalBlocker quiet(characteristics_);
    characteristics_->clear();
    characteristicCodes_->clear();
    try {
        for (const auto& c : mapping::characteristicLines(*db)) {
            characteristics_->addItem(fromUtf8(c.text));
            characteristicCodes_->addItem(QString::number(c.id));
            if (chosen && c.id == *chosen)
                characteristics_->setCurrentRow(characteristics_->count() - 1);
        }
    } catch (const std::exception& e) {
        warn(std::string("Caratteristiche non lette: ") + e.what());
    }
}

void CharacteristicsWindow::loadLayouts() {
    db::Database* db = database();
    if (!db)
        return;
    // Blocked so that rebuilding the list does not call chooseLayout and change the main window's
    // layout in force.
    const QSignalBlocker quiet(layouts_);
    layouts_->clear();
    layoutCodes_->clear();
    try {
        for (const auto& l : mapping::layoutLines(*db)) {
            layouts_->addItem(fromUtf8(l.text));
            layoutCodes_->addItem(QString::number(l.id));
        }
    } catch (const std::exception& e) {
        warn(std::string("Tracciati non letti: ") + e.what());
    }
}

void CharacteristicsWindow::loadVariables() {
    db::Database* db = database();
    if (!db)
        return;
    // The row is kept rather than a key, and it is restored only if the new list is still long
    // enough.
    const int row = variables_->currentRow();
    // Both lists stay silent while rebuilt, so the row-mirroring lambdas never fire; that is why
    // the row is set on each list by hand below.
    const QSignalBlocker quietVariables(variables_);
    const QSignalBlocker quietCodes(replacements_);
    variables_->clear();
    variableCodes_->clear();
    replacements_->clear();
    try {
        // The variables follow the main window's layout in force, not this window's layout list,
        // and show the codes of the selected characteristic, if any.
        for (const auto& v :
             mapping::layoutVariables(*db, window_->layoutInForce(), selectedCharacteristic())) {
            variables_->addItem(fromUtf8(v.text));
            variableCodes_->addItem(QString::number(v.variable));
            // A variable without a replacement gets an empty line, which keeps the two lists the
            // same length.
            replacements_->addItem(fromUtf8(v.replacement.value_or(std::string())));
        }
    } catch (const std::exception& e) {
        warn(std::string("Variabili del tracciato non lette: ") + e.what());
    }
    // The line the operator was on stays chosen after a change.
    if (row >= 0 && row < variables_->count()) {
        variables_->setCurrentRow(row);
        replacements_->setCurrentRow(row);
    }
}

// On a read failure the current marks stay as they were; otherwise they are replaced by exactly
// the holders found.
void CharacteristicsWindow::markEmployeesOf(std::int32_t characteristic) {
    db::Database* db = database();
    if (!db)
        return;
    std::vector<std::int64_t> persons;
    try {
        persons = mapping::employeesWith(*db, characteristic);
    } catch (const std::exception& e) {
        warn(std::string("Dipendenti della caratteristica non letti: ") + e.what());
        return;
    }
    // Each row is searched for among the holders, so the cost grows with the number of employees
    // times the number of holders.
    employees_->clearSelection();
    for (int i = 0; i < employeeCodes_->count(); ++i) {
        const auto person = keyAt(employeeCodes_, i);
        if (person && std::find(persons.begin(), persons.end(), *person) != persons.end())
            employees_->item(i)->setSelected(true);
    }
}

std::optional<std::int32_t> CharacteristicsWindow::selectedLayout() const {
    const auto key = keyAt(layoutCodes_, layouts_->currentRow());
    // Keys are read as 64-bit and narrowed to the 32-bit ids that the mapping queries take.
    return key ? std::optional<std::int32_t>(static_cast<std::int32_t>(*key)) : std::nullopt;
}

std::optional<std::int32_t> CharacteristicsWindow::selectedCharacteristic() const {
    const auto key = keyAt(characteristicCodes_, characteristics_->currentRow());
    return key ? std::optional<std::int32_t>(static_cast<std::int32_t>(*key)) : std::nullopt;
}

std::optional<std::int32_t> CharacteristicsWindow::selectedVariable() const {
    const auto key = keyAt(variableCodes_, variables_->currentRow());
    return key ? std::optional<std::int32_t>(static_cast<std::int32_t>(*key)) : std::nullopt;
}

// Rows whose key cannot be read are skipped, so the result can be shorter than the number of
// marked rows.
std::vector<std::int64_t> CharacteristicsWindow::selectedEmployees() const {
    std::vector<std::int64_t> persons;
    for (int i = 0; i < employees_->count(); ++i)
        if (employees_->item(i)->isSelected())
            if (const auto person = keyAt(employeeCodes_, i))
                persons.push_back(*person);
    return persons;
}

// Row -1 arrives when the list is cleared or loses its current row; keyAt turns it into no key,
// and nothing changes.
void CharacteristicsWindow::chooseLayout(int row) {
    const auto layout = keyAt(layoutCodes_, row);
    if (!layout)
        return;
    window_->setLayoutInForce(static_cast<int>(*layout));
    loadVariables();
}

void CharacteristicsWindow::chooseCharacteristic(int row) {
    const auto characteristic = keyAt(characteristicCodes_, row);
    if (!characteristic)
        return;
    // With a layout chosen, the variables show this characteristic's codes.
    if (const auto layout = selectedLayout()) {
        window_->setLayoutInForce(*layout);
        loadVariables();
    }
    // This runs even with no layout chosen: the marks are replaced by this characteristic's
    // holders, which drops any employees marked by hand.
    markEmployeesOf(static_cast<std::int32_t>(*characteristic));
}

// A read failure, or an employee without characteristics, leaves the characteristic list as it
// was.
void CharacteristicsWindow::chooseEmployee(int row) {
    db::Database* db = database();
    const auto person = keyAt(employeeCodes_, row);
    if (!db || !person)
        return;
    std::optional<std::int32_t> characteristic;
    try {
        characteristic = mapping::firstCharacteristicOf(*db, *person);
    } catch (const std::exception& e) {
        warn(std::string("Caratteristica del dipendente non letta: ") + e.what());
        return;
    }
    if (!characteristic)
        return;
    // Showing the employee's characteristic does not choose it: the employees
    // marked by hand stay marked.
    const QSignalBlocker quiet(characteristics_);
    // Blocked so that chooseCharacteristic does not run, and neither the variables nor the marks
    // change. If the id is not in the list, nothing is made current.
    for (int i = 0; i < characteristicCodes_->count(); ++i)
        if (keyAt(characteristicCodes_, i) == std::optional<std::int64_t>(*characteristic))
            characteristics_->setCurrentRow(i);
}

void CharacteristicsWindow::insertCharacteristic() {
    db::Database* db = database();
    if (!db)
        return;
    try {
        // On failure the exception's text is shown, and the typed code and description stay for
        // correction; they are cleared only after a successful insert.
        mapping::insertCharacteristic(*db, characteristicId_->text().toStdString(),
                                      characteristicDescription_->text().toStdString());
    } catch (const std::exception& e) {
        warn(e.what());
        return;
    }
    // Reloading keeps the current characteristic by key.
    loadCharacteristics();
    characteristicId_->clear();
    characteristicDescription_->clear();
}

void CharacteristicsWindow::assignToEmployees() {
    db::Database* db = database();
    if (!db)
        return;
    const auto characteristic = selectedCharacteristic();
    const auto persons = selectedEmployees();
    // Both checks read the lists as they are now, not the database.
    if (!characteristic || persons.empty()) {
        warn("Selezionare una caratteristica e almeno un dipendente");
        return;
    }
    mapping::AssignOutcome outcome;
    try {
        // Employees that already hold the characteristic come back in alreadyAssigned and are left
        // untouched.
        outcome = mapping::assignCharacteristic(*db, *characteristic, persons);
    } catch (const std::exception& e) {
        warn(std::string("Caratteristica non assegnata: ") + e.what());
        return;
    }
    // The marks are redrawn from the database, so afterwards the list shows every holder, not just
    // the operator's picks.
    markEmployeesOf(*characteristic);
    if (!outcome.alreadyAssigned.empty()) {
        std::string names;
        for (int i = 0; i < employeeCodes_->count(); ++i) {
            const auto person = keyAt(employeeCodes_, i);
            if (person && std::find(outcome.alreadyAssigned.begin(), outcome.alreadyAssigned.end(),
                                    *person) != outcome.alreadyAssigned.end())
                names += "\n" + employees_->item(i)->text().toStdString();
        }
        // currentItem exists here because selectedCharacteristic found a valid current row.
        warn("La caratteristica \"" + characteristics_->currentItem()->text().toStdString() +
             "\" era già assegnata a questi dipendenti, che non sono stati modificati:" + names);
    }
}

void CharacteristicsWindow::removeFromEmployees() {
    db::Database* db = database();
    if (!db)
        return;
    const auto characteristic = selectedCharacteristic();
    const auto selected = selectedEmployees();
    if (!characteristic || selected.empty()) {
        warn("Selezionare una caratteristica e almeno un dipendente");
        return;
    }
    // The list marks both who holds the characteristic and whom the operator
    // chose: the question names exactly the employees that will change, and
    // only those change.
    std::vector<std::int64_t> persons;
    std::string names;
    try {
        // Only employees that are both marked and already holders are kept: marking A and B when B
        // and C hold the characteristic gives just B.
        const auto holders = mapping::employeesWith(*db, *characteristic);
        for (int i = 0; i < employeeCodes_->count(); ++i) {
            const auto person = keyAt(employeeCodes_, i);
            if (!person || std::find(selected.begin(), selected.end(), *person) == selected.end() ||
                std::find(holders.begin(), holders.end(), *person) == holders.end())
                continue;
            persons.push_back(*person);
            names += "\n- " + employees_->item(i)->text().trimmed().toStdString();
        }
    } catch (const std::exception& e) {
        warn(std::string("Dipendenti della caratteristica non letti: ") + e.what());
        return;
    }
    // The caption is shown trimmed in every message below.
    const std::string caption = characteristics_->currentItem()->text().trimmed().toStdString();
    if (persons.empty()) {
        warn("Nessuno dei dipendenti selezionati ha la caratteristica \"" + caption + "\"");
        return;
    }
    // Nothing is removed unless the operator answers Yes to the list of names.
    if (window_->port().showMessageOver(
            this, "Togliere la caratteristica \"" + caption + "\" a questi dipendenti?" + names,
            kWarningTitle, engine::MessageIcon::Exclamation,
            engine::MessageButtons::YesNo) != engine::MessageAnswer::Yes)
        return;
    try {
        mapping::removeCharacteristic(*db, *characteristic, persons);
    } catch (const std::exception& e) {
        warn(std::string("Caratteristica non tolta: ") + e.what());
        return;
    }
    // Redrawing the marks from the database drops the removed employees from the selection.
    markEmployeesOf(*characteristic);
}

void CharacteristicsWindow::storeReplacement() {
    db::Database* db = database();
    if (!db)
        return;
    // The variable is checked first, so with nothing selected at all the operator is asked for a
    // variable.
    const auto variable = selectedVariable();
    if (!variable) {
        warn("Selezionare una variabile");
        return;
    }
    const auto layout = selectedLayout();
    const auto characteristic = selectedCharacteristic();
    if (!layout || !characteristic) {
        warn("Selezionare un tracciato e una caratteristica");
        return;
    }
    try {
        // The code is passed as typed; the mapping layer decides what it accepts, and its error
        // text is shown as is.
        mapping::storeReplacementCode(*db, *layout, *characteristic, *variable,
                                      replacementCode_->text().toStdString());
    } catch (const std::exception& e) {
        warn(e.what());
        return;
    }
    // Reloading shows the stored code in the replacements column and keeps the operator's row.
    loadVariables();
}

void CharacteristicsWindow::deleteReplacement() {
    db::Database* db = database();
    if (!db)
        return;
    const auto variable = selectedVariable();
    const auto layout = selectedLayout();
    const auto characteristic = selectedCharacteristic();
    if (!variable || !layout || !characteristic) {
        warn("Selezionare un tracciato, una caratteristica e una variabile");
        return;
    }
    // The question comes only after all three selections are known to exist.
    if (!confirmDeletion())
        return;
    try {
        mapping::deleteReplacementCode(*db, *layout, *characteristic, *variable);
    } catch (const std::exception& e) {
        warn(e.what());
        return;
    }
    loadVariables();
}

} // namespace quilvarte::gui
