#include "TestSupport.h"
#include "text/Encoding.h"
#include "text/Numbers.h"
#include "text/TextFile.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using namespace quilvarte::text;

TEST(Utf8, CutAndPadCountCharacters) {
    const std::string name = "Niccolò D'Amà"; // two accented letters, two bytes each
    EXPECT_EQ(charCount(name), 13u);
    EXPECT_EQ(mid(name, 7, 3), "ò D");
    EXPECT_EQ(mid(name, 12), "mà");
    EXPECT_EQ(mid(name, 20, 3), "");
    EXPECT_EQ(left(name, 7), "Niccolò");
    EXPECT_EQ(left(name, 6), "Niccol"); // an ASCII run that ends before a two-byte letter
    EXPECT_EQ(mid(name, 10, 2), "'A");  // ASCII after a two-byte letter
    EXPECT_EQ(left("ab\x80\x80"
                   "c",
                   2),
              "ab\x80\x80"); // a stray continuation goes with its letter
    EXPECT_EQ(left("abc", 0), "");
    EXPECT_EQ(left("abc", 9), "abc");
    EXPECT_EQ(right(name, 2), "mà");
    EXPECT_EQ(padRight("Amà", 5), "Amà  ");
    EXPECT_EQ(padRight(name, 7), "Niccolò");
    EXPECT_EQ(padLeft("42", 5, '0'), "00042");
    EXPECT_EQ(padLeft("123456", 4, '0'), "3456"); // cut on the left
    EXPECT_EQ(padLeft("Amà", 2), "mà");
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(toUpper("zelto8 più"), "ZELTO8 PIÙ");
}

TEST(Utf8, EveryByteAtEveryPlaceOfAWordOrTheTail) {
    // 19 bytes: two words of eight and a tail of three.
    for (int b = 0; b < 256; ++b)
        for (std::size_t at = 0; at < 19; ++at) {
            std::string s(19, 'a');
            s[at] = static_cast<char>(b);
            const bool control = b < 0x20 || b == 0x7F;
            ASSERT_EQ(findControlCharacter(s), control ? std::optional(at) : std::nullopt)
                << b << " at " << at;
            ASSERT_EQ(isAscii(s), b < 0x80) << b << " at " << at;
        }
    // Bytes that borrow across a word's bytes: near the bounds, side by side.
    EXPECT_EQ(findControlCharacter("\x20\x7E\x80\xFF\x20\x21\x7E\x80"), std::nullopt);
    EXPECT_EQ(findControlCharacter("\x20\x20\x20\x20\x20\x20\x20\x1F"), 7u);
    EXPECT_EQ(findControlCharacter("\x01\x02"), 0u); // the first of two
    EXPECT_EQ(findControlCharacter(""), std::nullopt);
    EXPECT_TRUE(isAscii(""));
}

TEST(Encoding, Windows1252RoundTripAndUnknownCharacters) {
    const std::string utf8 = "Lucà € “x”";
    std::string cp = utf8ToWindows1252(utf8);
    EXPECT_EQ(cp, "Luc\xE0 \x80 \x93x\x94");
    EXPECT_EQ(windows1252ToUtf8(cp), utf8);
    EXPECT_EQ(utf8ToWindows1252("Ω"), "?");
    EXPECT_FALSE(fitsWindows1252("Ω"));
    EXPECT_TRUE(fitsWindows1252("àèìòù€"));
}

TEST(Encoding, DecodeTakesValidUtf8AsItIsElseWindows1252) {
    EXPECT_EQ(decodeText("Lucà"), "Lucà");
    EXPECT_EQ(decodeText("Luc\xE0"), "Lucà");
    EXPECT_FALSE(isValidUtf8("\xC3"));            // cut sequence
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));        // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));    // surrogate
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80")); // four bytes
}

