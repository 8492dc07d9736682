#pragma once
// The localisation table: one row per key, one column per language, read from
// data/localisation/Localization.csv (first row "KEY", then the language names; fields may be
// quoted with "..." and hold commas, quotes written "" and line breaks). Texts are looked up in the
// current language; an empty cell falls back to the first language, an unknown key gives the key.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix {

class Engine;

class Localization {
public:
    // The engine's table, read from the content folder on first use (a missing or broken file is
    // logged as an error and leaves the table empty).
    static Localization& of(Engine& engine);

    // Replaces the table; false with the reason when the text is not a table.
    bool loadCsv(std::string_view text, std::string* error = nullptr);
    bool loadFile(const std::filesystem::path& file, std::string* error = nullptr);

    const std::vector<std::string>& languages() const { return languages_; }
    const std::string& language() const { return language_; }
    // Selects a language column by its exact name; false (and no change) when there is none.
    bool setLanguage(std::string_view name);

    bool Exists(std::string_view key) const;
    std::string Get(std::string_view key) const;
    // The text with "{0}", "{1}", ... replaced by the arguments.
    std::string Format(std::string_view key, std::initializer_list<std::string_view> args) const;
    std::vector<std::string> keys() const;

    // Changes whenever the table or the language changes; labels re-read their text then.
    std::uint64_t revision() const { return revision_; }

private:
    std::vector<std::string> languages_;
    std::map<std::string, std::vector<std::string>, std::less<>> rows_;
    std::string language_;
    std::size_t column_ = 0;
    std::uint64_t revision_ = 1;
    bool triedDefault_ = false;
};

}  // namespace trovanix
