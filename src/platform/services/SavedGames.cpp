/*
 * Stores each saved game as one file in a cloud folder and answers requests on a later frame, as a
 * remote service would. Open, ReadBinaryData and CommitUpdate post a lambda, and the file work
 * runs when the queue delivers it, through loadSlot and storeSlot. In each lambda the status
 * starts from `faults`, and a step runs only while it is still Success, so the first failure is
 * the one reported; problem_ explains the latest request. The metadata from Open goes into the
 * commit, where its version shows whether another commit came between.
 */
#include "platform/services/SavedGames.h"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/scene/Engine.h"
#include "platform/services/MainThreadQueue.h"

namespace trovanix {

namespace fs = std::filesystem;

namespace {
constexpr std::array<std::string_view, 6> kStatusNames = {"Success",       "NetworkError",  "Timeout",
                                                           "InternalError", "QuotaExceeded", "InvalidSlotName"};
// First line of every slot file; the second is the metadata as JSON, then the data bytes.
constexpr std::string_view kSlotMagic = "trovanix-slot 1";
// IsValidSlotName passes ASCII characters only, so bytes and characters count alike; with ".slot"
// the longest file name is 69.
constexpr std::size_t kMaxSlotNameLength = 64;
}  // namespace

std::string_view toString(SavedGameRequestStatus status) {
    const auto i = static_cast<std::size_t>(status);
    return i < kStatusNames.size() ? kStatusNames[i] : "Unknown";
}

bool parseSavedGameRequestStatus(std::string_view name, SavedGameRequestStatus& out) {
    for (std::size_t i = 0; i < kStatusNames.size(); ++i)
        if (kStatusNames[i] == name) {
            out = static_cast<SavedGameRequestStatus>(i);
            return true;
        }
    return false;
}

SavedGames& SavedGames::For(Engine& engine) {
    SavedGames* client = engine.services().get<SavedGames>();
    if (!client) {
        const fs::path dataDir = engine.options().dataDir;
        client = &engine.services().set<SavedGames>(
            std::make_shared<SavedGames>(dataDir.empty() ? fs::path() : DefaultFolderFor(dataDir)));
    }
    client->bindCompletions(MainThreadQueue::For(engine));
    return *client;
}

fs::path SavedGames::DefaultFolderFor(const fs::path& dataDir) {
    // "/games/data/" and "/games/data" both give "/games/data-cloud", beside the data folder.
    // Normalising keeps a trailing slash, which leaves filename() empty, hence the step to the
    // parent.
    fs::path dir = dataDir.lexically_normal();
    if (dir.filename().empty()) dir = dir.parent_path();  // "data/" names the folder "data"
    return dir.parent_path() / (dir.filename().string() + "-cloud");
}

// The name becomes a file name, so dots and separators are refused: "../x" cannot lead out of the
// folder.
bool SavedGames::IsValidSlotName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSlotNameLength) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

SavedGames::SavedGames(fs::path folder) : folder_(std::move(folder)) {}

fs::path SavedGames::slotPath(std::string_view name) const {
    if (!IsValidSlotName(name)) throw SlotFileError("'" + std::string(name) + "' is not a valid slot name");
    return folder_ / (std::string(name) + ".slot");
}

void SavedGames::post(std::function<void()> completion) {
    if (!queue_) throw std::logic_error("the saved-games client has no completion queue");
    queue_->post(std::move(completion));
}

namespace {
// A whole number of the metadata within [low, high]; anything else (a fraction, 1e300, a text, a
// number past the range) is refused rather than converted.
std::int64_t wholeNumber(const nlohmann::json& j, const char* key, std::int64_t low, std::int64_t high) {
    // An absent key makes at() throw a json exception, which loadSlot reports as damage, just like
    // the out_of_range errors thrown here.
    const nlohmann::json& v = j.at(key);
    std::int64_t out = 0;
    // Unsigned is tested first because is_number_integer() is true for it too, and
    // 9223372036854775808 converted straight to int64 would lose its value instead of being
    // refused.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw std::out_of_range(std::string("'") + key + "' is out of range");
        out = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
    } else {
        throw std::out_of_range(std::string("'") + key + "' is not a whole number");
    }
    if (out < low || out > high) throw std::out_of_range(std::string("'") + key + "' is out of range");
    return out;
}
}  // namespace

