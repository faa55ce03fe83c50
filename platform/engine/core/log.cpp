// Log sinks and the current-log indirection.
#include "platform/engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void StderrSink::Write(const LogLine& line) {
    if (line.level == LogLevel::Debug && !debug_) return;
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(line.level), line.text.c_str());
}

std::vector<std::string> MemorySink::Texts() const {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

std::vector<std::string> MemorySink::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool MemorySink::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

namespace {
// One lock for every log and the registry: lines from any thread are written one at
// a time, and a log cannot leave the registry while a line is written into it. It is
// recursive because a sink may log (or add a sink) while it writes; with one lock
// there is no order between locks to get wrong.
std::recursive_mutex& LogMutex() {
    static auto* mutex = new std::recursive_mutex;  // outlives every static log and world
    return *mutex;
}
// Registered logs, oldest first.
std::vector<Log*>& Registered() {
    static auto* logs = new std::vector<Log*>;
    return *logs;
}
Log& FallbackLog() {
    static Log* log = [] {
        auto* l = new Log;  // never freed: lines may come during static destruction
        l->AddSink(std::make_shared<StderrSink>());
        return l;
    }();
    return *log;
}
Log& CurrentLocked() { return Registered().empty() ? FallbackLog() : *Registered().back(); }
}  // namespace

Log::Log() = default;
Log::~Log() { Unregister(*this); }

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(LogMutex());
    sinks_.push_back(std::move(sink));
}
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(LogMutex());
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}
void Log::ClearSinks() {
    std::lock_guard lock(LogMutex());
    sinks_.clear();
}

void Log::Write(LogLevel level, std::string text) {
    const LogLine line{level, std::move(text)};
    std::lock_guard lock(LogMutex());
    // A sink may add or remove sinks; write to a snapshot.
    auto snapshot = sinks_;
    for (auto& s : snapshot) s->Write(line);
}

Log& Log::Current() {
    std::lock_guard lock(LogMutex());
    return CurrentLocked();
}

void Log::Register(Log& log) {
    std::lock_guard lock(LogMutex());
    auto& logs = Registered();
    logs.erase(std::remove(logs.begin(), logs.end(), &log), logs.end());
    logs.push_back(&log);
}

void Log::Unregister(Log& log) {
    std::lock_guard lock(LogMutex());
    auto& logs = Registered();
    logs.erase(std::remove(logs.begin(), logs.end(), &log), logs.end());
}

void LogAt(LogLevel level, std::string text) {
    std::lock_guard lock(LogMutex());
    CurrentLocked().Write(level, std::move(text));
}
bool LogToRegistered(LogLevel level, std::string text) {
    std::lock_guard lock(LogMutex());
    if (Registered().empty()) return false;
    Registered().back()->Write(level, std::move(text));
    return true;
}

void LogDebug(std::string text) { LogAt(LogLevel::Debug, std::move(text)); }
void LogInfo(std::string text) { LogAt(LogLevel::Info, std::move(text)); }
void LogWarning(std::string text) { LogAt(LogLevel::Warning, std::move(text)); }
void LogError(std::string text) { LogAt(LogLevel::Error, std::move(text)); }

}  // namespace engine
