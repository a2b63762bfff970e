// Reading an Access file in a child process: the same rows as the reader in this
// process, and a child that hangs, swells, crashes, is killed or refuses the file
// is answered in seconds, naming the file, and leaves no process behind.

#include "db/AccessReadProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace quilvarte;
using db::AccessReadProcess;

namespace {

const std::filesystem::path kDemo =
    std::filesystem::path(QUILVARTE_TEST_DATA) / "access" / "zelto-demo.mdb";

std::string textOf(const db::Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return "i" + std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v))
        return "r" + std::to_string(*d);
    if (const auto* s = std::get_if<std::string>(&v))
        return "s" + *s;
    return "null";
}

// Every row of a table read in this process, the requested columns only.
std::vector<std::string> rowsReadHere(const std::string& table,
                                      const std::vector<std::string>& columns) {
    auto access = db::AccessFile::open(kDemo);
    auto t = access.table(table);
    std::vector<int> indexes;
    for (const auto& c : columns)
        indexes.push_back(t.columnIndex(c));
    std::vector<std::string> rows;
    while (t.next()) {
        std::string row;
        for (int i : indexes)
            row += (i >= 0 ? textOf(t.value(i)) : "null") + "|";
        rows.push_back(row);
    }
    return rows;
}

bool noChildLeft() {
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

} // namespace

TEST(AccessReadProcess, SendsTheRequestedColumnsOfEachTableInOrder) {
    const std::vector<std::string> anag = {"ID_PERSONA", "NON_CE", "CODICE_MECCANOGRAFICO"};
    const std::vector<std::string> info = {"VERSIONE", "CODICE_CLIENTE"};
    {
        AccessReadProcess reader(kDemo, {{"anag_presenze", anag, false},
                                         {"TABELLA_ASSENTE", {"X"}, true},
                                         {"INFO", info, false}});
        auto t = reader.nextTable();
        EXPECT_EQ(t.name, "ANAG_PRESENZE");
        EXPECT_TRUE(t.found);
        EXPECT_EQ(t.hasColumn, (std::vector<bool>{true, false, true}));
        std::vector<std::string> rows;
        while (reader.nextRow()) {
            std::string row;
            for (const auto& v : reader.row())
                row += textOf(v) + "|";
            rows.push_back(row);
        }
        EXPECT_EQ(rows.size(), 12u);
        EXPECT_EQ(rows, rowsReadHere("ANAG_PRESENZE", anag));

        t = reader.nextTable();
        EXPECT_FALSE(t.found);
        EXPECT_EQ(t.name, "TABELLA_ASSENTE");

        t = reader.nextTable();
        ASSERT_TRUE(t.found);
        ASSERT_TRUE(reader.nextRow());
        EXPECT_EQ(textOf(reader.row()[0]) + "|" + textOf(reader.row()[1]) + "|",
                  rowsReadHere("INFO", info).at(0));
        EXPECT_FALSE(reader.nextRow());
        reader.finish();
    }
    EXPECT_TRUE(noChildLeft());
}

TEST(AccessReadProcess, AChildThatCannotFinishIsAnsweredNamingTheFile) {
    struct Case {
        const char* what;
        std::function<void(const db::AccessFile&)> child;
        db::AccessReadLimits limits;
        const char* says;
        bool killedFromOutside = false;
    };
    const auto hangs = [](const db::AccessFile&) {
        for (;;)
            ::pause();
    };
    const auto swells = [](const db::AccessFile&) {
        std::vector<std::unique_ptr<char[]>> held;
        for (;;) {
            held.emplace_back(new char[8 << 20]);
            std::memset(held.back().get(), 1, 8 << 20);
        }
    };
    const Case cases[] = {
        {"hangs", hangs, {std::chrono::milliseconds(300)}, "non è andata avanti"},
        {"swells", swells, {std::chrono::seconds(30), std::size_t{64} << 20}, "più di 64 MB"},
        {"crashes", [](const db::AccessFile&) { std::abort(); }, {}, "interrotta (segnale 6)"},
        {"is killed", hangs, {}, "interrotta (segnale 9)", true},
        {"refuses the file",
         [](const db::AccessFile&) { throw db::DatabaseError("manca la tabella INFO"); },
         {},
         "manca la tabella INFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto started = std::chrono::steady_clock::now();
        try {
            AccessReadProcess reader(kDemo, {{"INFO", {"VERSIONE"}, false}}, c.child, c.limits);
            if (c.killedFromOutside)
                ::kill(reader.childProcess(), SIGKILL);
            reader.nextTable();
            ADD_FAILURE() << "read";
        } catch (const db::DatabaseError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            // A refusal is the check's own message; the others name the file.
            if (std::string_view(c.what) != "refuses the file") {
                EXPECT_NE(what.find(kDemo.string()), std::string::npos) << what;
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_TRUE(noChildLeft());
    }
}

// A page is kept from an earlier copy on its fingerprint alone: any one byte
// changed, wherever it stands (the tail of an odd length too), must show in both
// halves; the same bytes give the same fingerprint.
TEST(AccessReadProcess, AFingerprintShowsAnyOneChangedByte) {
    for (std::size_t length :
         {std::size_t{4096}, std::size_t{2048}, std::size_t{13}, std::size_t{4099}}) {
        SCOPED_TRACE(length);
        std::string page(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            page[i] = static_cast<char>(i * 37 % 251);
        const db::Fingerprint original = db::fingerprintOf(page);
        EXPECT_EQ(db::fingerprintOf(std::string(page)), original);
        for (std::size_t i = 0; i < length; ++i)
            for (int flip : {1, 0x80, 0xff}) {
                std::string changed = page;
                changed[i] = static_cast<char>(changed[i] ^ flip);
                const db::Fingerprint f = db::fingerprintOf(changed);
                ASSERT_NE(f.first, original.first) << i << " " << flip;
                ASSERT_NE(f.second, original.second) << i << " " << flip;
            }
        // Two words swapped, and the page one byte shorter, differ too.
        std::string swapped = page;
        std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.end() - 8);
        if (length >= 16) {
            EXPECT_NE(db::fingerprintOf(swapped), original);
        }
        EXPECT_NE(db::fingerprintOf(std::string_view(page).substr(0, length - 1)), original);
    }
}

// Pages are looked for mostly in rising order, but a damaged map may list them
// in any order or twice: every order must find the same marks.
TEST(AccessReadProcess, KnownPagesAreFoundInAnyOrder) {
    db::AccessKnownPages pages;
    for (std::uint32_t page : {3u, 4u, 5u, 9u, 40u, 41u})
        pages.push_back({page, {{page, ~std::uint64_t{page}}, page + 100}});
    const std::vector<std::vector<std::uint32_t>> orders = {
        {3, 4, 5, 9, 40, 41},       // rising, one after another
        {1, 3, 6, 9, 41, 50},       // rising, with pages never found
        {41, 40, 9, 5, 4, 3},       // falling
        {9, 9, 3, 41, 4, 4, 0, 40}, // repeated and mixed
        {}};
    for (const auto& order : orders) {
        db::KnownPageFinder finder(pages);
        for (std::uint32_t page : order) {
            SCOPED_TRACE(page);
            const db::AccessPageMark* mark = finder.find(page);
            const auto expected = std::find_if(pages.begin(), pages.end(),
                                               [&](const auto& p) { return p.first == page; });
            if (expected == pages.end()) {
                EXPECT_EQ(mark, nullptr);
            } else {
                ASSERT_NE(mark, nullptr);
                EXPECT_EQ(*mark, expected->second);
            }
        }
    }
}
