#pragma once
// frmPaghe, the converter's window: the code editor's tab, the conversion tab with
// the company settings and the configuration notes, the SQL console and the menus.
// It runs the core's start-up and the conversion, each on a worker thread behind
// the window, and shows what they decide.

#include <QElapsedTimer>
#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <string>

#include "WindowInterface.h"
#include "engine/ConversionDriver.h"
#include "shell/Startup.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace quilvarte::gui {

class ConversionRun;
class StartupRun;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// The window, its questions answered by the operator.
    explicit MainWindow(QWidget* parent = nullptr);
    /// The window, its questions answered by `dialogs`.
    explicit MainWindow(std::unique_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Starts the start-up of the installation in `home` for `edition` on a thread
    /// of its own and returns: the window waits for it, showing how the copy of a
    /// changed Access archive goes, and startupFinished() tells when it is over.
    void load(const std::filesystem::path& home, const std::string& edition);
    /// True from load() until start-up is over.
    bool isStarting() const { return startup_ != nullptr; }
    /// Start-up ended the program (the version test, a missing database...): its
    /// message has been shown and the window closed for good.
    bool startupFailed() const { return startupFailed_; }
    /// Shows the window, normal when the archive carries a conversion marker,
    /// maximised otherwise.
    void present();

    /// The window's user-interface port.
    WindowInterface& port() { return port_; }
    /// The run's session; null before load and after a failed version test.
    shell::Session* session() { return session_.get(); }

    /// The layout in force, shared with the code editor (0: none).
    int layoutInForce() const { return layoutInForce_; }
    void setLayoutInForce(int layout) { layoutInForce_ = layout; }

    /// True while a conversion runs on its worker thread.
    bool isConverting() const { return run_ != nullptr; }

public slots:
    /// "Converte": starts the conversion for the selected payroll program. It runs
    /// on a thread of its own; conversionFinished() tells when it is over.
    void converte();
    /// "Annulla": stops the running conversion; the previous output stays.
    void cancelConversion();
    /// "Verifica": asks for the results file and lists what would not reach the
    /// payroll file, writing nothing.
    void verifica();

signals:
    void conversionFinished();
    /// Start-up is over: `ready` when the window is filled and waits for the
    /// operator; false when it ended (startupFailed()) or the window was closed.
    void startupFinished(bool ready);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startStartup(bool takeOver);
    void showCopyProgress(const QString& table, int tableNumber, int tables, qint64 rows);
    void startupEnded();
    /// Shows what start-up decided; false when it ends the program.
    bool showStartupResult(shell::StartupResult& result);
    void endStartup(bool ready);
    void buildMenus();
    void saveCompanySettings();
    QWidget* buildConversionTab();
    QGroupBox* buildSqlConsole();
    void showStartup(const shell::StartupView& view);
    void showStartupProblems(const std::vector<std::string>& problems);
    void showNotes(const QString& program);
    void fillCompanyFields(const shell::CompanySettings& company);
    shell::CompanySettings companyFromFields() const;
    void unlockWithPassword();
    void runSql();
    void reportWarnings();
    void keepWindowState();
    void fitToScreen(QSize wanted);
    void conversionEnded();
    void setConverting(bool converting);
    /// Keeps everything that reads or writes the session (the code editor, the
    /// console, the menus, the settings, "Converte") from the operator's hands.
    void holdSession(bool held);
    /// Hides the status of the last run; `note` takes the file name's place.
    void clearStatus(const QString& note = QString());
    /// "ProgrammaPaghe.txt" of the installation, and writing the choice to it.
    std::filesystem::path lastProgramPath() const;
    void rememberProgram();

    WindowInterface port_;
    std::unique_ptr<shell::Session> session_;
    bool loaded_ = false;
    std::filesystem::path home_;
    std::string edition_;
    std::unique_ptr<StartupRun> startup_;
    bool startupFailed_ = false;
    std::unique_ptr<ConversionRun> run_;
    bool maximised_ = true;
    int layoutInForce_ = 0;

    QTabWidget* tab1_ = nullptr;
    QComboBox* comboPaghe_ = nullptr;
    QString typed_;              // what was typed into comboPaghe_ to look a program up
    bool closeAfterRun_ = false; // the operator closed the window during a run
    QAction* sqlConsoleAction_ = nullptr;
    QTableWidget* sqlResult_ = nullptr;
    QElapsedTimer typedAt_;
    QLineEdit* codCliPaghe_ = nullptr;
    QLineEdit* filiale_ = nullptr;
    QLineEdit* cf_ = nullptr;
    QLineEdit* nomeFile_ = nullptr;
    QLineEdit* dataElab_ = nullptr;
    QLineEdit* periodoDal_ = nullptr;
    QLineEdit* periodoAl_ = nullptr;
    QLineEdit* dataspese_ = nullptr;
    QLineEdit* newSpesa_ = nullptr;
    QLineEdit* newTicket_ = nullptr;
    QCheckBox* centesimi_ = nullptr;
    QCheckBox* visualizza_ = nullptr;
    QPushButton* converteButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* verificaButton_ = nullptr;
    engine::ConversionRequest requestFromFields() const;
    QProgressBar* progressBar_ = nullptr;
    QWidget* settings_ = nullptr;
    QLabel* label6_ = nullptr;
    QLabel* image70_ = nullptr;
    QLabel* image80_ = nullptr;
    QLabel* noteHeading_ = nullptr;
    QLabel* notes_ = nullptr;
    QGroupBox* sqlConsole_ = nullptr;
    QPlainTextEdit* txtSql_ = nullptr;
};

} // namespace quilvarte::gui
