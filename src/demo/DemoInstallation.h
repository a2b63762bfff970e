#pragma once
// A complete demonstration installation: settings files, an attendance database
// with employees, variables, holidays, absences, schedules and expenses, and the
// daily and totals files that the attendance product exports for one month.
// The same options always give the same bytes, so it serves as a fixture and,
// scaled up, as a benchmark input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quilvarte::demo {

/// The badge and the person identifier take five digits in the exported line.
inline constexpr int kMaxDemoEmployees = 99999;
/// The exported dates and the payroll files write the century as "20".
inline constexpr int kFirstDemoYear = 2000;
inline constexpr int kLastDemoYear = 2099;

struct DemoOptions {
    int employees = 12;
    int year = 2024; // a fixed default month, so the default output never changes
    int month = 4;
    std::uint64_t seed = 1;
};

/// A demo installation that cannot be created: the folder already holds one, a
/// file cannot be written. Nothing that was there before has been changed.
class DemoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What createDemoInstallation() wrote.
struct DemoInstallation {
    std::filesystem::path home; // absolute
    std::filesystem::path configuration;
    std::filesystem::path companySettings;
    std::filesystem::path database;
    std::filesystem::path dailyResults; // ..._G.TXT
    std::filesystem::path periodTotals; // ..._T.TXT
    std::size_t employees = 0;
    std::size_t dailyLines = 0;
    std::size_t totalLines = 0;

    /// Every file written, in the order a reader meets them.
    std::vector<std::filesystem::path> files() const {
        return {configuration, companySettings, database, dailyResults, periodTotals};
    }
};

/// The stem of the exported files of a month: "RISULTATI_202404" gives
/// "RISULTATI_202404_G.TXT" and "RISULTATI_202404_T.TXT".
std::string demoExportStem(int year, int month);

/// Easter Sunday of a Gregorian year, as month (3 or 4) and day.
struct MonthDay {
    int month = 0;
    int day = 0;
};
MonthDay easterSunday(int year);

/// Writes a demo installation into `dir` (created when missing): "Configurazione.ini"
/// naming dir/app/, dir/db/ and dir/export/, "CodAzienda.txt", db/ZELTO.MDB and the
/// month's exported files in export/. Refuses, changing nothing, a folder that
/// already holds an installation or one of these files. Throws std::invalid_argument
/// for options out of range and DemoError for every other failure; on failure
/// nothing of the new installation is left behind.
DemoInstallation createDemoInstallation(const std::filesystem::path& dir,
                                        const DemoOptions& options = {});

} // namespace quilvarte::demo
