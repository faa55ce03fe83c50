// The engine log: information, warning and error lines, written to sinks.
// The world installs its log as the current one, so plain classes log too.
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
    void AddSink(std::shared_ptr<LogSink> sink);
    void RemoveSink(const std::shared_ptr<LogSink>& sink);
    void ClearSinks();

    void Write(LogLevel level, std::string text);
    void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
    void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
    void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }

    // The log that free functions below write to: the newest live world's, else a
    // process-wide log with a stderr sink.
    static Log& Current();
    static void SetCurrent(Log* log);

private:
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

void LogInfo(std::string text);
void LogWarning(std::string text);
void LogError(std::string text);

}  // namespace engine
