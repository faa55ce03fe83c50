// The screen: the colour image of one frame (screenshots of it: capture/screen_capture.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/media/png_file.h"

namespace engine {

class World;

// Draws the screen image of a frame: the renderer, which the screen cannot name.
class ScreenPainter {
public:
    virtual ~ScreenPainter() = default;
    // Fills image (already sized to the screen, rows top first) with what the user
    // sees this frame; false when it cannot draw, and the screen then uses its own
    // fill below.
    virtual bool PaintScreen(World& world, RgbaImage& image) = 0;
};

// At each frame's end (after the GUI pass) the image takes the screen size of the
// settings and is drawn by the painter when one is set (the renderer sets itself).
// Without one, or when it fails, the image is filled: first with the main camera's
// background colour (black when there is no main camera or it renders into a target
// texture), then with the backgrounds of the frame's GUI boxes and buttons in draw
// order, blended by their alpha; texts and the scene are missing from that fill.
// The screen is opaque: every pixel's alpha is 255. Rows are stored top first, as
// GUI coordinates and PNG files have them.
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

    // The painter is held weakly: once it is gone the screen fills the image itself.
    void SetPainter(std::weak_ptr<ScreenPainter> painter) { painter_ = std::move(painter); }

private:
    void Fill(World& world);

    World& world_;
    RgbaImage image_;
    std::weak_ptr<ScreenPainter> painter_;
};

}  // namespace engine
