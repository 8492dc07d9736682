#include "platform/storage/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovanix {

namespace fs = std::filesystem;

namespace {
// The error number is a parameter because errno may be overwritten by a close that comes before
// the message is built.
std::string describe(const char* what, const fs::path& path, int err) {
    return std::string(what) + " '" + path.string() + "': " + std::strerror(err);
}

// Writes all bytes to an open descriptor, retrying short writes.
void writeFully(int fd, const Bytes& bytes, const fs::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal arrived before a byte was taken; done is unchanged, so the same range is
            // tried again.
            if (errno == EINTR) continue;
            throw FileError(describe("cannot write", path, errno));
        }
        // If 100 bytes were offered and 60 taken, the next round starts at offset 60 and offers
        // 40.
        done += static_cast<std::size_t>(n);
    }
}
}  // namespace

namespace {
constexpr std::string_view kTemporaryMark = ".tmp-";
// Must match the width in the format string of temporaryNameFor, or isTemporaryName would refuse
// the names made there.
constexpr std::size_t kTemporaryDigits = 16;

// Names that differ between processes and between calls; exclusive creation makes them safe, the
// randomness only makes a clash (or a name planted in advance) unlikely.
std::uint64_t nextTemporaryNumber() {
    static std::mutex mutex;
    static std::mt19937_64 numbers = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), static_cast<unsigned>(::getpid()),
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937_64(seed);
    }();
    // The language guards the first initialisation of the statics, but not the generator's later
    // steps, so each draw needs the lock.
    std::lock_guard<std::mutex> hold(mutex);
    return numbers();
}
}  // namespace

fs::path FileSystem::temporaryNameFor(const fs::path& target) {
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(nextTemporaryNumber()));
    fs::path temp = target;
    // += extends the file name itself instead of adding a path component: save.json with the
    // number 42 gives save.json.tmp-000000000000002a. The result stays in the target's folder, as
    // rename cannot cross file systems.
    temp += std::string(kTemporaryMark) + digits;
    return temp;
}

bool FileSystem::isTemporaryName(std::string_view name) {
    // The last mark counts, since the target's own name may contain one. A mark at position 0 is
    // refused because no target name stands before it.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view digits = name.substr(mark + kTemporaryMark.size());
    return digits.size() == kTemporaryDigits &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void FileSystem::writeAllBytesAtomic(const fs::path& path, const Bytes& bytes, Sync sync) {
    fs::path temp;
    for (int attempt = 0;; ++attempt) {
        temp = temporaryNameFor(path);
        try {
            createNewFile(temp, bytes, sync != Sync::None);
            break;
        } catch (const FileExistsError&) {
            if (attempt == 16) throw;  // taken again and again: something plants names on purpose
        } catch (...) {
            try { remove(temp); } catch (...) {}
            throw;
        }
    }
    try {
        replace(temp, path, sync == Sync::Durable);
    } catch (...) {
        try { remove(temp); } catch (...) {}
        throw;
    }
}

std::size_t RemoveStaleTemporaryFiles(const fs::path& folder, std::string_view prefix, std::chrono::seconds minimumAge) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !FileSystem::isTemporaryName(name)) continue;
        std::error_code kind;
        // A folder at such a name is nobody's temporary file; a link is removed itself, never followed.
        if (it->symlink_status(kind).type() == fs::file_type::directory) continue;
        if (minimumAge.count() > 0) {
            struct stat info {};
            if (::lstat(it->path().c_str(), &info) != 0) continue;
            if (std::time(nullptr) - info.st_mtime < minimumAge.count()) continue;
        }
        std::error_code gone;
        if (fs::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

bool LocalFileSystem::exists(const fs::path& path) const {
    std::error_code ec;
    // True for regular files only, also through a link; a folder or a failed lookup gives false.
    return fs::is_regular_file(path, ec);
}

std::string DescribeFileType(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a file";
}

namespace {
// Appends the whole of a regular file to `out` (a string or a byte vector), within `maxBytes`.
template <class Out>
void readRegularFileInto(const fs::path& path, std::size_t maxBytes, Out& out) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; a
    // regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) throw FileMissingError(describe("cannot open", path, err));
        throw FileError(describe("cannot open", path, err));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    auto tooLarge = [&] {
        return FileTooLargeError("'" + path.string() + "' is larger than " + std::to_string(maxBytes) + " bytes");
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileError(describe("cannot read", path, errno));
    if (!S_ISREG(info.st_mode))
        throw FileError("cannot read '" + path.string() + "': it is " + DescribeFileType(info.st_mode) + ", not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) throw tooLarge();
    out.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(describe("cannot read", path, errno));
        }
        if (n == 0) break;
        // A file that grows while read is held to the limit too.
        if (static_cast<std::size_t>(n) > maxBytes - out.size()) throw tooLarge();
        out.insert(out.end(), buffer, buffer + n);
    }
}
}  // namespace

