/*
 * Answers dialog calls from queues that a test fills in beforehand, taking the front answer of
 * each queue in order. When a queue is empty, the call goes to the real Qt dialogs instead. File
 * requests and messages are recorded first, so they are logged whichever way they are answered. A
 * stop point is handed out once, to the next run.
 */
#include "ScriptedDialogs.h"

#include <utility>

namespace quilvarte::gui {

std::optional<std::string> ScriptedDialogs::chooseFile(QWidget* over,
                                                       const engine::FileRequest& request) {
    fileRequests_.push_back(request);
    if (nextFiles_.empty())
        return shown_.chooseFile(over, request);
    const QString answer = nextFiles_.front();
    nextFiles_.pop_front();
    // An empty string stands for a cancel, so setNextFileName(std::nullopt) returns nullopt here.
    if (answer.isEmpty())
        return std::nullopt;
    return answer.toStdString();
}

engine::MessageAnswer ScriptedDialogs::showMessage(QWidget* over, const QString& text,
                                                   const QString& title, engine::MessageIcon icon,
                                                   engine::MessageButtons buttons) {
    messages_.push_back({text, title, icon, buttons, over});
    if (nextAnswers_.empty())
        return shown_.showMessage(over, text, title, icon, buttons);
    const auto answer = nextAnswers_.front();
    nextAnswers_.pop_front();
    return answer;
}

QString ScriptedDialogs::askText(QWidget* over, const QString& prompt, const QString& title,
                                 bool hidden) {
    if (nextTexts_.empty())
        return shown_.askText(over, prompt, title, hidden);
    const QString answer = nextTexts_.front();
    nextTexts_.pop_front();
    return answer;
}

StopCheck ScriptedDialogs::stopCheckForRun() {
    // Taking and clearing the stop point means it applies to one run only; later runs get an empty
    // check.
    const auto point = std::exchange(nextStop_, std::nullopt);
    if (!point)
        return {};
    // A copy of the point: the check runs on the conversion's thread.
    return [point = *point](engine::Stage stage, std::int64_t done) {
        // With point {S, 100}, a report of 120 in S stops the run, but 120 in another stage does
        // not.
        return stage == point.stage && done >= point.done;
    };
}

} // namespace quilvarte::gui
