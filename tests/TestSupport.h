#pragma once
// Small helpers shared by the tests: temporary folders and raw file access.

#include "db/Database.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarte::test {

/// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quilvarte-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The rows of some tables as text, one line a row ("TABLE|value|value"), in the
/// order `orderBy` gives: what a test compares before and after a run.
inline std::string tablesAsText(const db::Database& db, const std::vector<std::string>& tables,
                                std::string_view orderBy) {
    std::string all;
    for (const auto& table : tables) {
        auto q = db.query("SELECT * FROM " + db::quoteIdentifier(table) + " ORDER BY " +
                          std::string(orderBy));
        while (q.step()) {
            all += table;
            for (int c = 0; c < q.columnCount(); ++c)
                all += "|" + q.text(c);
            all += "\n";
        }
    }
    return all;
}

} // namespace quilvarte::test
