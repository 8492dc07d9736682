/*
 * Matches what a person or a desktop's locale calls a language against one constant table.
 * FindLanguage accepts a row's column, device name or code, LanguageColumnList joins the column
 * names in table order, and DeviceLanguageFromLocale turns locale variables into a device name,
 * with English as the fallback. The table is the one thing they share and nothing changes it, so
 * the functions can be called in any order.
 */
#include "Languages.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace trovanix::app {

namespace {

constexpr std::array<LanguageName, 17> kLanguages{{
    {"English", "English", "en"},       {"Polski", "Polish", "pl"},
    {"Français", "French", "fr"},       {"Deutsch", "German", "de"},
    {"Português", "Portuguese", "pt"},  {"Русский", "Russian", "ru"},
    {"Nederlandse", "Dutch", "nl"},     {"Italiano", "Italian", "it"},
    {"Español", "Spanish", "es"},       {"Română", "Romanian", "ro"},
    {"Magyar", "Hungarian", "hu"},      {"日本語", "Japanese", "ja"},
    {"简体中文", "Chinese (Simplified)", "zh"}, {"Český", "Czech", "cs"},
    {"Türk", "Turkish", "tr"},          {"Indonesia", "Indonesian", "id"},
    {"Українець", "Ukrainian", "uk"},
}};

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter for names like "Français": tolower is undefined for the negative values a plain
// char can hold.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<LanguageName> FindLanguage(std::string_view name) {
    for (const LanguageName& l : kLanguages)
        if (sameIgnoringAsciiCase(name, l.column) || sameIgnoringAsciiCase(name, l.device) ||
            sameIgnoringAsciiCase(name, l.code))
            return l;
    return std::nullopt;
}

std::string LanguageColumnList() {
    std::string out;
    for (const LanguageName& l : kLanguages) {
        if (!out.empty()) out += ", ";
        out += l.column;
    }
    return out;
}

std::string DeviceLanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    std::string_view locale;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            locale = v;
            break;
        }
    const std::size_t end = locale.find_first_of("_.@");
    // "de_DE.UTF-8" is cut at the first separator to "de". Without a separator, end is npos and
    // the whole text is the code, so "C" falls through to English.
    const std::string_view code = locale.substr(0, end);
    if (sameIgnoringAsciiCase(code, "zh")) {
        const bool traditional = locale.find("_TW") != std::string_view::npos ||
                                 locale.find("_HK") != std::string_view::npos ||
                                 locale.find("_MO") != std::string_view::npos ||
                                 locale.find("Hant") != std::string_view::npos;
        return traditional ? "Chinese (Traditional)" : "Chinese (Simplified)";
    }
    // "in" is the older code of Indonesian.
    if (sameIgnoringAsciiCase(code, "in")) return "Indonesian";
    if (code.size() == 2)
        for (const LanguageName& l : kLanguages)
            if (sameIgnoringAsciiCase(code, l.code)) return std::string(l.device);
    return "English";
}

}  // namespace trovanix::app
