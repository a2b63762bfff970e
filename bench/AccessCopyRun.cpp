// Times the copy of an Access attendance archive into its companion, on an
// archive of an office's size.
//
//   quilvarte_access_copy_run DEMO.mdb [DIR] [EMPLOYEE_MONTHS]
//   quilvarte_access_copy_run --after-change ARCHIVE
//
// No Debian tool writes Access files, so the large archive is grown from the
// demo one (a Jet 4 file): the data pages of the attendance tables without a key
// (daily and monthly results, absences, expenses, badges) are copied to the end
// of the file and entered in the table's page map, and the table definition's
// row count is raised to match. The grown file reads back with mdb-export.
// It then times the first copy, the start-up check of an unchanged archive and
// a copy after the archive changed.

#include "JetPageBytes.h"
#include "db/AccessReadProcess.h"
#include "shell/AttendanceArchive.h"
#include "shell/AttendanceSchema.h"
#include "text/Numbers.h"

#include <mdbtools.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;       // Jet 4 page size
constexpr std::size_t kRowCount = 0x0c;   // data page: number of rows
constexpr std::size_t kTdefOfPage = 4;    // data page: page of its table definition
constexpr std::size_t kTdefRows = 16;     // table definition: number of rows
constexpr std::size_t kTdefUsageMap = 55; // table definition: row holding the page map

using quilvarte::test::get16;
using quilvarte::test::get32;
using quilvarte::test::put32;

std::map<std::string, std::uint32_t> tableDefinitionPages(const std::string& file) {
    std::map<std::string, std::uint32_t> pages;
    MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
    if (!mdb)
        throw std::runtime_error("cannot open " + file);
    GPtrArray* catalog = mdb_read_catalog(mdb, MDB_TABLE);
    for (guint i = 0; catalog && i < catalog->len; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        pages[e->object_name] = static_cast<std::uint32_t>(e->table_pg);
    }
    mdb_close(mdb);
    return pages;
}

// The row at `row` of a page: where it starts and how long it is.
std::pair<std::size_t, std::size_t> rowExtent(const std::string& b, std::size_t page,
                                              std::size_t row) {
    const std::size_t at = page * kPage;
    auto offset = [&](std::size_t r) {
        return static_cast<std::size_t>(get16(b, at + kRowCount + 2 + r * 2) & 0x1fff);
    };
    const std::size_t start = offset(row);
    const std::size_t end = row == 0 ? kPage : offset(row - 1);
    return {at + start, end - start};
}

// Multiplies the rows of each table by about `scale`, appending copies of its
// fullest data page. A page map
// that cannot hold the new pages in its own bitmap becomes one that points to
// bitmap pages of their own (type 1), as Access makes for a large table.
std::string grow(const std::string& file, double scale, const std::vector<std::string>& tables) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto tdefs = tableDefinitionPages(file);
    for (const auto& table : tables) {
        const std::uint32_t tdef = tdefs.at(table);
        std::size_t fullest = 0, fullestRows = 0;
        for (std::size_t p = 1; p < bytes.size() / kPage; ++p) {
            std::size_t at = p * kPage;
            if (bytes[at] == 1 && get32(bytes, at + kTdefOfPage) == tdef &&
                get16(bytes, at + kRowCount) > fullestRows) {
                fullest = p;
                fullestRows = get16(bytes, at + kRowCount);
            }
        }
        const double rows = get32(bytes, tdef * kPage + kTdefRows);
        const int count = std::max(0, static_cast<int>(std::lround(
                                          rows * (scale - 1) / static_cast<double>(fullestRows))));
        // The page map: a row of another page, type 0 (a start page and a bitmap).
        std::uint32_t mapRow = get32(bytes, tdef * kPage + kTdefUsageMap);
        auto [mapAt, mapSize] = rowExtent(bytes, mapRow >> 8, mapRow & 0xff);
        if (bytes[mapAt] != 0)
            throw std::runtime_error(table + ": page map of another kind");
        std::vector<std::size_t> pages;
        const std::size_t first = get32(bytes, mapAt + 1);
        for (std::size_t bit = 0; bit < (mapSize - 5) * 8; ++bit)
            if (bytes[mapAt + 5 + bit / 8] & (1 << (bit % 8)))
                pages.push_back(first + bit);
        for (int i = 0; i < count; ++i) {
            pages.push_back(bytes.size() / kPage);
            bytes += bytes.substr(fullest * kPage, kPage);
        }
        if (pages.back() - first < (mapSize - 5) * 8) {
            for (std::size_t page : pages)
                bytes[mapAt + 5 + (page - first) / 8] = static_cast<char>(
                    bytes[mapAt + 5 + (page - first) / 8] | (1 << ((page - first) % 8)));
        } else {
            // Type 1: after the type byte, the numbers of bitmap pages, each
            // covering (page size - 4) * 8 pages from page 0 on.
            const std::size_t perMapPage = (kPage - 4) * 8;
            const std::size_t mapPages = pages.back() / perMapPage + 1;
            if (mapPages > (mapSize - 1) / 4)
                throw std::runtime_error(table + ": too many pages for its page map");
            bytes.replace(mapAt, mapSize, std::string(mapSize, '\0'));
            bytes[mapAt] = 1;
            for (std::size_t m = 0; m < mapPages; ++m) {
                const std::size_t mapPage = bytes.size() / kPage;
                std::string page(kPage, '\0');
                page[0] = 5;
                page[1] = 1;
                for (std::size_t p : pages)
                    if (p / perMapPage == m)
                        page[4 + (p % perMapPage) / 8] = static_cast<char>(
                            page[4 + (p % perMapPage) / 8] | (1 << (p % perMapPage % 8)));
                bytes += page;
                put32(bytes, mapAt + 1 + m * 4, static_cast<std::uint32_t>(mapPage));
            }
        }
        put32(bytes, tdef * kPage + kTdefRows,
              get32(bytes, tdef * kPage + kTdefRows) +
                  static_cast<std::uint32_t>(fullestRows * static_cast<std::size_t>(count)));
    }
    return bytes;
}

