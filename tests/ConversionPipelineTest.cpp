/*
 * Converts exported results files into payroll files end to end. Most runs go through the command
 * line on a ConversionFixture installation; when dialogs, the session or progress must be
 * inspected, engine::Converte runs with a RecordingInterface whose queued file names answer the
 * file dialogs. The work table PAGHE is read back through the session that ran the conversion.
 * Demo installations supply realistic input for runs of every catalogue program, both as exported
 * and as harmless variants that must give identical files. Smaller tests pin engine helpers: final
 * captions, the output display, OutputFile records, Zadig merging and the transformed-variable
 * list.
 */
#include "ConversionFixture.h"
#include "RecordingInterface.h"
#include "demo/DemoInstallation.h"
#include "engine/ConversionDriver.h"
#include "engine/FinalProcedure.h"
#include "engine/InputPreparation.h"
#include "engine/InputValidation.h"
#include "engine/OutputFile.h"
#include "shell/Catalogue.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;
using text::padRight;

namespace {

// Like test::row, but with badge and person identifier set separately; the tests here pass the
// same number for both.
ResultLine line(int badge, int id, const std::string& name, int variable, const std::string& date,
                const std::string& result) {
    ResultLine l;
    l.badge = badge;
    l.idPersona = id;
    l.nominativo = name;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

// The work table lives in a scratch database of the session's connection: what
// a conversion left there is read through the session that ran it.
std::int64_t pagheRows(const shell::Session& session) {
    // Returns -1 when the query yields no value, so a missing count fails differently from an
    // empty table.
    return session.database->scalarInteger("SELECT count(*) FROM PAGHE").value_or(-1);
}

// A conversion through the engine, as the window runs it, with the session kept.
struct KeptSession {
    // The startup result, which owns the session whose connection holds PAGHE.
    shell::StartupResult start;
    // Records dialogs, labels and progress; its nextFiles answer the file dialogs in order.
    test::RecordingInterface ui;
    engine::ConversionOutcome outcome;
    std::int64_t rows() const { return pagheRows(*start.session); }
};

// Runs startup as the window does and throws the end message if startup refuses. The queued names
// answer the file dialogs. The whole struct is returned so that rows() can query PAGHE after
// Converte returns.
std::unique_ptr<KeptSession> convertKeepingSession(ConversionFixture& f, const std::string& program,
                                                   const std::vector<std::string>& files) {
    auto run = std::make_unique<KeptSession>();
    run->start = shell::runStartup(f.home(), "QUILVARTE80");
    if (run->start.mustEnd)
        throw std::runtime_error(run->start.endMessage);
    run->ui.nextFiles.assign(files.begin(), files.end());
    engine::ConversionRequest request;
    request.program = program;
    run->outcome = engine::Converte(*run->start.session, run->ui, request);
    return run;
}

} // namespace

// The generic writer lays out columns from the PAGHE_CONFIGURAZIONE rows of the INFO customer
// 00100: the badge in 6 characters, 3 blanks, then the payroll code in 4. The 'X' column adds
// nothing to the expected line, and the 99999 row is ignored. Each employee and variable gives one
// record, so 5 lines become 3 records: 54 has no payroll code, and 52's two days share one record.
TEST(ConversionPipeline, GenericLayoutWholeFile) {
    ConversionFixture f;
    f.addVariable(16, "Banca ore", "0016");
    f.addVariable(52, "Ordinarie", "0001");
    f.addVariable(53, "Straordinario", "0031");
    f.addVariable(54, "Notturno"); // no payroll code: never written
    f.db().executeScript(R"(
        CREATE TABLE PAGHE_CONFIGURAZIONE (CodCliente TEXT(20), NumeroColonna SMALLINT,
            CampoProvenienza TEXT(50), CampoDestinazione TEXT(50), CodTipoFormattazione TEXT(1),
            Lunghezza SMALLINT, NomeTabellaDominio TEXT(20), NomeCampoDominio TEXT(20));
        INSERT INTO PAGHE_CONFIGURAZIONE VALUES
            ('00100', 1, 'NumeroBadge', 'Badge', 'A', 6, NULL, NULL),
            ('00100', 2, 'BLANK', '', 'A', 3, NULL, NULL),
            ('00100', 3, 'Codice', 'Voce', 'N', 4, NULL, NULL),
            ('00100', 4, 'Codice', 'Ignorata', 'X', 9, NULL, NULL),
            ('99999', 1, 'NumeroBadge', 'Altro cliente', 'A', 20, NULL, NULL);
    )");
    auto input =
        f.writeResults("RIS_G.TXT", {
                                        line(1, 1, "Rossi Mario", 52, "20240401", "008:00"),
                                        line(1, 1, "Rossi Mario", 52, "20240402", "007:30"),
                                        line(1, 1, "Rossi Mario", 53, "20240402", "001:15"),
                                        line(1, 1, "Rossi Mario", 54, "20240402", "000:30"),
                                        line(2, 2, "Bianchi Anna", 16, "20240430", "-01:30"),
                                    });
    auto run = f.convert("PROVAGENERICO", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both record counts are 3, and the caption names Generico.txt.
    EXPECT_EQ(run.out, "N.Record elaborati: 3\nRecord nel file: 3\nFile da consegnare per le "
                       "paghe: Generico.txt\n");

    // Each day slot is 5 characters wide, and 120 blanks follow the 31 slots.
    const std::string blankDay(5, ' '), filler(120, ' ');
    // Builds the 31 slots, filling the days found in the map and blanking the rest: {{30,
    // "00150"}} gives 29 blank slots, "00150", then one more blank slot.
    auto days = [&](std::map<int, std::string> values) {
        std::string s;
        for (int d = 1; d <= 31; ++d)
            s += values.count(d) ? values[d] : blankDay;
        return s;
    };
    // Bianchi comes first (the list is by name); her negative balance has no room
    // for a sign: 1 h 30 min are 1.50 hours.
    std::string expected = "2     "
                           "   "
                           "16  " +
                           days({{30, "00150"}}) + filler + "\r\n" +
                           "1     "
                           "   "
                           "52  " +
                           days({{1, "00800"}, {2, "00750"}}) + filler + "\r\n" +
                           "1     "
                           "   "
                           "53  " +
                           days({{2, "00125"}}) + filler + "\r\n";
    // Hours become hundredths in five digits: 008:00 gives 00800, 007:30 gives 00750 and 001:15
    // gives 00125.
    EXPECT_EQ(f.output("Generico.txt"), expected);
}

// A catalogue file in the installation can name a program the engine has no writer for. The
// conversion still exits 0, warns that no file was made and leaves the caption values empty.
TEST(ConversionPipeline, AProgramWithoutWriterImportsAndSaysSo) {
    ConversionFixture f;
    f.addVariable(52, "Variabile 52");
    // A catalogue of the installation may list a program that has no writer.
    test::writeFile(f.home() / "CatalogoPaghe.txt", "Paghe Sconosciuto\xC2\xB0"
                                                    "1\r\n");
    auto input = f.writeResults("RIS_G.TXT", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    auto run = f.convert("Paghe Sconosciuto", input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Nessun file prodotto"), std::string::npos) << run.err;
    // Regression: the caption showed the record count where a file name belongs.
    EXPECT_EQ(run.out,
              "N.Record elaborati: 0\nRecord nel file: \nFile da consegnare per le paghe: \n");
    // No Paghe.txt appears in the export folder.
    EXPECT_FALSE(f.hasOutput("Paghe.txt"));
    // The rows are imported all the same, for the SQL console.
    EXPECT_EQ(convertKeepingSession(f, "Paghe Sconosciuto", {input.string()})->rows(), 1);
}

// The second line repeats the first line's person, variable and date. It is rejected with a
// warning naming the file and line, the other lines are stored, and the run exits 0.
TEST(ConversionPipeline, RejectedLinesAreWarningsAndTheConversionGoesOn) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "0001");
    auto input =
        f.writeResults("RIS_G.TXT", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00"),
                                     line(1, 1, "Rossi Mario", 52, "20240401", "007:00"),
                                     line(2, 2, "Bianchi Anna", 52, "20240401", "006:00")});
    // --show-output prints the produced file on stdout ahead of the captions.
    auto run = f.convert("PROVAGENERICO", input, {"--show-output"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: riga non memorizzata: risultato ripetuto"),
              std::string::npos)
        << run.err;
    // The per-file summary counts read, stored and rejected lines: 3, 2 and 1.
    EXPECT_NE(run.err.find("RIS_G.TXT: 3 righe lette, 2 memorizzate, 1 scartate"),
              std::string::npos)
        << run.err;
    // "Visualizza file": the produced file, a field per line, before the captions.
    EXPECT_EQ(run.out.substr(0, 5), "00600");
    EXPECT_NE(run.out.find("N.Record elaborati: 2\n"), std::string::npos);
}

// The guards run in order on one fixture, and each step changes its database, so later cases
// inherit the earlier settings: conv80.ini stays in place, and version 8.0.3 remains when
// TIPO_SOFTWARE changes.
TEST(ConversionPipeline, GuardsRefuseWithTheirMessages) {
    ConversionFixture f;
    f.addVariable(52, "Variabile 52");
    auto input = f.writeResults("RIS_G.TXT", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    // An empty program name is refused before anything is read.
    auto run = f.convert("", input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Attenzione: Selezionare il programma paghe utilizzato.\n");

    // With conv80.ini present, INFO version 7.0.3 is refused and no output is written, while 8.0.3
    // passes below.
    test::writeFile(f.home() / "db" / "conv80.ini", "");
    f.db().execute("UPDATE INFO SET VERSIONE = '7.0.3'");
    run = f.convert("PROVAGENERICO", input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Informazione: ATTENZIONE archivio già convertito a Zelto8.0 - E' "
                       "necessario l'aggiornamento di programma.\n");
    EXPECT_FALSE(f.hasOutput("Generico.txt"));

    f.db().execute("UPDATE INFO SET VERSIONE = '8.0.3'");
    run = f.convert("PROVAGENERICO", input);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // A TIPO_SOFTWARE other than the fixture's is refused even with an accepted version.
    f.db().execute("UPDATE INFO SET TIPO_SOFTWARE = 'ZELTO7'");
    run = f.convert("PROVAGENERICO", input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Quilvarte non adatto per la versione di Zelto in uso"),
              std::string::npos);
}

// Exit 2 for a date without a two-digit day and month, for an unknown option, and for a convert
// lacking --program and --input.
TEST(ConversionPipeline, UsageErrors) {
    ConversionFixture f;
    auto input = f.writeResults("RIS_G.TXT", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    EXPECT_EQ(f.convert("PROVAGENERICO", input, {"--processing-date", "5/4/2024"}).exitCode, 2);
    EXPECT_EQ(f.convert("PROVAGENERICO", input, {"--bogus"}).exitCode, 2);
    std::ostringstream out, err;
    EXPECT_EQ(cli::runCli({"convert", "--home", f.home().string()}, out, err), 2);
}

// A failing run must leave earlier output as it was and remove its temporary files, whose names
// begin with a dot.
TEST(ConversionPipeline, AFailedRunLeavesNoOutputAndExitsOne) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "0001");
    // The Drevin output is open when the import finds a file that is no text.
    test::writeFile(f.exportFolder() / "BAD_G.TXT",
                    line(1, 1, "Rossi Mario", 52, "20240401", "008:00").text() + "\r\n" +
                        std::string("\0\0", 2) + "\r\n");
    // Output from an earlier run, which the failed conversion must not touch.
    test::writeFile(f.exportFolder() / "Paghe.txt", "previous run\r\n");
    auto run = f.convert("Tracciato Drevin (DOS)", f.exportFolder() / "BAD_G.TXT");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("BAD_G.TXT, riga 2"), std::string::npos) << run.err;
    EXPECT_EQ(f.output("Paghe.txt"), "previous run\r\n");
    // Any name starting with '.' is taken as a leftover temporary file.
    for (const auto& e : std::filesystem::directory_iterator(f.exportFolder()))
        EXPECT_NE(e.path().filename().string().front(), '.') << "temporary file left behind";

    // A writer that fails on the data: an unknown source field in the generic layout.
    f.db().executeScript(R"(
        CREATE TABLE PAGHE_CONFIGURAZIONE (CodCliente TEXT(20), NumeroColonna SMALLINT,
            CampoProvenienza TEXT(50), CampoDestinazione TEXT(50), CodTipoFormattazione TEXT(1),
            Lunghezza SMALLINT, NomeTabellaDominio TEXT(20), NomeCampoDominio TEXT(20));
        INSERT INTO PAGHE_CONFIGURAZIONE VALUES ('00100', 1, 'Matricola', '', 'A', 6, NULL, NULL);
    )");
    auto input = f.writeResults("RIS_G.TXT", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    // Exit 1 with Matricola named in the error, and no Generico.txt written.
    run = f.convert("PROVAGENERICO", input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Matricola"), std::string::npos) << run.err;
    EXPECT_FALSE(f.hasOutput("Generico.txt"));
}

// For customer 23633 a totals file is looked up beside the daily file. When it is missing, the
// conversion warns and goes on with the daily rows.
TEST(ConversionPipeline, TotalsFileFollowsTheDailyFileFor23633) {
    ConversionFixture f;
    f.addVariable(52, "Variabile 52");
    f.addVariable(53, "Variabile 53");
    f.setCustomer("23633");
    // A daily file whose name ends in _g. The totals are in RIS_T.TXT, which the first run finds,
    // although the message below spells the name ris_T.TXT.
    f.writeResults("ris_g.txt", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    f.writeResults("RIS_T.TXT", {line(1, 1, "Rossi Mario", 52, "20240430", "160:00"),
                                 line(1, 1, "Rossi Mario", 53, "20240430", "004:00")});
    auto run = f.convert("Paghe OSRA Orvendal", f.exportFolder() / "ris_g.txt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("non trovato"), std::string::npos) << run.err;
    // The work table holds the last run's rows: the totals.
    auto kept = convertKeepingSession(f, "Paghe OSRA Orvendal",
                                      {(f.exportFolder() / "ris_g.txt").string()});
    // Two rows, both totals: variable 52 reads 160:00 from RIS_T.TXT, not 008:00 from the daily
    // file.
    EXPECT_EQ(kept->rows(), 2);
    EXPECT_EQ(
        kept->start.session->database->scalarText("SELECT Risultato FROM PAGHE WHERE Codice = 52"),
        "160:00");
    // Ends the kept session before the next command-line run.
    kept.reset();

    std::filesystem::remove(f.exportFolder() / "RIS_T.TXT");
    run = f.convert("Paghe OSRA Orvendal", f.exportFolder() / "ris_g.txt");
    // The missing totals file is reported by the name built from the daily file's name, and the
    // PAGHE rows fall back to the daily file's single row.
    EXPECT_NE(run.err.find("Quilvarte: file (" + (f.exportFolder() / "ris_T.TXT").string() +
                           ") non trovato"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(
        convertKeepingSession(f, "Paghe OSRA Orvendal", {(f.exportFolder() / "ris_g.txt").string()})
            ->rows(),
        1);

    // A name without the _g ending gives no totals name to build, and the message says so.
    auto other = f.writeResults("mese.txt", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    run = f.convert("Paghe OSRA Orvendal", other);
    EXPECT_NE(run.err.find("Quilvarte: Impossibile trovare file di totali per giornaliero (" +
                           other.string() + ")"),
              std::string::npos)
        << run.err;
}

// For customer 1109 a second dialog asks for a monthly file. Both files are converted in turn,
// giving two runs, and PAGHE ends with the second file's 2 rows.
TEST(ConversionPipeline, SecondMonthlyFileFor1109) {
    ConversionFixture f;
    f.addVariable(52, "Variabile 52");
    f.addVariable(60, "Variabile 60");
    f.setCustomer("1109");
    auto first = f.writeResults("G.TXT", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    auto second = f.writeResults("M.TXT", {line(1, 1, "Rossi Mario", 52, "20240430", "160:00"),
                                           line(1, 1, "Rossi Mario", 60, "20240430", "016:00")});
    auto start = shell::runStartup(f.home(), "QUILVARTE80");
    ASSERT_FALSE(start.mustEnd);
    test::RecordingInterface ui;
    ui.nextFiles = {first.string(), second.string()};
    engine::ConversionRequest request;
    request.program = "PROVAGENERICO";
    auto outcome = engine::Converte(*start.session, ui, request);
    EXPECT_EQ(outcome.status, engine::ConversionStatus::Completed) << outcome.reason;
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].title, "Converte File Paghe");
    // The first dialog opens on the export folder with an all-files pattern and the text-file
    // filter; the second opens with no initial name.
    EXPECT_EQ(ui.fileRequests[0].initialName, (f.exportFolder() / "*.*").string());
    EXPECT_EQ(ui.fileRequests[0].filter, "Formato Testo (*.txt)|*.TXT|Tutti i Files (*.*)|*.*|");
    EXPECT_EQ(ui.fileRequests[1].title, "Converte File Paghe -- 2° FILE MENSILE");
    EXPECT_EQ(ui.fileRequests[1].initialName, "");
    EXPECT_EQ(outcome.runs.size(), 2u);
    EXPECT_EQ(pagheRows(*start.session), 2);

    // Cancelling the second dialog ends the conversion after the first run.
    test::RecordingInterface cancel;
    // Only one name is queued, so the second dialog gets no answer: still two requests, but only
    // one run.
    cancel.nextFiles = {first.string()};
    outcome = engine::Converte(*start.session, cancel, request);
    EXPECT_EQ(outcome.runs.size(), 1u);
    EXPECT_EQ(cancel.fileRequests.size(), 2u);
}

TEST(ConversionPipeline, LayoutNamedLikeTheProgramComesIntoForce) {
    ConversionFixture f;
    // Layouts 3 and 7 share the program's name; layout 5 does not.
    f.db().executeScript("INSERT INTO TRACCIATO VALUES (3, 'PROVAGENERICO°1'), "
                         "(5, 'Altro°1'), (7, 'PROVAGENERICO°1');");
    auto input = f.writeResults("RIS_G.TXT", {line(1, 1, "Rossi Mario", 52, "20240401", "008:00")});
    auto start = shell::runStartup(f.home(), "QUILVARTE80");
    test::RecordingInterface ui;
    ui.nextFiles = {input.string()};
    engine::ConversionRequest request;
    request.program = "PROVAGENERICO";
    EXPECT_EQ(engine::Converte(*start.session, ui, request).layoutInForce, 7); // the last match
    // The dialog title depends on both customer and program: the same program gets a ticket title
    // for 23633 and a daily-file title for 692.
    EXPECT_EQ(engine::fileDialogTitle(23633, "Paghe OSRA Orvendal"),
              "Converte File Paghe -- 1° FILE GIORNALIERO (nomefile_G.TXT)");
    EXPECT_EQ(engine::fileDialogTitle(23633, "PROVAGENERICO"), "Converte File per Ticket");
    EXPECT_EQ(engine::fileDialogTitle(692, "PROVAGENERICO"),
              "Converte File Paghe -- 1° FILE GIORNALIERO");
}

TEST(ConversionPipeline, ACancelledDialogRunsNothing) {
    ConversionFixture f;
    auto start = shell::runStartup(f.home(), "QUILVARTE80");
    test::RecordingInterface ui;
    // The dialog hands back its own initial pattern, which counts as cancelled: the conversion
    // completes with no runs and no message label set.
    ui.nextFiles = {std::string((f.exportFolder() / "*.*").string())};
    engine::ConversionRequest request;
    request.program = "PROVAGENERICO";
    auto outcome = engine::Converte(*start.session, ui, request);
    EXPECT_EQ(outcome.status, engine::ConversionStatus::Completed);
    EXPECT_TRUE(outcome.runs.empty());
    EXPECT_EQ(ui.labels[engine::Label::labelMsg], "");
}

TEST(FinalProcedure, CaptionsByProgram) {
    using engine::finalCaption;
    // Captions by program: a fixed name, RILE01 or RILE02 chosen by the last flag, the input name
    // passed through, or a name built from the input path. A program without a caption, or a name
    // in other letter case, gives nullopt.
    EXPECT_EQ(finalCaption("Paghe Orpes", 0, "", false), "INPUT_1  e  INPUT_2");
    EXPECT_EQ(finalCaption("Paghe OSRA Nuova Orsa M.", 0, "", false), "RILE01.txt");
    EXPECT_EQ(finalCaption("Paghe OSRA Nuova Orsa M.", 0, "", true), "RILE02.txt");
    EXPECT_EQ(finalCaption("Paghe OSRA Mensile", 0, "", true), "RILE01.txt");
    EXPECT_EQ(finalCaption("Paghe A.P.System", 0, "20240401.TXT", false), "20240401.TXT");
    // A 56-character name comes back as 43 characters: "..." followed by its last 40 characters.
    EXPECT_EQ(finalCaption("Paghe Antex", 89, std::string(45, 'x') + "-PRESEN.txt", false),
              "..." + std::string(29, 'x') + "-PRESEN.txt");
    // Excel Giornaliero replaces the extension with "-giornate.xls" in the same folder.
    EXPECT_EQ(finalCaption("Excel Giornaliero", 0, "/e/RIS_G.TXT", false), "/e/RIS_G-giornate.xls");
    EXPECT_EQ(finalCaption("Paghe INFOCOM", 0, "", false), std::nullopt);
    EXPECT_EQ(finalCaption("paghe orpes", 0, "", false), std::nullopt);
}

TEST(FinalProcedure, OutputDisplaySplitsFieldsAtCommas) {
    test::TempDir dir;
    test::writeFile(dir / "out.txt", "A,B\r\nC\r\n");
    // Each comma starts a new line, and every line ends in CR LF, the last one included.
    EXPECT_EQ(engine::outputDisplayText(dir / "out.txt"), "A\r\nB\r\nC\r\n");
}

TEST(OutputFile, FixedLengthRecordsHaveNoLineEnds) {
    test::TempDir dir;
    // Random mode keeps fixed 10-byte records with no line ends. Appends pad to 10, and
    // writeRecord numbers records from 1: record 1 is rewritten in place, and record 3 lands after
    // the other two, cut to 10 bytes.
    engine::OutputFile f(dir / "TRRIPA.D", engine::OpenMode::Random, 10);
    f.appendRecord("uno");
    f.appendRecord("due");
    f.writeRecord(1, "UNO");          // rewritten in place
    f.writeRecord(3, "lunghissimo!"); // cut to the record length
    f.commit();
    EXPECT_EQ(test::readFile(dir / "TRRIPA.D"), "UNO       due       lunghissim");

    test::writeFile(dir / "PAGHE.TXT", "old\r\n");
    // Append mode keeps the existing bytes and adds a CR LF line in Windows-1252, where à is the
    // single byte E0.
    engine::OutputFile a(dir / "PAGHE.TXT", engine::OpenMode::Append);
    a.printLine("Lucà");
    a.commit();
    EXPECT_EQ(test::readFile(dir / "PAGHE.TXT"), "old\r\nLuc\xE0\r\n");
}

TEST(InputPreparation, ZadigMergesVariables54And55) {
    // Variable at 51-53, time "hhh:mm" at 62-67.
    auto zline = [](const std::string& who, int variable, const std::string& time) {
        return padRight(who, 50) + text::padLeft(std::to_string(variable), 3, '0') + "15/04/24" +
               time + "TAIL";
    };
    // Within a person, a 54 line followed by a 55 line becomes one 55 line with the summed time:
    // A's 1:45 and 0:30 give 002:15. B's 54 is followed by a 60 and stays alone.
    std::vector<std::string> in = {
        zline("A", 52, "008:00"), zline("A", 54, "001:45"), zline("A", 55, "000:30"),
        zline("B", 54, "002:00"), zline("B", 60, "001:00"), zline("C", 54, "000:15"),
    };
    std::vector<std::string> expected = {
        zline("A", 52, "008:00"), zline("A", 55, "002:15"), zline("B", 54, "002:00"),
        zline("B", 60, "001:00"), zline("C", 54, "000:15"), // held at the end of the file: written,
                                                            // not lost
    };
    EXPECT_EQ(engine::mergeZadigLines(in), expected);

    // Hours in any shape the import accepts add up as the export's own; a pair
    // whose hours cannot be read is left for the import to judge line by line.
    in = {zline("D", 54, " 1:45 "), zline("D", 55, "0:30  "), zline("E", 54, "-01:15"),
          zline("E", 55, "000:30"), zline("F", 54, "xx:yy "), zline("F", 55, "000:30")};
    // D's padded shapes sum to 002:15; E's -01:15 plus 000:30 gives -00:45 with the sign kept; F's
    // unreadable pair comes back unmerged.
    expected = {zline("D", 55, "002:15"), zline("E", 55, "-00:45"), zline("F", 54, "xx:yy "),
                zline("F", 55, "000:30")};
    EXPECT_EQ(engine::mergeZadigLines(in), expected);
    // The month and two-digit year at offset 56 give the first day of that month as the file name:
    // 04/24 gives 20240401.TXT.
    EXPECT_EQ(engine::apSystemOutputName(std::string(56, ' ') + "04/24"), "20240401.TXT");
}

TEST(InputPreparation, TransformedVariables) {
    test::TempDir dir;
    // A number that no variable can have is left out, as 0 and a text are.
    test::writeFile(dir / "trasforma.ini",
                    "12\r\n0\r\ntesto\r\n40\r\n-3\r\n102404000000000000000\r\n");
    // Only 12 and 40 survive: 0, the text, -3 and the oversized number are dropped. A missing file
    // gives an empty list rather than an error.
    EXPECT_EQ(engine::loadTransformedVariables(dir / "trasforma.ini"), (std::vector<int>{12, 40}));
    EXPECT_TRUE(engine::loadTransformedVariables(dir / "missing.ini").empty());
}

// Every program of the catalogue converts the demo installation without failing.
TEST(ConversionPipeline, EveryCatalogueProgramRunsOnTheDemo) {
    // A demo installation with 3 employees; the input is its daily export, named from the demo
    // stem plus _G.TXT.
    test::TempDir dir;
    demo::DemoOptions options;
    options.employees = 3;
    demo::createDemoInstallation(dir / "demo", options);
    const auto input = dir / "demo" / "export" / (demo::demoExportStem(2024, 4) + "_G.TXT");
    std::filesystem::create_directories(dir / "out");
    const shell::Catalogue catalogue = shell::Catalogue::builtIn();
    for (const auto& entry : catalogue.entries()) {
        std::ostringstream out, err;
        // Every program writes into the same out folder, so only the exit code and the caption are
        // checked here, not the files.
        int code =
            cli::runCli({"convert", "--home", (dir / "demo").string(), "--program", entry.name,
                         "--input", input.string(), "--out", (dir / "out").string()},
                        out, err);
        EXPECT_EQ(code, 0) << entry.name << "\n" << err.str();
        EXPECT_NE(out.str().find("N.Record elaborati: "), std::string::npos) << entry.name;
    }
}

namespace {

// The files a conversion wrote into `folder`, by name.
std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    // Keyed by file name; std::map keeps the names sorted, so two folders compare equal whatever
    // the directory listing order.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = test::readFile(entry.path());
    return files;
}

// The exported lines of a file of CR LF lines.
std::vector<std::string> crLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    // A last piece without CR LF is kept, and a trailing CR LF adds no empty line: "a\r\nb" gives
    // a and b, while "a\r\n" gives only a.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    return lines;
}

// The result of an exported line (positions 83-88) written another way that the
// export could have used: blanks in place of leading zeros, on either side, or a
// point for the colon of hours.
std::string otherShape(const std::string& result, int shape, bool hours) {
    // A result the engine cannot read comes back unchanged. Otherwise, for 008:00 (480 minutes)
    // the bare form is 8:00: shape 0 gives "  8:00", shape 1 gives "8:00  ", and shape 2 gives
    // "008.00" when the variable carries hours and the colon sits at index 3.
    const auto minutes = engine::resultMinutes(result);
    if (!minutes)
        return result;
    const long long whole = *minutes < 0 ? -*minutes : *minutes;
    const std::string mm = text::padLeft(std::to_string(whole % 60), 2, '0');
    const std::string bare =
        (*minutes < 0 || result[0] == '-' ? "-" : "") + std::to_string(whole / 60) + ":" + mm;
    switch (shape) {
    case 0:
        return text::padLeft(bare, 6);
    case 1:
        return text::padRight(bare, 6);
    default:
        return hours && result.find(':') == 3 ? result.substr(0, 3) + "." + mm : result;
    }
}

} // namespace

// Files as they reach an office: each harmless variant of the demo month converts,
// for every program of the catalogue, to the same files as the export's own; a
// file whose lines stop at 215 characters to the same files as one that stops at
// 214 (the person identifier is read only from longer lines).
TEST(ConversionPipeline, HarmlessVariantsOfAFileConvertToTheSameFiles) {
    test::TempDir dir;
    demo::DemoOptions options;
    options.employees = 3;
    const auto demo = demo::createDemoInstallation(dir / "demo", options);
    // The demo's daily file as written; every variant is built from it or from its lines without
    // CR LF.
    const std::string exported = test::readFile(demo.dailyResults);
    const std::vector<std::string> lines = crLfLines(exported);
    // Variable kinds from the demo database, opened once, decide which results may take the point
    // shape.
    const auto variables = [&] {
        auto db = db::Database::open(demo.database);
        return engine::VariableKinds::load(db, false, 0);
    }();
    const std::string name = demo.dailyResults.filename().string();
    // The reshaped variant also gets a lowercased file name.
    const auto lowerCase = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };

    // Applies change to each line together with its index and appends the given line end.
    auto joined = [&](auto&& change, const std::string& end) {
        std::string bytes;
        for (std::size_t i = 0; i < lines.size(); ++i)
            bytes += change(lines[i], i) + end;
        return bytes;
    };
    // Every harmless change at once: UTF-8 with its mark, LF line ends, a tab after
    // the fields, results in other shapes, a blank last line and an end mark
    // without a line end after it.
    const auto reshaped = [&](const std::string& line, std::size_t i) {
        // The variable sits at offset 71 for 3 characters and the result at offset 82 for 6. The
        // shape cycles with the line index, so all three shapes occur.
        const int variable = std::stoi(line.substr(71, 3));
        return text::windows1252ToUtf8(line.substr(0, 82) +
                                       otherShape(line.substr(82, 6), static_cast<int>(i % 3),
                                                  variables.carriesHours(variable)) +
                                       line.substr(88) + "\t");
    };
    struct Variant {
        std::string name, file, bytes, sameAs;
    };
    // sameAs names the variant whose files must match; an empty sameAs makes a reference. Padding
    // appends 4096 NUL bytes, and the 214 and 215 variants cut every line at that length.
    const std::vector<Variant> variants = {
        {"export", name, exported, ""},
        {"end mark", name, exported + "\x1A", "export"},
        {"padding", name, exported + std::string(4096, '\0'), "export"},
        {"reshaped", lowerCase(name), "\xEF\xBB\xBF" + joined(reshaped, "\n") + "\n\x1A", "export"},
        {"214", name,
         joined([](const std::string& l, std::size_t) { return l.substr(0, 214); }, "\r\n"), ""},
        {"215", name,
         joined([](const std::string& l, std::size_t) { return l.substr(0, 215); }, "\r\n"), "214"},
        // An export that leaves out the blanks at the end of each line.
        {"stripped", name,
         joined([](const std::string& l,
                   std::size_t) { return l.substr(0, l.substr(0, 214).find_last_not_of(' ') + 1); },
                "\r\n"),
         "214"},
    };
    // The 215 variant must really differ from 214, or their matching files would prove nothing.
    ASSERT_NE(variants[5].bytes, variants[4].bytes);
    ASSERT_LT(variants[6].bytes.size(), variants[4].bytes.size()); // the demo has blanks to strip
    for (std::size_t v = 0; v < variants.size(); ++v) {
        std::filesystem::create_directories(dir / ("in" + std::to_string(v)));
        // Each variant goes in its own folder under its own file name.
        test::writeFile(dir / ("in" + std::to_string(v)) / variants[v].file, variants[v].bytes);
    }
    const shell::Catalogue catalogue = shell::Catalogue::builtIn();
    for (const auto& entry : catalogue.entries()) {
        std::map<std::string, std::map<std::string, std::string>> written;
        // Variants run in table order, and every sameAs names an earlier entry, so its files are
        // already in written when compared.
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const Variant& variant = variants[v];
            SCOPED_TRACE(entry.name + ", " + variant.name);
            const auto out = dir / "out" / std::to_string(v);
            // The output folder is emptied for each run, so filesIn sees only this program's files
            // for this variant.
            std::filesystem::remove_all(out);
            std::filesystem::create_directories(out);
            std::ostringstream said, err;
            const int code = cli::runCli(
                {"convert", "--home", (dir / "demo").string(), "--program", entry.name, "--input",
                 (dir / ("in" + std::to_string(v)) / variant.file).string(), "--out", out.string()},
                said, err);
            EXPECT_EQ(code, 0) << err.str();
            // Rejected lines are reported as "file, riga N", so none may appear for a harmless
            // variant.
            EXPECT_EQ(err.str().find(", riga "), std::string::npos) << err.str(); // none rejected
            written[variant.name] = filesIn(out);
            if (!variant.sameAs.empty()) {
                // The same output files by name, with byte-for-byte equal contents.
                EXPECT_EQ(written[variant.name], written[variant.sameAs]);
            }
        }
    }
}

namespace {

// The operator who presses "Annulla" once the conversion reports a given point.
class StoppingInterface : public test::RecordingInterface {
public:
    // The stop point is a stage and a count; the first report of that stage at or past the count
    // asks for a stop.
    StoppingInterface(engine::Stage stage, std::int64_t done) : stage_(stage), done_(done) {}
    void progress(engine::Stage stage, std::int64_t done, std::int64_t total) override {
        // Every report is recorded before the check, so tests see the whole sequence up to the
        // stop.
        reports.push_back({stage, done, total});
        if (stage == stage_ && done >= done_)
            stopAsked_ = true;
    }
    // The stop takes effect at the next processEvents call, not inside progress, by throwing
    // ConversionCancelled out of Converte.
    void processEvents() override {
        RecordingInterface::processEvents();
        if (stopAsked_)
            throw engine::ConversionCancelled{};
    }

    struct Report {
        engine::Stage stage;
        std::int64_t done, total;
    };
    std::vector<Report> reports;

private:
    engine::Stage stage_;
    std::int64_t done_;
    // Once set, it stays set, so every later processEvents call throws.
    bool stopAsked_ = false;
};

} // namespace

// With 4 employees, import reports come first and count bytes of the file up to its size; all the
// other reports count employees 1 to 4.
TEST(ConversionPipeline, ProgressGoesFromTheFileToTheEmployees) {
    test::TempDir dir;
    demo::DemoOptions options;
    options.employees = 4;
    const auto demo = demo::createDemoInstallation(dir / "demo", options);
    auto start = shell::runStartup(demo.home, "QUILVARTE80");
    ASSERT_FALSE(start.mustEnd);
    StoppingInterface ui(engine::Stage::Writer, 1000); // never stops
    ui.nextFiles = {demo.dailyResults.string()};
    engine::ConversionRequest request;
    request.program = "Paghe ZUCCHETTI";
    const auto outcome = engine::Converte(*start.session, ui, request);
    ASSERT_EQ(outcome.status, engine::ConversionStatus::Completed) << outcome.reason;

    ASSERT_FALSE(ui.reports.empty());
    // Import progress is measured in bytes, so its total is the file's size.
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(demo.dailyResults));
    std::int64_t lastImport = -1;
    std::vector<std::int64_t> employees;
    for (const auto& r : ui.reports) {
        if (r.stage == engine::Stage::Import) {
            EXPECT_TRUE(employees.empty()) << "the import comes first";
            EXPECT_EQ(r.total, size);
            // Each import report must be at or past the one before it.
            EXPECT_GE(r.done, lastImport);
            lastImport = r.done;
        } else {
            EXPECT_EQ(r.total, 4);
            employees.push_back(r.done);
        }
    }
    EXPECT_EQ(lastImport, size); // the whole file read
    EXPECT_EQ(employees, (std::vector<std::int64_t>{1, 2, 3, 4}));

    // With the check before the writer, the check has its own count and the
    // writer's starts again from none: the bar never stands full while the
    // question is asked and the file is written.
    StoppingInterface checked(engine::Stage::Writer, 1000);
    checked.nextFiles = {demo.dailyResults.string()};
    // Preflight Warn adds a check over the employees before the writer runs.
    request.preflight = engine::Preflight::Warn;
    ASSERT_EQ(engine::Converte(*start.session, checked, request).status,
              engine::ConversionStatus::Completed);
    std::vector<std::int64_t> check, writer;
    for (const auto& r : checked.reports) {
        if (r.stage == engine::Stage::Check)
            check.push_back(r.done);
        else if (r.stage == engine::Stage::Writer)
            writer.push_back(r.done);
    }
    EXPECT_EQ(check, (std::vector<std::int64_t>{1, 2, 3, 4}));
    // The writer's first report is 0, even though the check has already reached 4.
    EXPECT_EQ(writer, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

// Whether stopped during the import or during the writer, the conversion throws
// ConversionCancelled, leaves TRRIPA.D as it was and leaves no temporary copy behind.
TEST(ConversionPipeline, AStoppedConversionKeepsThePreviousFile) {
    test::TempDir dir;
    demo::DemoOptions options;
    options.employees = 6;
    const auto demo = demo::createDemoInstallation(dir / "demo", options);
    const auto output = demo.home / "export" / "TRRIPA.D";
    auto start = shell::runStartup(demo.home, "QUILVARTE80");
    ASSERT_FALSE(start.mustEnd);
    engine::ConversionRequest request;
    request.program = "Paghe ZUCCHETTI";

    for (const auto stage : {engine::Stage::Import, engine::Stage::Writer}) {
        // Rewritten on each pass, so each stop is checked against known content.
        test::writeFile(output, "previous month");
        // Stops at the first report of that stage with done at 1 or more.
        StoppingInterface stopping(stage, 1);
        stopping.nextFiles = {demo.dailyResults.string()};
        EXPECT_THROW(engine::Converte(*start.session, stopping, request),
                     engine::ConversionCancelled);
        EXPECT_EQ(test::readFile(output), "previous month");
        // A temporary file would carry the output name after a leading dot.
        for (const auto& entry : std::filesystem::directory_iterator(demo.home / "export")) {
            EXPECT_EQ(entry.path().filename().string().find(".TRRIPA.D"), std::string::npos)
                << "a temporary file stayed behind";
        }
        // Nothing the stopped import stored stays in the work table.
        if (stage == engine::Stage::Import) {
            EXPECT_EQ(start.session->database->scalarInteger("SELECT count(*) FROM PAGHE"), 0);
        }
    }

    // The next conversion starts afresh and writes the file.
    test::RecordingInterface ui;
    ui.nextFiles = {demo.dailyResults.string()};
    // The same session, after two cancelled runs, still converts and replaces the file.
    const auto outcome = engine::Converte(*start.session, ui, request);
    ASSERT_EQ(outcome.status, engine::ConversionStatus::Completed) << outcome.reason;
    EXPECT_NE(test::readFile(output), "previous month");
    EXPECT_FALSE(test::readFile(output).empty());
}

// Regression: a code list taken for a results file stopped on `Data non valida`.
TEST(ConversionPipeline, AFileThatIsNoResultsFileIsNamedAsSuch) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "0001", "01");
    const auto good = line(1, 1, "Rossi Mario", 52, "20240401", "008:00");
    const auto codeList = f.exportFolder() / "LISTA_VARIABILI.txt";
    // A variable list in 50-character fields, with a second line shorter than the first and
    // nothing laid out like a results line.
    test::writeFile(codeList, padRight("1", 50) + padRight("Ferie", 50) + padRight("0", 50) +
                                  padRight("0401", 50) + "\r\n" + padRight("2", 50) +
                                  padRight("Malattia", 50) + "\r\n");
    test::writeFile(f.exportFolder() / "TRRIPA.D", "previous month");

    auto run = f.convert("Paghe ZUCCHETTI", codeList);
    // Refused as a whole: exit 1, the file named as not a results file, no date error, the earlier
    // TRRIPA.D kept and no rows imported.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(codeList.string() + " non è un file di risultati di Zelto: "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Data non valida"), std::string::npos) << run.err;
    EXPECT_EQ(test::readFile(f.exportFolder() / "TRRIPA.D"), "previous month");
    EXPECT_EQ(convertKeepingSession(f, "Paghe ZUCCHETTI", {codeList.string()})->rows(), 0);

    // One line of a results file among others is enough: the others are the
    // import's to judge, line by line.
    const auto mixed = f.writeResults("MISTO_G.TXT", {good});
    // The code list's lines come ahead of the single results line.
    test::writeFile(mixed, test::readFile(codeList) + test::readFile(mixed));
    run = f.convert("Paghe ZUCCHETTI", mixed);
    EXPECT_EQ(run.err.find("non è un file di risultati"), std::string::npos) << run.err;
    // At least the results line is stored; the code list's lines are judged line by line.
    EXPECT_GE(convertKeepingSession(f, "Paghe ZUCCHETTI", {mixed.string()})->rows(), 1) << run.err;
}
