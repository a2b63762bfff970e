// The configuration notes: which key a program name selects, the notes' lines and
// the captions of the editor's code fields.

#include <QTest>

#include "ConfigurationNotes.h"

using quilvarte::gui::notesFor;

namespace {

// Converts each std::string to a QString as UTF-8, so QCOMPARE on the resulting QStringList
// reports a mismatch line by line; the fromUtf8 rows with "Venerdì" compare equal only because
// both sides decode the same way.
QStringList qt(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& l : lines)
        out << QString::fromStdString(l);
    return out;
}

} // namespace

// Started with QTEST_APPLESS_MAIN, so no QApplication exists; every test calls only notesFor and
// noteKeys and never creates a widget.
class ConfigurationNotesTest : public QObject {
    Q_OBJECT
private slots:
    // Order matters because notesFor takes the first key contained in the program name. "CENTRO
    // PAGHE CALENDARIO" has to come before "CENTRO PAGHE", or the calendar name below would select
    // the shorter key. There are 35 keys in all.
    void keysAreTriedInTheirOrder() {
        const std::vector<std::string_view> expected{"PAYUP",       "CENTRO PAGHE CALENDARIO",
                                                     "DYLOG",       "CRONOS11",
                                                     "WINPAGHE",    "SEAC",
                                                     "VUSKEL",      "SIPAG",
                                                     "STP25",       "INAZ",
                                                     "PAGHEFORZA3", "CSS",
                                                     "OSRA",        "GPSTAR",
                                                     "ZUCCHETTI",   "STP-WIN",
                                                     "IPSOA",       "CENTRO PAGHE",
                                                     "INFOCOM",     "ANTEX",
                                                     "CARTO",       "CLEOS",
                                                     "FMVSEP",      "FMVORA",
                                                     "GISPAGHE",    "PAGELLA",
                                                     "SISTEMI",     "CLSYSTEM",
                                                     "CONSOFT",     "ISC",
                                                     "TALENTO",     "RIL.123",
                                                     "TEAM SYSTEM", "TEAMSYSTEM480",
                                                     "SIWEB"};
        // Equality of two vectors of string_view compares the count and then each text in turn, so
        // adding, removing or moving any key fails this test.
        QVERIFY(quilvarte::gui::noteKeys() == expected);
    }

