#include "platform/storage/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovanix {

namespace fs = std::filesystem;

namespace {
std::string describe(const char* what, const fs::path& path, int err) {
    return std::string(what) + " '" + path.string() + "': " + std::strerror(err);
}

// Writes all bytes to an open descriptor, retrying short writes.
void writeFully(int fd, const Bytes& bytes, const fs::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(describe("cannot write", path, errno));
        }
        done += static_cast<std::size_t>(n);
    }
}
}  // namespace

void FileSystem::writeAllBytesAtomic(const fs::path& path, const Bytes& bytes) {
    fs::path temp = path;
    temp += ".tmp";
    try {
        writeAllBytes(temp, bytes);
        replace(temp, path);
    } catch (...) {
        try { remove(temp); } catch (...) {}
        throw;
    }
}

bool LocalFileSystem::exists(const fs::path& path) const {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

Bytes LocalFileSystem::readAllBytes(const fs::path& path, std::size_t maxBytes) const {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(describe("cannot open", path, errno));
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
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw FileError(describe("cannot read", path, EISDIR));
    }
    if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > maxBytes) throw tooLarge();
    Bytes out;
    if (info.st_size > 0) out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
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
    if (dir.empty()) dir = ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void LocalFileSystem::remove(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) throw FileError("cannot delete '" + path.string() + "': " + ec.message());
}

void LocalFileSystem::createDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) throw FileError("cannot create folder '" + path.string() + "': " + ec.message());
}

}  // namespace trovanix