namespace {
// A cloud folder that is a file (or anything but a folder) is said as such, not as a slot that
// cannot be opened.
void checkFolder(const fs::path& folder) {
    // The nearest part of the path that exists must be a folder.
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        std::error_code ec;
        const fs::file_status status = fs::status(at, ec);
        if (!fs::exists(status)) {
            // For "/a/b/c" with only "/a" present, the walk passes c and b and ends well at the
            // folder a. A root is its own parent, so without this break a missing one would loop
            // forever.
            if (at == at.parent_path()) break;
            continue;
        }
        if (fs::is_directory(status)) return;
        const std::string what = fs::is_regular_file(status) ? "a file" : "no folder";
        if (at == folder) throw SlotFileError("the cloud folder '" + folder.string() + "' is " + what + ", not a folder");
        throw SlotFileError("the cloud folder '" + folder.string() + "' cannot be made: '" + at.string() + "' is " + what);
    }
}
}  // namespace

template <class Work>
bool SavedGames::withProblemKept(Work&& work) {
    // Clears the last explanation, then turns the two slot errors into a false return and a text
    // in problem_, with the flag true for damage only. Other exceptions pass through.
    problem_ = {};
    try {
        work();
        return true;
    } catch (const SlotDamagedError& e) {
        problem_ = {e.what(), true};
    } catch (const SlotFileError& e) {
        problem_ = {e.what(), false};
    }
    return false;
}

// Three outcomes: the slot, nullopt when its file does not exist, or an exception.
// SlotDamagedError means the contents break the format; SlotFileError means a bad name, folder or
// read. Callers rely on the difference: an absent slot is a fresh start, a damaged one can be set
// aside.
std::optional<SavedGames::Slot> SavedGames::loadSlot(std::string_view name) const {
    const fs::path path = slotPath(name);
    checkFolder(folder_);
    auto damaged = [&](const std::string& why) { return SlotDamagedError("slot file '" + path.string() + "' is damaged: " + why); };
    Bytes raw;
    try {
        raw = files_.readAllBytes(path, kMaxSlotFileSize);
    } catch (const FileMissingError&) {
        return std::nullopt;
    } catch (const FileTooLargeError& e) {
        throw damaged(e.what());
    } catch (const FileError& e) {
        throw SlotFileError(e.what());
    }
    const auto begin = raw.begin();
    auto firstEnd = std::find(begin, raw.end(), std::uint8_t('\n'));
    if (std::string_view(reinterpret_cast<const char*>(raw.data()), static_cast<std::size_t>(firstEnd - begin)) != kSlotMagic)
        throw damaged("unknown header");
    if (firstEnd == raw.end()) throw damaged("no metadata");
    // Only the first two line breaks separate parts; the data after them may hold any bytes, line
    // breaks included.
    auto secondEnd = std::find(firstEnd + 1, raw.end(), std::uint8_t('\n'));
    if (secondEnd == raw.end()) throw damaged("no metadata");
    Slot slot;
    try {
        const auto j = nlohmann::json::parse(firstEnd + 1, secondEnd);
        // The name comes from the request, as the file does not store one.
        slot.meta.name = std::string(name);
        slot.meta.description = j.at("description").get<std::string>();
        slot.meta.playedTime = std::chrono::milliseconds(
            wholeNumber(j, "playedTimeMs", 0, std::numeric_limits<std::int64_t>::max()));
        // The next commit counts one on: the last version must leave room for it.
        slot.meta.version = wholeNumber(j, "version", 0, std::numeric_limits<std::int64_t>::max() - 1);
        slot.meta.length = static_cast<std::size_t>(wholeNumber(j, "length", 0, static_cast<std::int64_t>(kMaxSlotDataSize)));
    } catch (const nlohmann::json::exception& e) {
        throw damaged(e.what());
    } catch (const std::out_of_range& e) {
        throw damaged(e.what());
    }
    slot.data.assign(secondEnd + 1, raw.end());
    // Catches a cut or extended file: a length of 100 with 60 bytes left is damage.
    if (slot.data.size() != slot.meta.length) throw damaged("the data is not as long as its metadata says");
    return slot;
}

