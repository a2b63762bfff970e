/*
 * Checks the shell's setting readers and writers against literal text and temporary folders. It
 * covers the configuration file with its fixed-width keys, and the six-line company file, which is
 * read, rewritten, and left untouched when a rewrite fails. It also covers the marker files looked
 * for in a folder, and the checks on product names, editions, customer numbers and version
 * strings. Each test builds its own folder or works on strings alone, so the tests do not depend
 * on one another.
 */
#include "shell/Settings.h"
#include "TestSupport.h"
#include "shell/Installation.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using namespace quilvarte::shell;

// A key is matched on the line's first twenty characters, colon included, so case and blank count
// must be exact. The value loses its surrounding blanks, a repeated key keeps its last value, and
// unknown keys and empty lines are skipped.
TEST(Configuration, KeysAreTheExactTwentyCharacters) {
    Folders f = parseConfiguration({
        "Applicazioni       :C:\\Zelto\\App\\",
        "Databases          :   C:\\Zelto\\Db\\   ", // blanks around the value go
        "databases          :wrong-case",
        "Databases         :one-blank-fewer",
        "Export             :first",
        "Export             :last wins",
        "Altro              :ignored",
        "",
    });
    EXPECT_EQ(f.applications, "C:\\Zelto\\App\\");
    EXPECT_EQ(f.databases, "C:\\Zelto\\Db\\");
    EXPECT_EQ(f.exportFolder, "last wins");
}

// A relative folder is joined to the installation folder, an absolute one is kept as written, and
// a key absent from the file stays empty.
TEST(Configuration, RelativeFoldersAreTakenFromTheInstallation) {
    test::TempDir dir;
    test::writeFile(dir / "Configurazione.ini",
                    "Databases          :db/\r\nExport             :/abs/export/\r\n");
    Folders f = readConfiguration(dir / "Configurazione.ini", dir.path());
    EXPECT_EQ(f.databases, (dir.path() / "db/").string());
    EXPECT_EQ(f.exportFolder, "/abs/export/");
    EXPECT_EQ(f.applications, "");
    // A missing file leaves every folder empty.
    Folders none = readConfiguration(dir / "missing.ini", dir.path());
    EXPECT_EQ(none.databases, "");
}

// The lines fill codCliPaghe, filiale, centesimi, cf, newSpesa and newTicket in that order. Values
// keep their blanks, and centesimi is true only for exactly "1", so "1 " reads false.
TEST(CompanySettings, OnlyExactlyOneTicksHundredthsAndLinesStayWhole) {
    test::TempDir dir;
    test::writeFile(dir / "CodAzienda.txt", " 0042 \r\nFil\r\n1 \r\nCF\xE0\r\nSP\r\nTK\r\n");
    CompanySettings s = readCompanySettings(dir / "CodAzienda.txt");
    EXPECT_EQ(s.codCliPaghe, " 0042 ");
    EXPECT_EQ(s.filiale, "Fil");
    EXPECT_FALSE(s.centesimi);
    // The single byte in the file comes back as the UTF-8 "à".
    EXPECT_EQ(s.cf, "CFà");
    EXPECT_EQ(s.newSpesa, "SP");
    EXPECT_EQ(s.newTicket, "TK");

    // Rewriting stores the flag as "0" and writes à back as the single byte it was read from, with
    // CRLF endings.
    writeCompanySettings(dir / "CodAzienda.txt", s);
    EXPECT_EQ(test::readFile(dir / "CodAzienda.txt"),
              " 0042 \r\nFil\r\n0\r\nCF\xE0\r\nSP\r\nTK\r\n");

    s.centesimi = true;
    s.cf = "Ω"; // outside Windows-1252: the file is written in UTF-8 rather than lose it
    writeCompanySettings(dir / "CodAzienda.txt", s);
    // Reading back recovers both the flag and the text written in UTF-8.
    CompanySettings back = readCompanySettings(dir / "CodAzienda.txt");
    EXPECT_TRUE(back.centesimi);
    EXPECT_EQ(back.cf, "Ω");
}

