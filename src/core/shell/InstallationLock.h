#pragma once
// A conversion holds its installation: two conversions on one attendance database
// would mix their rows in the shared work table.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quilvarte::shell {

/// The file, beside the attendance database, that a running conversion locks.
inline constexpr std::string_view kInstallationLockFile = "Quilvarte.lock";

/// How long a run waits for the installation that another run holds.
inline constexpr std::chrono::milliseconds kInstallationWait = std::chrono::seconds(10);

/// An advisory lock on the installation's lock file. The operating system drops
/// it when the holder is destroyed or the process dies, so a killed run never
/// leaves the installation blocked.
class InstallationLock {
public:
    InstallationLock(InstallationLock&& other) noexcept;
    InstallationLock& operator=(InstallationLock&& other) noexcept;
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;
    ~InstallationLock();

    struct Refusal {
        std::string reason;
    };

    /// Takes the lock of the installation whose database lies in `databaseFolder`,
    /// waiting up to `wait` for a conversion that holds it to end.
    static std::variant<InstallationLock, Refusal> acquire(std::string_view databaseFolder,
                                                           const std::string& installationName,
                                                           std::chrono::milliseconds wait);

private:
    explicit InstallationLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace quilvarte::shell
