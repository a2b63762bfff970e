#pragma once
// Start-up on a thread of its own, so that the window is there at once whatever
// the archive: the copy of a changed Access archive into its companion, seconds
// for a large one, runs behind it and tells how far it is. The session does not
// exist until finished() hands it over, so nothing in the window can touch the
// database before the copy is over.

#include <QObject>
#include <QString>

#include <atomic>
#include <filesystem>
#include <string>

#include "shell/Startup.h"

class QThread;

namespace quilvarte::gui {

class StartupRun : public QObject {
    Q_OBJECT
public:
    /// With `takeOver`, the Access file's data is taken again into a new companion
    /// first: the operator's answer to a lost companion.
    StartupRun(std::filesystem::path home, std::string edition, bool takeOver,
               QObject* parent = nullptr);
    /// Stops a copy still on and waits for the thread: the companion stays as it was.
    ~StartupRun() override;

    void start();
    /// The window is closing: a copy stops at its next report, rolled back, its
    /// reading process stopped. What start-up would have shown is of no use now.
    void stop();
    bool stopRequested() const { return stopRequested_; }

    /// Valid once finished() has been emitted.
    shell::StartupResult& result() { return result_; }
    /// Why start-up could not run at all (a take-over that failed); empty otherwise.
    const std::string& failure() const { return failure_; }

signals:
    /// How far the copy of the Access archive is: the table being read (empty while
    /// the copy is being stored), its number among `tables`, the rows copied so far.
    void copyProgress(const QString& table, int tableNumber, int tables, qint64 rows);
    void finished();

private:
    std::filesystem::path home_;
    std::string edition_;
    bool takeOver_;
    QThread* thread_ = nullptr;
    std::atomic<bool> stopRequested_ = false;
    shell::StartupResult result_;
    std::string failure_;
};

} // namespace quilvarte::gui
