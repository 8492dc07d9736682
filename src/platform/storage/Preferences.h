#pragma once
// The key-value preference store: ints, floats and texts, kept in memory and flushed to a file in
// the persistent-data directory on Save().

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace trovanix {

class FileSystem;
class Log;

class Preferences {
public:
    // `file` empty: memory only. An unreadable file is reported to the log and ignored; one that
    // cannot be parsed is copied to "<file>.broken_<n>" first, since the next Save() replaces it.
    Preferences(FileSystem& files, Log& log, std::filesystem::path file);

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the store to its file; false (and a logged error) when that fails. A store that did
    // not change since its last successful write writes nothing.
    bool Save();
    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;
    void load();
    void keepBrokenCopy();

    FileSystem& files_;
    Log& log_;
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    std::string lastWritten_;  // the text of the last successful write; empty before one
};

}  // namespace trovanix
