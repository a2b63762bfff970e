// Times the copy of an Access attendance archive into its companion, on an
// archive of an office's size.
//
//   quilvarte_access_copy_run DEMO.mdb [DIR]
//
// No Debian tool writes Access files, so the large archive is grown from the
// demo one (a Jet 4 file): the data pages of the attendance tables without a key
// (daily and monthly results, absences, expenses, badges) are copied to the end
// of the file and entered in the table's page map, and the table definition's
// row count is raised to match. The grown file reads back with mdb-export.
// It then times the first copy, the start-up check of an unchanged archive and
// a copy after the archive changed.

#include "shell/AttendanceArchive.h"
#include "text/Numbers.h"

#include <mdbtools.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;          // Jet 4 page size
constexpr std::size_t kRowCount = 0x0c;      // data page: number of rows
constexpr std::size_t kTdefOfPage = 4;       // data page: page of its table definition
constexpr std::size_t kTdefRows = 16;        // table definition: number of rows
constexpr std::size_t kTdefUsageMap = 55;    // table definition: row holding the page map
constexpr std::size_t kInlineMapPages = 512; // an inline page map covers 64 bytes of bits

std::uint32_t get32(const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t get16(const std::string& b, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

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

// Appends `copies` copies of the fullest data page of each table.
std::string grow(const std::string& file, const std::map<std::string, int>& copies) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto tdefs = tableDefinitionPages(file);
    for (const auto& [table, count] : copies) {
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
        // The page map: a row of another page, type 0 (a start page and a bitmap).
        std::uint32_t mapRow = get32(bytes, tdef * kPage + kTdefUsageMap);
        std::size_t mapPage = mapRow >> 8, row = mapRow & 0xff;
        std::size_t mapAt =
            mapPage * kPage + (get16(bytes, mapPage * kPage + kRowCount + 2 + row * 2) & 0x1fff);
        if (bytes[mapAt] != 0 || get32(bytes, mapAt + 1) != 0)
            throw std::runtime_error(table + ": page map of another kind");
        for (int i = 0; i < count; ++i) {
            std::size_t page = bytes.size() / kPage;
            if (page >= kInlineMapPages)
                throw std::runtime_error("the inline page maps are full");
            bytes += bytes.substr(fullest * kPage, kPage);
            bytes[mapAt + 5 + page / 8] =
                static_cast<char>(bytes[mapAt + 5 + page / 8] | (1 << (page % 8)));
        }
        put32(bytes, tdef * kPage + kTdefRows,
              get32(bytes, tdef * kPage + kTdefRows) +
                  static_cast<std::uint32_t>(fullestRows * static_cast<std::size_t>(count)));
    }
    return bytes;
}

double millisecondsOf(const std::function<void()>& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "uso: quilvarte_access_copy_run DEMO.mdb [CARTELLA]\n";
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path dir =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "quilvarte-access-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path archive = dir / "ZELTO.MDB";
    {
        std::string grown = grow(argv[1], {{"RISULTATI_VIRTUALI", 330},
                                           {"RISULTATI_MENSILI", 40},
                                           {"GIUSTIFICATIVI", 15},
                                           {"RIMBORSISPESE_TICKET", 15},
                                           {"ANAG_COMUNICAZIONE", 10}});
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
    double againMs = millisecondsOf([&] { quilvarte::shell::syncCompanion(archive, true); });
    std::cout << "nuova copia:            " << againMs << " ms ("
              << static_cast<double>(first.rows) / (againMs / 1000.0) << " righe/s)\n";
    fs::remove_all(dir);
    return 0;
}
