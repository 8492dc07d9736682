#pragma once
// The secret suffix of save signatures. It is a setting of the build, read from the game's
// configuration (data/config/save.json, key "save_secret"), so a build for players can carry its own
// value without a code change. The value is never logged or put into a message.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trovanix {

// The configuration file, relative to the data folder, and its key.
inline constexpr std::string_view kSaveConfigFile = "config/save.json";
inline constexpr std::string_view kSaveSecretKey = "save_secret";
inline constexpr std::size_t kSaveSecretLength = 22;

class SaveConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SaveSecret {
public:
    // Throws SaveConfigError unless `value` is 22 characters that begin with "|".
    explicit SaveSecret(std::string value);

    static bool IsWellFormed(std::string_view value);
    std::string_view value() const { return value_; }

private:
    std::string value_;
};

// The game's content folder (DefaultContentDir).
std::filesystem::path DefaultDataDirectory();

// Reads the secret from `dataDirectory`/config/save.json. Throws SaveConfigError naming the file and
// the key when the file is missing or unreadable, is not JSON, lacks the key or holds a wrong value.
SaveSecret LoadSaveSecret(const std::filesystem::path& dataDirectory = DefaultDataDirectory());

}  // namespace trovanix
