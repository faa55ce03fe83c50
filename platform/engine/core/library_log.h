// The libraries' own messages (FFmpeg and its encoders, SDL, ALSA) as engine log
// lines instead of text on the terminal: each library's hook hands its lines here,
// from whatever thread the library runs them on. A run's log then keeps them in its
// file, and shows them on the terminal only when asked (--verbose).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/engine/core/log.h"

namespace engine {

// One line (or a part of one: parts are joined per thread and library until the
// line ends) from library, e.g. "FFmpeg (libx264)".
void LibraryLine(std::string_view library, LogLevel level, std::string_view text);

// Lines that came while no world lived (a window opens before the run's world is
// made) are held, up to kHeldLines; this writes them into log, oldest first, once.
void FlushHeldLibraryLines(Log& log);
inline constexpr size_t kHeldLines = 1000;

// Whether the libraries are asked for their detail too (their debug lines). Set once
// by the runner before any library starts; hooks read it when they are installed.
void SetLibraryDetail(bool detail);
bool LibraryDetail();

}  // namespace engine
