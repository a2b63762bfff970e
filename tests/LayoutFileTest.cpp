// Layout files: the record layout of a program without a writer, described by
// the office in "Tracciati/<program>.toml". The Dylog and GisPaghe writers,
// described as layout files, must give the same bytes as the built-in writers.

#include "layouts/LayoutFile.h"
#include "ConversionFixture.h"
#include "engine/WriterRegistry.h"
#include "layouts/ProgramFiles.h"
#include "shell/Catalogue.h"

#include <gtest/gtest.h>

#include <map>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;
using test::row;

namespace {

// Reads one of the layouts in the test data's layouts folder; the layout command tests check the
// same files.
std::string testLayout(const std::string& name) {
    return test::readFile(std::filesystem::path(QUILVARTE_TEST_DATA) / "layouts" / name);
}

// The first TOML block after `heading` in docs/layouts.md: the layout as the
// office reads it.
std::string documentedLayout(const std::string& heading) {
    // The documentation lies two folders above the test data. The heading is searched for between
    // two line ends, so only a line that is exactly the heading matches, never a longer heading
    // that begins with it.
    const std::string docs = test::readFile(std::filesystem::path(QUILVARTE_TEST_DATA) / ".." /
                                            ".." / "docs" / "layouts.md");
    const std::size_t at = docs.find("\n" + heading + "\n");
    EXPECT_NE(at, std::string::npos) << heading;
    // The search for the fence starts at the heading, so the block taken is the first TOML block
    // at or after it, even when that block belongs to a later heading.
    const std::size_t open = docs.find("```toml\n", at);
    // The closing fence is searched for past the 8 characters of "```toml\n", so the opening fence
    // is not found again; the text between the fences is returned without either of them.
    const std::size_t close = docs.find("```", open + 8);
    // Any piece not found gives an empty layout. Only a missing heading is reported, by the EXPECT
    // above.
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos)
        return {};
    return docs.substr(open + 8, close - open - 8);
}

// A program of the catalogue without a writer, whose layout file stands in for one.
const std::string kOpenProgram = "Paghe Studio 5";

// The Tracciati folder is created first. A later call for the same program replaces the earlier
// file, which several tests use to try one layout after another in one installation.
void installLayout(ConversionFixture& f, const std::string& program, const std::string& text) {
    std::filesystem::create_directories(f.home() / "Tracciati");
    test::writeFile(layouts::layoutPath(f.home(), program), text);
}

// The built-in writer's file, then the layout's file, from the same installation.
std::pair<std::string, std::string>
builtInAndLayout(ConversionFixture& f, const std::string& program, const std::string& layout,
                 const std::filesystem::path& input, const std::string& file) {
    // The built-in writer runs first, and its file is read into expected before anything else
    // changes.
    auto builtIn = f.convert(program, input);
    EXPECT_EQ(builtIn.exitCode, 0) << builtIn.err;
    const std::string expected = f.output(file);
    // The built-in writer's file is removed before the layout runs, so the second output can only
    // come from the layout's run and never from the file the first run left.
    std::filesystem::remove(f.exportFolder() / file);
    // The layout always runs as kOpenProgram, a program without a writer, because a program with a
    // writer ignores its layout file.
    installLayout(f, kOpenProgram, testLayout(layout));
    auto byLayout = f.convert(kOpenProgram, input);
    EXPECT_EQ(byLayout.exitCode, 0) << byLayout.err;
    // The same counts and the same file as the built-in writer's.
    EXPECT_EQ(byLayout.out, builtIn.out);
    // The pair holds the built-in file first and the layout's file second, the order in which
    // callers bind them.
    return {expected, f.output(file)};
}

// Five variables: every one except 95 has a third code, and 95 has only a first code. A second
// company, B, carries its own payroll program code. Person 2 belongs to B and person 1 to A.
class DylogInstallation : public ConversionFixture {
public:
    DylogInstallation() {
        setCompany({"AB12", "01", false, "01234567890", "SPE", "TCK"});
        addVariable(51, "Presenza", "", "PRE");
        addVariable(52, "Ordinarie", "", "ORD");
        addVariable(53, "Straordinario", "S1", "STR");
        addVariable(60, "Ferie", "", "FER");
        addVariable(95, "Mensa", "M1");
        // The second company is inserted straight into AZIENDA with the program code CP9, which
        // the hand-worked line below expects for person 2.
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                     "VALUES ('B', 'Ditta B', 'CP9')");
        // Badge 42 is in company A and badge 12345 in company B.
        addAttendancePerson(1, "42", "A");
        addAttendancePerson(2, "12345", "B");
    }
};

// A results row as row() builds it, with codiceMeccano set to its own value, apart from the badge
// id.
ResultLine gis(int id, const std::string& name, const std::string& meccano, int variable,
               const std::string& date, const std::string& result) {
    ResultLine l = row(id, name, variable, date, result);
    l.codiceMeccano = meccano;
    return l;
}

// Six named variables with different sets of codes and six generated ones. A second company has
// the program code GP77, and two people are inserted with both of their mechanographic codes, so a
// layout can take either code.
class GisPagheInstallation : public ConversionFixture {
public:
    GisPagheInstallation() {
        addVariable(52, "Ordinarie", "P52", "ORD");
        addVariable(60, "Ferie", "F1");
        addVariable(73, "Presenza", "", "PRS");
        addVariable(95, "Mensa");
        addVariable(110, "Buoni pasto", "", "BUONI");
        addVariable(135, "Banca ore", "", "H135");
        // Each generated variable gets a third code made of V and its number, for example V128 for
        // variable 128.
        for (int v : {99, 100, 128, 129, 141, 142})
            addVariable(v, "Variabile " + std::to_string(v), "", "V" + std::to_string(v));
        db().execute("INSERT INTO AZIENDA (AZIENDA, RAGIONE_SOCIALE, CodiceProgrammaPaghe) "
                     "VALUES ('B', 'Ditta B', 'GP77')");
        // Person 1 has the second code M2R and person 2 the second code 9, both different from the
        // first codes. A layout that reads the wrong code therefore writes different bytes.
        db().execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                     "CODICE_MECCANOGRAFICO2, AZIENDA, PartTime) "
                     "VALUES (1, '42', 'M2R', 'A', 0), (2, '7', '9', 'B', 0)");
    }
    // Thirteen rows for person 1 over four days, and one row for person 2 of company B. Among
    // person 1's rows are five variables on 4 March, a negative result on the 6th and six
    // variables on the 12th.
    std::filesystem::path results() {
        auto rossi = [](int v, const std::string& date, const std::string& result) {
            return gis(1, "Rossi Mario", "42", v, date, result);
        };
        return writeResults("RIS_G.TXT", {
                                             rossi(52, "20240304", "008:30"),
                                             rossi(73, "20240304", "009:15"),
                                             rossi(110, "20240304", "000:03"),
                                             rossi(60, "20240304", "008:00"),
                                             rossi(95, "20240304", "001:00"),
                                             rossi(135, "20240305", "001:30"),
                                             rossi(52, "20240306", "-00:45"),
                                             rossi(99, "20240312", "001:30"),
                                             rossi(100, "20240312", "001:30"),
                                             rossi(128, "20240312", "001:30"),
                                             rossi(129, "20240312", "001:30"),
                                             rossi(141, "20240312", "001:30"),
                                             rossi(142, "20240312", "001:30"),
                                             gis(2, "Bianchi Anna", "7", 52, "20240305", "007:00"),
                                         });
    }
};

} // namespace

