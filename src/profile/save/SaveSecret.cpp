/*
 * Turns the save settings file into a SaveSecret that has passed its format check. LoadSaveSecret
 * reads the file, parses it as JSON, looks up the key and tests the value, and each failure along
 * the way becomes a SaveConfigError. The format rule sits in IsWellFormed, which both the loader
 * and the constructor call, so a SaveSecret cannot be constructed from a malformed value.
 */
#include "profile/save/SaveSecret.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/scene/ContentDir.h"
#include "platform/storage/FileSystem.h"

namespace trovanix {

namespace {

// Characters (code points) in well-formed UTF-8 text; -1 when it is not well formed.
long utf8Length(std::string_view s) {
    long count = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length: 0x41 gives 1, 0xC3 gives 2,
        // 0xE2 gives 3, 0xF0 gives 4. A continuation byte such as 0x80 gives 0 and ends the count
        // with -1.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // The bounds test must come before the loop below, which reads up to s[i + n - 1].
        if (n == 0 || i + n > s.size()) return -1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
        i += n;
        ++count;
    }
    return count;
}

// Builds the part of the error messages that names key and file; the value itself stays out.
std::string where(const std::filesystem::path& file) {
    return "key \"" + std::string(kSaveSecretKey) + "\" in " + file.string();
}

}  // namespace

bool SaveSecret::IsWellFormed(std::string_view value) {
    // The empty test guards front(), which is undefined on an empty view. Length counts code
    // points, so "|" plus 21 two-byte letters passes with 43 bytes.
    return !value.empty() && value.front() == '|' &&
           utf8Length(value) == static_cast<long>(kSaveSecretLength);
}

SaveSecret::SaveSecret(std::string value) : value_(std::move(value)) {
    if (!IsWellFormed(value_))
        throw SaveConfigError("The save secret must be " + std::to_string(kSaveSecretLength) +
                              " characters beginning with \"|\".");
}

std::filesystem::path DefaultDataDirectory() { return DefaultContentDir(); }

SaveSecret LoadSaveSecret(const std::filesystem::path& dataDirectory) {
    const std::filesystem::path file = dataDirectory / std::filesystem::path(std::string(kSaveConfigFile));
    std::string content;
    try {
        content = ReadRegularFile(file, kMaxContentFileSize);
    } catch (const FileMissingError&) {
        throw SaveConfigError("Cannot read the save settings file " + file.string() + " (needs " + where(file) + ").");
    } catch (const FileError& e) {
        throw SaveConfigError("Cannot read the save settings file (" + std::string(e.what()) + "; needs " + where(file) + ").");
    }
    // With false as the third argument a syntax error yields a discarded value instead of an
    // nlohmann exception, so callers see only SaveConfigError for bad JSON.
    nlohmann::json json = nlohmann::json::parse(content, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw SaveConfigError("The save settings file " + file.string() + " is not a JSON object.");
    const auto it = json.find(std::string(kSaveSecretKey));
    if (it == json.end()) throw SaveConfigError("Missing " + where(file) + ".");
    if (!it->is_string()) throw SaveConfigError("The " + where(file) + " must be a text.");
    std::string value = it->get<std::string>();
    // Tested here although the constructor tests again, because only this message can name the
    // file and key.
    if (!SaveSecret::IsWellFormed(value))
        throw SaveConfigError("The " + where(file) + " must be " + std::to_string(kSaveSecretLength) +
                              " characters beginning with \"|\".");
    return SaveSecret(std::move(value));
}

}  // namespace trovanix
