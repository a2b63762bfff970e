#pragma once
// The "&Codici" tab: the controls of the code editor, laid out and named as the
// editor knows them, and the editor that gives them their behaviour: the code
// list, the detail area that stores every edit at once, the layouts, the bulk
// operations on codes and the characteristics window.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

#include "CharacteristicsWindow.h"
#include "mapping/CodeOperations.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace quilvarte::db {
class Database;
}

namespace quilvarte::gui {

class MainWindow;

/// Builds the page of the "&Codici" tab with every editor control as a named child.
QWidget* buildCodesTab(QWidget* parent);

/// The code editor over the controls of the "&Codici" tab and the "Azzera TUTTI i
/// Codici" menu item of `window`. Every edit is written to the attendance database
/// when it is made; refusals are told to the operator through the window's port.
class CodeEditor : public QObject {
    Q_OBJECT
public:
    /// Opens the characteristics window (the menu entry, or a double-click on its label).
    void openCharacteristics();
    explicit CodeEditor(MainWindow* window);
    ~CodeEditor() override;

    /// The window's load: the layouts, and the base list when there are none.
    void load();

    /// The characteristics window, once opened (double-click on "Ricerca per codice").
    CharacteristicsWindow* characteristicsWindow() const { return characteristics_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Database* database() const;
    std::int64_t customer() const;
    void report(const std::string& text, bool failure);

    void loadLayouts();
    void offerLayoutsAsPrograms();
    void showList(const std::vector<std::string>& lines);
    void loadBaseList();
    void loadLayoutList();
    void showVariable(int row);
    void showFields(const mapping::VariableCodesEdit& codes);
    mapping::VariableCodesEdit fieldsEdit() const;
    void saveVariable();
    void refreshListTexts();
    void search(const QString& text);
    void move(int step);
    void chooseLayout(int row);
    std::optional<std::int32_t> selectedLayout() const;
    void newLayout();
    void deleteLayout();
    void unlock();
    void alignFromBase();
    void exportTxt();
    void importTxt();
    void exportCsv();
    void clearAllCodes();
    void refreshCodes();

    MainWindow* window_;
    QListWidget* list_;
    QListWidget* layouts_;
    QListWidget* layoutCodes_;
    QLineEdit* variable_;
    QLineEdit* description_;
    QLineEdit* code1_;
    QLineEdit* code2_;
    QLineEdit* code3_;
    QLineEdit* code4_;
    QLineEdit* code5_;
    QLineEdit* workersCode_;
    QComboBox* dailyMode_;
    QComboBox* totalsMode_;
    QLineEdit* layoutId_;
    QLineEdit* layoutDescription_;
    QLineEdit* search_;

    bool onlyActive_ = false;
    bool showingLayout_ = false;
    bool saving_ = false;
    /// What the database holds for the variable shown: a refused edit goes back to it.
    std::optional<mapping::VariableCodesEdit> stored_;
    /// Layout names the editor added to the payroll-program box.
    QStringList offeredPrograms_;
    QPointer<CharacteristicsWindow> characteristics_;
};

} // namespace quilvarte::gui