TEST(LayoutFile, DylogAsALayoutFileMatchesTheWriterByteForByte) {
    DylogInstallation f;
    // Rows for badge 42, who belongs to company A.
    auto rossi = [](int variable, const std::string& date, const std::string& result) {
        return row(1, "Rossi Mario", variable, date, result);
    };
    // Seven rows: four variables on 1 March (95 among them, with only a first code), a negative
    // result, 99 h 05 on one day, and one row for the person of company B.
    auto input = f.writeResults("RIS_G.TXT", {
                                                 rossi(53, "20240301", "001:15"),
                                                 rossi(52, "20240301", "008:30"),
                                                 rossi(51, "20240301", "000:45"),
                                                 rossi(95, "20240301", "001:00"),
                                                 rossi(60, "20240302", "-01:30"),
                                                 rossi(52, "20240331", "099:05"),
                                                 row(2, "Bianchi Anna", 52, "20240315", "007:00"),
                                             });
    // Both files come from the same installation and input through builtInAndLayout, which also
    // compares the printed counts.
    auto [builtIn, byLayout] = builtInAndLayout(f, "Paghe DYLOG", "dylog.toml", input, "DYLOG.TXT");
    EXPECT_EQ(byLayout, builtIn);
    // The first line, worked out by hand: Bianchi's company CP9, 12345 cut to 2345, 7 h.
    EXPECT_EQ(byLayout.substr(0, 38), "0001CP9 234515032024"
                                      "08301800"
                                      "ORD 0420\r\n");

    // The company of the window, as typed (in full or not).
    for (const std::string company : {"00015678", "7", "ABCDEF", "", "12345678"}) {
        f.setCompany({company, "01", false, "01234567890", "SPE", "TCK"});
        auto [b, l] = builtInAndLayout(f, "Paghe DYLOG", "dylog.toml", input, "DYLOG.TXT");
        // The company is printed between brackets so that an empty one still shows in a failure
        // message.
        EXPECT_EQ(l, b) << "[" << company << "]";
    }

    // 170 h 05 are 10205 minutes: the built-in writer keeps the last four digits,
    // a layout file refuses a number that does not fit its field.
    test::writeFile(f.exportFolder() / "DYLOG.TXT", "previous\r\n");
    // 170 h 05 is 170 × 60 + 5 = 10205 minutes, five digits for a field of four characters.
    auto run =
        f.convert(kOpenProgram, f.writeResults("RIS_G.TXT", {rossi(52, "20240331", "170:05")}));
    EXPECT_EQ(run.exitCode, 1);
    // The refusal names the day, the variable, the layout's path and line, and the field's index
    // in the record, then quotes the value.
    EXPECT_NE(run.err.find("giorno 31/03/24, variabile 52: " +
                           layouts::layoutPath(f.home(), kOpenProgram).string() +
                           ", riga 37, record.field[6]: il valore \"10205\" non sta nei 4 "
                           "caratteri del campo"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(f.output("DYLOG.TXT"), "previous\r\n");
}

// The customer code selects the built-in writer's behaviour for each installation; the last two
// customers are matched by a layout of their own.
TEST(LayoutFile, GisPagheAsALayoutFileMatchesTheWriterByteForByte) {
    struct Case {
        std::string customer, layout;
    } cases[] = {
        {"00100", "gispaghe.toml"},
        // the installations that keep the employee in CodiceMeccano2 and the item
        // in the first code have their own layout file
        {"2681", "gispaghe-second-codes.toml"},
        {"10079", "gispaghe-second-codes.toml"},
    };
    for (const auto& c : cases) {
        // Each case gets a new installation, so no output of one case is left over for the next.
        GisPagheInstallation f;
        f.setCustomer(c.customer);
        auto [builtIn, byLayout] =
            builtInAndLayout(f, "Paghe GisPaghe", c.layout, f.results(), "GISPAGHE.TXT");
        EXPECT_EQ(byLayout, builtIn) << c.customer;
        // At least four records of 73 bytes, so the comparison is never between two nearly empty
        // files.
        EXPECT_GE(byLayout.size(), 73u * 4) << c.customer; // 73 bytes a record
    }
}

// A variable missing from the list is a rejected line of the import; the layout
// writes the rest, as the built-in writer does.
TEST(LayoutFile, AVariableMissingFromTheListIsARejectedLine) {
    DylogInstallation f;
    // The layout is installed before the run, and the same input later goes through the built-in
    // writer.
    installLayout(f, kOpenProgram, testLayout("dylog.toml"));
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:30"),
                                              row(1, "Rossi Mario", 99, "20240302", "001:00")});
    // The run still exits 0. The rejected line goes to standard error with the results file, its
    // line and the field, and the other row is written.
    auto run = f.convert(kOpenProgram, input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("RIS_G.TXT, riga 2: campo Codice: la variabile \"099\""),
              std::string::npos)
        << run.err;
    ASSERT_TRUE(f.hasOutput("DYLOG.TXT"));
    const std::string byLayout = f.output("DYLOG.TXT");
    // The same input through the built-in writer gives the same file, so both leave out the
    // rejected row in the same way.
    run = f.convert("Paghe DYLOG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(byLayout, f.output("DYLOG.TXT"));
}

namespace {

// The file each program without a writer must produce, as the test below expects it.
struct TableFile {
    std::string name;     // empty: the tables name no file, the layout must
    std::size_t length{}; // fixed-length records, 0 for lines
};

// The file and open mode of each program without a writer, as the tables give
// them for the program's catalogue style.
const std::map<std::string, TableFile>& tableFiles() {
    // Built once, on the first call. Each key must be the exact name of a catalogue program
    // without a writer: the test below asserts that each such program is here and that their
    // number equals the map's size. A missing, extra or misspelt entry therefore fails it.
    static const std::map<std::string, TableFile> files{
        // work-table style: the name the writer creates, opened for output
        {"Centro Paghe Libro Unico (orario)", {}},
        {"Centro Paghe Libro Unico 2 (orario)", {}},
        {"DATCO2000 Libro Unico (orario)", {}},
        {"Libro C&L EOS", {"Export.txt"}},
        {"Libro C&L-EOS", {"Export.txt"}},
        {"Paghe ANTEX Libro", {"DOCUTIM.TXT"}},
        {"Paghe ANTEX Mensile", {"PRESEN.TXT"}},
        {"Paghe CENTRO PAGHE Calendario (Sequenziale)", {}},
        {"Paghe CL System", {"Paghe.txt"}},
        {"Paghe CSS_ARCPRES", {"ARCPRES.dat"}},
        {"Paghe Consoft", {}},
        {"Paghe DATA SERVICE", {"FMVSEP.TXT"}},
        {"Paghe DATA SERVICE FMVORA", {"FMVORA.TXT"}},
        {"Paghe ELMAS", {"ELMAS.TXT"}},
        {"Paghe FMVSEP", {"FMVSEP.TXT"}},
        {"Paghe Forza 3", {"Export.txt"}},
        {"Paghe INFOCOM", {}},
        {"Paghe Omnia Competenze", {}},
        {"Paghe Omnia Giornaliero", {}},
        {"Paghe PAYUP", {}},
        {"Paghe Payroll UNIEMENS", {"UNIEMENS.TXT"}},
        {"Paghe Payroll-Libro Unico PELUKI", {"PELUKI.TXT"}},
        {"Paghe SIPAG LUL", {"PRESENZE.TXT"}},
        {"Paghe SIPAG Mensile", {"PRESENZE.TXT"}},
        {"Paghe SOFTLAB", {"Export.dat"}},
        {"Paghe Studio Merlak", {"Export.txt"}},
        {"Paghe Timbasav", {"Timbasav.txt"}},
        {"Paghe Voci Mese Vuskel", {"VOCIMESE.TXT"}},
        {"Paghe WinPaghe", {"CALEND.TXT"}},
        {"Studio Centro Rap LUL (8.50.4)", {}},
        // record-stream style: the file and mode the stream opens
        {"Centro Paghe Presenze su paghe (trmovpro)", {"Paghe.txt"}},
        {"Paghe A.P.System", {"20240401.TXT"}}, // "20", year and month of the first line, "01"
        {"Paghe API Servizi (VR)", {"Paghe.txt"}},
        {"Paghe Antex", {"PRESEN.TXT"}},
        {"Paghe Automa", {"Paghe.txt", 958}},
        {"Paghe CDLEuro", {"PAGHE.TXT"}},
        {"Paghe CL System Nuovo", {"Paghe.txt"}},
        {"Paghe CSS Ravenna", {"Traspres.dat"}},
        {"Paghe CSS e_mens", {"ARCEMENS.DAT"}},
        {"Paghe Computer Center (VA)", {"Movpas"}},
        {"Paghe DO-BA", {"Paghe.txt"}},
        {"Paghe Data System", {"PRESEN.txt"}},
        {"Paghe Euroced", {"Paghe.txt"}},
        {"Paghe FLTOTSEQ", {"FLTOTSEQ.DAT"}},
        {"Paghe GERIL", {"ORE.txt"}},
        {"Paghe Genesys/2002", {"Paghe.txt"}},
        {"Paghe Genesys/G.I.C.", {"Paghe.txt"}},
        {"Paghe Genesys/ServGen.", {"Paghe.txt"}},
        {"Paghe Gepas 2000.1", {"PAGHESEC"}},
        {"Paghe INF.OF", {"RESQSWD"}},
        {"Paghe IPSOA", {"PAGHE.TXT"}},
        {"Paghe ISC", {"ISCPAGHE.TXT"}},
        {"Paghe Infoter (Brescia Service)", {"Presenze"}},
        {"Paghe Infoter (FI)", {"Presenze"}},
        {"Paghe Infoter New", {"Presenze"}},
        {"Paghe Infoter Str. Gio.", {"Presenze"}},
        {"Paghe MTSYS", {"BSPaghe."}},
        {"Paghe Nuova Informatica", {"Paghe.txt"}},
        {"Paghe OMNIA", {"DC000123202404.TXT"}}, // "DC", company, period of the first line
        {"Paghe PagPartout", {"Paghe.txt"}},
        {"Paghe Payroll-Elab.Mensile PEMINI", {"PAGHE.TXT"}},
        {"Paghe Rewind", {"Paghe.txt"}},
        {"Paghe SCT", {"Paghe.txt"}},
        {"Paghe SIWEB", {"Presenze"}},
        {"Paghe Sinfor", {"DRilevP"}},
        {"Paghe SinforDate", {"DRilevP"}},
        {"Paghe Sipag", {"PRESENZE.TXT"}},
        {"Paghe Softlab", {"Export.dat"}},
        {"Paghe Studio 5", {"Paghe.txt"}},
        {"Paghe Studio Centro", {"PAGHE.TXT"}},
        {"Paghe WinWay", {"SALARI.txt"}},
        {"Paghe ZADIG", {"Paghe.txt"}},
        {"Paghe per The Continuity C.", {"Paghe.txt"}},
        {"Studio Centro Rap Voci Mensili (8.50.3)", {"PAGHE.TXT"}},
    };
    return files;
}

// Employee code in 6 zero-filled, result in 6.
const std::string kSmallLayout = "[loop]\n"
                                 "over = \"rows\"\n"
                                 "[[record.field]]\n"
                                 "source = \"employee.CodiceMeccano\"\n"
                                 "width = 6\n"
                                 "pad = \"0\"\n"
                                 "[[record.field]]\n"
                                 "source = \"result\"\n"
                                 "width = 6\n";

} // namespace

// For every program of the catalogue without a writer, the small layout is installed under that
// program's name and one row is converted into an empty out folder. The written file must have the
// name and record form that tableFiles gives.
TEST(LayoutFile, EveryOpenProgramWritesItsLayoutUnderTheFileOfTheTables) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "P52", "ORD");
    f.addAttendancePerson(1, "42", "A");
    ResultLine l = row(1, "Rossi Mario", 52, "20240401", "008:30");
    // characters 57-61 of the line carry "04/24", where A.P.System reads its period
    l.nominativo = std::string("Rossi Mario") + std::string(14, ' ') + "04/24";
    // One row, written once and converted for every program.
    auto input = f.writeResults("RIS_G.TXT", {l});

    // Counts the open programs met, to compare with the map's size at the end.
    std::size_t open = 0;
    const shell::Catalogue catalogue = shell::Catalogue::builtIn();
    for (const auto& entry : catalogue.entries()) {
        // Programs with a writer of their own ignore layout files and have no place in this test.
        if (!layouts::openProgram(entry.name))
            continue;
        ++open;
        const std::string& program = entry.name;
        auto it = tableFiles().find(program);
        // An open program missing from the map stops the test, with the program's name in the
        // message.
        ASSERT_NE(it, tableFiles().end()) << program << " has no writer and no expected file";
        const TableFile& expected = it->second;
        // The out folder is emptied for each program, so the emptiness check and the file read
        // below see only this program's run.
        std::filesystem::remove_all(f.exportFolder() / "out");
        std::filesystem::create_directories(f.exportFolder() / "out");
        const std::vector<std::string> out{"--out", (f.exportFolder() / "out").string()};

        installLayout(f, program, kSmallLayout);
        std::string file = expected.name;
        // An empty name means the program's tables give no file name, so the layout must give one.
        if (file.empty()) {
            // Without a name of the tables, the layout must give one.
            auto refused = f.convert(program, input, out);
            EXPECT_EQ(refused.exitCode, 1) << program;
            EXPECT_NE(refused.err.find("file.name"), std::string::npos) << refused.err;
            EXPECT_TRUE(std::filesystem::is_empty(f.exportFolder() / "out")) << program;
            // The same layout again, now behind a [file] table that names Layout.txt, which must
            // then be written.
            installLayout(f, program, "[file]\nname = \"Layout.txt\"\n" + kSmallLayout);
            file = "Layout.txt";
        }
        auto run = f.convert(program, input, out);
        ASSERT_EQ(run.exitCode, 0) << program << "\n" << run.err;
        // One row read and one record written, and the printed file name is the one from the table
        // or from the layout.
        EXPECT_EQ(run.out, "N.Record elaborati: 1\nRecord nel file: 1\nFile da consegnare per le "
                           "paghe: " +
                               file + "\n")
            << program;
        const std::string bytes = test::readFile(f.exportFolder() / "out" / file);
        // The record is 12 characters: badge 42 zero-filled to 6, then the result "008:30" as it
        // stands, 6 characters with no conversion. A fixed-length record is padded with blanks to
        // its length (for 958 that is 946 blanks) and gets no line end. A line file ends with CR
        // LF.
        if (expected.length)
            EXPECT_EQ(bytes, "000042008:30" + std::string(expected.length - 12, ' ')) << program;
        else
            EXPECT_EQ(bytes, "000042008:30\r\n") << program;
    }
    // Every open program was found in the map and the counts are equal, so the map holds no
    // program that is not open.
    EXPECT_EQ(open, tableFiles().size());
}

