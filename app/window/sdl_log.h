// SDL's own messages, and those of ALSA under its sound, into the engine log
// instead of stderr (ALSA writes a few lines when a machine has no sound card).
#pragma once

namespace ardeno::window {

// Installs both hooks once for the process, before SDL starts a subsystem.
void RouteSdlLog();

}  // namespace ardeno::window
