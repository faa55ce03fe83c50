// The engine log: information, warning and error lines, written to sinks.
// Each world registers its log, so plain classes log into the newest live world's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

// Writes "[info] text" lines to stderr.
class StderrSink : public LogSink {
public:
    void Write(const LogLine& line) override;
};

// Keeps every line, for tests.
class MemorySink : public LogSink {
public:
    void Write(const LogLine& line) override { lines.push_back(line); }
    std::vector<LogLine> lines;
    // The texts, optionally only those of one level.
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear() { lines.clear(); }
};

class Log {
public:
    Log();
    // A registered log leaves the registry when it goes.
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    void AddSink(std::shared_ptr<LogSink> sink);
    void RemoveSink(const std::shared_ptr<LogSink>& sink);
    void ClearSinks();

    void Write(LogLevel level, std::string text);
    void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
    void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
    void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }

    // The log that free functions below write to: the most recently registered log
    // still registered (the newest live world's), else a process-wide log with a
    // stderr sink. Logs may be unregistered in any order: destroying the first of
    // two worlds leaves the second one's log current.
    static Log& Current();
    static void Register(Log& log);
    static void Unregister(Log& log);

private:
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

void LogInfo(std::string text);
void LogWarning(std::string text);
void LogError(std::string text);

}  // namespace engine
