#include "engine/InputImport.h"
#include "RecordingInterface.h"
#include "TestSupport.h"
#include "engine/Conversion.h"
#include "shell/WorkSchema.h"
#include "text/Encoding.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <set>

using namespace quilvarte;
using namespace quilvarte::engine;
using text::padLeft;
using text::padRight;

namespace {

struct Fields {
    std::string badge = "00012", cf = "RSSMRA80A01H501U", mecc = "MEC12", nome = "Rossi Mario";
    std::string codice = "052", data = "20240415", ris = "008:00", reparto = "Produzione";
    std::string matricola = "M0012", funzione = "OPERAIO", livello = "3", azienda = "Ditta Alfa";
    std::string mecc2 = "M2-12", id = "00112";
};

// A line of the standard layout; `length` cuts it (0 keeps the whole 219 characters).
std::string standardLine(const Fields& f, std::size_t length = 0, int shift = 0) {
    std::string line = padLeft(f.badge, 5, '0') + padRight(f.cf, 16) + padRight(f.mecc, 10) +
                       padRight(f.nome, 40) + padRight(f.codice, 3) + padRight(f.data, 8) +
                       padRight(f.ris, 6) + padRight(f.reparto, 20) + padRight(f.matricola, 10) +
                       padRight(f.funzione, 20) + padRight(f.livello, 10) +
                       padRight(f.azienda, 42 - static_cast<std::size_t>(shift)) +
                       std::string(4, ' ') + padRight(f.mecc2, 20) + padRight(f.id, 5);
    return length ? std::string(text::left(line, length)) : line;
}

class Import : public ::testing::Test {
protected:
    void SetUp() override {
        session.database.emplace(db::Database::openInMemory());
        session.database->executeScript(
            "CREATE TABLE LISTA_VARIABILI (VARIABILE INTEGER PRIMARY KEY, Descrizione TEXT);"
            "INSERT INTO LISTA_VARIABILI VALUES (5, 'Malattia'), (52, 'Ordinarie'), "
            "(53, 'Straordinario');");
        shell::CaricaCodici(*session.database);
        shell::freshWorkTable(*session.database, session.workRows);
        session.folders.applications = dir.path().string();
        ctx.program = "Paghe ZUCCHETTI";
    }
    ImportSummary import(const std::string& bytes) {
        test::writeFile(dir / "RIS_G.TXT", bytes);
        return importResultsFile(ctx, dir / "RIS_G.TXT");
    }
    struct Row {
        std::int64_t id;
        std::string datarisultato;
        std::int64_t codice;
        std::string dataris, cf, mecc, nome, risultato, reparto, matricola, funzione, livello,
            azienda, mecc2, badge;
        std::int64_t ordinamento;
    };
    std::vector<Row> rows() {
        std::vector<Row> out;
        auto q = session.database->query(
            "SELECT IDDipendente, Datarisultato, Codice, Dataris, CodiceFiscale, CodiceMeccano, "
            "Nominativo, Risultato, Reparto, Matricola, Funzione, Livello, DesAzienda, "
            "CodiceMeccano2, NumeroBadge, Ordinamento FROM PAGHE ORDER BY Ordinamento");
        while (q.step())
            out.push_back({q.integer(0), q.text(1), q.integer(2), q.text(3), q.text(4), q.text(5),
                           q.text(6), q.text(7), q.text(8), q.text(9), q.text(10), q.text(11),
                           q.text(12), q.text(13), q.text(14), q.integer(15)});
        return out;
    }

    test::TempDir dir;
    shell::Session session;
    test::RecordingInterface ui;
    ConversionContext ctx{session, ui};
};

} // namespace

