/*
 * Tests the payroll program catalogue: the built-in list, a file in the installation directory
 * that replaces it, the errors raised on bad entries, and the "programs" command that prints it.
 * Each entry pairs a program name with a one-character flag, and text() joins the two with "°".
 * find() looks a name up exactly and returns a pointer, or nullptr when the name is missing.
 * names() gives the names sorted, and initialSelection() is checked here to be the last of them.
 */
#include "shell/Catalogue.h"
#include "TestSupport.h"
#include "cli/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace quilvarte;
using shell::Catalogue;

TEST(Catalogue, BuiltInKnowsEveryProgram) {
    Catalogue c = Catalogue::builtIn();
    // The total and the count of '0' flags are fixed, so adding or removing a built-in entry
    // breaks this test on purpose.
    EXPECT_EQ(c.size(), 143u);
    auto zeros = std::count_if(c.entries().begin(), c.entries().end(),
                               [](const auto& e) { return e.flag == '0'; });
    EXPECT_EQ(zeros, 74);
    auto names = c.names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    // ASSERT rather than EXPECT, because the lines after it dereference the pointer that find()
    // returns.
    ASSERT_TRUE(c.find("Paghe ZUCCHETTI"));
    EXPECT_EQ(c.find("Paghe ZUCCHETTI")->text(), "Paghe ZUCCHETTI°1");
    EXPECT_EQ(c.find("Paghe Zucchetti")->flag, '0');
    EXPECT_EQ(c.find("Paghe Team System Presen")->flag, '0');
    EXPECT_EQ(c.find("PROVAGENERICO")->flag, '1');
    // The six programs with a writer of each style carry "1".
    for (const char* both :
         {"Paghe OSRA Mensile", "Paghe Sistemi Spa (TO)", "Paghe Inaz Euro EMENS-DATRILEU",
          "Paghe Inaz Euro EMENS-DATRILEG", "Paghe SPL", "Paghe CSS_ARCPRES"})
        EXPECT_EQ(c.find(both)->flag, '1') << both;
    // Lookup is exact.
    EXPECT_EQ(c.find("Paghe Zucchetti "), nullptr);
    EXPECT_EQ(c.find("paghe ZUCCHETTI"), nullptr);
    // With the names sorted, the preselected program is the one that sorts last.
    EXPECT_EQ(c.initialSelection(), names.back());
}

TEST(Catalogue, InstallationFileReplacesTheBuiltInOne) {
    test::TempDir dir;
    // Windows-1252: "°" is the single byte B0.
    test::writeFile(dir / "CatalogoPaghe.txt", "Paghe SPL\xB0"
                                               "0\r\n\r\nPaghe ZUCCHETTI\xB0"
                                               "1\r\n");
    // The blank line between the two entries is skipped, which is why two entries load from three
    // lines.
    Catalogue c = Catalogue::forInstallation(dir.path());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c.entries()[0].text(), "Paghe SPL°0");
    // A '0' flag reads as no work-table writer, as the '1' of the six programs above reads the
    // other way.
    EXPECT_FALSE(c.find("Paghe SPL")->workTableWriter());
    EXPECT_EQ(c.initialSelection(), "Paghe ZUCCHETTI");
}

// Each case must make parse() throw a runtime_error whose message names both the file and the
// fault: a missing flag, a flag other than 0 or 1, the same name twice even with different flags,
// and an empty name.
TEST(Catalogue, MalformedEntriesNameFileAndLine) {
    struct Case {
        std::vector<std::string> lines;
        const char* expected;
    } cases[] = {
        {{"Paghe SPL°1", "Paghe SPL"}, "riga 2"},
        {{"Paghe SPL°2"}, "riga 1"},
        {{"Paghe SPL°1", "Paghe SPL°0"}, "più di una volta"},
        {{"°1"}, "riga 1"},
    };
    for (const auto& c : cases) {
        try {
            Catalogue::parse(c.lines, "Catalogo.txt");
            // Reached only when parse() accepted the lines; the message shows the last line of the
            // case.
            ADD_FAILURE() << "accepted " << c.lines.back();
        } catch (const std::runtime_error& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("Catalogo.txt"), std::string::npos) << m;
            EXPECT_NE(m.find(c.expected), std::string::npos) << m;
        }
    }
}

TEST(ProgramsCommand, PrintsTheEntriesInOrder) {
    std::ostringstream out, err;
    // runCli takes the arguments and the two streams and returns the exit code.
    EXPECT_EQ(cli::runCli({"programs"}, out, err), cli::kExitOk);
    std::istringstream lines(out.str());
    std::vector<std::string> printed;
    for (std::string l; std::getline(lines, l);)
        printed.push_back(l);
    ASSERT_EQ(printed.size(), 143u);
    // Printing follows entry order, not name order, and each line is an entry's text().
    EXPECT_EQ(printed.front(), "CRONOS11 Storico1°0");
    EXPECT_NE(std::find(printed.begin(), printed.end(), "Paghe ZUCCHETTI°1"), printed.end());

    // An unknown option and an unknown command both end in the usage exit code.
    EXPECT_EQ(cli::runCli({"programs", "--bogus"}, out, err), cli::kExitUsage);
    EXPECT_EQ(cli::runCli({"nonsense"}, out, err), cli::kExitUsage);
}
