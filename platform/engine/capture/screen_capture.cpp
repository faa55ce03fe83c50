// Screenshots of the screen's image.
#include "platform/engine/capture/screen_capture.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/core/world.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/services/screen.h"

namespace engine {

// Requests only queue a path; OnFrameEnd drains the queue and hands each path to Write, which
// resolves it, makes its folder and encodes the image. A path that fails is logged and dropped,
// not queued again.
ScreenCapture::ScreenCapture(World& world) : world_(world) { world.GetSystem<Screen>(); }

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    if (path.empty()) {
        world_.GetLog().Error("Screenshot not taken: the path is empty");
        return;
    }
    // Paths are compared as spelled, before resolving: "a.png" asked twice is written once, but
    // "a.png" and "./a.png" are two writes.
    if (std::find(pending_.begin(), pending_.end(), path) == pending_.end()) pending_.push_back(path);
}

void ScreenCapture::OnFrameEnd(World& world) {
    std::vector<std::string> paths;
    // The swap empties the queue before the first write, so a path queued during the loop waits
    // for the next frame's end.
    paths.swap(pending_);
    for (const std::string& path : paths) Write(world, path);
}

void ScreenCapture::Write(World& world, const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target(path);
    if (target.is_relative()) target = fs::path(world.GetSettings().workingFolder) / target;
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
        world.GetLog().Error("Screenshot '" + target.string() + "' not written: cannot make its folder: " +
                             ec.message());
        return;
    }
    std::string error;
    if (!WritePng(target.string(), world.GetSystem<Screen>().Image(), &error))
        world.GetLog().Error("Screenshot not written: " + error);
}

}  // namespace engine
