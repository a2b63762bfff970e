// quilvarte80: the converter's window. The installation folder is the one given
// with --home, else the executable's own, else (installed with the system's
// programs) the user's; the edition is the executable's name.

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "MainWindow.h"
#include "shell/Installation.h"
#include "shell/InstallationFolder.h"

namespace {

constexpr const char* kHomeHelp =
    "La cartella dell'installazione. Altrimenti quella dell'eseguibile, o, per un eseguibile "
    "installato nel sistema, $XDG_DATA_HOME/quilvarte (~/.local/share/quilvarte).";

// --version and --help are answered before the window's application starts: they
// need no display, and speak Italian like the window.
std::optional<int> answerWithoutWindow(int argc, char** argv, const std::string& edition) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version" || arg == "-v") {
            std::cout << "Quilvarte " QUILVARTE_VERSION " edizione " << edition << "\n";
            return 0;
        }
        if (arg == "--help" || arg == "-h" || arg == "--help-all") {
            std::cout << "Uso: " << argv[0]
                      << " [--home CARTELLA]\n\nLa finestra del convertitore dai risultati di "
                         "Zelto ai programmi paghe.\n\nOpzioni:\n  --home CARTELLA  "
                      << kHomeHelp
                      << "\n  -h, --help       Mostra questo aiuto.\n"
                         "  -v, --version    Mostra la versione e l'edizione.\n";
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    const std::string edition = quilvarte::shell::editionOf(argv[0]);
    if (const auto answered = answerWithoutWindow(argc, argv, edition))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilvarte"));

    // The window speaks Italian whatever the system's language: so do Qt's own
    // dialogs and buttons (the file dialog, "Sì", "Annulla"), from Debian's
    // qt6-translations-l10n. Without the file they stay in English.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    QCommandLineParser parser;
    const QCommandLineOption homeOption(QStringLiteral("home"), QString::fromUtf8(kHomeHelp),
                                        QStringLiteral("CARTELLA"));
    parser.addOption(homeOption);
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        std::cerr << "Uso: " << argv[0] << " [--home CARTELLA]\n";
        return 2;
    }

    std::optional<std::filesystem::path> given;
    if (parser.isSet(homeOption))
        given = parser.value(homeOption).toStdString();
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    const char* userHome = std::getenv("HOME");
    const auto chosen = quilvarte::shell::windowInstallationFolder(
        QCoreApplication::applicationDirPath().toStdString(), given, xdgDataHome ? xdgDataHome : "",
        userHome ? userHome : "");
    if (chosen.folder.empty()) {
        // Said twice: a window started from the menu has no terminal.
        std::cerr << chosen.problem << "\n";
        QMessageBox::critical(nullptr, QStringLiteral("Quilvarte"),
                              QString::fromStdString(chosen.problem));
        return 1;
    }
    const std::filesystem::path home = chosen.folder;

    // The window comes at once; start-up (the copy of a changed Access archive
    // above all) runs behind it.
    quilvarte::gui::MainWindow window;
    window.present();
    window.load(home, edition);
    const int code = QApplication::exec();
    return window.startupFailed() ? 1 : code;
}