// With no layout file, the conversion still exits 0 and writes nothing. It says where the file
// should go and where the layout documentation is.
TEST(LayoutFile, WithoutALayoutFileTheMessageSaysWhereToPutIt) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "0001", "01");
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240401", "008:00")});
    auto run = f.convert("Paghe Genesys/2002", input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Nessun file prodotto"), std::string::npos) << run.err;
    // The expected path has the program's slash turned into an underscore.
    EXPECT_NE(run.err.find((f.home() / "Tracciati" / "Paghe Genesys_2002.toml").string()),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("docs/layouts.md"), std::string::npos) << run.err;
}

// A program with a writer of its own keeps using that writer even when a layout file exists under
// its name.
TEST(LayoutFile, AProgramWithAWriterIgnoresItsLayoutFileAndSaysSoOnce) {
    DylogInstallation f;
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:30")});
    auto builtIn = f.convert("Paghe DYLOG", input);
    ASSERT_EQ(builtIn.exitCode, 0) << builtIn.err;
    const std::string expected = f.output("DYLOG.TXT");
    // The text is not a valid layout. The run still succeeds with the built-in writer's bytes, so
    // the layout's content plays no part.
    installLayout(f, "Paghe DYLOG", "this is not a layout");
    auto run = f.convert("Paghe DYLOG", input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("DYLOG.TXT"), expected);
    const std::string warning = "Paghe DYLOG.toml\" non è usato";
    ASSERT_NE(run.err.find(warning), std::string::npos) << run.err;
    // A second search, from just past the first match, must fail, so the warning appears exactly
    // once.
    EXPECT_EQ(run.err.find(warning, run.err.find(warning) + 1), std::string::npos) << run.err;
}

