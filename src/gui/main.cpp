// quilvarte80: the converter's window. The installation folder is the executable's
// own, or the one given with --home; the edition is the executable's name.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <filesystem>
#include <iostream>

#include "MainWindow.h"
#include "shell/Installation.h"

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

    std::filesystem::path home = QCoreApplication::applicationDirPath().toStdString();
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size()) {
            home = args[++i].toStdString();
        } else {
            std::cerr << "Uso: " << argv[0] << " [--home CARTELLA]\n";
            return 2;
        }
    }

    quilvarte::gui::MainWindow window;
    if (!window.load(home, quilvarte::shell::editionOf(argv[0])))
        return 1;
    window.present();
    return QApplication::exec();
}