std::string ReadRegularFile(const fs::path& path, std::size_t maxBytes) {
    std::string out;
    readRegularFileInto(path, maxBytes, out);
    return out;
}

Bytes LocalFileSystem::readAllBytes(const fs::path& path, std::size_t maxBytes) const {
    Bytes out;
    readRegularFileInto(path, maxBytes, out);
    return out;
}

void LocalFileSystem::writeAllBytes(const fs::path& path, const Bytes& bytes) {
    // O_TRUNC empties the file before the new bytes arrive, so a failure midway loses the old
    // content; use writeAllBytesAtomic where that matters.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw FileError(describe("cannot create", path, errno));
    try {
        writeFully(fd, bytes, path);
        if (::fsync(fd) != 0) throw FileError(describe("cannot flush", path, errno));
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw FileError(describe("cannot close", path, errno));
}

namespace {
// The permission bits a new file at `path` gets. A temporary takes those of the file it is going
// to replace, so a save the player made private stays private across writes; a file new to its
// folder is the owner's only where the folder is the user's own (a folder shared with others, such
// as a cloud folder, keeps files readable, as the umask allows).
struct NewFileMode {
    mode_t mode;
    bool exact;  // the target's own bits: set as they are, whatever the umask
};
NewFileMode newFileModeFor(const fs::path& path) {
    fs::path target = path;
    if (FileSystem::isTemporaryName(path.filename().string())) {
        const std::string name = path.filename().string();
        target = path.parent_path() / name.substr(0, name.rfind(kTemporaryMark));
    }
    struct stat info {};
    if (target != path && ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return {static_cast<mode_t>(info.st_mode & 07777), true};
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    if (::stat(dir.c_str(), &info) == 0 && info.st_uid == ::geteuid()) return {0600, false};
    return {0644, false};
}
}  // namespace

void LocalFileSystem::createNewFile(const fs::path& path, const Bytes& bytes, bool flush) {
    const NewFileMode mode = newFileModeFor(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode.mode);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST) throw FileExistsError(describe("cannot create", path, err));
        throw FileError(describe("cannot create", path, err));
    }
    // The file is this call's own: a failure takes it away again.
    try {
        if (mode.exact && ::fchmod(fd, mode.mode) != 0) throw FileError(describe("cannot set the mode of", path, errno));
        writeFully(fd, bytes, path);
        if (flush && ::fsync(fd) != 0) throw FileError(describe("cannot flush", path, errno));
    } catch (...) {
        ::close(fd);
        ::unlink(path.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        throw FileError(describe("cannot close", path, err));
    }
}

void LocalFileSystem::copy(const fs::path& from, const fs::path& to, bool overwrite, std::size_t maxBytes) {
    if (!overwrite && exists(to)) throw FileError("cannot copy to '" + to.string() + "': the file exists");
    // Through a temporary file so that a failed copy never leaves half a target.
    writeAllBytesAtomic(to, readAllBytes(from, maxBytes));
}

void LocalFileSystem::replace(const fs::path& from, const fs::path& to, bool syncFolderAfter) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw FileError(describe("cannot rename onto", to, errno));
    // Make the rename itself durable.
    if (syncFolderAfter) syncFolder(to.parent_path());
}

void LocalFileSystem::syncFolder(const fs::path& folder) {
    fs::path dir = folder;
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void LocalFileSystem::remove(const fs::path& path) {
    std::error_code ec;
    // A path that does not exist is no error here, so clean-up code may call this without checking
    // first.
    fs::remove(path, ec);
    if (ec) throw FileError("cannot delete '" + path.string() + "': " + ec.message());
}

void LocalFileSystem::createDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw FileError("cannot create folder '" + path.string() + "': " + ec.message());
}

}  // namespace trovanix