// Each case is a layout that must be refused when it is read, before the payroll file is touched.
// The cases cover TOML syntax; unknown sources, conversions and keys; widths and lengths outside 1
// to 4096; file names that are not plain names; values holding control characters or the
// separator; keys in the wrong level or loop; record kinds; sequences; signs; thousands
// separators; line ends; trailer counts and sums; and cells repeated over days and codes.
TEST(LayoutFile, AMalformedLayoutStopsBeforeAnythingIsWrittenAndSaysWhere) {
    // The layout text, and a piece of the message that the refusal must contain. The layout's path
    // followed by ", riga " is checked for every case as well.
    struct Case {
        std::string text, where;
    } cases[] = {
        {"[record\n", "riga 1, colonna"},
        {"[[record.field]]\nsource = \"employee.Stipendio\"\nwidth = 4\n",
         "riga 2, record.field[1].source: \"employee.Stipendio\" sconosciuto"},
        {"[[record.field]]\nsource = \"code3\"\nwidth = 99999\n",
         "riga 3, record.field[1].width: deve essere tra 1 e 4096"},
        {"[[record.field]]\nsource = \"code3\"\n", "record.field[1].width"},
        {"[file]\nname = \"../fuori.txt\"\n[[record.field]]\nvalue = \"X\"\n",
         "riga 2, file.name: \"../fuori.txt\" non è un semplice nome di file"},
        {"[file]\nname = \"sub/x.txt\"\n[[record.field]]\nvalue = \"X\"\n", "file.name"},
        {"[file]\nname = 'C:\\x.txt'\n[[record.field]]\nvalue = \"X\"\n", "file.name"},
        {"[[record.field]]\nsource = \"row.CodiceMeccano2\"\nwidth = 4\n",
         "\"row.CodiceMeccano2\" sconosciuto"},
        {"[loop]\nover = \"weeks\"\n[[record.field]]\nvalue = \"X\"\n",
         "riga 2, loop.over: valore \"weeks\" non ammesso"},
        {"[[record.field]]\nsource = \"date\"\nwidth = 8\n", "record.field[1].format"},
        {"[[record.field]]\nsource = \"result\"\nconvert = \"DROP TABLE\"\nwidth = 8\n",
         "riga 3, record.field[1].convert: conversione \"DROP TABLE\" sconosciuta"},
        {"[[record.field]]\nvalue = \"X\"\nwidht = 3\n", "riga 3, record.field[1].widht: chiave"},
        {"[[header.field]]\nsource = \"code3\"\nwidth = 3\n[[record.field]]\nvalue = \"X\"\n",
         "header.field[1].source"},
        {"[file]\nmode = \"records\"\nrecord_length = 4\n[[record.field]]\nvalue = \"TOOLONG\"\n",
         "più di record_length"},
        {"[[record.field]]\nwidth = 1\n[[record.field.choose]]\nsign = \"negative\"\n"
         "value = \"-\"\n",
         "record.field[1].choose[1]: l'ultima alternativa"},
        // What convert would refuse or write broken, the reading refuses.
        {"[file]\nseparator = \";\"\n[[header.field]]\nvalue = \"A;B\"\n[[record.field]]\n"
         "value = \"X\"\n",
         "riga 4, header.field[1].value: contiene il separatore \";\""},
        {"[[record.field]]\nvalue = \"A\\r\\nB\"\n",
         "riga 2, record.field[1].value: contiene un carattere di controllo"},
        {"[[record.field]]\nvalue = \"A\\tB\"\n", "record.field[1].value: contiene un carattere"},
        {"[[record.field]]\nsource = \"code3\"\nwidth = 6\nprefix = \"\\n\"\n",
         "record.field[1].prefix: contiene un carattere di controllo"},
        {"[file]\nseparator = \"\\r\\n\"\n[[record.field]]\nvalue = \"X\"\n",
         "file.separator: un separatore non va a capo"}, // Records at every level, kinds, groups
                                                         // and lengths.
        {"header = 3\n[[record.field]]\nvalue = \"X\"\n",
         "riga 1, header: si scrive come tabella [header] o come righe [[header]]"},
        {"[[record.field]]\nvalue = \"X\"\n[[kind]]\nvariables = [52]\n[[kind.field]]\n"
         "value = \"X\"\n",
         "kind: [record] e [[kind]] si escludono"},
        {"[[kind]]\n[[kind.field]]\nvalue = \"X\"\n",
         "kind[1].variables: un tipo di record dice per quali variabili"},
        {"[[kind]]\nvariables = [[50, 60]]\n[[kind.field]]\nvalue = \"X\"\n"
         "[[kind]]\nvariables = [52]\n[[kind.field]]\nvalue = \"Y\"\n",
         "riga 6, kind[2].variables: una variabile è già di kind[1]"},
        {"[[kind]]\nvariables = [1000]\n[[kind.field]]\nvalue = \"X\"\n",
         "riga 2, kind[1].variables: ogni voce è una variabile da 0 a 999"},
        {"[loop]\nover = \"totals\"\n[[kind]]\nvariables = [52]\n[[kind.field]]\nvalue = \"X\"\n",
         "kind: i tipi di record valgono con over = \"rows\" o \"days\""},
        {"[record]\ngroup = \"week\"\n[[record.field]]\nvalue = \"X\"\n",
         "riga 2, record.group: valore \"week\" non ammesso"},
        {"[loop]\nover = \"totals\"\n[record]\ngroup = \"day\"\n[[record.field]]\nvalue = \"X\"\n",
         "riga 4, record.group: vale solo con over = \"rows\" o \"days\""},
        {"[[record.field]]\nvalue = \"X\"\n[header]\nlength = 2\n[[header.field]]\n"
         "value = \"ABC\"\n",
         "riga 4, header.length: i campi fanno 3 caratteri, più di length (2)"},
        {"[loop]\nover = \"rows\"\n[record]\ngroup = \"period\"\n[[record.field]]\nvalue = \"X\"\n",
         "riga 4, record.group: group = \"period\" vale solo con over = \"days\""},
        {"[record]\nlength = 5000\n[[record.field]]\nvalue = \"X\"\n",
         "riga 2, record.length: deve essere tra 1 e 4096"},
        {"[file]\nseparator = \";\"\n[record]\nlength = 5\n[[record.field]]\nvalue = \"X\"\n",
         "riga 4, record.length: vale solo per un record a campi fissi"},
        {"[[record.field]]\nvalue = \"X\"\n[[employee_header.field]]\nsource = \"result\"\n"
         "width = 6\n",
         "riga 4, employee_header.field[1].source: un risultato non esiste in questo record"},
        {"[[record.field]]\nvalue = \"X\"\n[[header.field]]\nsource = \"date\"\nformat = \"GG\"\n"
         "day = \"to\"\n",
         "riga 6, header.field[1].day: qui il record non ha un giorno suo"},
        {"[file]\nformat = \"xlsx\"\nname = \"a.xlsx\"\n[sheet]\nname = \"S\"\n"
         "[[employee_header.field]]\nvalue = \"X\"\n[[record.field]]\nvalue = \"X\"\n",
         "employee_header: una cartella Excel ha solo le righe dei record"},
        {"[[record.field]]\nsource = \"date\"\nformat = \"MESE\"\n",
         "riga 1, record.field[1].width: in un record a campi fissi ogni campo ha una larghezza"},
        // Sequences and separators of thousands.
        {"[[record.field]]\nsource = \"sequence\"\nstart = 2\nwidth = 6\n",
         "riga 3, record.field[1].start: deve essere tra 0 e 1"},
        {"[[record.field]]\nsource = \"record_number\"\nstart = 0\nwidth = 6\n",
         "riga 3, record.field[1].start: start non vale per una sorgente diversa da sequence"},
        {"[[record.field]]\nsource = \"result\"\nconvert = \"DaOreAOre\"\ndecimal_separator = "
         "\",\"\nthousands_separator = \",\"\nwidth = 9\n",
         "riga 5, record.field[1].thousands_separator: un carattere, non una cifra"},
        {"[[record.field]]\nsource = \"result\"\nconvert = \"DaOreAOre\"\n"
         "thousands_separator = \"..\"\nwidth = 9\n",
         "record.field[1].thousands_separator: un carattere"},
        {"[[record.field]]\nsource = \"result\"\nthousands_separator = \".\"\nwidth = 9\n",
         "riga 3, record.field[1].thousands_separator: thousands_separator non vale"},
        {"[[record.field]]\nsource = \"result\"\nsigned = \"before\"\nwidth = 9\n",
         "riga 3, record.field[1].signed: signed non vale per un risultato senza conversione"},
        {"[[record.field]]\nsource = \"result\"\nconvert = \"minutes\"\nsigned = \"left\"\n"
         "width = 9\n",
         "riga 4, record.field[1].signed: valore \"left\" non ammesso"},
        {"[[record.field]]\nsource = \"variable\"\nsigned = \"before\"\nwidth = 9\n",
         "riga 3, record.field[1].signed: signed non vale per una sorgente che non è un risultato"},
        {"[file]\nline_end = \"none\"\nlast_line_end = false\n[[record.field]]\nvalue = \"X\"\n",
         "riga 3, file.last_line_end: vale solo per righe con fine riga"},
        {"[file]\nmode = \"append\"\nlast_line_end = false\n[[record.field]]\nvalue = \"X\"\n",
         "riga 3, file.last_line_end: un file aggiunto in coda"},
        {"[file]\nlast_line_end = 0\n[[record.field]]\nvalue = \"X\"\n",
         "riga 2, file.last_line_end: deve essere true o false"},
        // Counts and sums in trailers.
        {"[[record.field]]\nvalue = \"X\"\n[[employee_header.field]]\nsource = \"record_count\"\n"
         "width = 3\n",
         "riga 4, employee_header.field[1].source: record_count vale solo nella coda"},
        {"[[record.field]]\nname = \"ore\"\nsource = \"result\"\nwidth = 6\n"
         "[[trailer.field]]\nsource = \"field_total\"\nof = \"ore\"\nwidth = 9\n",
         "riga 7, trailer.field[1].of: \"ore\" non è sempre un risultato convertito"},
        {"[[record.field]]\nname = \"ore\"\nsource = \"result\"\nconvert = \"DaOreAOre\"\n"
         "width = 6\n[[trailer.field]]\nsource = \"field_total\"\nof = \"ore\"\nwidth = 9\n",
         "trailer.field[1].of: \"ore\" non è sempre un risultato convertito con decimali fissi"},
        {"[[record.field]]\nsource = \"result\"\nconvert = \"minutes\"\nwidth = 6\n"
         "[[trailer.field]]\nsource = \"field_total\"\nof = \"minuti\"\nwidth = 9\n",
         "riga 7, trailer.field[1].of: nessun campo del record ha name = \"minuti\""},
        {"[[record.field]]\nname = \"q\"\nsource = \"result\"\nconvert = \"minutes\"\nwidth = 6\n"
         "[[record.field]]\nname = \"q\"\nsource = \"result\"\nconvert = \"DaOreAOre\"\n"
         "dec_digits = 2\nwidth = 6\n"
         "[[trailer.field]]\nsource = \"field_total\"\nof = \"q\"\nwidth = 9\n",
         "trailer.field[1].of: i campi \"q\" non hanno tutti gli stessi decimali"},
        {"[[record.field]]\nsource = \"field_total\"\nof = \"q\"\nwidth = 9\n",
         "riga 2, record.field[1].source: field_total vale solo nella coda"},
        {"[[record.field]]\nsource = \"variable\"\nof = \"q\"\nwidth = 9\n",
         "riga 3, record.field[1].of: of non vale per una sorgente diversa da field_total"},
        // Cells repeated over days and codes.
        {"[file]\nseparator = \";\"\n[[record.field]]\neach = \"day\"\nsource = \"result\"\n",
         "riga 4, record.field[1].each: vale solo nel record e nell'intestazione di over = "
         "\"employees\""},
        {"[loop]\nover = \"employees\"\n[[record.field]]\neach = \"day\"\nsource = \"result\"\n"
         "width = 6\n",
         "record.field[1].each: vale solo in un file delimitato"},
        {"[file]\nseparator = \";\"\n[loop]\nover = \"employees\"\n[[record.field]]\n"
         "each = \"code\"\nsource = \"result\"\n",
         "riga 6, record.field[1].each: each = \"code\" vuole il codice delle voci"},
        {"[file]\nseparator = \";\"\n[loop]\nover = \"employees\"\nskip_when_empty = \"code1\"\n"
         "[[record.field]]\neach = \"code\"\nsource = \"code3\"\n",
         "record.field[1].source: una cella per codice scrive il codice delle voci, \"code1\""},
        {"[file]\nseparator = \";\"\n[loop]\nover = \"employees\"\n[[record.field]]\n"
         "each_variables = [52]\nsource = \"employee.Nominativo\"\n",
         "riga 6, record.field[1].each_variables: vale solo con each"},
        {"[file]\nseparator = \";\"\n[loop]\nover = \"employees\"\n[[record.field]]\n"
         "source = \"row.Reparto\"\n",
         "record.field[1].source: una riga non esiste in questo record"},
    };
    // A fresh installation for each case, with a payroll file already present, so any case that
    // wrote something would change it.
    for (const auto& c : cases) {
        ConversionFixture f;
        f.addVariable(52, "Ordinarie", "P52", "ORD");
        // Paghe.txt is the file named by this program's tables, so a layout without a file name
        // would write there.
        test::writeFile(f.exportFolder() / "Paghe.txt", "previous file\r\n");
        installLayout(f, kOpenProgram, c.text);
        // One valid row, so a refusal can only come from the layout.
        auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240401", "008:00")});
        auto run = f.convert(kOpenProgram, input);
        EXPECT_EQ(run.exitCode, 1) << c.text;
        const std::string file = layouts::layoutPath(f.home(), kOpenProgram).string();
        // Every refusal must carry the layout's path followed by a line number, even when its
        // expected piece names no line.
        EXPECT_NE(run.err.find(file + ", riga "), std::string::npos) << c.text << "\n" << run.err;
        EXPECT_NE(run.err.find(c.where), std::string::npos) << c.text << "\n" << run.err;
        EXPECT_EQ(f.output("Paghe.txt"), "previous file\r\n") << c.text;
    }
}

namespace {

// Variable 52 has the first code P52 and the third code ORD. Variable 16 has P16 and D+ and,
// further along the arguments, D- as its fourth code. Variable 60 has no codes at all. Both people
// are in company A, with badges 42 and 7.
class OptionsInstallation : public ConversionFixture {
public:
    OptionsInstallation() {
        addVariable(52, "Ordinarie", "P52", "ORD");
        addVariable(16, "Differenza", "P16", "D+", "", "", 0, "D-");
        addVariable(60, "Ferie");
        addAttendancePerson(1, "42", "A");
        addAttendancePerson(2, "7", "A");
    }
    // Four rows for badge 42 on 1 and 2 April, one of them a negative difference of 1 h 15, and
    // one row for badge 7 on the 3rd. The accented name tests the UTF-8 encoding that the layout
    // asks for.
    std::filesystem::path results() {
        auto rossi = [](int v, const std::string& date, const std::string& result) {
            return row(1, "Rossi Niccolò", v, date, result);
        };
        return writeResults("RIS_G.TXT",
                            {rossi(52, "20240401", "008:30"), rossi(16, "20240401", "-01:15"),
                             rossi(52, "20240402", "007:45"), rossi(60, "20240402", "008:00"),
                             row(2, "Bianchi Anna", 52, "20240403", "006:00")});
    }
};

} // namespace

