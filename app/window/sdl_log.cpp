// SDL's output function and ALSA's error handler.
#include "app/window/sdl_log.h"

#include <alsa/asoundlib.h>
#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/engine/core/library_log.h"

namespace ardeno::window {

namespace {

void SdlOutput(void*, int, SDL_LogPriority priority, const char* message) {
    const engine::LogLevel level = priority >= SDL_LOG_PRIORITY_WARN   ? engine::LogLevel::Warning
                                   : priority >= SDL_LOG_PRIORITY_INFO ? engine::LogLevel::Info
                                                                       : engine::LogLevel::Debug;
    engine::LibraryLine("SDL", level, std::string(message ? message : "") + "\n");
}

// ALSA's complaints (no card, no configuration for a device: some seventy lines on a
// machine without sound) are information: SDL tries the next sound driver, and the
// sound device's own warning says whether the run is silent.
void AlsaError(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string where = std::string(file ? file : "?") + ":" + std::to_string(line);
    if (function) where += " (" + std::string(function) + ")";
    std::string said = where + ": " + text;
    if (err) said += std::string(": ") + snd_strerror(err);
    engine::LibraryLine("ALSA", engine::LogLevel::Info, said + "\n");
}

}  // namespace

void RouteSdlLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_LogSetOutputFunction(SdlOutput, nullptr);
        if (engine::LibraryDetail()) SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
        snd_lib_error_set_handler(AlsaError);
    });
}

}  // namespace ardeno::window
