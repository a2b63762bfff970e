#include "ConversionRun.h"

#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "WindowInterface.h"

namespace quilvarte::gui {

// The port the engine holds on the worker thread. Everything it does to the window
// is posted to the window's thread with `context` as receiver, so that nothing is
// delivered once the run is gone.
class ConversionRun::ThreadPort : public engine::UserInterface {
public:
    ThreadPort(WindowInterface& window, QObject* context)
        : window_(window), context_(context), stopCheck_(window.stopCheckForRun()) {}

    std::optional<std::string> chooseFile(const engine::FileRequest& request) override {
        flush();
        return ask<std::optional<std::string>>(
            [&window = window_, request] { return window.chooseFile(request); });
    }

    engine::MessageAnswer showMessage(std::string_view text, std::string_view title,
                                      engine::MessageIcon icon,
                                      engine::MessageButtons buttons) override {
        flush();
        return ask<engine::MessageAnswer>(
            [&window = window_, text = std::string(text), title = std::string(title), icon,
             buttons] { return window.showMessage(text, title, icon, buttons); });
    }

    void setLabel(engine::Label label, std::string_view text) override {
        std::lock_guard lock(mutex_);
        pending_.texts[label] = std::string(text);
        postPending();
    }

    void setLabelVisible(engine::Label label, bool visible) override {
        std::lock_guard lock(mutex_);
        pending_.visibility[label] = visible;
        postPending();
    }

    void progress(engine::Stage stage, std::int64_t done, std::int64_t total) override {
        if (stopCheck_ && stopCheck_(stage, done))
            cancel();
        std::lock_guard lock(mutex_);
        pending_.progress = Progress{stage, done, total};
        postPending();
    }

    void showOutput(std::string_view text) override {
        flush();
        QMetaObject::invokeMethod(
            context_, [&window = window_, text = std::string(text)] { window.showOutput(text); },
            Qt::QueuedConnection);
    }

    void warn(engine::WarningKind kind, std::string_view text) override {
        flush();
        QMetaObject::invokeMethod(
            context_,
            [&window = window_, kind, text = std::string(text)] { window.warn(kind, text); },
            Qt::QueuedConnection);
    }

    // The window's thread is free to repaint: a refresh point only asks whether the
    // operator wants the run stopped.
    void processEvents() override {
        if (cancelled_)
            throw engine::ConversionCancelled{};
        std::lock_guard lock(mutex_);
        if (owed_)
            postPending();
    }

    /// Sends what is still held back, so that it reaches the window before
    /// whatever is posted next (a question, a warning, the end of the run).
    void flush() {
        std::lock_guard lock(mutex_);
        if (owed_)
            postPending(true);
    }

    void cancel() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
        }
        answered_.notify_all();
    }

private:
    struct Progress {
        engine::Stage stage;
        std::int64_t done, total;
    };
    struct Pending {
        std::map<engine::Label, std::string> texts;
        std::map<engine::Label, bool> visibility;
        std::optional<Progress> progress;
    };

    // The labels and the progress reach the window at most this often: the engine
    // sets them line by line, and a delivery per line kept both threads busy
    // with nothing but that.
    static constexpr std::chrono::milliseconds kDeliveryInterval{40};

    // Called with mutex_ held. One delivery is on its way at a time; it takes
    // whatever has piled up by the time it runs. Within the interval of the last
    // one, the values wait for the next call, refresh point or flush.
    void postPending(bool now = false) {
        if (posted_)
            return;
        const auto time = std::chrono::steady_clock::now();
        if (!now && time - lastPost_ < kDeliveryInterval) {
            owed_ = true;
            return;
        }
        posted_ = true;
        owed_ = false;
        lastPost_ = time;
        QMetaObject::invokeMethod(
            context_, [this] { applyPending(); }, Qt::QueuedConnection);
    }

    void applyPending() {
        Pending pending;
        {
            std::lock_guard lock(mutex_);
            pending = std::move(pending_);
            pending_ = {};
            posted_ = false;
        }
        for (const auto& [label, text] : pending.texts)
            window_.setLabel(label, text);
        for (const auto& [label, visible] : pending.visibility)
            window_.setLabelVisible(label, visible);
        if (pending.progress)
            window_.progress(pending.progress->stage, pending.progress->done,
                             pending.progress->total);
    }

    // Puts a question on the window's thread and waits for the answer; "Annulla"
    // (or the window going away) ends the wait as a stop.
    template <typename T, typename Question> T ask(Question question) {
        struct Answer {
            std::optional<T> value;
        };
        auto answer = std::make_shared<Answer>();
        // A run cancelled asks nothing more: not now, nor when the question, already
        // on its way to the window, would come after "Conversione annullata".
        if (cancelled_)
            throw engine::ConversionCancelled{};
        QMetaObject::invokeMethod(
            context_,
            [this, answer, question] {
                if (cancelled_)
                    return;
                T value = question();
                {
                    std::lock_guard lock(mutex_);
                    answer->value = std::move(value);
                }
                answered_.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(mutex_);
        answered_.wait(lock, [&] { return answer->value.has_value() || cancelled_; });
        if (!answer->value)
            throw engine::ConversionCancelled{};
        return std::move(*answer->value);
    }

    WindowInterface& window_;
    QObject* context_;
    const StopCheck stopCheck_;

    std::mutex mutex_;
    std::condition_variable answered_;
    std::atomic<bool> cancelled_ = false;
    Pending pending_;
    bool posted_ = false;
    bool owed_ = false; // values held back by the interval
    std::chrono::steady_clock::time_point lastPost_{};
};

ConversionRun::ConversionRun(shell::Session& session, WindowInterface& window,
                             engine::ConversionRequest request, QObject* parent)
    : QObject(parent), session_(session), request_(std::move(request)),
      port_(std::make_unique<ThreadPort>(window, this)) {}

ConversionRun::~ConversionRun() {
    if (thread_) {
        port_->cancel();
        thread_->wait();
        delete thread_;
    }
}

void ConversionRun::start() {
    if (thread_)
        return;
    thread_ = QThread::create([this] {
        try {
            result_.outcome = engine::Converte(session_, *port_, request_);
        } catch (const engine::ConversionCancelled&) {
            result_.cancelled = true;
        } catch (const std::exception& e) {
            result_.failure = e.what();
        }
        port_->flush();
    });
    // Posted from the worker after its last call to the port: every label, warning
    // and answer of the run has reached the window before this does.
    connect(thread_, &QThread::finished, this, &ConversionRun::finished, Qt::QueuedConnection);
    thread_->start();
}

void ConversionRun::cancel() {
    port_->cancel();
}

bool ConversionRun::isRunning() const {
    return thread_ && thread_->isRunning();
}

} // namespace quilvarte::gui