TEST(LayoutFile, ADelimitedFileWithHeaderTrailerAndACodeBySign) {
    OptionsInstallation f;
    installLayout(f, kOpenProgram, R"(
[file]
name = "presenze.csv"
line_end = "lf"
encoding = "utf-8"
separator = ";"

[loop]
over = "rows"
skip_when_empty = "code3"

[[header.field]]
value = "TESTATA"
[[header.field]]
source = "window.CodCliPaghe"
[[header.field]]
source = "date"
format = "AAAAMM"
day = "first"

[[record.field]]
source = "record_number"
[[record.field]]
source = "employee.Nominativo"
[[record.field]]
source = "date"
format = "GG/MM/AAAA"
[[record.field]]
[[record.field.choose]]
sign = "negative"
source = "code4"
[[record.field.choose]]
source = "code3"
[[record.field]]
source = "result"
convert = "DaOreAOre"
int_digits = 3
dec_digits = 2
decimal_separator = ","

[[trailer.field]]
value = "CODA"
[[trailer.field]]
source = "record_count"
)");
    // Five rows are read, and the one of variable 60 is skipped by skip_when_empty because 60 has
    // no third code. That leaves 4 records and 6 lines with the header and the trailer.
    auto run = f.convert(kOpenProgram, f.results());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "N.Record elaborati: 4\nRecord nel file: 6\nFile da consegnare per le "
                       "paghe: presenze.csv\n");
    // record_number counts records only, 1 to 4, and the trailer's record_count gives the same 4.
    // As 008,30 for 8 h 30 shows, the decimals here carry minutes, in three whole digits and two
    // decimal ones.
    EXPECT_EQ(f.output("presenze.csv"),
              // header: the window's company and the month
              "TESTATA;000123;202404\n"
              // Bianchi first (by name); variable 60 has no third code
              "1;Bianchi Anna;03/04/2024;ORD;006,00\n"
              "2;Rossi Niccolò;01/04/2024;ORD;008,30\n"
              // a negative difference takes the fourth code, the quantity its magnitude
              "3;Rossi Niccolò;01/04/2024;D-;001,15\n"
              "4;Rossi Niccolò;02/04/2024;ORD;007,45\n"
              "CODA;4\n");
}

