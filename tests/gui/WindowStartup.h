#pragma once
// Start-up of the window as the tests wait for it: it runs on a thread of its own
// and says when it is over.

#include <QSignalSpy>

#include <filesystem>
#include <string>

#include "MainWindow.h"

namespace quilvarte::test {

/// Starts the window on the installation in `home` and waits for its start-up;
/// true when the window is filled and ready, false when start-up ended it.
inline bool startUp(gui::MainWindow& w, const std::filesystem::path& home,
                    const std::string& edition) {
    QSignalSpy finished(&w, &gui::MainWindow::startupFinished);
    w.load(home, edition);
    if (finished.isEmpty() && !finished.wait(30000))
        return false;
    return finished.front().at(0).toBool();
}

} // namespace quilvarte::test
