// Log sinks and the current-log indirection.
#include "platform/engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void StderrSink::Write(const LogLine& line) {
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

Log::Log() = default;

void Log::AddSink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}
void Log::ClearSinks() { sinks_.clear(); }

void Log::Write(LogLevel level, std::string text) {
    const LogLine line{level, std::move(text)};
    // A sink may add or remove sinks; write to a snapshot.
    auto snapshot = sinks_;
    for (auto& s : snapshot) s->Write(line);
}

namespace {
// Registered logs, oldest first. Worlds live on the main thread, but a plain class
// may log from another one, so the list is guarded.
std::mutex registryMutex;
std::vector<Log*>& Registered() {
    static auto* logs = new std::vector<Log*>;  // outlives every static log and world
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
}  // namespace

Log::~Log() { Unregister(*this); }

Log& Log::Current() {
    {
        std::lock_guard lock(registryMutex);
        if (!Registered().empty()) return *Registered().back();
    }
    return FallbackLog();
}

void Log::Register(Log& log) {
    std::lock_guard lock(registryMutex);
    auto& logs = Registered();
    logs.erase(std::remove(logs.begin(), logs.end(), &log), logs.end());
    logs.push_back(&log);
}

void Log::Unregister(Log& log) {
    std::lock_guard lock(registryMutex);
    auto& logs = Registered();
    logs.erase(std::remove(logs.begin(), logs.end(), &log), logs.end());
}

void LogInfo(std::string text) { Log::Current().Info(std::move(text)); }
void LogWarning(std::string text) { Log::Current().Warning(std::move(text)); }
void LogError(std::string text) { Log::Current().Error(std::move(text)); }

}  // namespace engine