TEST(Numbers, ValueOfReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"23633", 23633}, {"023633", 23633}, {"23633abc", 23633}, {" 1 2a", 12}, {"", 0},
                 {"abc", 0},       {"-12.5x", -12.5}, {"7.25", 7.25},      {"1.2.3", 1.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(valueOf(c.text), c.value);
    }
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(leadingInteger("12.5abc"), 12);
    // Found by fuzzing "trasforma.ini": twenty digits do not fit in 64 bits, and
    // converting them was undefined. They saturate.
    EXPECT_EQ(leadingInteger("102404000000000000000"), INT64_MAX);
    EXPECT_EQ(leadingInteger("-102404000000000000000"), INT64_MIN);
    EXPECT_EQ(leadingInteger("9007199254740993"), 9007199254740992); // the double's nearest
    EXPECT_EQ(parseInteger(" 42 "), 42);
    EXPECT_EQ(parseInteger("-7"), -7);
    EXPECT_EQ(parseInteger("12abc"), std::nullopt);
    EXPECT_EQ(parseInteger(""), std::nullopt);
}

TEST(LineReader, ReadsBothLineEndsAndBothEncodings) {
    test::TempDir dir;
    test::writeFile(dir / "a.txt", "uno\r\ndue\nLuc\xE0\r\n\r\nultima");
    LineReader reader(dir / "a.txt");
    EXPECT_FALSE(reader.isUtf8());
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"uno", "due", "Lucà", "", "ultima"}));
    EXPECT_EQ(reader.lineNumber(), 5u);

    test::writeFile(dir / "b.txt", "Lucà\n");
    EXPECT_EQ(readLines(dir / "b.txt"), std::vector<std::string>{"Lucà"});
}

TEST(LineReader, RefusesWhatIsNotATextFile) {
    test::TempDir dir;
    auto messageOf = [](const std::filesystem::path& p, std::size_t max) -> std::string {
        try {
            LineReader r(p, max);
            return "";
        } catch (const TextFileError& e) {
            return e.what();
        }
    };
    test::writeFile(dir / "bin.txt", std::string("riga\nri\0ga\n", 11));
    std::string m = messageOf(dir / "bin.txt", LineReader::kDefaultMaxLineBytes);
    EXPECT_NE(m.find("bin.txt, riga 2"), std::string::npos) << m;

    test::writeFile(dir / "long.txt", "ok\n" + std::string(100, 'x') + "\n");
    m = messageOf(dir / "long.txt", 50);
    EXPECT_NE(m.find("riga 2"), std::string::npos) << m;
    EXPECT_NE(m.find("troppo lunga"), std::string::npos) << m;

    m = messageOf(dir / "missing.txt", 50);
    EXPECT_NE(m.find("missing.txt"), std::string::npos) << m;

    test::writeFile(dir / "wide.txt", std::string("\xFF\xFEr\0i\0", 6));
    m = messageOf(dir / "wide.txt", 50);
    EXPECT_NE(m.find("è scritto in UTF-16"), std::string::npos) << m;
}

// Regression (found by fuzzing): a file refused by the reader's constructor was
// never closed, so a session that met bad files ran out of file descriptors.
TEST(LineReader, AFileItRefusesIsClosed) {
    test::TempDir dir;
    test::writeFile(dir / "bin.txt", std::string("ri\0ga\n", 6));
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = openDescriptors();
    for (int i = 0; i < 50; ++i)
        EXPECT_THROW(LineReader(dir / "bin.txt"), TextFileError);
    EXPECT_EQ(openDescriptors(), before);
}