TEST(LayoutFile, FixedLengthRecordsOfTheMonthsTotals) {
    OptionsInstallation f;
    installLayout(f, kOpenProgram, R"(
[file]
name = "TOTALI.DAT"
mode = "records"
record_length = 30

[loop]
over = "totals"
skip_when_empty = "code1"

[[record.field]]
source = "employee.CodiceFiscale"
width = 4
cut = "left"
[[record.field]]
source = "variable"
width = 3
pad = "0"
[[record.field]]
source = "result"
width = 8
align = "right"
[[record.field]]
source = "occurrences"
width = 2
pad = "0"
[[record.field]]
source = "processing_date"
format = "AAAAMMGG"
)");
    // The processing date comes from the command line, and AAAAMMGG writes 15/05/2024 as 20240515.
    auto run = f.convert(kOpenProgram, f.results(), {"--processing-date", "15/05/2024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The fields of 4, 3, 8, 2 and 8 characters make 25; the other 5 of the 30 are blanks, and
    // records follow one another with no line end.
    const std::string tail = "20240515" + std::string(5, ' '); // 25 characters in a record of 30
    // cut = "left" keeps the last four characters of the tax code, 501U for both people here. The
    // total is right-aligned in 8 characters. 8 h 30 and 7 h 45 make 016:15 in 02 occurrences, and
    // 6 h is written as two blanks and 006:00.
    EXPECT_EQ(f.output("TOTALI.DAT"),
              // Bianchi: 6 h of variable 52 in one row
              "501U052  006:0001" + tail +
                  // Rossi in variable order: -1 h 15; 8 h 30 + 7 h 45 in two rows;
                  // variable 60 has no first code
                  "501U016 -001:1501" + tail + "501U052  016:1502" + tail);
}

TEST(LayoutFile, AValueHoldingTheSeparatorStopsTheRunAndSaysWhere) {
    // A name with ";" in a ";" file would shift the fields after it.
    OptionsInstallation f;
    // The layout has no file name, so the output would be the program's Paghe.txt, which must not
    // exist after the refusal.
    installLayout(f, kOpenProgram,
                  "[file]\nseparator = \";\"\n[loop]\nover = \"rows\"\n"
                  "[[record.field]]\nsource = \"employee.Nominativo\"\n"
                  "[[record.field]]\nsource = \"result\"\n");
    // The employee's name itself contains the ";" that the layout uses as its separator.
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi; Mario", 52, "20240401", "008:30")});
    auto run = f.convert(kOpenProgram, input);
    EXPECT_EQ(run.exitCode, 1);
    // The message names the employee with the badge, the day, the variable, the layout's path, the
    // field's line and index, and quotes the value.
    EXPECT_NE(run.err.find("dipendente Rossi; Mario (badge 1), giorno 01/04/24, variabile 52: " +
                           layouts::layoutPath(f.home(), kOpenProgram).string() +
                           ", riga 5, record.field[1]: il valore \"Rossi; Mario\" contiene il "
                           "separatore"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(f.hasOutput("Paghe.txt"));
}

TEST(LayoutFile, AProgramOfTheStreamTablesKeepsItsFileInTheWorkTableStyle) {
    // An installation with mapping layouts runs every program in the work-table
    // style; "Paghe Studio 5" is known only to the record-stream tables.
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "P52", "ORD");
    f.addAttendancePerson(1, "42", "A");
    // A row in TRACCIATO makes this an installation with mapping layouts. The program must still
    // write the file of its tables, Paghe.txt.
    f.db().execute("INSERT INTO TRACCIATO (IDTracciato, Descrizione) VALUES (1, 'Studio 5 1')");
    installLayout(f, kOpenProgram, kSmallLayout);
    auto run =
        f.convert(kOpenProgram,
                  f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240401", "008:30")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 000042 is badge 42 zero-filled to 6, and 008:30 is the result as it stands, with CR LF as
    // for any line file.
    EXPECT_EQ(f.output("Paghe.txt"), "000042008:30\r\n");
}

// A number is never cut and never loses its hours: each case is one field of a
// delimited file, over the days or the month's totals, with "In centesimi" on
// or off; the file holds the value, or the run stops naming employee, day,
// variable and field.
TEST(LayoutFile, ValuesKeepEveryDigitOrStopTheRun) {
    // name feeds SCOPED_TRACE, loop becomes the value of over, and centesimi is set on the company
    // before the run.
    struct Case {
        const char* name;
        const char* loop;
        // Placed on the line after the field's [[record.field]] header.
        const char* field;                                // the keys of the one field
        std::vector<std::pair<int, std::string>> results; // variable and result, day by day
        // With centesimi on, minutes become hundredths of an hour. 8 h 30 gives 850, zero-filled
        // to width 7 after the sign: +000850, and -000850 for -8 h 30.
        bool centesimi;
        std::string written; // the file's line; empty when the run must stop
        // Left empty by the cases that write a file, which check only `written`.
        std::string says = "";
    };
    // Worked through: -1 h 30 and -1 h 45 total -3 h 15, or 3.25 hours, written 00325 in
    // hundredths with no sign key. 84 h 45 becomes 84,75 with centesimi on and 84,45 with it off.
    // Eleven rows of variable 110 give a count of 11 days, 00011,0000 either way. -1 h 30 is -90
    // in minutes and 001,30- with the sign after. -1 h 30 plus 45 min is -45, written 45-.
    const std::vector<Case> cases = {
        {"negative total in hundredths",
         "totals",
         "source = \"result\"\nconvert = \"hundredths\"",
         {{16, "-01:30"}, {16, "-01:45"}},
         false,
         "00325"},
        {"negative total by the totals mode",
         "totals",
         "source = \"result\"\nconvert = \"DaOreAOre\"\nint_digits = 3\ndec_digits = 2\n"
         "decimal_separator = \",\"",
         {{16, "-01:30"}, {16, "-01:45"}},
         true,
         "003,25"},
        {"whole part as the mode gives it",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\ndec_digits = 2\ndecimal_separator = \",\"",
         {{52, "084:45"}},
         true,
         "84,75"},
        {"minutes, not hundredths",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\ndec_digits = 2\ndecimal_separator = \",\"",
         {{52, "084:45"}},
         false,
         "84,45"},
        {"decimals as the mode gives them",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\nint_digits = 3\ndecimal_separator = \",\"",
         {{52, "084:45"}},
         true,
         "084,75"},
        {"no digit keys",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\n"
         "decimal_separator = \",\"",
         {{52, "084:45"}},
         true,
         "84,75"},
        {"too few whole digits",
         "totals",
         "source = \"result\"\nconvert = \"DaOreAOre\"\nint_digits = 2\ndec_digits = 2\n"
         "decimal_separator = \",\"",
         {{52, "065:00"}, {52, "065:15"}},
         false,
         "",
         "variabile 52: " /* file and field follow */},
        {"too few decimal digits",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\nint_digits = 3\ndec_digits = 1",
         {{52, "008:45"}},
         false,
         "",
         "non sta in 1 cifre decimali"},
        {"day count by a mode of days", "totals",
         "source = \"result\"\nconvert = \"DaGiorniAGiorni\"\nint_digits = 5\ndec_digits = 4\n"
         "decimal_separator = \",\"",
         std::vector<std::pair<int, std::string>>(11, {110, "000:01"}), true, "00011,0000"},
        {"day count without centesimi", "totals",
         "source = \"result\"\nconvert = \"DaGiorniAGiorni\"\nint_digits = 5\ndec_digits = 4\n"
         "decimal_separator = \",\"",
         std::vector<std::pair<int, std::string>>(11, {110, "000:01"}), false, "00011,0000"},
        {"a count summed, not its minutes",
         "totals",
         "source = \"result\"\nconvert = \"count\"",
         {{110, "000:40"}, {110, "000:30"}},
         false,
         "70"},
        {"a code longer than its field",
         "days",
         "source = \"code3\"\nwidth = 3",
         {{110, "000:01"}},
         false,
         "",
         "il valore \"BPBN\" non sta nei 3 caratteri del campo"},
        {"a sign before the minutes",
         "days",
         "source = \"result\"\nconvert = \"minutes\"\nsigned = \"before\"",
         {{16, "-01:30"}},
         false,
         "-90"},
        {"a sign after the hours, zeros after the sign",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\nint_digits = 3\ndec_digits = 2\n"
         "decimal_separator = \",\"\nsigned = \"after\"",
         {{16, "-01:30"}},
         false,
         "001,30-"},
        {"plus and minus before, zeros between sign and digits",
         "days",
         "source = \"result\"\nconvert = \"hundredths\"\nsigned = \"plus_before\"\nwidth = 7\n"
         "pad = \"0\"",
         {{52, "008:30"}},
         true,
         "+000850"},
        {"minus before, zeros between sign and digits",
         "days",
         "source = \"result\"\nconvert = \"hundredths\"\nsigned = \"plus_before\"\nwidth = 7\n"
         "pad = \"0\"",
         {{16, "-08:30"}},
         true,
         "-000850"},
        {"plus and minus after",
         "totals",
         "source = \"result\"\nconvert = \"minutes\"\nsigned = \"plus_after\"",
         {{16, "-01:30"}, {16, "000:45"}},
         false,
         "45-"},
        {"a signed number with the zeros of its mode still fits",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\nint_digits = 3\ndec_digits = 2\n"
         "decimal_separator = \",\"\nsigned = \"before\"\nwidth = 6",
         {{16, "-08:30"}},
         false,
         "-08,30"},
        {"a signed number too long for its field",
         "days",
         "source = \"result\"\nconvert = \"DaOreAOre\"\nint_digits = 3\ndec_digits = 2\n"
         "decimal_separator = \",\"\nsigned = \"before\"\nwidth = 5",
         {{16, "-18:30"}},
         false,
         "",
         "il valore \"-18,30\" non sta nei 5 caratteri del campo"},
        {"a month's name never cut",
         "days",
         "source = \"date\"\nformat = \"MESE\"\nwidth = 4",
         {{52, "008:00"}},
         false,
         "",
         "il valore \"APRILE\" non sta nei 4 caratteri del campo (il nome di un mese"},
        {"a code cut where the layout says so",
         "days",
         "source = \"code3\"\nwidth = 3\ncut = \"right\"",
         {{110, "000:01"}},
         false,
         "BPB"},
    };
    // Each case runs in a new installation whose company has centesimi on or off, as the case
    // says.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionFixture f;
        f.setCompany({"000123", "01", c.centesimi, "01234567890", "SPE", "TCK"});
        // Variable 16 has the third code D+ and 52 the third code ORD. 110 has the four-letter
        // BPBN, used by the cases about widths.
        f.addVariable(16, "Differenza", "P16", "D+");
        f.addVariable(52, "Ordinarie", "P52", "ORD");
        f.addVariable(110, "Buoni pasto", "P110", "BPBN");
        f.addAttendancePerson(1, "42", "A");
        // In the generated layout the field's table header is the sixth line, which is why every
        // stopping case expects ", riga 6, record.field[1]".
        installLayout(
            f, kOpenProgram,
            std::string("[file]\nname = \"V.TXT\"\nseparator = \";\"\n[loop]\nover = \"") + c.loop +
                "\"\n[[record.field]]\n" + c.field + "\n");
        std::vector<ResultLine> lines;
        // One result per day from 1 April, with the day zero-filled to two digits, so the
        // eleven-row cases use 20240401 to 20240411.
        int day = 1;
        for (const auto& [variable, result] : c.results) {
            const std::string date =
                "202404" + std::string(day < 10 ? "0" : "") + std::to_string(day);
            lines.push_back(row(1, "Rossi Mario", variable, date, result));
            ++day;
        }
        // A previous V.TXT is written first, and a stopped run must leave it untouched.
        test::writeFile(f.exportFolder() / "V.TXT", "previous\r\n");
        auto run = f.convert(kOpenProgram, f.writeResults("RIS_G.TXT", lines));
        // The stopping cases: 65 h 00 and 65 h 15 total 130 h 15, three whole digits where
        // int_digits allows 2. 8 h 45 needs two decimals with centesimi off. BPBN, APRILE and
        // -18,30 are longer than widths 3, 4 and 5. By contrast, -8 h 30 still fits width 6 as
        // -08,30: the zeros from int_digits give way to the sign, while no digit of the value is
        // ever dropped.
        if (c.written.empty()) {
            EXPECT_EQ(run.exitCode, 1);
            // Every stopping message names the output file, then the employee with the badge.
            EXPECT_NE(run.err.find("V.TXT: dipendente Rossi Mario (badge 1)"), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find(", riga 6, record.field[1]: il valore"), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(f.output("V.TXT"), "previous\r\n");
        } else {
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // Only the first line and its CR LF are compared.
            EXPECT_EQ(f.output("V.TXT").substr(0, c.written.size() + 2), c.written + "\r\n");
        }
    }
}

// The payroll file never replaces a file the installation reads: the archive,
// its companion, the settings, the results file being converted.
TEST(LayoutFile, TheOutputIsNeverAFileTheInstallationReads) {
    // The file name the layout gives, and whether that file lives in the home's db folder or in
    // the export folder.
    struct Case {
        const char* name;
        const char* file;
        bool outIntoDatabases;
    } cases[] = {
        {"the attendance archive", "ZELTO.MDB", true},
        {"its companion", "ZELTO.MDB.quilvarte", true},
        {"the results file", "RIS_G.TXT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionFixture f;
        f.addVariable(52, "Ordinarie", "P52", "ORD");
        f.addAttendancePerson(1, "42", "A");
        installLayout(f, kOpenProgram,
                      std::string("[file]\nname = \"") + c.file +
                          "\"\n[loop]\nover = \"rows\"\n[[record.field]]\nsource = \"result\"\n"
                          "width = 6\n");
        const auto input =
            f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240401", "008:30")});
        // --out sends the payroll file into the folder where the target already lies: the archive
        // and its companion in the home's db folder, the results file in the export folder.
        const auto out = c.outIntoDatabases ? f.home() / "db" : f.exportFolder();
        const auto target = out / c.file;
        // A target that does not exist yet is created with known bytes, so the comparison after
        // the refused run has something to hold.
        if (!std::filesystem::exists(target))
            test::writeFile(target, "kept");
        const std::string before = test::readFile(target);
        auto run = f.convert(kOpenProgram, input, {"--out", out.string()});
        // The run exits 1, naming the file as one the installation reads, and the target keeps the
        // bytes read before.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("è un file che l'installazione legge"), std::string::npos)
            << run.err;
        EXPECT_EQ(test::readFile(target), before);
    }
}

// The check of a program run by a layout file says what the layout leaves out,
// in the words and counts it uses for a built-in writer, and what would stop
// the run or lose a sign.
TEST(LayoutFile, TheCheckSaysWhatTheLayoutLeavesOut) {
    DylogInstallation f;
    auto rossi = [](int variable, const std::string& date, const std::string& result) {
        return row(1, "Rossi Mario", variable, date, result);
    };
    // Three rows of variable 95, the variable with only a first code: two for badge 42 and one for
    // badge 12345, so two employees.
    const auto input = f.writeResults(
        "RIS_G.TXT",
        {rossi(52, "20240301", "008:30"), rossi(95, "20240301", "001:00"),
         rossi(95, "20240302", "001:00"), row(2, "Bianchi Anna", 95, "20240315", "001:00")});
    // A check exits 3 when rows are left out of the file.
    auto builtIn = f.check("Paghe DYLOG", input);
    EXPECT_EQ(builtIn.exitCode, 3) << builtIn.err;
    installLayout(f, kOpenProgram, testLayout("dylog.toml"));
    auto byLayout = f.check(kOpenProgram, input);
    EXPECT_EQ(byLayout.exitCode, 3) << byLayout.err;
    const std::string leftOut = "Mensa (95): 3 righe, 2 dipendenti, non trasferite\n";
    EXPECT_NE(builtIn.out.find(leftOut), std::string::npos) << builtIn.out;
    // The layout's check prints exactly this line and nothing else, while the built-in writer's
    // output only has to contain it.
    EXPECT_EQ(byLayout.out, leftOut);

    // A code longer than its field, and negative results through a conversion
    // that drops the sign without a code chosen by sign.
    f.addVariable(16, "Differenza", "", "DIFFE");
    installLayout(f, kOpenProgram,
                  "[loop]\nover = \"rows\"\n[[record.field]]\nsource = \"code3\"\nwidth = 4\n"
                  "[[record.field]]\nsource = \"result\"\nconvert = \"minutes\"\nwidth = 4\n");
    auto more =
        f.check(kOpenProgram, f.writeResults("RIS_G.TXT", {rossi(16, "20240301", "-01:00"),
                                                           rossi(16, "20240302", "001:00")}));
    // Both rows of variable 16 meet a code that does not fit, which is counted as 2 rows for 1
    // employee. The one negative row is reported as well, because minutes with no signed key are
    // written without a sign.
    EXPECT_EQ(more.exitCode, 3);
    EXPECT_EQ(more.out, "Differenza (16): il codice paghe \"DIFFE\" non sta nei 4 caratteri del "
                        "campo: 2 righe, 1 dipendente, la conversione si ferma\n"
                        "Differenza (16): risultati negativi: 1 riga, 1 dipendente, scritti senza "
                        "segno: da controllare\n");

    // A result that carries its sign loses none.
    installLayout(f, kOpenProgram,
                  "[loop]\nover = \"rows\"\n[[record.field]]\nsource = \"code3\"\nwidth = 5\n"
                  "[[record.field]]\nsource = \"result\"\nconvert = \"minutes\"\n"
                  "signed = \"after\"\nwidth = 4\n");
    // With width 5 the code fits, and signed = "after" keeps the sign, so the check exits 0 and
    // prints nothing.
    auto signedResults =
        f.check(kOpenProgram, f.writeResults("RIS_G.TXT", {rossi(16, "20240301", "-01:00")}));
    EXPECT_EQ(signedResults.exitCode, 0) << signedResults.out;
    EXPECT_EQ(signedResults.out, "");
}

namespace {

// `line` padded with blanks to a record of `length` characters, and CR LF.
std::string record(const std::string& line, std::size_t length) {
    // length must be at least the size of line. The gap is filled with blanks before CR LF:
    // record("AB", 5) is "AB   \r\n".
    return line + std::string(length - line.size(), ' ') + "\r\n";
}

// Variables 53 and 54 share the item S0, and 60 and 61 carry FE and MA; 52 and 95 have no first
// code. Three people in company A, with badges 3, 17 and 8.
class TypedRecordsInstallation : public ConversionFixture {
public:
    TypedRecordsInstallation() {
        setCompany({"100145", "01", false, "01234567890", "SPE", "TCK"});
        addVariable(52, "Ordinarie");
        addVariable(53, "Straordinario", "S0");
        addVariable(54, "Straordinario notturno", "S0");
        addVariable(60, "Ferie", "FE");
        addVariable(61, "Malattia", "MA");
        addVariable(95, "Mensa");
        addAttendancePerson(1, "3", "A");
        addAttendancePerson(2, "17", "A");
        addAttendancePerson(3, "8", "A");
    }
    // Person 1's rows carry the department CC01 MILANO. The comments on the rows give the case
    // each one stands for.
    std::filesystem::path results() {
        auto benedetti = [](int v, const std::string& date, const std::string& result) {
            ResultLine l = row(1, "BENEDETTI NICOLA", v, date, result);
            l.reparto = "CC01 MILANO";
            return l;
        };
        return writeResults(
            "RIS_G.TXT",
            {
                benedetti(52, "20240415", "008:00"), // ordinary hours: in no kind
                benedetti(53, "20240415", "001:00"),
                benedetti(53, "20240416", "001:00"),
                benedetti(54, "20240416", "000:30"), // the same item S0 on the same day
                benedetti(95, "20240416", "001:00"), // no first code
                benedetti(60, "20240422", "008:00"),
                benedetti(60, "20240423", "008:00"),
                benedetti(60, "20240425", "004:00"), // the 24th breaks the period
                benedetti(61, "20240426", "008:00"),
                row(3, "ROSSI MARIO", 52, "20240402", "008:00"), // nothing to write
                row(2, "ZANCHI LUCA", 53, "20240402", "002:15"),
            });
    }
};

} // namespace

// Typed records: a file header, a record per employee before the employee's
// records, a record per day and item summing the rows of the item, a record per
// absence period; one sequence over them all.
TEST(LayoutFile, TypedRecordsWithASequenceOverTheWholeFile) {
    TypedRecordsInstallation f;
    installLayout(f, kOpenProgram, testLayout("typed-records.toml"));
    // The typed-records layout from the test data, run on the installation's results.
    auto run = f.convert(kOpenProgram, f.results());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Six records come from the rows, three per day and item and three per absence period; the
    // file header and two employee records make nine lines.
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 6\nRecord nel file: 9\nFile da consegnare per le paghe: MESE.TXT\n");
    // On day 16, 1 h and 30 min of S0 make 1 h 30, written 001,50. The leave of the 22nd and 23rd
    // is one period of 8 + 8 = 16 hours. Badge 17's 2 h 15 becomes 002,25. The sequence runs from
    // 000000 to 000008 over every line.
    EXPECT_EQ(f.output("MESE.TXT"),
              record("00 000000 DATI MESE       202404 PAGHE STUDIO 5  QUILVARTE      ", 87) +
                  record("10 000001 100145  000003 BENEDETTI NICOLA", 76) +
                  record("14 000002 15 S0   001,00" + std::string(10, ' ') + "CC01 MILANO ", 47) +
                  // 1 h of variable 53 and 30 min of variable 54, both S0
                  record("14 000003 16 S0   001,50" + std::string(10, ' ') + "CC01 MILANO ", 47) +
                  // from at 16-23, to at 24-32, hours at 34-39
                  record("12 000004 FE   2024042220240423  016,00", 96) +
                  record("12 000005 FE   2024042520240425  004,00", 96) +
                  record("12 000006 MA   2024042620240426  008,00", 96) +
                  // Rossi has only ordinary hours: no record at all
                  record("10 000007 100145  000017 ZANCHI LUCA", 76) +
                  record("14 000008 02 S0   002,25" + std::string(10, ' ') + "Produzione  ", 47));

    // The layout of the documentation writes the same file.
    const std::string byTestLayout = f.output("MESE.TXT");
    // The documented example is the TOML block under its heading, and it must write the same
    // bytes.
    installLayout(f, kOpenProgram, documentedLayout("## Example: typed records"));
    run = f.convert(kOpenProgram, f.results());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("MESE.TXT"), byTestLayout);

    // The check says what the kinds leave out.
    auto check = f.check(kOpenProgram, f.results());
    // The check reports what no kind writes: the one row of 95, and the two rows of 52 from two
    // people.
    EXPECT_EQ(check.exitCode, 3) << check.err;
    EXPECT_EQ(check.out, "Mensa (95): 1 riga, 1 dipendente, non trasferite\n"
                         "Ordinarie (52): 2 righe, 2 dipendenti, non trasferite\n");
}

// A pivot: one line per employee with a cell per day of the month and a cell
// per payroll code in use in the file, under a header naming days and codes.
TEST(LayoutFile, AMonthSheetWithACellPerDayAndPerCode) {
    ConversionFixture f;
    // Variables 52 and 53 share the code 0001, and 110 has 0780 with a mode of days. 95 has no
    // code and is left out.
    f.addVariable(52, "Ordinarie", "0001", "", "DaOreAOre", "DaOreAOre");
    f.addVariable(53, "Straordinario", "0001", "", "DaOreAOre", "DaOreAOre");
    f.addVariable(110, "Chilometri", "0780", "", "DaGiorniAGiorni", "DaGiorniAGiorni");
    f.addVariable(95, "Mensa");
    for (int id : {1, 2, 3})
        f.addAttendancePerson(id, std::to_string(id), "A");
    // A row with its tax code set; the sheet writes the tax code in each line's first cell.
    auto line = [](int id, const std::string& name, const std::string& cf, int v,
                   const std::string& date, const std::string& result) {
        ResultLine l = row(id, name, v, date, result);
        l.codiceFiscale = cf;
        return l;
    };
    const std::string rossi = "RSSMRA80A01H501U", verdi = "VRDLGU75B02F205X";
    auto input = f.writeResults(
        "RIS_G.TXT",
        {
            line(1, "Rossi Mario", rossi, 52, "20240401", "008:00"),
            line(1, "Rossi Mario", rossi, 52, "20240402", "008:00"),
            line(1, "Rossi Mario", rossi, 52, "20240403", "007:00"),
            line(1, "Rossi Mario", rossi, 53, "20240403", "000:30"),  // same day, same code
            line(1, "Rossi Mario", rossi, 110, "20240402", "006:40"), // 640 km: not hours
            line(1, "Rossi Mario", rossi, 110, "20240403", "006:40"),
            line(2, "Verdi Luigi", verdi, 52, "20240430", "004:15"),
            line(3, "Bianchi Anna", "BNCNNA70C41L219Y", 95, "20240410", "001:00"), // no code
        });
    installLayout(f, kOpenProgram, testLayout("month-sheet.toml"));
    auto run = f.convert(kOpenProgram, input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two employee lines and the header make 3 lines. Person 3 has only variable 95 and gets no
    // line.
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 2\nRecord nel file: 3\nFile da consegnare per le paghe: MESE.CSV\n");
    // April has 30 days, so the header holds 30 day cells and then one cell per code. On day 3, 7
    // h and 30 min make 7,50. Code 0001 totals 8 + 8 + 7.5 = 23,50. The two 6:40 rows of 110 count
    // as 640 each, making 1.280,00 with a thousands separator. Person 2's one value falls on day
    // 30, and the 0780 cell is empty.
    EXPECT_EQ(f.output("MESE.CSV"),
              "APRILE 2024;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;"
              "27;28;29;30;cod 0001;cod 0780\r\n"
              // days 1 to 3, then 27 empty days; 8 + 8 + 7.5 hours; 1280 km
              "RSSMRA80A01H501U;8,00;8,00;7,50" +
                  std::string(27, ';') + ";23,50;1.280,00\r\n" +
                  // 29 empty days, then the 30th; no km
                  "VRDLGU75B02F205X" + std::string(29, ';') + ";4,25;4,25;\r\n");

    // The layout of the documentation writes the same file.
    const std::string byTestLayout = f.output("MESE.CSV");
    // The documented example must write the same bytes as the test's own layout.
    installLayout(f, kOpenProgram, documentedLayout("## Example: a month sheet"));
    run = f.convert(kOpenProgram, input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(f.output("MESE.CSV"), byTestLayout);

    // What has no code is left out, and the check says so.
    auto check = f.check(kOpenProgram, input);
    EXPECT_EQ(check.exitCode, 3) << check.err;
    // Only variable 95's one row from one employee is reported as left out.
    EXPECT_EQ(check.out, "Mensa (95): 1 riga, 1 dipendente, non trasferite\n");
}

// Lines at every level: two header lines, a record before and after each
// employee, a record per employee and code over the month, two trailer lines;
// the sequence numbers every line from 1.
TEST(LayoutFile, LinesAtEveryLevelAndTheMonthsTotalOfACode) {
    ConversionFixture f;
    // Variables 52 and 53 share P52, and 60 has the first code FE. 95 has no first code, so
    // skip_when_empty drops it.
    f.addVariable(52, "Ordinarie", "P52");
    f.addVariable(53, "Straordinario", "P52");
    f.addVariable(60, "Ferie", "FE");
    f.addVariable(95, "Mensa");
    f.addAttendancePerson(1, "42", "A");
    f.addAttendancePerson(2, "7", "A");
    installLayout(f, kOpenProgram, R"(
[file]
name = "T.TXT"
line_end = "lf"
[loop]
over = "rows"
skip_when_empty = "code1"
[[header]]
[[header.field]]
value = "H1"
[[header.field]]
source = "sequence"
width = 3
pad = "0"
[[header]]
[[header.field]]
value = "H2"
[[header.field]]
source = "date"
format = "MESE"
day = "first"
width = 9
[[header.field]]
source = "date"
format = "AAAA"
day = "last"
[employee_header]
[[employee_header.field]]
value = "E"
[[employee_header.field]]
source = "employee.CodiceMeccano"
width = 4
pad = "0"
[record]
group = "month"
[[record.field]]
source = "code1"
width = 3
[[record.field]]
source = "result"
convert = "minutes"
width = 5
pad = "0"
[[record.field]]
source = "sequence"
width = 3
pad = "0"
[employee_trailer]
[[employee_trailer.field]]
value = "F"
[[employee_trailer.field]]
source = "sequence"
width = 3
pad = "0"
[[trailer]]
[[trailer.field]]
value = "T1"
[[trailer.field]]
source = "record_count"
width = 3
pad = "0"
[[trailer]]
[[trailer.field]]
value = "T2"
[[trailer.field]]
source = "sequence"
width = 3
pad = "0"
)");
    auto rossi = [](int v, const std::string& date, const std::string& result) {
        return row(1, "Rossi Mario", v, date, result);
    };
    // Badge 42's rows cover five days and four variables; badge 7 has one row of 6 h.
    auto run =
        f.convert(kOpenProgram,
                  f.writeResults("RIS_G.TXT",
                                 {rossi(52, "20240401", "008:00"), rossi(53, "20240402", "001:30"),
                                  rossi(60, "20240403", "008:00"), rossi(95, "20240403", "001:00"),
                                  rossi(52, "20240405", "008:00"),
                                  row(2, "Bianchi Anna", 52, "20240404", "006:00")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Three month records, two for badge 42 and one for badge 7, in eleven lines.
    EXPECT_EQ(
        run.out,
        "N.Record elaborati: 3\nRecord nel file: 11\nFile da consegnare per le paghe: T.TXT\n");
    // Badge 7 comes first, with 6 h as 360 minutes. The sequence counts every line: H1 is 001, the
    // first record 004, the second employee trailer 009 and T2 011. P52 for badge 42 sums 8 h, 1 h
    // 30 and 8 h, which is 1050 minutes, and FE is 480. T1's record_count, 003, counts records
    // only. MESE writes APRILE padded to 9.
    EXPECT_EQ(f.output("T.TXT"), "H1001\n"
                                 "H2APRILE   2024\n"
                                 "E0007\n"
                                 "P5200360004\n"
                                 "F005\n"
                                 "E0042\n"
                                 // 8 h + 1 h 30 + 8 h of the two variables coded P52
                                 "P5201050007\n"
                                 "FE 00480008\n"
                                 "F009\n"
                                 "T1003\n"
                                 "T2011\n");
}

// Without a line end after the last record, the lines are joined by line ends
// only: the header, every record and the trailer.
TEST(LayoutFile, NoLineEndAfterTheLastLineWhenAsked) {
    struct Case {
        const char* lineEnd;
        bool trailer;
        std::string written;
    } cases[] = {
        {"crlf", true, "H\r\n000042008:30\r\n000042007:00\r\nT"},
        {"lf", true, "H\n000042008:30\n000042007:00\nT"},
        {"crlf", false, "H\r\n000042008:30\r\n000042007:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // Each case gets a new installation with one employee and one variable.
        ConversionFixture f;
        f.addVariable(52, "Ordinarie", "P52", "ORD");
        f.addAttendancePerson(1, "42", "A");
        // A header H and, in two of the cases, a trailer T surround the small layout. No file name
        // is given, so the program's Paghe.txt is written.
        installLayout(f, kOpenProgram,
                      std::string("[file]\nlast_line_end = false\nline_end = \"") + c.lineEnd +
                          "\"\n[[header.field]]\nvalue = \"H\"\n" +
                          (c.trailer ? "[[trailer.field]]\nvalue = \"T\"\n" : "") + kSmallLayout);
        auto run = f.convert(
            kOpenProgram,
            f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240401", "008:30"),
                                         row(1, "Rossi Mario", 52, "20240402", "007:00")}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The whole file is compared, so a line end after the last line would fail.
        EXPECT_EQ(f.output("Paghe.txt"), c.written);
    }
}

// Rows of one day and item merge wherever the import puts them.
TEST(LayoutFile, ADayRecordTakesTheRowsOfItsDayInAnyOrder) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "P52");
    f.addVariable(53, "Straordinario", "P52");
    f.addAttendancePerson(1, "42", "A");
    // Variables 52 and 53 share the code P52, and group = "day" merges rows by day and code.
    installLayout(f, kOpenProgram,
                  "[file]\nname = \"G.TXT\"\nseparator = \";\"\n[loop]\nover = \"rows\"\n"
                  "skip_when_empty = \"code1\"\n[record]\ngroup = \"day\"\n"
                  "[[record.field]]\nsource = \"code1\"\n[[record.field]]\nsource = \"date\"\n"
                  "format = \"GG\"\n[[record.field]]\nsource = \"result\"\nconvert = \"minutes\"\n"
                  "[[record.field]]\nsource = \"occurrences\"\n");
    auto run =
        f.convert(kOpenProgram,
                  f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240401", "001:00"),
                                               row(1, "Rossi Mario", 52, "20240402", "002:00"),
                                               row(1, "Rossi Mario", 53, "20240401", "000:30")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Day 1 has 1 h of 52 and 30 min of 53, 90 minutes in 2 occurrences, though the 2 April row
    // lies between them in the input. Day 2 has 120 minutes in 1 occurrence.
    EXPECT_EQ(f.output("G.TXT"), "P52;01;90;2\r\nP52;02;120;1\r\n");
}

// Trailers count and sum what was written: per employee, and for the file. The
// sums add the values as the records wrote them (20 minutes are 0,33 hours each
// time), so that they match the records to the last digit.
TEST(LayoutFile, TrailersCountAndSumWhatTheRecordsWrote) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "P52");
    f.addVariable(16, "Differenza", "P16");
    f.addAttendancePerson(1, "42", "A");
    f.addAttendancePerson(2, "7", "A");
    installLayout(f, kOpenProgram, R"(
[file]
name = "S.TXT"
separator = ";"
line_end = "lf"
[loop]
over = "rows"
skip_when_empty = "code1"
[[record.field]]
source = "code1"
[[record.field]]
name = "ore"
source = "result"
convert = "DaOreAOre"
int_digits = 3
dec_digits = 2
decimal_separator = ","
centesimal = true
signed = "before"
[[employee_trailer.field]]
value = "TOT"
[[employee_trailer.field]]
source = "record_count"
[[employee_trailer.field]]
source = "field_total"
of = "ore"
[[trailer.field]]
value = "FINE"
[[trailer.field]]
source = "record_count"
[[trailer.field]]
source = "field_total"
of = "ore"
width = 7
pad = "0"
)");
    auto rossi = [](int v, const std::string& date, const std::string& result) {
        return row(1, "Rossi Mario", v, date, result);
    };
    // Badge 42 has three rows of 20 minutes and a difference of -1 h 30; badge 7 has one row of 7
    // h 45.
    auto run =
        f.convert(kOpenProgram,
                  f.writeResults("RIS_G.TXT",
                                 {rossi(52, "20240401", "000:20"), rossi(52, "20240402", "000:20"),
                                  rossi(52, "20240403", "000:20"), rossi(16, "20240404", "-01:30"),
                                  row(2, "Bianchi Anna", 52, "20240401", "007:45")}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each 20 minutes is 0.333 hours, written 000,33, so badge 42's total is 0,99 - 1,50 = -0,51.
    // Summing the minutes first would have given 1,00 - 1,50 = -0,50. The employee trailers have
    // no int_digits and show 7,75. The file total, zero-filled to width 7, is 0007,24.
    // record_count gives 1 and 4 per employee and 5 for the file.
    EXPECT_EQ(f.output("S.TXT"), "P52;007,75\n"
                                 "TOT;1;7,75\n"
                                 "P52;000,33\n"
                                 "P52;000,33\n"
                                 "P52;000,33\n"
                                 "P16;-001,50\n"
                                 // 0,99 - 1,50
                                 "TOT;4;-0,51\n"
                                 // 7,75 - 0,51, zeros after the sign had there been one
                                 "FINE;5;0007,24\n");
}
