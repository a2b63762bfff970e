#pragma once
// A conversion on a thread of its own, so that the window keeps repainting and
// answering while it runs. The engine speaks to the window only through its port;
// the worker's port carries each call over to the window's thread: a question
// (the file dialog, a message box) waits there for the operator's answer, while
// the labels, the progress and the warnings travel on as they come, the labels and
// the progress coalesced to their latest values.
//
// While a run is on, the session (its database connection above all) belongs to
// the worker: the window keeps its hands off it until finished() arrives.

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/ConversionDriver.h"

class QThread;

namespace quilvarte::gui {

class WindowInterface;

/// What a finished run hands back to the window.
struct RunResult {
    std::optional<engine::ConversionOutcome>
        outcome;            // nothing when stopped or failed outside a run
    bool cancelled = false; // the operator pressed "Annulla"
    std::string failure;    // an error outside the runs (the work table could not be emptied)
};

class ConversionRun : public QObject {
    Q_OBJECT
public:
    ConversionRun(shell::Session& session, WindowInterface& window,
                  engine::ConversionRequest request, QObject* parent = nullptr);
    /// Stops a run still on and waits for its thread.
    ~ConversionRun() override;

    void start();
    /// "Annulla": the run stops at its next refresh point, or at once when it waits
    /// for an answer.
    void cancel();
    bool isRunning() const;
    /// Valid once finished() has been emitted.
    const RunResult& result() const { return result_; }

signals:
    void finished();

private:
    class ThreadPort;

    shell::Session& session_;
    engine::ConversionRequest request_;
    std::unique_ptr<ThreadPort> port_;
    QThread* thread_ = nullptr;
    RunResult result_;
};

} // namespace quilvarte::gui
