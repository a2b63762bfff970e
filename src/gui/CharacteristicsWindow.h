#pragma once
// frmConfigurazione: the employees' characteristics and their replacement codes.
// The operator creates characteristics, gives them to employees and, for one
// layout, gives a variable a replacement payroll code for the employees of a
// characteristic. It works on the main window's open database and shares its
// layout in force; every change is stored at once and the lists show it.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QListWidget;
class QLineEdit;

namespace quilvarte::db {
class Database;
}

namespace quilvarte::gui {

class MainWindow;

class CharacteristicsWindow : public QWidget {
    Q_OBJECT
public:
    /// A window of its own above `window`; closing `window` ends the program.
    explicit CharacteristicsWindow(MainWindow* window);

    /// Fills every list from the database, for the layout in force.
    void load();

private:
    db::Database* database() const;
    void warn(const std::string& text);
    bool confirmDeletion();

    void loadEmployees();
    void loadCharacteristics();
    void loadLayouts();
    void loadVariables();
    void markEmployeesOf(std::int32_t characteristic);

    void chooseLayout(int row);
    void chooseCharacteristic(int row);
    void chooseEmployee(int row);
    void insertCharacteristic();
    void assignToEmployees();
    void removeFromEmployees();
    void storeReplacement();
    void deleteReplacement();

    std::optional<std::int32_t> selectedLayout() const;
    std::optional<std::int32_t> selectedCharacteristic() const;
    std::optional<std::int32_t> selectedVariable() const;
    std::vector<std::int64_t> selectedEmployees() const;

    MainWindow* window_;
    QListWidget* layouts_;
    QListWidget* layoutCodes_;
    QListWidget* characteristics_;
    QListWidget* characteristicCodes_;
    QListWidget* employees_;
    QListWidget* employeeCodes_;
    QListWidget* variables_;
    QListWidget* variableCodes_;
    QListWidget* replacements_;
    QLineEdit* characteristicId_;
    QLineEdit* characteristicDescription_;
    QLineEdit* replacementCode_;
    bool loaded_ = false;
};

} // namespace quilvarte::gui
