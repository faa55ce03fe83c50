// The window's help overlay (H) and its start screen: the keys and buttons, and
// what to do first, as images over the frame.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/media/png_file.h"

namespace ardeno::window {

// The lines of the help, in a visitor's words: what the mouse and each key do, the
// cards behind the number keys (the first nine of images, by name: "lake" is the
// Lake card) or, with a live camera, that the camera finds them.
std::vector<std::string> HelpLines(const std::vector<std::string>& images, bool liveCamera);

// The start screen's lines, shown until a card is found: what to do, the cards the
// programme knows and, without a live camera, the number keys that stand in for
// pointing the camera at them.
std::vector<std::string> StartLines(const std::vector<std::string>& images, bool liveCamera);

// The lines drawn once in white on a dark translucent box (straight alpha, rows top
// first) with the packaged font at pixelSize, through SDL_ttf. An empty image, with
// the reason in *error, when the font does not open.
engine::RgbaImage RenderHelp(const std::vector<std::string>& lines, int pixelSize, std::string* error);

}  // namespace ardeno::window
