#include "engine/InputImport.h"
#include "RecordingInterface.h"
#include "TestSupport.h"
#include "engine/Conversion.h"
#include "shell/WorkSchema.h"
#include "text/Encoding.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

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

// A line holds every fixed field; the tail fields are there or not, and an
// identifier cut short would name another person, so that line is rejected.
TEST_F(Import, TailFieldsDependOnTheLineLength) {
    Fields f;
    f.id = "77777"; // written from position 215
    struct Case {
        std::size_t length;
        bool stored;
        std::int64_t id;
        std::string mecc2;
    } cases[] = {
        {100, false, 0, ""},
        {189, false, 0, ""},
        {190, true, 0, ""},
        {194, true, 0, ""},
        {195, true, 0, "M"},
        {214, true, 0, padRight("M2-12", 20)},
        {215, false, 0, ""}, // "7": the identifier cut short
        {218, false, 0, ""}, // "7777"
        {219, true, 77777, padRight("M2-12", 20)},
    };
    std::string bytes;
    for (const auto& c : cases) {
        Fields g = f;
        g.data = "202404" + padLeft(std::to_string(c.length % 28 + 1), 2, '0');
        bytes += standardLine(g, c.length) + "\r\n";
    }
    ImportSummary s = import(bytes);
    auto r = rows();
    std::size_t stored = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].length);
        if (!cases[i].stored)
            continue;
        ASSERT_LT(stored, r.size());
        EXPECT_EQ(r[stored].id, cases[i].id);
        EXPECT_EQ(r[stored].mecc2, cases[i].mecc2);
        ++stored;
    }
    EXPECT_EQ(s.stored, r.size());
    ASSERT_EQ(s.rejected.size(), 4u);
    EXPECT_EQ(s.rejected[0].line, 1u);
    EXPECT_NE(s.rejected[0].reason.find("riga troppo corta (100 caratteri"), std::string::npos);
    EXPECT_EQ(s.rejected[2].line, 7u);
    EXPECT_NE(s.rejected[2].reason.find("numero della persona"), std::string::npos);

    // An identifier of blanks that lost its last blanks is no loss.
    Fields blank = f;
    blank.id = "";
    blank.data = "20240420";
    EXPECT_EQ(import(standardLine(blank, 216) + "\r\n").stored, 1u);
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

TEST_F(Import, KeepsTheEmployeesOfTheRowsItStores) {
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
    ASSERT_TRUE(ctx.importedEmployees);
    // What the import kept is what a pass over the stored rows finds.
    EXPECT_EQ(ctx.importedEmployees->rows(), righeDipendenti(*session.database).rows());
    EXPECT_EQ(ctx.importedEmployees->rows().size(), 4u);
    EXPECT_EQ(ctx.importedEmployees->people(), 3);
}