TEST_F(Import, StandardLayoutFieldByField) {
    Fields a;
    Fields b;
    b.badge = "00345";
    b.nome = "D'Angelo Niccolò";
    b.azienda = "Società L'Àncora";
    b.codice = "5x ";
    b.data = "20240301";
    b.ris = "-01:30";
    b.id = "00007";
    std::string bytes =
        text::utf8ToWindows1252(standardLine(a) + "\r\n" + standardLine(b) + "\r\n");
    ImportSummary s = import(bytes);
    EXPECT_EQ(s.lines, 2u);
    EXPECT_EQ(s.stored, 2u);
    EXPECT_TRUE(s.rejected.empty());
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].id, 112);
    EXPECT_EQ(r[0].datarisultato, "20240415");
    EXPECT_EQ(r[0].codice, 52);
    EXPECT_EQ(r[0].dataris, "15/04/24");
    EXPECT_EQ(r[0].cf, "RSSMRA80A01H501U");
    EXPECT_EQ(r[0].mecc, padRight("MEC12", 10));
    EXPECT_EQ(r[0].nome, padRight("Rossi Mario", 40));
    EXPECT_EQ(r[0].risultato, "008:00");
    EXPECT_EQ(r[0].reparto, padRight("Produzione", 20));
    EXPECT_EQ(r[0].matricola, padRight("M0012", 10));
    EXPECT_EQ(r[0].funzione, padRight("OPERAIO", 20));
    EXPECT_EQ(r[0].livello, padRight("3", 10));
    // The company field is cut 50 wide: it takes the four unused characters and the
    // start of the second payroll code with it.
    EXPECT_EQ(r[0].azienda, padRight("Ditta Alfa", 42) + "    M2-1");
    EXPECT_EQ(r[0].mecc2, padRight("M2-12", 20));
    EXPECT_EQ(r[0].badge, "12");
    EXPECT_EQ(r[0].ordinamento, 1);

    // Accented letters and apostrophes are one character each and stored intact.
    EXPECT_EQ(r[1].nome, padRight("D'Angelo Niccolò", 40));
    EXPECT_EQ(text::left(r[1].azienda, 16), "Società L'Àncora");
    EXPECT_EQ(r[1].codice, 5);
    EXPECT_EQ(r[1].dataris, "01/03/24");
    EXPECT_EQ(r[1].risultato, "-01:30");
    EXPECT_EQ(r[1].badge, "345");
    EXPECT_EQ(r[1].id, 7);
    EXPECT_EQ(r[1].ordinamento, 2);
    EXPECT_EQ(ctx.firstResultDate, "15/04/24");
}

