// Library lines into the current log.
#include "platform/engine/core/library_log.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {
std::atomic<bool> detail{false};
std::mutex heldMutex;
std::vector<LogLine> held;
size_t dropped = 0;

void Emit(LogLevel level, std::string line) {
    if (LogToRegistered(level, line)) return;
    // Asked for the detail: shown now on the process's own log (the terminal).
    if (detail) return LogAt(level, std::move(line));
    const std::lock_guard lock(heldMutex);
    if (held.size() < kHeldLines) held.push_back({level, std::move(line)});
    else ++dropped;
}
}  // namespace

void FlushHeldLibraryLines(Log& log) {
    std::vector<LogLine> lines;
    size_t lost = 0;
    {
        const std::lock_guard lock(heldMutex);
        lines.swap(held);
        std::swap(lost, dropped);
    }
    for (auto& l : lines) log.Write(l.level, std::move(l.text));
    if (lost) log.Warning(std::to_string(lost) + " more library lines from before the run were left out");
}

void SetLibraryDetail(bool on) { detail = on; }
bool LibraryDetail() { return detail; }

void LibraryLine(std::string_view library, LogLevel level, std::string_view text) {
    // A library may write a line in parts (FFmpeg's "[x] " then the rest): each
    // thread keeps its own part-lines, one per library.
    thread_local std::map<std::string, std::string, std::less<>> partial;
    auto it = partial.find(library);
    if (it == partial.end()) it = partial.emplace(std::string(library), std::string()).first;
    std::string& line = it->second;
    line.append(text);
    size_t at = 0;
    for (size_t nl; (nl = line.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string_view one(line.data() + at, nl - at);
        while (!one.empty() && (one.back() == '\r' || one.back() == ' ')) one.remove_suffix(1);
        if (!one.empty()) Emit(level, std::string(library) + ": " + std::string(one));
    }
    line.erase(0, at);
}

}  // namespace engine
