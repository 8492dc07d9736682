/*
 * Reads, writes, renames and deletes whole files through POSIX calls and std::filesystem,
 * reporting failures as FileError with the path and the system's message. writeAllBytesAtomic is
 * built on the virtual createNewFile, replace and remove, so a subclass that overrides one of them
 * changes it too, and copy goes through it in turn. temporaryNameFor and isTemporaryName must
 * agree on one form of name, because RemoveStaleTemporaryFiles deletes by that test.
 */
#include "platform/storage/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

void FileSystem::writeAllBytesAtomic(const fs::path& path, const Bytes& bytes) {
    fs::path temp;
    // Only a name clash leads to another round; success leaves the loop and other failures leave
    // the function.
    for (int attempt = 0;; ++attempt) {
        temp = temporaryNameFor(path);
        try {
            createNewFile(temp, bytes);
            break;
        } catch (const FileExistsError&) {
            if (attempt == 16) throw;  // taken again and again: something plants names on purpose
        } catch (...) {
            // Covers implementations of createNewFile that leave a partial file behind. An error
            // from this clean-up is dropped so that the first failure is the one reported. The
            // clash branch above must not delete, as that file belongs to someone else.
            try { remove(temp); } catch (...) {}
            throw;
        }
    }
    // The target is untouched up to here. The bytes must be on disk before the rename, or a crash
    // could leave the target's name on incomplete content.
    try {
        replace(temp, path);
    } catch (...) {
        try { remove(temp); } catch (...) {}
        throw;
    }
}

std::size_t RemoveStaleTemporaryFiles(const fs::path& folder, std::string_view prefix) {
    std::size_t removed = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec and ends the loop before its first round, giving 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !FileSystem::isTemporaryName(name)) continue;
        std::error_code kind;
        // A folder at such a name is nobody's temporary file; a link is removed itself, never followed.
        if (it->symlink_status(kind).type() == fs::file_type::directory) continue;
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

Bytes LocalFileSystem::readAllBytes(const fs::path& path, std::size_t maxBytes) const {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(describe("cannot open", path, errno));
    // Closes the descriptor while building the error, so the caller has to throw at once and not
    // touch fd again.
    auto tooLarge = [&] {
        ::close(fd);
        return FileTooLargeError("'" + path.string() + "' is larger than " + std::to_string(maxBytes) + " bytes");
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        throw FileError(describe("cannot read", path, err));
    }
    // Opening a folder read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw FileError(describe("cannot read", path, EISDIR));
    }
    if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > maxBytes) throw tooLarge();
    Bytes out;
    if (info.st_size > 0) out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        // out never holds more than maxBytes, so the subtraction below cannot wrap. With a limit
        // of 100 and 90 bytes held, a read of 11 is refused.
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw FileError(describe("cannot read", path, err));
        }
        if (n == 0) break;
        // A file that grows while read, or one without a size (a device), is held to the limit too.
        if (static_cast<std::size_t>(n) > maxBytes - out.size()) throw tooLarge();
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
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

void LocalFileSystem::createNewFile(const fs::path& path, const Bytes& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        // A type of its own, because writeAllBytesAtomic tries another name for this error alone.
        if (err == EEXIST) throw FileExistsError(describe("cannot create", path, err));
        throw FileError(describe("cannot create", path, err));
    }
    // The file is this call's own: a failure takes it away again.
    try {
        writeFully(fd, bytes, path);
        if (::fsync(fd) != 0) throw FileError(describe("cannot flush", path, errno));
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

void LocalFileSystem::replace(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw FileError(describe("cannot rename onto", to, errno));
    // Make the rename itself durable.
    fs::path dir = to.parent_path();
    // A bare name such as save.json has an empty parent; its entry is in the current folder.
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
