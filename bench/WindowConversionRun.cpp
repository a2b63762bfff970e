// One conversion along the window's path, without a display: the engine on the
// worker thread of ConversionRun, its port calls carried over to the window's
// thread, labels and progress bound to real controls. Timed as a whole process by
// conversion_bench.sh beside the command line's run of the same conversion.
// Usage: quilvarte_window_run HOME PROGRAM INPUT OUTPUT_FOLDER PROCESSING_DATE
// (QT_QPA_PLATFORM=offscreen when there is no display).

#include "ConversionRun.h"
#include "ScriptedDialogs.h"
#include "WindowInterface.h"
#include "shell/Installation.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    using namespace quilvarte;
    if (argc != 6) {
        std::cerr << "uso: quilvarte_window_run HOME PROGRAMMA FILE CARTELLA DATA\n";
        return 2;
    }
    QApplication app(argc, argv);
    auto start = shell::runStartup(argv[1], shell::builtEdition());
    if (start.mustEnd || !start.session->database) {
        std::cerr << "installazione non utilizzabile: " << start.endMessage << "\n";
        return 1;
    }
    QWidget window;
    QLabel labelMsg(&window), nrecord(&window);
    QProgressBar bar(&window);
    auto script = std::make_unique<gui::ScriptedDialogs>();
    script->setNextFileName(QString::fromLocal8Bit(argv[3]));
    // The window asks about the pre-flight findings: the operator goes on.
    for (int i = 0; i < 4; ++i)
        script->setNextAnswer(engine::MessageAnswer::Yes);
    gui::WindowInterface port(&window, std::move(script));
    port.bindLabel(engine::Label::labelMsg, &labelMsg);
    port.bindLabel(engine::Label::nrecord, &nrecord);
    port.bindProgress(&bar);

    engine::ConversionRequest request;
    request.program = argv[2];
    request.outputFolder = argv[4];
    request.processingDate = argv[5];
    request.preflight = engine::Preflight::Ask;
    gui::ConversionRun run(*start.session, port, request);
    QEventLoop loop;
    QObject::connect(&run, &gui::ConversionRun::finished, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();

    const auto& result = run.result();
    if (!result.outcome || result.outcome->status != engine::ConversionStatus::Completed) {
        std::cerr << "conversione non riuscita: "
                  << (result.outcome ? result.outcome->reason : result.failure) << "\n";
        return 1;
    }
    std::cout << "N.Record elaborati: " << nrecord.text().toStdString() << "\n";
    return 0;
}