// Line shapes of both layouts, built from their positions: each valid length is
// stored with the tail fields it reaches; a line cut inside the fixed fields, or
// inside the person identifier, is rejected with its reason.
TEST_F(Import, LineLengthsFollowTheLayout) {
    enum Layout { Standard, Risultati };
    struct Case {
        Layout layout;
        int shift;          // of the standard layout's tail fields
        std::size_t length; // as written, before the shift: the line has length - shift
        std::string id;     // the identifier written from 215 - shift
        // Expected: stored with this identifier and second payroll code, or
        // rejected with a reason that says this.
        std::int64_t storedId;
        std::string mecc2, rejected;
    };
    const std::string full = padRight("M2-12", 20);
    const Case cases[] = {
        // The standard layout: fixed fields through 190, the second code from 195,
        // the identifier read only from a line longer than 215.
        {Standard, 0, 100, "77777", 0, "",
         "riga troppo corta (100 caratteri, ne servono almeno 190)"},
        {Standard, 0, 189, "77777", 0, "", "riga troppo corta (189 caratteri"},
        {Standard, 0, 190, "77777", 0, "", ""},
        {Standard, 0, 194, "77777", 0, "", ""},
        {Standard, 0, 195, "77777", 0, padRight("M", 20), ""},
        {Standard, 0, 214, "77777", 0, full, ""},
        {Standard, 0, 215, "77777", 0, full, ""}, // "7" at 215 is not read
        {Standard, 0, 215, "     ", 0, full, ""},
        {Standard, 0, 216, "77777", 0, "", "riga tagliata nel numero della persona (216 caratteri"},
        {Standard, 0, 218, "77777", 0, "", "riga tagliata nel numero della persona (218 caratteri"},
        {Standard, 0, 217, "     ", 0, full, ""}, // blanks cut short are no loss
        {Standard, 0, 219, "77777", 77777, full, ""},
        {Standard, 0, 219, "  112", 112, full, ""},
        {Standard, 0, 219, "     ", 0, full, ""},
        {Standard, 0, 219, "7A7A7", 0, "", "campo IDDipendente: \"7A7A7\" non è un numero"},
        {Standard, 0, 219, "-0001", 0, "",
         "campo IDDipendente: \"-0001\" non è il numero di una persona"},
        {Standard, 0, 230, "77777", 77777, full, ""}, // blanks after the last field
        // The same one position earlier, for the shifted installations.
        {Standard, 1, 189, "77777", 0, "",
         "riga troppo corta (188 caratteri, ne servono almeno 189)"},
        {Standard, 1, 190, "77777", 0, "", ""},
        {Standard, 1, 195, "77777", 0, padRight("M", 20), ""},
        {Standard, 1, 215, "77777", 0, full, ""},
        {Standard, 1, 216, "77777", 0, "", "riga tagliata nel numero della persona (215 caratteri"},
        {Standard, 1, 219, "77777", 77777, full, ""},
        // "risultati.ini": fixed fields through 117, the grade and company as far as
        // the line goes, the second code from 174; no identifier.
        {Risultati, 0, 116, "", 0, "", "riga troppo corta (116 caratteri, ne servono almeno 117)"},
        {Risultati, 0, 117, "", 0, "", ""},
        {Risultati, 0, 173, "", 0, "", ""},
        {Risultati, 0, 174, "", 0, padRight("S", 20), ""},
        {Risultati, 0, 193, "", 0, padRight("SECONDO", 20), ""},
        {Risultati, 0, 219, "", 0, padRight("SECONDO", 20), ""},
    };
    // Each line goes with a whole one of its layout, so that the file is a results
    // file even where the line is rejected.
    auto shape = [&](const Case& c, int badge, const std::string& day, std::size_t length,
                     const std::string& id) {
        if (c.layout == Standard) {
            Fields f;
            f.badge = std::to_string(badge);
            f.id = id;
            f.data = "202403" + day;
            std::string line = standardLine(f, 0, c.shift) + std::string(11, ' ');
            return line.substr(0, length - static_cast<std::size_t>(c.shift));
        }
        std::string line = padRight("R" + std::to_string(badge), 10) +
                           padRight("Bianchi Anna", 40) + "052" + day + "/03/24" + "007:30" +
                           padRight("Magazzino", 20) + padRight("M7", 10) +
                           padRight("IMPIEGATO", 20) + "2B" + padRight("Ditta Beta", 50) + "XXXX" +
                           padRight("SECONDO", 20) + std::string(30, ' ');
        return line.substr(0, length);
    };
    int badge = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + " shift " + std::to_string(c.shift) + ", " +
                     std::to_string(c.length) + " \"" + c.id + "\"");
        ++badge;
        const std::string day = padLeft(std::to_string(badge % 28 + 1), 2, '0');
        std::filesystem::remove(dir / "risultati.ini");
        if (c.layout == Risultati)
            test::writeFile(dir / "risultati.ini", "");
        session.customerNumber = c.shift ? 21355 : 0;
        const std::string whole = shape(c, 1000 + badge, day, 219, "");
        const std::size_t before = rows().size();
        ImportSummary s = import(shape(c, badge, day, c.length, c.id) + "\r\n" + whole + "\r\n");
        if (!c.rejected.empty()) {
            EXPECT_EQ(s.stored, 1u);
            ASSERT_EQ(s.rejected.size(), 1u);
            EXPECT_NE(s.rejected[0].reason.find(c.rejected), std::string::npos)
                << s.rejected[0].reason;
            continue;
        }
        EXPECT_TRUE(s.rejected.empty()) << s.rejected[0].reason;
        auto r = rows();
        ASSERT_EQ(r.size(), before + 2);
        EXPECT_EQ(r[before].id, c.storedId);
        EXPECT_EQ(r[before].mecc2, c.mecc2);
        EXPECT_EQ(text::charCount(r[before].azienda), 50u); // padded where the line ends
        EXPECT_EQ(r[before].dataris, day + "/03/24");
    }
}

