/*
 * Takes an exclusive flock on a folder and ties it to an open descriptor that the FolderLock
 * object owns. acquire polls until it gets the lock or the time is up; moving hands the descriptor
 * on and leaves -1 behind, so just one object closes it.
 */
#include "platform/storage/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace trovanix {

namespace fs = std::filesystem;

FolderLock FolderLock::acquire(const fs::path& folder, std::chrono::milliseconds wait) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileError("cannot open folder '" + folder.string() + "': " + std::strerror(errno));
    // The deadline is looked at after a failed try, so a wait of 0 still makes one attempt. With
    // 50 ms the tries come at about 0, 20, 40 and 60 ms.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock(folder, fd);
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            throw FileError("cannot lock folder '" + folder.string() + "': " + std::strerror(err));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            const auto seconds = std::chrono::duration<double>(wait).count();
            char waited[32];
            std::snprintf(waited, sizeof waited, "%g", seconds);
            throw FolderBusyError("folder '" + folder.string() + "' is in use by another trovanix process (waited " +
                                  waited + " s)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

FolderLock::FolderLock(FolderLock&& other) noexcept : folder_(std::move(other.folder_)), fd_(other.fd_) { other.fd_ = -1; }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // Lets go of the lock held so far; without the self-check above, a self-assignment would
        // close its own descriptor.
        if (fd_ >= 0) ::close(fd_);
        folder_ = std::move(other.folder_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

}  // namespace trovanix
