#pragma once
// The languages a player can choose, by the names the programs accept, and the device language a
// desktop's locale gives.

#include <optional>
#include <string>
#include <string_view>

namespace trovanix::app {

struct LanguageName {
    std::string_view column;  // the localisation table's column and the settings screen's name
    std::string_view device;  // the device language that selects it on a new profile
    std::string_view code;    // its ISO 639-1 code
};

// The language a --language value names: a column name ("Deutsch", "日本語"), an English name
// ("German") or a code ("de"), ASCII letters in any case. None for anything else.
std::optional<LanguageName> FindLanguage(std::string_view name);
// "English, Polski, ..., Українець": the column names, for help and error texts.
std::string LanguageColumnList();

// The device language of a POSIX locale: the first set of LC_ALL, LC_MESSAGES and LANG (null or
// empty counts as unset), read as language[_TERRITORY][.codeset][@modifier]. "C", "POSIX", no
// locale and languages the game lacks give "English"; Chinese is "Chinese (Simplified)" unless the
// territory (TW, HK, MO) or the script (Hant) makes it "Chinese (Traditional)".
std::string DeviceLanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

}  // namespace trovanix::app
