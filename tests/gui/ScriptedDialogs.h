#pragma once
// Dialogs answered by a script: a test gives the next answers beforehand
// (setNextFileName, setNextAnswer, setNextText), so that a whole conversion runs
// without a person and without a dialog on screen, and reads back what was asked
// and said. A dialog without a scripted answer is shown as the operator's own, so a
// test can also press its keys. ScriptedWindow is the main window answered so.

#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "Dialogs.h"
#include "MainWindow.h"

namespace quilvarte::gui {

/// A message as it was put to the operator.
struct ShownMessage {
    QString text;
    QString title;
    engine::MessageIcon icon;
    engine::MessageButtons buttons;
    QPointer<QWidget> over; // the window the box belongs to
};

class ScriptedDialogs : public Dialogs {
public:
    // The next dialogs answer these without being shown. A null QString (or
    // nothing) answers as the operator who cancels.
    void setNextFileName(const std::optional<QString>& fileName) {
        nextFiles_.push_back(fileName.value_or(QString()));
    }
    void setNextAnswer(engine::MessageAnswer answer) { nextAnswers_.push_back(answer); }
    void setNextText(const std::optional<QString>& text) {
        nextTexts_.push_back(text.value_or(QString()));
    }
    /// The operator presses "Annulla" as soon as the next conversion reports
    /// reaching `done` in `stage`.
    struct StopPoint {
        engine::Stage stage;
        std::int64_t done;
    };
    void setNextStop(StopPoint point) { nextStop_ = point; }

    /// What the dialogs asked and said so far.
    const std::vector<engine::FileRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<ShownMessage>& messages() const { return messages_; }

    std::optional<std::string> chooseFile(QWidget* over,
                                          const engine::FileRequest& request) override;
    engine::MessageAnswer showMessage(QWidget* over, const QString& text, const QString& title,
                                      engine::MessageIcon icon,
                                      engine::MessageButtons buttons) override;
    QString askText(QWidget* over, const QString& prompt, const QString& title,
                    bool hidden) override;
    StopCheck stopCheckForRun() override;

private:
    QtDialogs shown_;
    std::deque<QString> nextFiles_;
    std::deque<engine::MessageAnswer> nextAnswers_;
    std::deque<QString> nextTexts_;
    std::optional<StopPoint> nextStop_;
    std::vector<engine::FileRequest> fileRequests_;
    std::vector<ShownMessage> messages_;
};

/// The main window with its questions answered by a script.
class ScriptedWindow : public MainWindow {
public:
    ScriptedWindow() : ScriptedWindow(new ScriptedDialogs) {}
    ScriptedDialogs& script() { return script_; }

private:
    // The window owns its dialogs; the script is a view of them.
    explicit ScriptedWindow(ScriptedDialogs* script)
        : MainWindow(std::unique_ptr<Dialogs>(script)), script_(*script) {}

    ScriptedDialogs& script_;
};

} // namespace quilvarte::gui
