#pragma once
// Whole-file access in the persistent-data directory. Every operation that fails throws
// FileError with a message naming the path; tests derive from LocalFileSystem to inject failures.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix {

using Bytes = std::vector<std::uint8_t>;

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A file larger than the reader's limit: its size says it is not what the reader expects.
class FileTooLargeError : public FileError {
public:
    using FileError::FileError;
};

// No file at the path (nor a folder, nor anything else).
class FileMissingError : public FileError {
public:
    using FileError::FileError;
};

inline constexpr std::size_t kAnyFileSize = static_cast<std::size_t>(-1);

// The one way every reader of content and data files (scenes, templates, tables, configuration,
// the services' records, replay scripts, saves) reads a file whole. Only a regular file is read:
// a folder, FIFO, device or socket at the path is refused at once, by what it is, and never waited
// on. FileMissingError when nothing is there, FileTooLargeError (before reading, or as soon as a
// file growing while read passes it) beyond `maxBytes`, FileError otherwise; each names the path.
std::string ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);
// The limit for the game's content and data files (scenes, templates, tables, configuration,
// records): far above the largest the game has (a screen template of 0.6 MB).
inline constexpr std::size_t kMaxContentFileSize = 16u << 20;
// "a folder", "a FIFO", "a device", "a socket", "a symbolic link", "a file" for a mode's type.
std::string DescribeFileType(unsigned mode);

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual bool exists(const std::filesystem::path& path) const = 0;
    // The whole file; FileTooLargeError (checked before reading) when it holds more than `maxBytes`.
    virtual Bytes readAllBytes(const std::filesystem::path& path, std::size_t maxBytes = kAnyFileSize) const = 0;
    // Replaces the file's content.
    virtual void writeAllBytes(const std::filesystem::path& path, const Bytes& bytes) = 0;
    // Through a temporary file; FileTooLargeError when `from` holds more than `maxBytes`.
    virtual void copy(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite,
                      std::size_t maxBytes = kAnyFileSize) = 0;
    // Renames over an existing target in one step (same folder), then flushes the folder so that the
    // rename survives a power cut, unless `syncFolder` is false (the caller flushes it later).
    virtual void replace(const std::filesystem::path& from, const std::filesystem::path& to, bool syncFolder = true) = 0;
    // Flushes a folder's entries (renames, new files) to disk.
    virtual void syncFolder(const std::filesystem::path& folder) = 0;
    virtual void remove(const std::filesystem::path& path) = 0;
    virtual void createDirectories(const std::filesystem::path& path) = 0;
    // Creates a new file with the bytes, flushed to disk unless `flush` is false: never opens one
    // that exists and never follows a symbolic link (FileExistsError for a name already taken, link
    // or not). A temporary takes the permission bits of the file it replaces; a file new to a folder
    // the user owns is readable by its owner only.
    virtual void createNewFile(const std::filesystem::path& path, const Bytes& bytes, bool flush = true) = 0;

    // How much of an atomic write is on disk when it returns. A killed process never matters here
    // (the rename alone makes the target whole or old); this is about a power cut.
    enum class Sync {
        Durable,     // the file and its folder are flushed: the new content survives a power cut
        FileOnly,    // the file is flushed, the rename is left to one syncFolder after several writes
        None,        // nothing flushed: for copies a durable file written before or after stands in for
    };
    // Writes to a temporary file beside the target (a name of its own, created exclusively) and
    // renames it over the target, so that the target holds either its old or its new content at
    // every moment; `sync` says what is flushed.
    void writeAllBytesAtomic(const std::filesystem::path& path, const Bytes& bytes, Sync sync = Sync::Durable);

    // The temporary files beside `target` are named "<target name>.tmp-<16 hex digits>".
    static std::filesystem::path temporaryNameFor(const std::filesystem::path& target);
    static bool isTemporaryName(std::string_view fileName);
};

class FileExistsError : public FileError {
public:
    using FileError::FileError;
};

// Removes the temporary files (and links planted at temporary names) that writers killed before
// their rename left in `folder`, only those whose name starts with `prefix` when it is given.
// Call it only while holding the folder's writer's lock. Returns how many were removed; failures
// to remove are skipped.
// With `minimumAge`, only those last changed at least that long ago: for a folder without a
// writer's lock, where a younger one may be another process's write in flight.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder, std::string_view prefix = {},
                                      std::chrono::seconds minimumAge = std::chrono::seconds(0));

class LocalFileSystem : public FileSystem {
public:
    bool exists(const std::filesystem::path& path) const override;
    Bytes readAllBytes(const std::filesystem::path& path, std::size_t maxBytes = kAnyFileSize) const override;
    void writeAllBytes(const std::filesystem::path& path, const Bytes& bytes) override;
    void copy(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite,
              std::size_t maxBytes = kAnyFileSize) override;
    void replace(const std::filesystem::path& from, const std::filesystem::path& to, bool syncFolder = true) override;
    void syncFolder(const std::filesystem::path& folder) override;
    void remove(const std::filesystem::path& path) override;
    void createDirectories(const std::filesystem::path& path) override;
    void createNewFile(const std::filesystem::path& path, const Bytes& bytes, bool flush = true) override;
};

}  // namespace trovanix
