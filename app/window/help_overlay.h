// The window's help overlay (H): the keys and buttons, as an image over the frame.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/media/png_file.h"

namespace ardeno::window {

// The lines of the help: what the mouse and each key do, the cards behind the
// number keys (the first nine of images) or, with a live camera, that the camera
// finds them.
std::vector<std::string> HelpLines(const std::vector<std::string>& images, bool liveCamera);

// The lines drawn once in white on a dark translucent box (straight alpha, rows top
// first) with the packaged font at pixelSize, through SDL_ttf. An empty image, with
// the reason in *error, when the font does not open.
engine::RgbaImage RenderHelp(const std::vector<std::string>& lines, int pixelSize, std::string* error);

}  // namespace ardeno::window
