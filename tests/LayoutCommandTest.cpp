// quilvarte-cli layout check and layout template, run in-process.

#include "ConversionFixture.h"
#include "layouts/LayoutFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

using namespace quilvarte;
using test::ConversionFixture;

namespace {

// The outcome of one in-process run: the exit code as runCli returns it, and everything the
// command wrote to its two streams.
struct Result {
    int exitCode;
    std::string out, err;
};

// Runs the command line through runCli with string streams in place of the console, so a test can
// search what the command printed; each call starts from empty streams.
Result layoutCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = quilvarte::cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// The example lines of a template made active: "# " taken off, "## " kept.
std::string uncommented(const std::string& text) {
    // Each line is read with getline and written back with "\n", so the result ends with a line
    // end even when the template's last line had none. A line that begins "# " loses those two
    // characters and a line that is just "#" becomes empty. A line such as "## note" stays as it
    // is, because its second character is "#" and not a blank.
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        // rfind with a start of 0 can only match at the very beginning, so this is a prefix test.
        if (line.rfind("# ", 0) == 0)
            line = line.substr(2);
        else if (line == "#")
            line.clear();
        out += line + "\n";
    }
    return out;
}

} // namespace

// The template goes under the home's Tracciati folder, named after the program with its slash
// turned into an underscore. It must hold the file name of the program's tables and a pointer to
// the layout documentation.
TEST(LayoutCommand, TheTemplateWritesNothingUntilItsExampleIsTakenUp) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "P52", "ORD");
    f.addAttendancePerson(1, "42", "A");
    const std::string program = "Paghe Genesys/2002";
    auto made = layoutCli({"layout", "template", program, "--home", f.home().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto path = f.home() / "Tracciati" / "Paghe Genesys_2002.toml";
    const std::string text = test::readFile(path);
    EXPECT_NE(text.find("\"Paghe.txt\""), std::string::npos) << text;
    EXPECT_NE(text.find("docs/layouts.md"), std::string::npos) << text;

    // As written, the template describes no record: the check says what is missing
    // and a conversion writes no file.
    auto checked = layoutCli({"layout", "check", path.string()});
    // An invalid layout gives exit code 1, and the message starts with the file's path followed by
    // what is missing.
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find(path.string() + ", record: manca la tabella [record]"),
              std::string::npos)
        << checked.err;
    // The results are written once and converted twice, before and after the example is taken up,
    // so the layout is the only thing that differs between the two runs.
    auto input =
        f.writeResults("RIS_G.TXT", {test::row(1, "Rossi Mario", 52, "20240401", "008:30")});
    EXPECT_EQ(f.convert(program, input).exitCode, 1);
    EXPECT_FALSE(f.hasOutput("Paghe.txt"));

    // Its example taken up as it stands: company, employee, day, third code, hundredths.
    test::writeFile(path, uncommented(text));
    // The same path is checked again after uncommented has rewritten it, and this time the check
    // must pass.
    checked = layoutCli({"layout", "check", path.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.out.find("tracciato valido"), std::string::npos) << checked.out;
    auto run = f.convert(program, input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The expected line is the example's five fields side by side: 000123 for the company, badge
    // 42 zero-filled to 8, the day as 20240401, the third code ORD padded with a blank to 4, and 8
    // h 30. That is 8.50 hours, or 850 hundredths zero-filled to 5. CR LF ends the line.
    EXPECT_EQ(f.output("Paghe.txt"), "000123"
                                     "00000042"
                                     "20240401"
                                     "ORD "
                                     "00850\r\n");
}

// No template is written for three programs: one with a writer of its own, one whose output is a
// spreadsheet, and one the catalogue does not know. Each exits 1, says why, and leaves nothing
// where its layout file would be.
TEST(LayoutCommand, TheTemplateIsRefusedWhereALayoutFileWouldNotBeUsed) {
    ConversionFixture f;
    struct Case {
        std::string program, why;
    } cases[] = {
        {"Paghe DYLOG", "ha un tracciato proprio"},
        {"Ticket Orvendal", "foglio Excel"},
        {"Paghe Sconosciuto", "non è nel catalogo"},
    };
    for (const auto& c : cases) {
        auto r = layoutCli({"layout", "template", c.program, "--home", f.home().string()});
        EXPECT_EQ(r.exitCode, 1) << c.program;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        // layoutPath gives the file name a conversion would look for, so this check does not
        // depend on how a program's name becomes a file name.
        EXPECT_FALSE(std::filesystem::exists(layouts::layoutPath(f.home(), c.program)));
    }
    // An office's own layout file is never overwritten.
    const auto path = layouts::layoutPath(f.home(), "Paghe Studio 5");
    // The office's own file is in place before the command runs. Afterwards the command must have
    // exited 1 and the file must still hold exactly "# mine\n".
    std::filesystem::create_directories(path.parent_path());
    test::writeFile(path, "# mine\n");
    auto r = layoutCli({"layout", "template", "Paghe Studio 5", "--home", f.home().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(test::readFile(path), "# mine\n");
}

TEST(LayoutCommand, CheckNamesTheLineAndKeyOfAFault) {
    test::TempDir dir;
    const auto path = dir / "x.toml";
    test::writeFile(path, "[loop]\nover = \"rows\"\n\n[[record.field]]\nsource = \"code9\"\n"
                          "width = 3\n");
    auto r = layoutCli({"layout", "check", path.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(path.string() + ", riga 5, record.field[1].source: sorgente \"code9\""),
              std::string::npos)
        << r.err;
    // With no file named, the exit code is 2, apart from the 1 of a layout that fails the check.
    EXPECT_EQ(layoutCli({"layout", "check"}).exitCode, 2);

    // A field's name is free text: one written as a bare number stays valid.
    test::writeFile(path, "[loop]\nover = \"rows\"\n[[record.field]]\nname = 7\nsource = "
                          "\"code3\"\nwidth = 3\n");
    // A name written as the bare number 7 passes the check with exit code 0.
    r = layoutCli({"layout", "check", path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// A layout file is read only when it is a file, and never past its limit: a
// pipe or a link to an endless device is refused at once, by check as by convert.
TEST(LayoutCommand, OnlyARegularFileOfBoundedSizeIsRead) {
    // All three files sit where layout files go, and each must be refused by its type or size with
    // its own message and exit code 1.
    ConversionFixture f;
    std::filesystem::create_directories(f.home() / "Tracciati");
    const auto fifo = f.home() / "Tracciati" / "pipe.toml";
    // Opening a FIFO for reading blocks until a writer opens it, so this test would hang if the
    // check opened the file before looking at its type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto endless = f.home() / "Tracciati" / "zero.toml";
    // The link leads to a device that never runs dry, and it too is refused as not a regular file.
    std::filesystem::create_symlink("/dev/zero", endless);
    const auto big = f.home() / "Tracciati" / "big.toml";
    // A regular file of 1,000,001 bytes is refused as too large, so the size limit lies below
    // that.
    test::writeFile(big, std::string(1'000'001, '#'));
    for (const auto& [file, says] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {fifo, "non è un file normale"},
             {endless, "non è un file normale"},
             {big, "è troppo grande"}}) {
        // Each refusal reads as the path, then ": il file del tracciato ", then the reason.
        auto checked = layoutCli({"layout", "check", file.string()});
        EXPECT_EQ(checked.exitCode, 1) << file;
        EXPECT_NE(checked.err.find(file.string() + ": il file del tracciato " + says),
                  std::string::npos)
            << checked.err;
    }
}

// The summary of a valid layout says what it writes at every level.
TEST(LayoutCommand, CheckSummarisesTheRecordsOfEveryLevel) {
    // QUILVARTE_TEST_DATA is the test data folder, given to the compiler. The conversion tests of
    // layout files use the same three layouts.
    const std::filesystem::path data = std::filesystem::path(QUILVARTE_TEST_DATA) / "layouts";
    struct Case {
        std::string file, says;
    } cases[] = {
        {"dylog.toml", "tracciato valido; una riga per risultato, giorno per giorno, 6 campi nel "
                       "record; file: DYLOG.TXT\n"},
        {"typed-records.toml", "tracciato valido; una riga per risultato, giorno per giorno, 2 "
                               "tipi di record, un'intestazione, record per dipendente; file: "
                               "MESE.TXT\n"},
        {"month-sheet.toml", "tracciato valido; una riga per dipendente, 3 campi nel record, "
                             "un'intestazione; file: MESE.CSV\n"},
    };
    for (const auto& c : cases) {
        auto r = layoutCli({"layout", "check", (data / c.file).string()});
        EXPECT_EQ(r.exitCode, 0) << c.file << "\n" << r.err;
        // The whole of standard output is compared, so the summary must be the only thing printed:
        // one line holding the path, the summary and a line end.
        EXPECT_EQ(r.out, (data / c.file).string() + ": " + c.says);
    }
}
