// FFmpeg's log callback.
#include "platform/engine/capture/ffmpeg_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/engine/core/library_log.h"

namespace engine {

namespace {

// FFmpeg's errors become warnings here: every call whose failure matters is checked by
// our own code, which logs that failure as the run's error in its own words.
LogLevel LevelOf(int level) {
    if (level <= AV_LOG_WARNING) return LogLevel::Warning;
    if (level <= AV_LOG_INFO) return LogLevel::Info;
    return LogLevel::Debug;
}

void Callback(void* object, int level, const char* format, va_list args) {
    level &= 0xff;  // the rest are colour flags
    if (level > av_log_get_level()) return;
    // The part that speaks ("libx264", "mp4", "aac"), without the object's address.
    std::string who = "FFmpeg";
    if (object)
        if (const AVClass* cls = *static_cast<const AVClass* const*>(object); cls && cls->item_name)
            who += std::string(" (") + cls->item_name(object) + ")";
    char text[2048];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (n < 0) return;
    std::string line(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
    // A line longer than the buffer is cut, but still ends.
    if (static_cast<size_t>(n) >= sizeof text && line.back() != '\n') line += '\n';
    LibraryLine(who, LevelOf(level), line);
}

}  // namespace

void RouteFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(LibraryDetail() ? AV_LOG_VERBOSE : AV_LOG_INFO);
        av_log_set_callback(Callback);
    });
}

}  // namespace engine
