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

#include "MainWindow.h"
#include "shell/Installation.h"
#include "shell/InstallationFolder.h"

int main(int argc, char** argv) {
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

    const std::string edition = quilvarte::shell::editionOf(argv[0]);
    QApplication::setApplicationVersion(
        QStringLiteral(QUILVARTE_VERSION " edizione %1").arg(QString::fromStdString(edition)));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("La finestra del convertitore dai risultati di Zelto ai programmi paghe."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOption(
        QStringLiteral("home"),
        QStringLiteral("La cartella dell'installazione. Altrimenti quella dell'eseguibile, o, "
                       "per un eseguibile installato nel sistema, $XDG_DATA_HOME/quilvarte "
                       "(~/.local/share/quilvarte)."),
        QStringLiteral("CARTELLA"));
    parser.addOption(homeOption);
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        std::cerr << "Uso: " << argv[0] << " [--home CARTELLA]\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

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

    quilvarte::gui::MainWindow window;
    if (!window.load(home, edition))
        return 1;
    window.present();
    return QApplication::exec();
}