// Writes over one in `every` data pages of a table the bytes of another of its
// pages, as the attendance product rewriting some days would, and makes the
// file look written again. Returns the pages changed.
int changePages(const std::filesystem::path& file, const std::string& table, int every) {
    const std::uint32_t tdef = tableDefinitionPages(file.string()).at(table);
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::size_t> pages;
    for (std::size_t p = 1; p < bytes.size() / kPage; ++p)
        if (bytes[p * kPage] == 1 && get32(bytes, p * kPage + kTdefOfPage) == tdef)
            pages.push_back(p);
    int changed = 0;
    for (std::size_t i = 1; i < pages.size(); i += static_cast<std::size_t>(every)) {
        // The first page holds other rows than the grown copies of the fullest one.
        bytes.replace(pages[i] * kPage, kPage, bytes.substr(pages[0] * kPage, kPage));
        ++changed;
    }
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                               std::chrono::seconds(2));
    return changed;
}

double millisecondsOf(const std::function<void()>& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Reads the attendance tables (the columns of the attendance schema) through the
// reading child and throws the rows away: the reading half of a copy.
std::int64_t readOnly(const std::filesystem::path& archive) {
    quilvarte::db::Database schema = quilvarte::db::Database::openInMemory();
    quilvarte::shell::createAttendanceSchema(schema);
    std::vector<quilvarte::db::AccessTableRequest> requests;
    for (const auto& table : quilvarte::shell::attendanceProductTables()) {
        std::vector<std::string> columns;
        for (const auto& f : schema.fields(table))
            columns.push_back(f.name);
        requests.push_back({table, columns, false});
    }
    quilvarte::db::AccessReadProcess reader(archive, requests);
    std::int64_t rows = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        reader.nextTable();
        while (reader.nextRow())
            ++rows;
    }
    reader.finish();
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "uso: quilvarte_access_copy_run DEMO.mdb [CARTELLA] [DIPENDENTI_MESI]\n"
                     "     quilvarte_access_copy_run --after-change ARCHIVIO\n";
        return 2;
    }
    namespace fs = std::filesystem;
    if (std::string_view(argv[1]) == "--after-change" && argc == 3) {
        // What start-up pays when the attendance product wrote the archive since
        // the last copy (here its time moves on, its bytes stay): timed as a whole
        // process beside the conversion that follows it.
        const fs::path archive = argv[2];
        fs::last_write_time(archive, fs::last_write_time(archive) + std::chrono::seconds(2));
        const double ms = millisecondsOf([&] { quilvarte::shell::syncCompanion(archive); });
        std::cout << "copia dopo un cambiamento: " << ms << " ms\n";
        return 0;
    }
    fs::path dir =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "quilvarte-access-bench";
    // The demo holds 12 employees for one month; the tables of daily and monthly
    // results, absences, expenses and badges grow with the employee-months.
    const double employeeMonths = argc > 3 ? std::stod(argv[3]) : 900;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path archive = dir / "ZELTO.MDB";
    {
        std::string grown = grow(argv[1], employeeMonths / 12,
                                 {"RISULTATI_VIRTUALI", "RISULTATI_MENSILI", "GIUSTIFICATIVI",
                                  "RIMBORSISPESE_TICKET", "ANAG_COMUNICAZIONE"});
        std::ofstream(archive, std::ios::binary)
            .write(grown.data(), static_cast<std::streamsize>(grown.size()));
    }
    std::cout << "Archivio: " << archive.string() << " (" << fs::file_size(archive) / 1024
              << " KiB)\n";

    quilvarte::shell::ArchiveCopy first;
    double firstMs = millisecondsOf([&] { first = quilvarte::shell::syncCompanion(archive); });
    for (const auto& [table, rows] : first.rowsPerTable)
        std::cout << "  " << table << ": " << quilvarte::text::italianCount(rows) << " righe\n";
    std::cout << quilvarte::shell::describeCopy(first, archive) << "\n";
    std::cout << "prima copia:            " << firstMs << " ms\n";
    double checkMs = millisecondsOf([&] { quilvarte::shell::openAttendanceArchive(archive); });
    std::cout << "avvio, copia aggiornata: " << checkMs << " ms\n";
    std::filesystem::last_write_time(archive, std::filesystem::last_write_time(archive) +
                                                  std::chrono::seconds(2));
    double touchedMs = millisecondsOf([&] { quilvarte::shell::syncCompanion(archive); });
    std::cout << "archivio riscritto uguale: " << touchedMs << " ms\n";
    const int changed = changePages(archive, "RISULTATI_VIRTUALI", 30);
    double changedMs = millisecondsOf([&] { quilvarte::shell::syncCompanion(archive); });
    std::cout << "archivio cambiato (" << changed
              << " pagine dei risultati giornalieri, una su 30): " << changedMs << " ms\n";
    double againMs = millisecondsOf([&] { quilvarte::shell::syncCompanion(archive, true); });
    std::cout << "copia intera (db sync):  " << againMs << " ms ("
              << static_cast<double>(first.rows) / (againMs / 1000.0) << " righe/s)\n";
    double readMs = millisecondsOf([&] { readOnly(archive); });
    std::cout << "sola lettura:           " << readMs << " ms\n";
    // A folder named on the command line stays, archive and companion, to look into.
    if (argc <= 2)
        fs::remove_all(dir);
    return 0;
}