TEST_F(Import, ShiftedCustomersReadTheTailOnePositionEarlier) {
    Fields f;
    session.customerNumber = 21355;
    import(standardLine(f, 0, 1) + "\r\n");
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].mecc2, padRight("M2-12", 20));
    EXPECT_EQ(r[0].id, 112);

    EXPECT_EQ(standardLayoutShift(8436, "Paghe ZUCCHETTI"), 1);
    EXPECT_EQ(standardLayoutShift(8436, "Paghe OSRA Mensile"), 0);
    EXPECT_EQ(standardLayoutShift(8436, "Paghe OSRA Nota Spese"), 0);
    EXPECT_EQ(standardLayoutShift(10304, "Paghe OSRA Mensile"), 1);
    EXPECT_EQ(standardLayoutShift(4005, "Paghe ZUCCHETTI"), 0);
}

TEST_F(Import, RejectedLinesAreReportedAndTheRestIsStored) {
    Fields a, b, c;
    b.badge = "00099";
    c.badge = "ABCDE";
    std::string bytes = standardLine(a) + "\r\n" + "\r\n" + standardLine(a) + "\r\n" +
                        standardLine(c) + "\r\n" + standardLine(b) + "\r\n";
    ImportSummary s = import(bytes);
    EXPECT_EQ(s.lines, 5u);
    EXPECT_EQ(s.stored, 2u);
    ASSERT_EQ(s.rejected.size(), 2u);
    EXPECT_EQ(s.rejected[0].line, 3u);
    EXPECT_NE(s.rejected[0].reason.find("ripetuto"), std::string::npos) << s.rejected[0].reason;
    EXPECT_EQ(s.rejected[1].line, 4u);
    EXPECT_NE(s.rejected[1].reason.find("NumeroBadge"), std::string::npos);
    ASSERT_EQ(ui.warnings.size(), 2u);
    EXPECT_NE(ui.warnings[0].find("RIS_G.TXT, riga 3"), std::string::npos) << ui.warnings[0];
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].badge, "99");
    EXPECT_EQ(r[1].ordinamento, 3); // the duplicate took a row number, the bad badge none
}

TEST_F(Import, RisultatiIniLayoutKeepsEmployeesApart) {
    test::writeFile(dir / "risultati.ini", "");
    auto line = [](const std::string& mecc, const std::string& nome, const std::string& tail) {
        return padRight(mecc, 10) + padRight(nome, 40) + "052" + "15/04/24" + "007:30" +
               padRight("Magazzino", 20) + padRight("M7", 10) + padRight("IMPIEGATO", 20) + tail;
    };
    std::string full = line("A1", "Bianchi Anna",
                            "2B" + padRight("Ditta Beta", 50) + "XXXX" + padRight("SECONDO", 20));
    std::string shortLine = line("A2", "Verdi Ugo", "");
    ImportSummary s = import(full + "\r\n" + shortLine + "\r\n");
    EXPECT_EQ(s.stored, 2u);
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].badge, "A1");
    EXPECT_EQ(r[1].badge, "A2");
    EXPECT_EQ(r[0].id, 0);
    EXPECT_EQ(r[0].datarisultato, "");
    EXPECT_EQ(r[0].dataris, "15/04/24");
    EXPECT_EQ(r[0].risultato, "007:30");
    EXPECT_EQ(r[0].livello, "2B");
    EXPECT_EQ(r[0].azienda, padRight("Ditta Beta", 50));
    EXPECT_EQ(r[0].mecc2, padRight("SECONDO", 20));
    EXPECT_EQ(r[1].livello, "  ");
    EXPECT_EQ(r[1].azienda, std::string(50, ' '));
    EXPECT_EQ(r[1].mecc2, "");
}

TEST_F(Import, AFileThatIsNotTextStoresNothing) {
    Fields f;
    std::string bytes = standardLine(f) + "\r\n" + std::string("\0\0\0", 3) + "\r\n";
    EXPECT_THROW(import(bytes), text::TextFileError);
    EXPECT_TRUE(rows().empty());
}

