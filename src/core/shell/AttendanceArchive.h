#pragma once
// Opening the attendance archive "ZELTO.MDB". An SQLite file is opened as it is.
// The attendance product's own Access file is only ever read: its tables are
// copied into a companion SQLite store beside it ("ZELTO.MDB.quilvarte") whenever
// the file has changed since the last copy, and the converter works on the
// companion, where its own data (payroll codes, layouts, characteristics, the
// generic layout and the work table) lives.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

namespace quilvarte::shell {

/// The companion store of an Access archive: the same name followed by ".quilvarte".
std::filesystem::path companionPath(const std::filesystem::path& archive);

/// The note beside an Access archive that says its companion was made
/// ("ZELTO.MDB.quilvarte.contrassegno"): from then on the office's mapping lives
/// in the companion, and a companion that goes missing is not made again silently.
std::filesystem::path companionMarkerPath(const std::filesystem::path& archive);

/// The companion of an archive that had one is missing, or has lost the record
/// of its copy: the office's payroll codes, layouts and characteristics were
/// there. Nothing is copied until the operator asks for it (`takeOver`).
class CompanionLost : public db::DatabaseError {
public:
    using db::DatabaseError::DatabaseError;
};

/// What one copy from the Access file did.
struct ArchiveCopy {
    bool copied = false;    // false: the companion was already current
    bool firstCopy = false; // the converter's data was taken over from the Access file
    std::string format;     // "Jet 3", "Jet 4", "ACE"
    int tables = 0;         // attendance tables copied
    std::int64_t rows = 0;  // their rows
    /// Of them, the rows this copy read from the file; the others stayed as the
    /// previous copy left them, their pages of the file being as they were.
    std::int64_t rowsRead = 0;
    std::vector<std::pair<std::string, std::int64_t>> rowsPerTable;
    std::string copiedAt; // "GG/MM/AAAA HH:MM:SS", local time of the copy in force
    /// Where a take-over put the companion it replaced; empty when there was none.
    std::filesystem::path setAside;
};

/// Where a copy stands, for a progress bar: the table being read (empty once
/// every table is read and the copy is being stored), its place among the
/// tables the copy reads, and the rows copied so far.
struct CopyProgress {
    std::string_view table;
    int tableNumber = 0; // 1-based
    int tables = 0;
    std::int64_t rows = 0;
};
using CopyProgressReport = std::function<void(const CopyProgress&)>;

/// Brings the companion of an Access archive up to date: copies when the file's
/// size or modification time differ from the last copy's (always when `force`),
/// in one transaction. Throws db::DatabaseError naming the file, the table or
/// the field when the file cannot be read or lacks what the converter needs;
/// the companion then stays as it was. Throws CompanionLost when the companion
/// of an archive that had one is missing or lost its copy record; with
/// `takeOver` the companion there is, if any, is set aside under a name of its
/// own and a first copy takes the Access file's data again. `progress` hears of
/// each table and every few thousand rows; a report that throws stops the copy
/// there, the exception passing on, and the companion stays as it was.
ArchiveCopy syncCompanion(const std::filesystem::path& archive, bool force = false,
                          bool takeOver = false, const CopyProgressReport& progress = {});

/// The one line start-up shows for a copy: "Archivio Access letto: 15 tabelle,
/// 1.152 righe, da PATH", or that the copy in use is current.
std::string describeCopy(const ArchiveCopy& copy, const std::filesystem::path& archive);

/// An open attendance database and what opening it did.
struct OpenedArchive {
    db::Database database;
    std::string report; // one line for an Access archive; empty for an SQLite one
};

/// Opens "ZELTO.MDB": an SQLite file directly, an Access file through its
/// companion (copied first when needed, telling `progress` as syncCompanion
/// does). Throws db::DatabaseError naming the file.
OpenedArchive openAttendanceArchive(const std::filesystem::path& archive,
                                    const CopyProgressReport& progress = {});

/// Before a conversion: the attendance product may have written its Access
/// archive since the session's copy (a window stays open for hours). Copies it
/// again when its size or time changed and tells whether it did; nothing for an
/// SQLite archive. The caller holds the installation. Throws db::DatabaseError
/// as syncCompanion does, the companion then staying as it was.
bool refreshCompanion(const std::filesystem::path& archive);

/// What `db status` tells about an archive.
struct ArchiveStatus {
    std::string format; // "SQLite", "Access (Jet 4)", ... or "sconosciuto"
    bool access = false;
    bool companionExists = false;
    /// Why the companion cannot be used until it is restored or taken over again.
    std::optional<std::string> companionLost;
    std::optional<std::string> copiedAt;
    int tables = 0;
    std::int64_t rows = 0;
    bool current = false; // the companion matches the Access file as it is now
};

ArchiveStatus archiveStatus(const std::filesystem::path& archive);

/// The attendance product's tables, as the converter copies them: every table of
/// the attendance schema other than the converter's own.
const std::vector<std::string>& attendanceProductTables();

} // namespace quilvarte::shell
