// Running in the desktop window (app/window): the frame driver that opens the
// window for a run, feeds it the window's events and its live camera, and paces
// the frames by the display. A target of its own (ardeno_app_window): the runner's
// library and the headless runs link no window library.
#pragma once

#include <memory>
#include <string>

#include "app/frame_driver.h"

namespace ardeno::app {

// A WindowOpener: the window of the options' size and screen, titled after the
// scene. With a visit, each frame is the visit's fixed step (its times are game
// times: its frames are the headless run's); else each covers the real time since
// the one before. Null, with one line on why, when there is no window system.
std::unique_ptr<FrameDriver> OpenWindowDriver(const RunOptions& options, const VisitScript* visit, std::string* error);

}  // namespace ardeno::app
