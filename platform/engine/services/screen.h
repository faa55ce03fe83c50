// The screen: the colour image of one frame, and screen capture to PNG files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/media/png_file.h"

namespace engine {

class World;

// At each frame's end (after the GUI pass) the image takes the screen size of the
// settings and is filled: first with the main camera's background colour (black
// when there is no main camera or it renders into a target texture), then with the
// backgrounds of the frame's GUI boxes and buttons in draw order, blended by their
// alpha. The screen is opaque: every pixel's alpha is 255. Texts are not drawn yet;
// nor is the scene (that is the renderer's work). Rows are stored top first, as GUI
// coordinates and PNG files have them.
//
// CaptureScreenshot writes the image of the frame's end as a PNG: asked during a
// frame it is written at that frame's end, asked between frames at the next one.
// A relative path is resolved against settings.workingFolder; missing folders are
// made and an earlier file of that name is replaced. Failures are error lines.
class Screen : public EngineSystem {
public:
    SystemOrder Order() const override { return SystemOrder::Screen; }
    explicit Screen(World& world);
    void OnFrameEnd(World& world) override;

    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    const RgbaImage& Image() const { return image_; }
    // The pixel at x from the left and row from the top; outside the image an
    // error line and (0, 0, 0, 0).
    std::array<std::uint8_t, 4> Pixel(int x, int row) const;

    void CaptureScreenshot(const std::string& path);
    // Captures asked and not yet written.
    const std::vector<std::string>& PendingCaptures() const { return pending_; }

private:
    void Fill(World& world);
    void Write(World& world, const std::string& path);

    World& world_;
    RgbaImage image_;
    std::vector<std::string> pending_;
};

}  // namespace engine
