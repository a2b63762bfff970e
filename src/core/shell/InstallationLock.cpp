#include "shell/InstallationLock.h"

#include "text/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace quilvarte::shell {

InstallationLock::InstallationLock(InstallationLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

InstallationLock& InstallationLock::operator=(InstallationLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

InstallationLock::~InstallationLock() {
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
}

std::variant<InstallationLock, InstallationLock::Refusal>
InstallationLock::acquire(std::string_view databaseFolder, const std::string& installationName,
                          std::chrono::milliseconds wait) {
    const std::filesystem::path file = text::joinFolder(databaseFolder, kInstallationLockFile);
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        text::shareWithFolderGroup(file);
    } else {
        // flock needs only a descriptor that reads: the file another operator
        // created, or one in a folder this user may not write, serves as it is.
        const int creating = errno;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Refusal{"Impossibile riservare l'installazione \"" + installationName +
                           "\" per la conversione (" + file.string() + ": " +
                           std::strerror(errno == ENOENT ? creating : errno) + ")."};
    }
    // flock, not fcntl: two conversions of one process (two windows, the tests)
    // exclude each other too, and the lock never touches the byte ranges that
    // the database engine locks in its own file.
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return Refusal{"Impossibile riservare l'installazione \"" + installationName +
                           "\" per la conversione (" + file.string() + ": " + std::strerror(error) +
                           ")."};
        }
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            return Refusal{"Un'altra conversione è in corso sull'installazione \"" +
                           installationName + "\": riprovare quando sarà terminata."};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return InstallationLock(fd);
}

} // namespace quilvarte::shell
