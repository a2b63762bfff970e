#include "StartupRun.h"

#include <QThread>

namespace quilvarte::gui {
namespace {

// Thrown from the copy's progress report when the window closes: no error, and on
// purpose no std::exception, so that start-up's handlers let it pass. The copy
// unwinds as after a failure: its transaction rolls back, its reader is stopped.
struct StartupStopped {};

} // namespace

StartupRun::StartupRun(std::filesystem::path home, std::string edition, bool takeOver,
                       QObject* parent)
    : QObject(parent), home_(std::move(home)), edition_(std::move(edition)), takeOver_(takeOver) {}

StartupRun::~StartupRun() {
    if (thread_) {
        stop();
        thread_->wait();
        delete thread_;
    }
}

void StartupRun::start() {
    if (thread_)
        return;
    thread_ = QThread::create([this] {
        // Each report is one queued call: a table, or a few thousand rows, at a
        // time, a thousand calls for the largest archives measured.
        const shell::CopyProgressReport report = [this](const shell::CopyProgress& p) {
            if (stopRequested_)
                throw StartupStopped{};
            emit copyProgress(
                QString::fromUtf8(p.table.data(), static_cast<qsizetype>(p.table.size())),
                p.tableNumber, p.tables, p.rows);
        };
        try {
            if (takeOver_)
                shell::syncArchiveNow(home_, true, shell::kInstallationWait, report);
            result_ = shell::runStartup(home_, edition_, shell::kInstallationWait, report);
        } catch (const StartupStopped&) {
            result_ = {};
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    });
    // Posted from the worker after its last report: every report has reached the
    // window before this does.
    connect(thread_, &QThread::finished, this, &StartupRun::finished, Qt::QueuedConnection);
    thread_->start();
}

void StartupRun::stop() {
    stopRequested_ = true;
}

} // namespace quilvarte::gui
