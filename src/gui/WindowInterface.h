#pragma once
// The window's side of the engine's user-interface port: the Open dialog, the
// message boxes, the status labels and the progress bar of the conversion tab, the
// output display and the refresh points. It is used on the window's thread only: a
// conversion on its worker thread reaches it through ConversionRun. Its questions go
// to the operator through the Dialogs it is given.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Dialogs.h"
#include "engine/UserInterface.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace quilvarte::gui {

class WindowInterface : public engine::UserInterface {
public:
    /// The port of `window`, whose questions `dialogs` put to the operator.
    WindowInterface(QWidget* window, std::unique_ptr<Dialogs> dialogs);

    /// The controls the port writes to.
    void bindLabel(engine::Label label, QLabel* control);
    void bindOutputDisplay(QPlainTextEdit* text, QTabWidget* tabs, int tabIndex);
    void bindProgress(QProgressBar* bar);

    std::optional<std::string> chooseFile(const engine::FileRequest& request) override;
    engine::MessageAnswer showMessage(std::string_view text, std::string_view title,
                                      engine::MessageIcon icon,
                                      engine::MessageButtons buttons) override;
    void setLabel(engine::Label label, std::string_view text) override;
    void setLabelVisible(engine::Label label, bool visible) override;
    void showOutput(std::string_view text) override;
    void warn(engine::WarningKind kind, std::string_view text) override;
    void progress(engine::Stage stage, std::int64_t done, std::int64_t total) override;
    void processEvents() override;

    /// A message box over another window than the main one (the characteristics
    /// window), so that the box does not bring the main window forward.
    engine::MessageAnswer showMessageOver(QWidget* over, std::string_view text,
                                          std::string_view title, engine::MessageIcon icon,
                                          engine::MessageButtons buttons);

    /// An input box; `hidden` hides the typing (passwords). A null text when cancelled.
    QString askText(const QString& prompt, const QString& title, bool hidden);

    /// The check that stops the next conversion, if its dialogs give one.
    StopCheck stopCheckForRun() { return dialogs_->stopCheckForRun(); }

    /// The warnings of one kind since the last call.
    QStringList takeWarnings(engine::WarningKind kind);

private:
    QPointer<QWidget> window_;
    std::unique_ptr<Dialogs> dialogs_;
    std::map<engine::Label, QPointer<QLabel>> labels_;
    QPointer<QPlainTextEdit> outputText_;
    QPointer<QTabWidget> outputTabs_;
    int outputTab_ = 0;
    QPointer<QProgressBar> progress_;

    QStringList rejectedLines_;
    QStringList conversionWarnings_;
    QElapsedTimer sinceRefresh_;
};

} // namespace quilvarte::gui
