// How soon the window is there, and how freely it turns, while start-up copies an
// Access archive behind it; beside it, how long start-up keeps a caller waiting
// when it runs where the window would (what the window waited before it appeared).
// Usage: quilvarte_window_startup HOME (an installation whose ZELTO.MDB is an
// Access file, e.g. one grown by quilvarte_access_copy_run; QT_QPA_PLATFORM=offscreen
// when there is no display). Its companion is copied again: first whole, with the
// companion and its note removed (the office's mapping there is lost), then after
// the archive is written again with the same bytes.

#include "MainWindow.h"
#include "shell/AttendanceArchive.h"
#include "shell/Installation.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "text/TextFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace quilvarte;

void forgetCompanion(const fs::path& archive) {
    for (const fs::path& file :
         {shell::companionPath(archive), shell::companionMarkerPath(archive)})
        fs::remove(file);
}

void touch(const fs::path& archive) {
    fs::last_write_time(archive, fs::last_write_time(archive) + std::chrono::seconds(2));
}

void measure(const char* what, const fs::path& home, const std::function<void()>& prepare) {
    prepare();
    QElapsedTimer clock;
    clock.start();
    shell::StartupResult plain = shell::runStartup(home, shell::builtEdition());
    const qint64 plainMs = clock.elapsed();
    if (plain.mustEnd) {
        std::cerr << "avvio non riuscito: " << plain.endMessage << "\n";
        std::exit(1);
    }
    plain.session.reset();

    prepare();
    gui::MainWindow window;
    clock.restart();
    window.present();
    window.load(home, shell::builtEdition());
    const qint64 shownMs = clock.elapsed();
    // The longest the event loop went without turning while start-up ran behind
    // the window, and when it last turned before start-up handed the session over.
    qint64 longestGapMs = 0;
    qint64 lastTurnMs = shownMs;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 gap = sinceTurn.restart();
        if (!window.isStarting())
            return;
        longestGapMs = std::max(longestGapMs, gap);
        lastTurnMs = clock.elapsed();
    });
    turns.start(5); // a timer of 0 would take a core from the copy
    QEventLoop loop;
    bool ready = false;
    QObject::connect(&window, &gui::MainWindow::startupFinished, [&](bool r) {
        turns.stop();
        ready = r;
        loop.quit();
    });
    loop.exec();
    const qint64 startedMs = clock.elapsed();
    if (!ready) {
        std::cerr << "avvio della finestra non riuscito\n";
        std::exit(1);
    }
    std::cout << what << ":\n"
              << "  avvio sul filo della finestra (prima): " << plainMs << " ms\n"
              << "  finestra presente dopo:                " << shownMs << " ms\n"
              << "  avvio finito, finestra riempita dopo:  " << startedMs << " ms\n"
              << "  pausa più lunga del ciclo degli eventi durante l'avvio: " << longestGapMs
              << " ms\n"
              << "  riempimento della finestra a fine avvio: " << startedMs - lastTurnMs << " ms\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "uso: quilvarte_window_startup HOME\n";
        return 2;
    }
    QApplication app(argc, argv);
    const fs::path home = argv[1];
    const shell::Folders folders =
        shell::readConfiguration(home / std::string(shell::kConfigurationFile), home);
    const fs::path archive = text::joinFolder(folders.databases, shell::kAttendanceDatabase);
    if (!shell::archiveStatus(archive).access) {
        std::cerr << archive.string() << " non è un archivio Access\n";
        return 2;
    }
    std::cout << "Archivio: " << archive.string() << " (" << fs::file_size(archive) / 1024
              << " KiB)\n";
    measure("prima copia", home, [&] { forgetCompanion(archive); });
    measure("archivio riscritto uguale", home, [&] { touch(archive); });
    return 0;
}
