#pragma once
// The window's side of the engine's user-interface port: the Open dialog, the
// message boxes, the status labels and the progress bar of the conversion tab, the
// output display and the refresh points. It is used on the window's thread only: a
// conversion on its worker thread reaches it through ConversionRun. A test gives
// the dialogs their next answers beforehand (setNextFileName, setNextAnswer,
// setNextText), so a whole conversion runs without a person and without a dialog
// on screen.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/UserInterface.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace quilvarte::gui {

/// A message as it was put to the operator.
struct ShownMessage {
    QString text;
    QString title;
    engine::MessageIcon icon;
    engine::MessageButtons buttons;
    QPointer<QWidget> over; // the window the box belongs to
};

class WindowInterface : public engine::UserInterface {
public:
    explicit WindowInterface(QWidget* window);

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

    // Test seams: the next dialogs answer these without being shown. A null QString
    // (or nothing) answers as the operator who cancels.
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
    std::optional<StopPoint> takeStopPoint() { return std::exchange(nextStop_, std::nullopt); }

    /// What the dialogs asked and said during this run of the window.
    const std::vector<engine::FileRequest>& fileRequests() const { return fileRequests_; }
    const std::vector<ShownMessage>& messages() const { return messages_; }

    /// The warnings of one kind since the last call.
    QStringList takeWarnings(engine::WarningKind kind);

    /// Qt's filter list for the dialog's "description|pattern|..." filter text.
    static QString qtFilter(std::string_view filter);

private:
    QPointer<QWidget> window_;
    std::map<engine::Label, QPointer<QLabel>> labels_;
    QPointer<QPlainTextEdit> outputText_;
    QPointer<QTabWidget> outputTabs_;
    int outputTab_ = 0;
    QPointer<QProgressBar> progress_;

    std::deque<QString> nextFiles_;
    std::deque<engine::MessageAnswer> nextAnswers_;
    std::deque<QString> nextTexts_;
    std::optional<StopPoint> nextStop_;
    std::vector<engine::FileRequest> fileRequests_;
    std::vector<ShownMessage> messages_;
    QStringList rejectedLines_;
    QStringList conversionWarnings_;
    QElapsedTimer sinceRefresh_;
};

} // namespace quilvarte::gui