// Judges the slot by loading it in full. With stamp 5 a damaged "main" moves to
// "main.slot.damaged_5" and that path is returned; loadSlot then finds no file, so the slot opens
// as new. Access errors are thrown on, not taken for damage.
std::optional<fs::path> SavedGames::SetAsideDamagedSlot(std::string_view name, std::int64_t stamp) {
    const fs::path path = slotPath(name);
    try {
        loadSlot(name);
        return std::nullopt;  // whole, or never written: nothing to set aside
    } catch (const SlotDamagedError&) {
    }
    fs::path aside = path;
    aside += ".damaged_" + std::to_string(stamp);
    try {
        files_.replace(path, aside);
    } catch (const FileError& e) {
        throw SlotFileError(e.what());
    }
    return aside;
}

void SavedGames::storeSlot(const Slot& slot) {
    // The length written is the data's real size, not meta.length, so the check in loadSlot holds.
    const nlohmann::json j = {{"description", slot.meta.description},
                              {"playedTimeMs", slot.meta.playedTime.count()},
                              {"version", slot.meta.version},
                              {"length", slot.data.size()}};
    // Without indentation, dump gives one line and escapes line breaks in the description, which
    // keeps the metadata on the second line where loadSlot looks. Invalid UTF-8 is replaced
    // instead of making dump throw.
    const std::string header = std::string(kSlotMagic) + "\n" +
                               j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    Bytes raw(header.begin(), header.end());
    raw.insert(raw.end(), slot.data.begin(), slot.data.end());
    checkFolder(folder_);
    try {
        files_.createDirectories(folder_);
        // Uploads killed before their rename leave their temporaries; the folder has no writer's
        // lock (several data folders share it), so only those too old to be in flight go.
        const fs::path target = slotPath(slot.meta.name);
        RemoveStaleTemporaryFiles(folder_, target.filename().string(), kStaleTemporaryAge);
        files_.writeAllBytesAtomic(target, raw);
    } catch (const FileError& e) {
        throw SlotFileError(e.what());
    }
}

// Reads at once, without the queue or `faults`, and lets slot errors reach the caller.
std::optional<SavedGameMetadata> SavedGames::peekMetadata(std::string_view name) const {
    auto slot = loadSlot(name);
    if (!slot) return std::nullopt;
    return slot->meta;
}

std::optional<Bytes> SavedGames::peekData(std::string_view name) const {
    auto slot = loadSlot(name);
    if (!slot) return std::nullopt;
    return std::move(slot->data);
}

// The work of each request happens when its completion is delivered, as a request in flight would.

void SavedGames::Open(std::string name, SavedGameDataSource, SavedGameConflictStrategy strategy, OpenCallback done) {
    // This and a missing queue throw from the call itself; the failures handled below reach the
    // caller through `done`.
    if (!faults.callsThrow.empty()) throw std::runtime_error(faults.callsThrow);
    post([this, name = std::move(name), strategy, done = std::move(done)] {
        using S = SavedGameRequestStatus;
        // Read at delivery, so a change to `faults` after the call still counts.
        S status = faults.open;
        problem_ = {};
        std::optional<SavedGameMetadata> meta;
        if (status == S::Success && folder_.empty()) {
            status = S::InternalError;
            problem_ = {"no cloud folder is set", false};
        }
        if (status == S::Success && !IsValidSlotName(name)) status = S::InvalidSlotName;
        if (status == S::Success && !withProblemKept([&] {
                auto slot = loadSlot(name);
                // A slot never written opens with Success as version 0, and no file appears until
                // a commit. The strategy is not stored either, so it is filled in for CommitUpdate
                // to find.
                meta = slot ? slot->meta : SavedGameMetadata{name, "", std::chrono::milliseconds(0), 0, 0, strategy};
                meta->strategy = strategy;
            }))
            status = S::InternalError;
        // With openWithoutMetadata, Success arrives without metadata, so a callback has to test
        // both.
        if (status != S::Success || faults.openWithoutMetadata) meta.reset();
        if (done) done(status, std::move(meta));
    });
}

