// The engine log: debug, information, warning and error lines, written to sinks.
// Each world registers its log, so plain classes log into the newest live world's.
// Lines may come from any thread (the libraries' own messages come from their
// threads): writes are serialised, so a sink sees one line at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug lines say what the code is doing step by step, for whoever looks into a
// run's inner workings; a run's log keeps them only when asked (--verbose).
enum class LogLevel { Info, Warning, Error, Debug };
inline constexpr int kLogLevelCount = 4;

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    // Called with the log's lock held: one line at a time, from whichever thread logged.
    virtual void Write(const LogLine& line) = 0;
};

// Writes "[info] text" lines to stderr; debug lines only when asked.
class StderrSink : public LogSink {
public:
    explicit StderrSink(bool debug = false) : debug_(debug) {}
    void Write(const LogLine& line) override;

private:
    bool debug_;
};

// Keeps every line, for tests (read it when no other thread logs).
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
    void Debug(std::string text) { Write(LogLevel::Debug, std::move(text)); }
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

// Into the current log. From any thread: the log found is written before it can be
// unregistered (a world going away waits for a line under way).
void LogDebug(std::string text);
void LogInfo(std::string text);
void LogWarning(std::string text);
void LogError(std::string text);
void LogAt(LogLevel level, std::string text);
// Into the current log if a log is registered (a world lives); false, writing
// nothing, when there is none.
bool LogToRegistered(LogLevel level, std::string text);

}  // namespace engine
