/*
 * Passes each message that reaches the minimum level to the sinks, in the order they were added.
 * One sink here stores entries for later queries, another prints to standard error. Level names
 * are converted in both directions.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace trovanix {

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// Case does not matter: "WARN" and "Warning" both give Warning. For an unknown name out keeps its
// value.
bool parseLogLevel(std::string_view text, LogLevel& out) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "info") { out = LogLevel::Info; return true; }
    if (lower == "warning" || lower == "warn") { out = LogLevel::Warning; return true; }
    if (lower == "error") { out = LogLevel::Error; return true; }
    return false;
}

void CapturingSink::write(LogLevel level, std::string_view text) {
    entries_.push_back({level, std::string(text)});
}

// Matches whole messages, not parts: "load" does not find "load failed".
bool CapturingSink::contains(std::string_view text) const {
    return count(text) > 0;
}

bool CapturingSink::contains(LogLevel level, std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

std::size_t CapturingSink::count(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; }));
}

void StderrSink::write(LogLevel level, std::string_view text) {
    std::cerr << '[' << toString(level) << "] " << text << '\n';
}

void Log::write(LogLevel level, std::string_view text) {
    // Relies on the numeric order of the LogLevel values; a message exactly at the minimum passes.
    if (static_cast<int>(level) < static_cast<int>(minimum_)) return;
    for (auto& sink : sinks_) sink->write(level, text);
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
    if (sink) sinks_.push_back(std::move(sink));
}

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
    // Compares by pointer, and drops every entry of a sink that was added twice.
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

}  // namespace trovanix
