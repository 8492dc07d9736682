#pragma once
// The writer's lock on a folder: an advisory lock (flock) on the folder itself, held for the life
// of the object, so that two processes never write the same save files at once. A process that
// only reads takes no lock. The lock goes with the process: a killed writer leaves none behind.

#include <chrono>
#include <filesystem>

#include "platform/storage/FileSystem.h"

namespace trovanix {

// Another process holds the folder's lock and did not let go in time.
class FolderBusyError : public FileError {
public:
    using FileError::FileError;
};

class FolderLock {
public:
    // Locks `folder` (which must exist), waiting up to `wait` while another process holds it.
    // Throws FolderBusyError when the wait ends, FileError when the folder cannot be opened.
    static FolderLock acquire(const std::filesystem::path& folder, std::chrono::milliseconds wait);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    const std::filesystem::path& folder() const { return folder_; }

private:
    FolderLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
    std::filesystem::path folder_;
    int fd_ = -1;
};

}  // namespace trovanix