void SavedGames::ReadBinaryData(const SavedGameMetadata& slot, ReadCallback done) {
    if (!faults.callsThrow.empty()) throw std::runtime_error(faults.callsThrow);
    post([this, name = slot.name, done = std::move(done)] {
        using S = SavedGameRequestStatus;
        S status = faults.read;
        problem_ = {};
        Bytes data;
        if (status == S::Success && folder_.empty()) {
            status = S::InternalError;
            problem_ = {"no cloud folder is set", false};
        }
        if (status == S::Success && !IsValidSlotName(name)) status = S::InvalidSlotName;
        if (status == S::Success && !withProblemKept([&] {
                // An absent slot leaves the data empty and the status Success, the same answer as
                // a slot holding no bytes.
                if (auto stored = loadSlot(name)) data = std::move(stored->data);
            }))
            status = S::InternalError;
        if (done) done(status, std::move(data));
    });
}

void SavedGames::CommitUpdate(const SavedGameMetadata& slot, SavedGameMetadataUpdate update, Bytes data,
                              CommitCallback done) {
    if (!faults.callsThrow.empty()) throw std::runtime_error(faults.callsThrow);
    post([this, opened = slot, update = std::move(update), data = std::move(data), done = std::move(done)]() mutable {
        using S = SavedGameRequestStatus;
        S status = faults.commit;
        problem_ = {};
        std::optional<SavedGameMetadata> result;
        if (status == S::Success && folder_.empty()) {
            status = S::InternalError;
            problem_ = {"no cloud folder is set", false};
        }
        if (status == S::Success && !IsValidSlotName(opened.name)) status = S::InvalidSlotName;
        if (status == S::Success && data.size() > kMaxSlotDataSize) status = S::QuotaExceeded;
        if (status == S::Success && !withProblemKept([&] {
                // Loaded afresh at delivery, so commits delivered earlier count. A damaged slot
                // throws here and is not overwritten; SetAsideDamagedSlot has to move it first.
                const std::optional<Slot> stored = loadSlot(opened.name);
                Slot next;
                // Stored metadata is the base, so a description or played time absent from the
                // update keeps its stored value.
                next.meta = stored ? stored->meta : opened;
                next.meta.name = opened.name;
                next.meta.strategy = opened.strategy;
                next.meta.description = update.description.value_or(next.meta.description);
                next.meta.playedTime = update.playedTime.value_or(next.meta.playedTime);
                // Counts on from the stored version, not the opened one: opened at 3 with 5 stored
                // gives 6, and no file gives 1.
                next.meta.version = (stored ? stored->meta.version : 0) + 1;
                next.meta.length = data.size();
                next.data = std::move(data);
                // Another device committed since this one opened the slot: keep the version the
                // strategy prefers.
                const bool conflict = stored && stored->meta.version != opened.version;
                // Opened at 3 with 5 stored is a conflict. If the stored slot has 90 minutes
                // played and the new one 60, the stored one stays; a tie or another strategy lets
                // the new one through. An update without a played time inherits the stored one,
                // which is a tie.
                const bool keepStored = conflict && opened.strategy == SavedGameConflictStrategy::UseLongestPlaytime &&
                                        stored->meta.playedTime > next.meta.playedTime;
                if (keepStored) {
                    // The status is still Success although the new data is dropped; the returned
                    // metadata, here version 5, is what shows it.
                    result = stored->meta;
                } else {
                    storeSlot(next);
                    result = next.meta;
                }
            }))
            status = S::InternalError;
        if (status != S::Success) result.reset();
        if (done) done(status, std::move(result));
    });
}

}  // namespace trovanix