TEST_F(Import, DrevinWritesThePreviousEmployeeAtEachBreak) {
    test::TempDir out;
    OutputFile sink(out / "Paghe.txt", OpenMode::Output);
    ctx.output = &sink;
    ctx.program = "Tracciato Drevin (DOS)";
    Fields a, b;
    b.badge = "00013";
    b.matricola = "M0013";
    b.nome = "Neri Ada";
    Fields a2 = a;
    a2.codice = "053";
    a2.ris = "001:15";
    import(standardLine(a) + "\r\n" + standardLine(a2) + "\r\n" + standardLine(b) + "\r\n");
    sink.commit();
    // One record so far (the last employee waits for the closing step): the first
    // employee's 400 characters in five lines of 80.
    std::string record = padRight(
        padRight("M0012", 10) + padRight("Rossi Mario", 40) + "052008:00" + "053001:15", 400);
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += record.substr(static_cast<std::size_t>(i) * 80, 80) + "\r\n";
    EXPECT_EQ(test::readFile(out / "Paghe.txt"), expected);
    EXPECT_EQ(ctx.stream.count, 1);
    EXPECT_EQ(ctx.stream.buffer, padRight("M0013", 10) + padRight("Neri Ada", 40) + "052008:00");
}

TEST_F(Import, TheEmployeesAreThoseOfTheRowsItStores) {
    // Two people, one of them under two levels and interleaved with the other,
    // a badge without identifier, and a rejected line whose person must not count.
    Fields a, a2, b, c, bad;
    a2.livello = "4";
    b.badge = "00345";
    b.nome = "Bianchi Anna";
    b.id = "00007";
    c.badge = "00999";
    c.id = "00000";
    c.nome = "Senza Identificativo";
    bad.badge = "00777";
    bad.id = "00077";
    bad.data = "20240231";
    // Repeated rows of one day and variable are refused: each goes on a day of its own.
    std::vector<std::string> lines;
    int day = 1;
    for (const Fields* f : {&a, &b, &a, &a2, &c, &bad, &b}) {
        Fields g = *f;
        if (g.data != "20240231")
            g.data = "202404" + padLeft(std::to_string(day++), 2, '0');
        lines.push_back(text::utf8ToWindows1252(standardLine(g)));
    }
    std::string bytes;
    for (const auto& l : lines)
        bytes += l + "\r\n";
    ImportSummary s = import(bytes);
    ASSERT_EQ(s.stored, 6u);
    // The employees made from the rows are the distinct employee columns that SQL
    // sees in PAGHE.
    std::set<RigheDipendenti::Riga, RigheDipendenti::PerColonne> seenBySql;
    auto q = session.database->query("SELECT DISTINCT NumeroBadge, CodiceFiscale, IDDipendente, "
                                     "CodiceMeccano, Nominativo, Matricola, CodiceMeccano2, "
                                     "DesAzienda, Livello FROM PAGHE");
    while (q.step())
        seenBySql.insert({q.text(0), q.text(1), std::to_string(q.integer(2)), q.text(3), q.text(4),
                          q.text(5), q.text(6), q.text(7), q.text(8)});
    const RigheDipendenti employees = righeDipendenti(session.workRows);
    EXPECT_EQ(employees.rows(), seenBySql);
    EXPECT_EQ(employees.rows().size(), 4u);
    EXPECT_EQ(employees.people(), 3);
    EXPECT_EQ(session.workRows.livePersons(), 3u);
}

// Every shape of a result that the import accepts is stored in the export's own
// form, so that the writers meet one form whatever the file held.
TEST(ResultReading, EveryAcceptedShapeHasOneForm) {
    struct Case {
        std::string exported;
        bool hours; // the variable carries hours by every mode
        std::string canonical, problem;
    } cases[] = {
        {"008:00", true, "008:00", ""},
        {"  8:00", true, "008:00", ""},
        {" 08:00", true, "008:00", ""},
        {"8:00  ", true, "008:00", ""},
        {"008.00", true, "008:00", ""}, // a point reads as the colon in hours
        {"-1:30", true, "-01:30", ""},
        {"-01:30", true, "-01:30", ""},
        {"-00:00", true, "-00:00", ""},
        {"999:59", true, "999:59", ""},
        {"8:30", false, "008:30", ""}, // a colon says hours for any variable
        {"000:01", false, "000:01", ""},
        {"008.30", false, "008.30", ""}, // elsewhere a point is a decimal point
        {" 22   ", false, "22", ""},
        {"012.5", false, "012.5", ""},
        {"-3", false, "-3", ""},
        {"012.5", true, "", "non è un risultato in ore"},
        {"008:60", true, "", "non è un risultato in ore"},
        {"8:5", true, "", "non è un risultato in ore"},
        {"xx:yy", false, "", "non è un risultato valido"},
        {"008:75", false, "", "non è un risultato valido"},
        {"      ", false, "", "campo Risultato vuoto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.exported + "\"");
        const ResultReading r = readResult(c.exported, c.hours);
        if (c.problem.empty()) {
            EXPECT_FALSE(r.problem) << *r.problem;
            EXPECT_EQ(r.canonical, c.canonical);
        } else {
            ASSERT_TRUE(r.problem);
            EXPECT_NE(r.problem->find(c.problem), std::string::npos) << *r.problem;
        }
    }
    EXPECT_EQ(resultMinutes(" 8:30"), 510);
    EXPECT_EQ(resultMinutes("-01:15"), -75);
    EXPECT_EQ(resultMinutes("22"), std::nullopt);
}

