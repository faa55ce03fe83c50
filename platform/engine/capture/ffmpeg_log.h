// FFmpeg's own messages (its encoders', x264's among them) into the engine log
// instead of stderr, from whichever encoder thread writes them.
#pragma once

namespace engine {

// Installs the hook once for the process (later calls do nothing). Messages at
// FFmpeg's information level and above come in; its verbose ones too when
// LibraryDetail() was set before.
void RouteFfmpegLog();

}  // namespace engine
