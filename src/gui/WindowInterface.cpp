/*
 * Carries the conversion engine's calls to the window. Labels, the output text, the progress bar
 * and the output tab are bound to widgets once, and each later call looks its widget up and does
 * nothing for one never bound. Questions and messages go through the Dialogs object given at
 * construction, over the main window unless showMessageOver names another widget. Warnings are
 * only collected here, in two lists by kind, until the window takes them, and engine text arrives
 * as UTF-8 views converted at each call.
 */
#include "WindowInterface.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>

#include <algorithm>

namespace quilvarte::gui {
namespace {

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The refresh points come at every record; repainting at every one of them would
// cost more than the conversion, so the window breathes at most this often.
constexpr qint64 kRefreshIntervalMs = 25;

} // namespace

WindowInterface::WindowInterface(QWidget* window, std::unique_ptr<Dialogs> dialogs)
    : window_(window), dialogs_(std::move(dialogs)) {}

// Binding a label again replaces its control; binding it to null makes setLabel and
// setLabelVisible skip it.
void WindowInterface::bindLabel(engine::Label label, QLabel* control) {
    labels_[label] = control;
}

void WindowInterface::bindOutputDisplay(QPlainTextEdit* text, QTabWidget* tabs, int tabIndex) {
    outputText_ = text;
    outputTabs_ = tabs;
    outputTab_ = tabIndex;
}

void WindowInterface::bindProgress(QProgressBar* bar) {
    progress_ = bar;
}

std::optional<std::string> WindowInterface::chooseFile(const engine::FileRequest& request) {
    return dialogs_->chooseFile(window_, request);
}

// The engine's messages open over the main window; other widgets use showMessageOver directly.
engine::MessageAnswer WindowInterface::showMessage(std::string_view text, std::string_view title,
                                                   engine::MessageIcon icon,
                                                   engine::MessageButtons buttons) {
    return showMessageOver(window_, text, title, icon, buttons);
}

engine::MessageAnswer WindowInterface::showMessageOver(QWidget* over, std::string_view text,
                                                       std::string_view title,
                                                       engine::MessageIcon icon,
                                                       engine::MessageButtons buttons) {
    return dialogs_->showMessage(over, fromUtf8(text), fromUtf8(title), icon, buttons);
}

QString WindowInterface::askText(const QString& prompt, const QString& title, bool hidden) {
    return dialogs_->askText(window_, prompt, title, hidden);
}

void WindowInterface::setLabel(engine::Label label, std::string_view text) {
    if (auto it = labels_.find(label); it != labels_.end() && it->second)
        it->second->setText(fromUtf8(text));
}

void WindowInterface::setLabelVisible(engine::Label label, bool visible) {
    if (auto it = labels_.find(label); it != labels_.end() && it->second)
        it->second->setVisible(visible);
}

void WindowInterface::showOutput(std::string_view text) {
    if (!outputText_)
        return;
    // The file just written, from its start: an earlier run's text goes.
    outputText_->setPlainText(fromUtf8(text));
    outputText_->moveCursor(QTextCursor::Start);
    if (outputTabs_)
        outputTabs_->setCurrentIndex(outputTab_);
}

// Rejected lines go to one list, every other kind to the conversion warnings.
void WindowInterface::warn(engine::WarningKind kind, std::string_view text) {
    (kind == engine::WarningKind::RejectedLine ? rejectedLines_ : conversionWarnings_)
        << fromUtf8(text);
}

// Swapping with an empty list hands over what was gathered and leaves that kind empty, so a second
// call returns nothing until new warnings arrive.
QStringList WindowInterface::takeWarnings(engine::WarningKind kind) {
    QStringList taken;
    taken.swap(kind == engine::WarningKind::RejectedLine ? rejectedLines_ : conversionWarnings_);
    return taken;
}

void WindowInterface::progress(engine::Stage stage, std::int64_t done, std::int64_t total) {
    if (!progress_)
        return;
    // The import stage counts bytes; for example 250,000 of 1,000,000 bytes gives 250 on a 0–1000
    // range, computed in 64 bits before the narrowing, and an unknown total of zero shows 0.
    if (stage == engine::Stage::Import) {
        // Bytes may pass what an int holds: the bar counts thousandths of the file.
        progress_->setRange(0, 1000);
        progress_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        progress_->setFormat(QStringLiteral("Lettura del file: %p%"));
    } else {
        // A total of zero still gives a range of 0–1, so the bar does not turn into Qt's busy
        // indicator.
        progress_->setRange(0, static_cast<int>(std::max<std::int64_t>(total, 1)));
        progress_->setValue(static_cast<int>(done));
        progress_->setFormat(stage == engine::Stage::Check
                                 ? QStringLiteral("Verifica: dipendente %v di %m")
                                 : QStringLiteral("Dipendente %v di %m"));
    }
}

// The first call runs at once, since the timer starts invalid; the timer restarts after the events
// are handled, so the 25 milliseconds count from the end of the last refresh.
void WindowInterface::processEvents() {
    if (sinceRefresh_.isValid() && sinceRefresh_.elapsed() < kRefreshIntervalMs)
        return;
    QApplication::processEvents();
    sinceRefresh_.start();
}

} // namespace quilvarte::gui