// A tab after the line's fields is no data; a tab inside a field refuses the line.
TEST_F(Import, TrailingTabsEndTheLineAndResultsTakeOneForm) {
    Fields plain, tabbed, spaced, named;
    tabbed.data = "20240416";
    spaced.data = "20240417";
    spaced.ris = " 8:00";
    named.data = "20240418";
    named.nome = "Rossi\tMario";
    ImportSummary s = import(standardLine(plain) + "\r\n" + standardLine(tabbed) + "\t\r\n" +
                             standardLine(spaced) + " \t \r\n" + standardLine(named) + "\r\n");
    EXPECT_EQ(s.stored, 3u);
    ASSERT_EQ(s.rejected.size(), 1u);
    EXPECT_EQ(s.rejected[0].line, 4u);
    EXPECT_NE(s.rejected[0].reason.find("carattere di controllo (codice 9)"), std::string::npos)
        << s.rejected[0].reason;
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    for (const auto& row : r) {
        EXPECT_EQ(row.id, 112);
        EXPECT_EQ(row.risultato, "008:00");
        EXPECT_EQ(row.mecc2, padRight("M2-12", 20));
    }
}

// A person identifier names one person: two employees of the file under it are
// rejected, naming both; one person under two badges (a badge replaced in the
// month) is one person still.
TEST_F(Import, AnIdentifierOfTwoEmployeesIsRejectedForBoth) {
    Fields rossi, bianchi, verdi, verdiNewBadge;
    bianchi.badge = "00345";
    bianchi.cf = "BNCNNA85B41F205X";
    bianchi.nome = "Bianchi Anna";
    verdi.badge = "00500";
    verdi.cf = "VRDGPP70C03L219Y";
    verdi.nome = "Verdi Giuseppe";
    verdi.id = "00200";
    verdiNewBadge = verdi;
    verdiNewBadge.badge = "00501";
    std::string bytes;
    int day = 1;
    for (const Fields* f : {&rossi, &verdi, &rossi, &bianchi, &verdiNewBadge}) {
        Fields g = *f;
        g.data = "202404" + padLeft(std::to_string(day++), 2, '0');
        bytes += standardLine(g) + "\r\n";
    }
    ctx.workTableStyle = true;
    ImportSummary s = import(bytes);
    EXPECT_EQ(s.stored, 2u);
    ASSERT_EQ(s.rejected.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.rejected[i].line, (std::vector<std::size_t>{1, 3, 4})[i]);
        EXPECT_NE(s.rejected[i].reason.find("il numero della persona 112 è di più dipendenti "
                                            "(badge 12 Rossi Mario, badge 345 Bianchi Anna)"),
                  std::string::npos)
            << s.rejected[i].reason;
    }
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_NE(ui.warnings[0].find("scartate le loro 3 righe, dalla riga 1"), std::string::npos)
        << ui.warnings[0];
    for (const auto& r : rows())
        EXPECT_EQ(r.id, 200);
    // The employees follow the rows: Verdi under both badges, Rossi and Bianchi gone.
    EXPECT_EQ(righeDipendenti(session.workRows).people(), 2);
    EXPECT_EQ(session.workRows.livePersons(), 2u);

    // A writer that printed its records line by line cannot take them back: the
    // run stops.
    ctx.workTableStyle = false;
    ctx.program = "Tracciato Drevin (DOS)";
    session.workRows.clear();
    EXPECT_THROW(import(bytes), std::runtime_error);
}
