/*
 * Keeps typed settings in a map in memory and mirrors them to one JSON file. The constructor loads
 * the file; from then on getters and setters touch only the map, and nothing reaches the disk
 * until Save() writes the whole store. Each entry is stored with its type beside its value, so
 * that loading can restore the same kind. Load problems are logged, never thrown to the owner, and
 * a file that does not parse is copied aside before a later save can replace it.
 */
#include "platform/storage/Preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/log/Log.h"
#include "platform/storage/FileSystem.h"

namespace trovanix {

using nlohmann::json;

Preferences::Preferences(FileSystem& files, Log& log, std::filesystem::path file)
    : files_(files), log_(log), file_(std::move(file)) {
    // Runs in the body because it needs the file system, the log and the path, all set by the
    // initialiser list.
    load();
}

namespace {
// Far more than any store of settings and markers holds.
constexpr std::size_t kMaxPreferencesFileSize = 4u << 20;
// A file that stays broken gains one more copy at every start until a save replaces it; this
// bounds the pile.
constexpr int kMaxBrokenCopies = 100;
}  // namespace

// The nested handlers sort failures: a missing file is silent, a broken one is backed up and
// rethrown, and anything else goes straight to the outer handler.
void Preferences::load() {
    if (file_.empty()) return;
    try {
        Bytes bytes;
        try {
            bytes = files_.readAllBytes(file_, kMaxPreferencesFileSize);
        } catch (const FileMissingError&) {
            return;  // a first start
        }
        json doc;
        try {
            doc = json::parse(bytes.begin(), bytes.end());
            // Valid JSON of another shape, such as [], counts as broken too; thrown inside this
            // try, it gets the backup as well.
            if (!doc.is_object()) throw std::runtime_error("the file does not hold one JSON object");
        } catch (const std::exception&) {
            keepBrokenCopy();
            throw;
        }
        for (auto& [key, entry] : doc.items()) {
            // One bad entry (a number that does not fit, a float saved as null) costs that entry,
            // not every other preference in the file.
            try {
                const std::string type = entry.at("type").get<std::string>();
                const json& value = entry.at("value");
                if (type == "int") {
                    // Read as 64 bits first so that the range can be checked before narrowing:
                    // 3000000000 is above 2147483647 and is refused instead of being cut to some
                    // other number.
                    if (!value.is_number_integer()) throw std::out_of_range("not a whole number");
                    const auto v = value.get<std::int64_t>();
                    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                        throw std::out_of_range("does not fit an int");
                    values_[key] = static_cast<int>(v);
                } else if (type == "float") {
                    // Whole numbers are accepted here too. The range is checked as a double, since
                    // 1e39 has no float to convert to.
                    if (!value.is_number()) throw std::out_of_range("not a number");
                    const double v = value.get<double>();
                    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                        throw std::out_of_range("does not fit a float");
                    values_[key] = static_cast<float>(v);
                } else if (type == "string") {
                    values_[key] = value.get<std::string>();
                }
            } catch (const std::exception& e) {
                log_.warning("Preferences file '" + file_.string() + "': entry '" + key + "' is unreadable and was ignored: " +
                             e.what());
            }
        }
    } catch (const std::exception& e) {
        log_.error("Preferences file '" + file_.string() + "' is unreadable and was ignored: " + e.what());
        values_.clear();
    }
}

// The next Save() writes over the file: what it held (pending rewards among it) is kept beside it
// first, under the first free name "<file>.broken_<n>".
void Preferences::keepBrokenCopy() {
    for (int n = 1; n <= kMaxBrokenCopies; ++n) {
        std::filesystem::path copy = file_;
        // Appends to the file name itself: "prefs.json" becomes "prefs.json.broken_1", whereas /=
        // would name something inside a folder.
        copy += ".broken_" + std::to_string(n);
        if (files_.exists(copy)) continue;
        try {
            files_.copy(file_, copy, false, kMaxPreferencesFileSize);
            log_.warning("Backed up broken preferences file to: " + copy.string());
        } catch (const std::exception& e) {
            // Swallowed so that load() can go on to rethrow and report the parse error itself.
            log_.error(std::string("Failed to back up broken preferences file: ") + e.what());
        }
        return;
    }
    log_.error("Broken preferences file '" + file_.string() + "' is not backed up: " + std::to_string(kMaxBrokenCopies) +
               " broken copies are kept already");
}

// The stored type must match exactly, with no conversion: after SetFloat("x", 2), GetInt("x", 7)
// returns 7, although HasKey("x") is true.
int Preferences::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

// Replaces the old value together with its type, so a key can change from text to int.
void Preferences::SetInt(std::string_view key, int value) { values_.insert_or_assign(std::string(key), value); }
void Preferences::SetFloat(std::string_view key, float value) { values_.insert_or_assign(std::string(key), value); }
void Preferences::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}
bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}
// The file keeps its old content until the next Save(), which then writes an empty object.
void Preferences::DeleteAll() { values_.clear(); }

bool Preferences::Save() {
    if (file_.empty()) return true;
    // Starts as an object because an empty store would otherwise be written as null, which load()
    // rejects.
    json doc = json::object();
    // Keys come out in sorted order, so equal stores give equal text and the comparison below
    // works.
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value)) doc[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&value)) doc[key] = {{"type", "float"}, {"value", *f}};
        else doc[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
    std::string text = doc.dump(2);
    // Each save of the profile also saves the store, mostly unchanged: two flushes saved each time.
    if (!lastWritten_.empty() && text == lastWritten_) return true;
    try {
        // Forgotten before the write: if it fails, the next Save() has to try again even when the
        // text is the same as before.
        lastWritten_.clear();
        files_.createDirectories(file_.parent_path());
        files_.writeAllBytesAtomic(file_, Bytes(text.begin(), text.end()));
        lastWritten_ = std::move(text);
        return true;
    } catch (const std::exception& e) {
        log_.error(std::string("Preferences could not be saved: ") + e.what());
        return false;
    }
}

}  // namespace trovanix
