// Screenshots: the screen's image of a frame's end written as a PNG file.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"

namespace engine {

class World;

// CaptureScreenshot writes the Screen's image (services/screen.h) of the frame's
// end as a PNG: asked during a frame it is written at that frame's end, asked
// between frames at the next one. A relative path is resolved against
// settings.workingFolder; missing folders are made and an earlier file of that name
// is replaced. Failures are error lines. World::GetSystem<ScreenCapture>() makes the
// Screen too, so there is an image to write with or without a renderer.
class ScreenCapture : public EngineSystem {
public:
    explicit ScreenCapture(World& world);
    SystemOrder Order() const override { return SystemOrder::Capture; }
    void OnFrameEnd(World& world) override;

    void CaptureScreenshot(const std::string& path);
    // Captures asked and not yet written.
    const std::vector<std::string>& PendingCaptures() const { return pending_; }

private:
    void Write(World& world, const std::string& path);

    World& world_;
    std::vector<std::string> pending_;
};

}  // namespace engine
