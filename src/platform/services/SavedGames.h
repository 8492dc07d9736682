#pragma once
// The saved-games part of the game-services client: named slots of bytes with a description and a
// played time, opened, read and committed asynchronously (completions arrive on a later frame
// through the engine's MainThreadQueue).
//
// The local implementation keeps every slot as one file "<name>.slot" in a cloud folder, written
// crash-safely (a slot file holds either its old or its new content). Several data folders that
// share one cloud folder behave like several devices signed in to one account. The folder holds
// both the "cache" and the "network", so the two data sources read the same thing.
//
// Conflicts: opening remembers the slot's version; a commit made from an older version than the
// one stored (another device committed in between) is a conflict, settled by the strategy the slot
// was opened with. Every failure a caller must handle can be chosen through `faults`.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace trovanix {

class Engine;
class MainThreadQueue;

// The outcome of a saved-games request; the value names are what callers report.
enum class SavedGameRequestStatus : std::int32_t {
    Success = 0,
    NetworkError = 1,
    Timeout = 2,
    InternalError = 3,  // also: the slot file cannot be read or written
    QuotaExceeded = 4,
    InvalidSlotName = 5,
};
std::string_view toString(SavedGameRequestStatus status);
bool parseSavedGameRequestStatus(std::string_view name, SavedGameRequestStatus& out);

enum class SavedGameDataSource : std::int32_t { ReadCacheOrNetwork = 0, ReadNetworkOnly = 1 };
enum class SavedGameConflictStrategy : std::int32_t { UseLongestPlaytime = 0, UseMostRecentlySaved = 1 };

struct SavedGameMetadata {
    std::string name;
    std::string description;
    std::chrono::milliseconds playedTime{0};
    std::int64_t version = 0;  // 0: the slot was never written
    std::size_t length = 0;    // bytes of data
    SavedGameConflictStrategy strategy = SavedGameConflictStrategy::UseLongestPlaytime;  // as opened
};

// What a commit changes besides the data; an absent member keeps the stored value.
struct SavedGameMetadataUpdate {
    std::optional<std::string> description;
    std::optional<std::chrono::milliseconds> playedTime;
};

class SlotFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A slot file whose content is not a slot (unknown header, bad metadata, wrong length, too large),
// as against one that cannot be read at all.
class SlotDamagedError : public SlotFileError {
public:
    using SlotFileError::SlotFileError;
};

class SavedGames {
public:
    using OpenCallback = std::function<void(SavedGameRequestStatus, std::optional<SavedGameMetadata>)>;
    using ReadCallback = std::function<void(SavedGameRequestStatus, Bytes)>;
    using CommitCallback = std::function<void(SavedGameRequestStatus, std::optional<SavedGameMetadata>)>;

    // Failures a setting or a test chooses.
    struct Faults {
        SavedGameRequestStatus open = SavedGameRequestStatus::Success;
        SavedGameRequestStatus read = SavedGameRequestStatus::Success;
        SavedGameRequestStatus commit = SavedGameRequestStatus::Success;
        bool openWithoutMetadata = false;  // an open that succeeds but yields no metadata
        std::string callsThrow;            // not empty: open, read and commit throw with this message
    };

    // The engine's client (the registered one, else a local one on DefaultFolderFor(data folder)),
    // bound to the engine's queue.
    static SavedGames& For(Engine& engine);
    // The folder beside a data folder: "<data folder>-cloud".
    static std::filesystem::path DefaultFolderFor(const std::filesystem::path& dataDir);
    // Names are 1 to 64 letters, digits, "_" or "-": nothing that could leave the folder.
    static bool IsValidSlotName(std::string_view name);

    // An empty folder: every request fails with InternalError.
    explicit SavedGames(std::filesystem::path folder);
    virtual ~SavedGames() = default;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path slotPath(std::string_view name) const;
    Faults faults;

    virtual void Open(std::string name, SavedGameDataSource source, SavedGameConflictStrategy strategy,
                      OpenCallback done);
    virtual void ReadBinaryData(const SavedGameMetadata& slot, ReadCallback done);
    virtual void CommitUpdate(const SavedGameMetadata& slot, SavedGameMetadataUpdate update, Bytes data,
                              CommitCallback done);

    // The most data a slot holds; a commit of more fails with QuotaExceeded.
    static constexpr std::size_t kMaxSlotDataSize = 16u * 1024u * 1024u;
    // A slot file larger than this is damaged (the header line and metadata take a few hundred bytes).
    static constexpr std::size_t kMaxSlotFileSize = kMaxSlotDataSize + 64u * 1024u;

    // A damaged slot is never replaced by a commit (it may be a slot written by a newer game). An
    // explicit replacement first moves it aside to "<name>.slot.damaged_<stamp>", after which the
    // slot reads as never written; returns where it went. Does nothing for a whole slot or one never
    // written; throws SlotFileError for a slot file that cannot be read or moved.
    std::optional<std::filesystem::path> SetAsideDamagedSlot(std::string_view name, std::int64_t stamp);

    // The stored slot read at once, for tools and tests: nothing for a slot never written. Throws
    // SlotFileError for a bad name or a slot file that cannot be read (SlotDamagedError for one
    // whose content is not a slot).
    std::optional<SavedGameMetadata> peekMetadata(std::string_view name) const;
    std::optional<Bytes> peekData(std::string_view name) const;

    void bindCompletions(MainThreadQueue& queue) { queue_ = &queue; }

    // Why the request completed last failed, when the slot file or its folder was the cause (the
    // status alone says InternalError): a text naming the file and the system's reason, and
    // whether the slot was damaged rather than unreadable. Empty after a request that succeeded or
    // failed for another reason. Read it in the request's completion.
    struct Problem {
        std::string text;
        bool damaged = false;
    };
    const Problem& lastProblem() const { return problem_; }

    // Temporary slot files older than this were left by an upload that was killed: no upload
    // takes that long.
    static constexpr std::chrono::hours kStaleTemporaryAge{1};

private:
    struct Slot {
        SavedGameMetadata meta;
        Bytes data;
    };
    std::optional<Slot> loadSlot(std::string_view name) const;
    void storeSlot(const Slot& slot);
    void post(std::function<void()> completion);

    // Runs a request's work on the slot file, keeping why it failed.
    template <class Work>
    bool withProblemKept(Work&& work);

    std::filesystem::path folder_;
    MainThreadQueue* queue_ = nullptr;
    Problem problem_;
    LocalFileSystem files_;
};

}  // namespace trovanix