    // Each row pairs a program name with the key it must select; an empty key means no key
    // matched.
    void firstKeyContainedInTheNameWins_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("key");
        // Two keys in one name: the one tried first.
        QTest::newRow("calendario") << "Paghe CENTRO PAGHE Calendario (Sequenziale)"
                                    << "CENTRO PAGHE CALENDARIO";
        // Upper-cased, this name is "CENTRO PAGHE LIBRO UNICO (ORARIO)". It contains "CENTRO
        // PAGHE" but not "CENTRO PAGHE CALENDARIO", so the later and shorter key wins here.
        QTest::newRow("centro paghe") << "Centro Paghe Libro Unico (orario)"
                                      << "CENTRO PAGHE";
        // Compared in capitals.
        QTest::newRow("seac") << "Paghe Seac-Libro Unico F3525"
                              << "SEAC";
        QTest::newRow("inaz") << "Paghe Inaz Euro EMENS-DATRILEV"
                              << "INAZ";
        // No key is contained in "PAGHE GENESYS", so the key comes back as an empty string rather
        // than any fallback key.
        QTest::newRow("no key") << "Paghe Genesys"
                                << "";
    }
    void firstKeyContainedInTheNameWins() {
        QFETCH(QString, program);
        QFETCH(QString, key);
        // The key is a std::string; it is converted so QCOMPARE can print both sides when they
        // differ.
        QCOMPARE(QString::fromStdString(notesFor(program.toStdString()).key), key);
    }

    // Each row holds every expected line, in order, for one program name, so an extra, missing or
    // reordered line fails.
    void fullNotesOfTheOfficeKeys_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("SEAC") << "Paghe Seac-Elab.Cedolino F317"
                              << QStringList{
                                     "Codice per Paghe      -> Ufficio+settore+impresa+ditta "
                                     "11crt (uuuusiiiidd)",
                                     "Cod. Meccanografico   -> Reparto+Dipendente 5crt (rrddd)",
                                     "Cod. Paghe 1          -> Cod. per Cedolino mensile",
                                     "Cod. Paghe 3          -> Cod. per LUL giornaliero"};
        QTest::newRow("INAZ") << "Paghe Inaz 3.1"
                              << QStringList{
                                     "Cod. Meccanografico   -> Codice Dipendente",
                                     "Cod. Meccanografico 2 -> Codice Dipendente9",
                                     "Cod. Paghe 1          -> Cod. per mensile",
                                     "Cod. Paghe 2          -> 1 per gestione lungo periodo",
                                     "Cod. Paghe 3          -> Cod. per LUL giornaliero",
                                     "Cod. Paghe 4          -> Cod. per LUL giornaliero"};
        // The fourth line contains a non-ASCII letter and is built with fromUtf8, so it matches
        // the UTF-8 bytes that qt() decodes.
        QTest::newRow("ZUCCHETTI")
            << "Paghe ZUCCHETTI"
            << QStringList{
                   "Cod. Meccanografico 2 -> Codice paghe + n. rapporto",
                   "Cod. Paghe 1          -> Cod. per record 02",
                   "Cod. Paghe 3          -> Cod. per elaborazione giornaliero",
                   QString::fromUtf8("Cod. Paghe 4          -> Elab GG per Venerdì e StrPT"),
                   "Cod. Paghe 5          -> Record 02 per UNEBA"};
        QTest::newRow("TEAM SYSTEM")
            << "Paghe Team System Lyra"
            << QStringList{"CodiceMeccano         -> Cod. dipendente paghe",
                           "Cod. Paghe 1          -> Cod. per mensile",
                           "Cod. Paghe 3          -> Cod. per LUL giornaliero"};
        // Without a key, the notes still carry the one generic line about code 3.
        QTest::newRow("no key") << "Paghe Genesys"
                                << QStringList{"Cod. Paghe 3          -> Cod. per LUL giornaliero"};
        // a program without a writer says where its layout file goes
        QTest::newRow("open program")
            << "Paghe Genesys/2002"
            << QStringList{
                   "Cod. Paghe 3          -> Cod. per LUL giornaliero",
                   QString::fromUtf8("Tracciato             -> nessuno incluso: descriverlo "
                                     "in Tracciati/Paghe Genesys_2002.toml nella cartella "
                                     "dell'installazione"),
                   "Formato del tracciato -> docs/layouts.md; modello: quilvarte-cli "
                   "layout template"};
        // A name that does not start with "Paghe" still gets notes, and its layout hint names the
        // xlsx format and no model command.
        QTest::newRow("spreadsheet")
            << "Ticket Orvendal"
            << QStringList{
                   "Cod. Paghe 3          -> Cod. per LUL giornaliero",
                   QString::fromUtf8("Tracciato             -> foglio Excel, nessuno incluso: "
                                     "descriverlo in Tracciati/Ticket Orvendal.toml (format = "
                                     "\"xlsx\") nella cartella dell'installazione"),
                   "Formato del tracciato -> docs/layouts.md"};
    }
    void fullNotesOfTheOfficeKeys() {
        QFETCH(QString, program);
        QFETCH(QStringList, lines);
        // Comparing QStringLists checks the count and the order of the lines as well as their
        // text.
        QCOMPARE(qt(notesFor(program.toStdString()).lines), lines);
    }

    // Each name is "Paghe " followed by the key, so it always contains that key. The key must also
    // come back as itself, which holds only while no earlier key in noteKeys is contained in that
    // name.
    void everyKeyHasLinesOfTheSameForm() {
        for (auto key : quilvarte::gui::noteKeys()) {
            const auto notes = notesFor(std::string("Paghe ") + std::string(key));
            // string_view need not be null-terminated, so the text is built from its data pointer
            // and size instead of a C string.
            QCOMPARE(QString::fromStdString(notes.key), QString::fromUtf8(key.data(), key.size()));
            QVERIFY(!notes.lines.empty());
            for (const auto& line : notes.lines) {
                // The field name padded to 22 characters, then "-> ".
                const QString l = QString::fromStdString(line);
                // With a caption such as "Cod. Paghe 1" (12 characters) padded with 10 spaces to
                // 22, characters 22 to 24 are "-> ".
                QCOMPARE(l.mid(22, 3), QStringLiteral("-> "));
                // Index 21 is the last padding position, so a caption of 22 or more characters
                // fails here even if the arrow happened to line up.
                QVERIFY(l.at(21) == QLatin1Char(' '));
            }
        }
    }

    // The captions hold five code titles, codes[0] to codes[4], and code4Used, which the window
    // uses to hide and disable the fourth code.
    void seacAndInazRetitleTheCodeFields() {
        const auto seac = notesFor("Paghe Seac-Libro Unico F3525").captions;
        QCOMPARE(QString::fromStdString(seac.codes[0]), QStringLiteral("Codice per cedolini"));
        QCOMPARE(QString::fromStdString(seac.codes[1]), QStringLiteral("Lungo periodo"));
        QCOMPARE(QString::fromStdString(seac.codes[2]), QStringLiteral("Codice per LUL"));
        QVERIFY(!seac.code4Used);

        const auto inaz = notesFor("Paghe Inaz Euro").captions;
        const std::array<std::string, 5> expected{"Codice per cedolini", "Lungo periodo",
                                                  "Codice per LUL", "Codice per supplemetari",
                                                  "Codice per intermedi"};
        // std::array equality compares all five titles, including the last two, which Seac leaves
        // at their defaults.
        QVERIFY(inaz.codes == expected);
        QVERIFY(inaz.code4Used);

        // A program with no special captions keeps the default title of the fourth code and uses
        // that code.
        const auto plain = notesFor("Paghe Genesys").captions;
        QCOMPARE(QString::fromStdString(plain.codes[3]), QStringLiteral("Codice Paghe 4"));
        QVERIFY(plain.code4Used);
    }
};

// No QApplication is created here, unlike the window tests, which need one for their widgets.
QTEST_APPLESS_MAIN(ConfigurationNotesTest)
#include "ConfigurationNotesTest.moc"