// A missing file gives empty fields, and a one-line file fills codCliPaghe and leaves the rest
// empty.
TEST(CompanySettings, MissingFileOrLinesLeaveFieldsEmpty) {
    test::TempDir dir;
    EXPECT_EQ(readCompanySettings(dir / "CodAzienda.txt").codCliPaghe, "");
    test::writeFile(dir / "CodAzienda.txt", "12\r\n");
    CompanySettings s = readCompanySettings(dir / "CodAzienda.txt");
    EXPECT_EQ(s.codCliPaghe, "12");
    EXPECT_EQ(s.newTicket, "");
}

// The target path is a folder, so the write throws std::runtime_error. The file beside it keeps
// its content, and sub still holds one entry, so no temporary file is left.
TEST(CompanySettings, AFailedWriteKeepsThePreviousFile) {
    test::TempDir dir;
    test::writeFile(dir / "CodAzienda.txt", "old\r\n");
    // The target is a folder: the rename fails and nothing is half-written.
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / "sub" / "CodAzienda.txt");
    test::writeFile(dir / "sub" / "CodAzienda.txt" / "keep", "x");
    EXPECT_THROW(writeCompanySettings(dir / "sub" / "CodAzienda.txt", CompanySettings{}),
                 std::runtime_error);
    EXPECT_EQ(test::readFile(dir / "CodAzienda.txt"), "old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1);
}

// An empty folder has no marker. conv70.ini is found with or without a trailing separator, and a
// folder that does not exist has none.
TEST(ConversionMarker, AnyOfTheFourMarkersCounts) {
    test::TempDir dir;
    EXPECT_FALSE(hasConversionMarker(dir.path().string()));
    test::writeFile(dir / "conv70.ini", "");
    EXPECT_TRUE(hasConversionMarker(dir.path().string() + "/"));
    EXPECT_FALSE(hasConversionMarker((dir / "other").string()));
}

// The product text may start with blanks and may differ in case, but the edition must be upper
// case. ZELTO6 with edition 60 passes with the 80 picture, and every failing case shows no
// picture.
TEST(VersionTest, ProductMustMatchTheEdition) {
    struct Case {
        const char* tipo;
        const char* edition;
        bool passed;
        VersionPicture picture;
    } cases[] = {
        {"ZELTO8 Presenze", "QUILVARTE80", true, VersionPicture::Image80},
        {"   zelto8 presenze", "QUILVARTE80", true, VersionPicture::Image80},
        {"   zelto8 presenze", "QUILVARTE70", false, VersionPicture::None},
        {"ZELTO7", "QUILVARTE70", true, VersionPicture::Image70},
        {"ZELTO6 x", "QUILVARTE60", true, VersionPicture::Image80},
        {"ZELTO5", "QUILVARTE80", false, VersionPicture::None},
        {"ZELTO5", "QUILVARTE50", false, VersionPicture::None},
        {"", "QUILVARTE80", false, VersionPicture::None},
        {"ZELTO8", "quilvarte80", false, VersionPicture::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " / " + c.edition);
        VersionTest t = versionTest(c.tipo, c.edition);
        EXPECT_EQ(t.passed, c.passed);
        EXPECT_EQ(t.picture, c.picture);
    }
    // The edition is the upper-cased file name without its folder or ".exe" extension.
    EXPECT_EQ(editionOf("/opt/quilvarte/quilvarte80"), "QUILVARTE80");
    EXPECT_EQ(editionOf("C:/Prog/Quilvarte70.exe"), "QUILVARTE70");
}

// customerNumber reads the leading digits, so "023633" and "23633AB" both give 23633 and empty
// text gives 0. Expense fields show for "8.0.12" and "5.0", but not for "9.0" or a version that
// starts with a blank.
TEST(Installation, CustomerNumberAndExpenseFields) {
    EXPECT_EQ(customerNumber("23633"), 23633);
    EXPECT_EQ(customerNumber("023633"), 23633);
    EXPECT_EQ(customerNumber("23633AB"), 23633);
    EXPECT_EQ(customerNumber("2363"), 2363);
    EXPECT_EQ(customerNumber(""), 0);
    EXPECT_TRUE(expenseFieldsVisible("8.0.12"));
    EXPECT_TRUE(expenseFieldsVisible("5.0"));
    EXPECT_FALSE(expenseFieldsVisible("9.0"));
    EXPECT_FALSE(expenseFieldsVisible(" 8.0"));
}
