/*
 * Turns a CSV table of texts into lookups by key in the current language. A file's content is
 * parsed into rows, checked against its header row, and only then put in place of the current
 * table, so a failed load leaves the old one in use. Lookups read the column of the chosen
 * language and fall back to the first language, then to the key itself when it is unknown. The
 * revision counter moves on each successful load and each real change of language.
 */
#include "platform/ui/Localization.h"

#include <fstream>
#include <sstream>

#include "platform/scene/Engine.h"
#include "platform/storage/FileSystem.h"

namespace trovanix {

namespace {

// Splits CSV text into rows of fields. False with a reason on an unterminated quote.
bool parseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, std::string& error) {
    // A leading UTF-8 byte order mark would otherwise become part of the first cell, which must
    // equal KEY.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool any = false;  // the current row has content
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one: "say ""hi""" gives say "hi". A
                // single one closes the quoted part.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                field.push_back(c);
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; in 5" pipe it is an ordinary
        // character. Setting the flag makes a line holding just "" count as a row with one empty
        // field.
        if (c == '"' && field.empty()) {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            // Keeps the empty field after a trailing comma: "a," ends as two fields.
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line end; a lone CR or LF works too. Blank lines produce no row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            any = false;
            ++line;
        } else {
            field.push_back(c);
            any = true;
        }
    }
    if (quoted) {
        error = "a quoted text that starts before line " + std::to_string(line) + " never ends";
        return false;
    }
    // The last row may lack a line end.
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace

Localization& Localization::of(Engine& engine) {
    Localization& loc = engine.services().getOrCreate<Localization>();
    if (!loc.triedDefault_) {
        // Set before the attempt, so a table that fails to load is tried and logged once, not on
        // every call.
        loc.triedDefault_ = true;
        const auto file = engine.options().contentDir / "localisation" / "Localization.csv";
        std::string error;
        if (!loc.loadFile(file, &error)) engine.log().error("Localisation table not loaded: " + error);
    }
    return loc;
}

bool Localization::loadCsv(std::string_view text, std::string* error) {
    std::vector<std::vector<std::string>> rows;
    std::string why;
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (!parseCsv(text, rows, why)) return fail(why);
    // Requiring at least one language is what makes languages_[column_] valid further down.
    if (rows.empty() || rows[0].empty() || rows[0][0] != "KEY" || rows[0].size() < 2)
        return fail("the first row must be KEY followed by the language names");
    std::vector<std::string> languages(rows[0].begin() + 1, rows[0].end());
    std::map<std::string, std::vector<std::string>, std::less<>> table;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        auto& row = rows[r];
        // Counts parsed rows from 1 with the header as row 1. Blank lines are not counted, so the
        // number can differ from the line in the file.
        if (row.empty() || row[0].empty()) return fail("row " + std::to_string(r + 1) + " has no key");
        if (row.size() > languages.size() + 1)
            return fail("row " + std::to_string(r + 1) + " ('" + row[0] + "') has more texts than languages");
        std::string key = row[0];
        std::vector<std::string> texts(row.begin() + 1, row.end());
        // Short rows are padded with empty texts: under KEY,English,French the row ok,Yes becomes
        // {"Yes", ""}, and Get() then falls back to "Yes" in French.
        texts.resize(languages.size());
        if (!table.emplace(key, std::move(texts)).second) return fail("the key '" + key + "' appears twice");
    }
    languages_ = std::move(languages);
    rows_ = std::move(table);
    // Keeps the current language if the new table has it, at whatever column it now stands;
    // otherwise the first language is taken.
    std::size_t column = 0;
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i] == language_) column = i;
    column_ = column;
    language_ = languages_[column_];
    ++revision_;
    return true;
}

bool Localization::loadFile(const std::filesystem::path& file, std::string* error) {
    std::string text;
    try {
        text = ReadRegularFile(file, kMaxContentFileSize);
    } catch (const FileError& e) {
        if (error) *error = e.what();
        return false;
    }
    std::string why;
    if (!loadCsv(text, &why)) {
        // Parse errors know nothing of the file, so the path is added here; a FileError already
        // names it.
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return true;
}

// Names must match exactly; an unknown one changes nothing. Choosing the current language again
// succeeds without moving the revision.
bool Localization::setLanguage(std::string_view name) {
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i] == name) {
            if (column_ != i || language_ != name) {
                column_ = i;
                language_ = languages_[i];
                ++revision_;
            }
            return true;
        }
    return false;
}

bool Localization::Exists(std::string_view key) const { return rows_.find(key) != rows_.end(); }

// An unknown key comes back as its own text. A key with no text in any language gives an empty
// string.
std::string Localization::Get(std::string_view key) const {
    auto it = rows_.find(key);
    if (it == rows_.end()) return std::string(key);
    const auto& texts = it->second;
    if (column_ < texts.size() && !texts[column_].empty()) return texts[column_];
    return texts.empty() ? std::string() : texts[0];
}

// Replaces {n} by argument n, counted from 0: "{0} of {1}" with "3" and "10" gives "3 of 10".
// Inserted text is not scanned again, so braces inside an argument stay as they are.
std::string Localization::Format(std::string_view key, std::initializer_list<std::string_view> args) const {
    const std::string pattern = Get(key);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i);
            if (close != std::string::npos && close > i + 1) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<std::size_t>(pattern[k] - '0');
                }
                // A placeholder with no matching argument, such as {5} with two given, stays in
                // the text as written.
                if (digits && index < args.size()) {
                    out.append(*(args.begin() + index));
                    // Stops on the closing brace; the loop's own step moves past it.
                    i = close;
                    continue;
                }
            }
        }
        // Just the brace is copied when it starts no placeholder, and scanning goes on right after
        // it: "{a{0}" with "x" gives "{ax".
        out.push_back(pattern[i]);
    }
    return out;
}

std::vector<std::string> Localization::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : rows_) out.push_back(k);
    return out;
}

}  // namespace trovanix