// What follows the last line of a DOS file (its end-of-file mark, or NUL bytes
// that pad its last block) ends the text; the same bytes inside it stay.
TEST(LineReader, TheTextEndsBeforeAnEndMarkOrPadding) {
    test::TempDir dir;
    const std::string nuls(70 * 1024, '\0'); // more than one block read from the end
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"mark after the line end", "uno\r\ndue\r\n\x1A", {"uno", "due"}},
        {"mark without a line end", "uno\r\ndue\x1A", {"uno", "due"}},
        {"padding", "uno\r\ndue\r\n" + nuls, {"uno", "due"}},
        {"mark and padding", "uno\r\ndue\x1A" + nuls, {"uno", "due"}},
        {"padding only", nuls, {}},
        {"mark inside a line", "uno\x1A\r\ndue\r\n", {"uno\x1A", "due"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir / "f.txt", c.bytes);
        LineReader reader(dir / "f.txt");
        std::vector<std::string> lines;
        std::string line;
        while (reader.next(line))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(reader.bytesRead(), reader.size());
    }
    // NUL bytes with a line after them are inside the text.
    test::writeFile(dir / "f.txt", "uno\r\n" + nuls + "\r\n");
    EXPECT_THROW(LineReader(dir / "f.txt"), TextFileError);
}

TEST(LineReader, EndsLinesAtCrLfOrCrAndDropsTheByteOrderMark) {
    test::TempDir dir;
    // A CR at the end of the reader's buffer may be followed by the LF of the next read.
    test::writeFile(dir / "mac.txt", "\xEF\xBB\xBFuno\rdue\r\ntre\n\rquattro\r");
    EXPECT_EQ(readLines(dir / "mac.txt"),
              (std::vector<std::string>{"uno", "due", "tre", "", "quattro"}));
}

TEST(AtomicFile, KeepsTheOldFileUntilCommitted) {
    test::TempDir dir;
    test::writeFile(dir / "out.txt", "old");
    {
        AtomicFile f(dir / "out.txt");
        f.write("new");
        // Dropped without commit: as if the writer had failed.
    }
    EXPECT_EQ(test::readFile(dir / "out.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    {
        AtomicFile f(dir / "out.txt");
        f.write("new");
        f.commit();
    }
    EXPECT_EQ(test::readFile(dir / "out.txt"), "new");
}

TEST(AtomicFile, FailsClearlyWhereNoFileCanBeCreated) {
    test::TempDir dir;
    test::writeFile(dir / "plain", "x"); // a file where the folder should be
    try {
        AtomicFile f(dir / "plain" / "x.txt");
        FAIL() << "created a file inside a file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("x.txt"), std::string::npos) << e.what();
    }
}

TEST(TextFile, WriteLinesUsesCrLfAndTheChosenEncoding) {
    test::TempDir dir;
    writeLines(dir / "a.txt", {"Lucà", ""}, FileEncoding::Windows1252);
    EXPECT_EQ(test::readFile(dir / "a.txt"), "Luc\xE0\r\n\r\n");
    writeLinesPreservingText(dir / "b.txt", {"Ω"});
    EXPECT_EQ(test::readFile(dir / "b.txt"), "Ω\r\n");
    EXPECT_EQ(joinFolder("C:\\Zelto\\Db\\", "ZELTO.MDB"), "C:/Zelto/Db/ZELTO.MDB");
    EXPECT_EQ(joinFolder("/srv/db", "ZELTO.MDB"), "/srv/db/ZELTO.MDB");
    EXPECT_EQ(joinFolder("", "ZELTO.MDB"), "ZELTO.MDB");
}

// In a folder its group may write, a file of one operator's run is the group's to
// update; elsewhere it keeps its rights.
TEST(TextFile, FilesInAGroupFolderAreTheGroups) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    for (bool shared : {true, false}) {
        const fs::path folder = dir / (shared ? "ufficio" : "privata");
        fs::create_directories(folder);
        fs::permissions(folder, shared ? fs::perms(0775) : fs::perms(0755));
        test::writeFile(folder / "f.txt", "x");
        fs::permissions(folder / "f.txt", fs::perms(0644));
        shareWithFolderGroup(folder / "f.txt");
        EXPECT_EQ(fs::status(folder / "f.txt").permissions(),
                  shared ? fs::perms(0664) : fs::perms(0644));

        AtomicFile out(folder / "PAGHE.TXT");
        out.write("riga\r\n");
        out.commit();
        EXPECT_EQ(fs::status(folder / "PAGHE.TXT").permissions(),
                  shared ? fs::perms(0664) : fs::perms(0644));
    }
}
