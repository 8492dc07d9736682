#pragma once
// Plain-text log lines at three levels, delivered to any number of sinks.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

std::string_view toString(LogLevel level);
// Parses "info", "warning" or "error" (any case); false when the text is none of them.
bool parseLogLevel(std::string_view text, LogLevel& out);

struct LogEntry {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;
};

// Keeps every line it receives; tests assert on exact texts with it.
class CapturingSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
    const std::vector<LogEntry>& entries() const { return entries_; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    std::size_t count(std::string_view text) const;
    void clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
};

// Writes "[level] text" lines to standard error.
class StderrSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view text) override;
};

class Log {
public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Lines below the minimum level are dropped before they reach any sink.
    void setMinimumLevel(LogLevel level) { minimum_ = level; }
    LogLevel minimumLevel() const { return minimum_; }

    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const std::shared_ptr<LogSink>& sink);
    void clearSinks() { sinks_.clear(); }

private:
    LogLevel minimum_ = LogLevel::Info;
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

}  // namespace trovanix
