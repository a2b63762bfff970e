/*
 * A scripted UserInterface for tests. Every call is recorded into public fields that a test
 * inspects afterwards. chooseFile and showMessage take their replies from queues the test fills
 * beforehand; when a queue is empty they fall back to no file and Ok.
 */
#pragma once
// A user-interface port that records what the engine shows and answers from a script.

#include "engine/UserInterface.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace quilvarte::test {

class RecordingInterface : public engine::UserInterface {
public:
    struct Message {
        std::string text, title;
        engine::MessageIcon icon;
        engine::MessageButtons buttons;
    };

    // The request is recorded even when no reply is queued. Queued entries are optional, so a
    // script can also refuse a file explicitly.
    std::optional<std::string> chooseFile(const engine::FileRequest& request) override {
        fileRequests.push_back(request);
        if (nextFiles.empty())
            return std::nullopt;
        auto f = nextFiles.front();
        nextFiles.pop_front();
        return f;
    }
    engine::MessageAnswer showMessage(std::string_view text, std::string_view title,
                                      engine::MessageIcon icon,
                                      engine::MessageButtons buttons) override {
        // The views are copied into strings because their text may not outlive the call.
        messages.push_back({std::string(text), std::string(title), icon, buttons});
        if (nextAnswers.empty())
            return engine::MessageAnswer::Ok;
        auto a = nextAnswers.front();
        nextAnswers.pop_front();
        return a;
    }
    void setLabel(engine::Label label, std::string_view text) override {
        // labels keeps only the latest text for each label; labelsSet keeps every text in call
        // order.
        labels[label] = std::string(text);
        labelsSet.emplace_back(label, std::string(text));
    }
    void setLabelVisible(engine::Label label, bool visible) override {
        visibility[label] = visible;
    }
    void showOutput(std::string_view text) override { outputs.emplace_back(text); }
    // Only RejectedLine goes to warnings; any other kind goes to conversionWarnings.
    void warn(engine::WarningKind kind, std::string_view text) override {
        (kind == engine::WarningKind::RejectedLine ? warnings : conversionWarnings)
            .emplace_back(text);
    }
    // Counts the calls so tests can check that the engine yielded.
    void processEvents() override { ++refreshes; }

    std::deque<std::optional<std::string>> nextFiles;
    std::deque<engine::MessageAnswer> nextAnswers;
    std::vector<engine::FileRequest> fileRequests;
    std::vector<Message> messages;
    std::map<engine::Label, std::string> labels;
    std::vector<std::pair<engine::Label, std::string>> labelsSet; // every text, in order
    std::map<engine::Label, bool> visibility;
    std::vector<std::string> outputs;
    std::vector<std::string> warnings;           // rejected input lines
    std::vector<std::string> conversionWarnings; // what a writer could not put in the file
    int refreshes = 0;
};

} // namespace quilvarte::test
