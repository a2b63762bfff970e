#include "shell/InstallationFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace quilvarte {
namespace {

namespace fs = std::filesystem;

TEST(InstallationFolder, TheWindowWorksBesideItsExecutableUnlessInstalledForTheSystem) {
    test::TempDir dir;
    const fs::path portable = dir / "Quilvarte";
    const fs::path bin = dir / "usr" / "bin";
    fs::create_directories(portable);
    fs::create_directories(bin);
    const std::string xdg = (dir / "xdg").string();
    const std::string user = (dir / "utente").string();

    // --home wins wherever the executable is.
    for (const auto& exe : {portable, bin}) {
        auto chosen = shell::windowInstallationFolder(exe, dir / "ufficio", xdg, user);
        EXPECT_EQ(chosen.folder, dir / "ufficio");
        EXPECT_EQ(chosen.problem, "");
    }
    // A folder of its own, as the converter always had.
    EXPECT_EQ(shell::windowInstallationFolder(portable, std::nullopt, xdg, user).folder, portable);

    // Beside /usr/bin nobody keeps an office's data: the per-user folder, made on first use.
    auto chosen = shell::windowInstallationFolder(bin, std::nullopt, xdg, user);
    EXPECT_EQ(chosen.folder, fs::path(xdg) / "quilvarte");
    EXPECT_TRUE(fs::is_directory(chosen.folder));
    // Without XDG_DATA_HOME (or with a relative one, which does not count) it is under HOME.
    for (const char* relative : {"", "relativa"}) {
        chosen = shell::windowInstallationFolder(bin, std::nullopt, relative, user);
        EXPECT_EQ(chosen.folder, fs::path(user) / ".local" / "share" / "quilvarte");
        EXPECT_TRUE(fs::is_directory(chosen.folder));
    }
}

TEST(InstallationFolder, NoFolderIsSaidWithTheReason) {
    test::TempDir dir;
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);

    auto chosen = shell::windowInstallationFolder(bin, std::nullopt, "", "");
    EXPECT_TRUE(chosen.folder.empty());
    EXPECT_NE(chosen.problem.find("né XDG_DATA_HOME né HOME"), std::string::npos) << chosen.problem;
    EXPECT_NE(chosen.problem.find("--home"), std::string::npos) << chosen.problem;

    // A per-user folder that cannot be made (a file stands in the way).
    test::writeFile(dir / "occupato", "un file, non una cartella");
    chosen = shell::windowInstallationFolder(bin, std::nullopt, (dir / "occupato").string(), "");
    EXPECT_TRUE(chosen.folder.empty());
    EXPECT_NE(chosen.problem.find("Impossibile creare la cartella dell'installazione " +
                                  (dir / "occupato" / "quilvarte").string() +
                                  ": al suo posto c'è un file. Chiedere a chi amministra"),
              std::string::npos)
        << chosen.problem;
}

} // namespace
} // namespace quilvarte
