// The screen: filling the frame's image.
#include "platform/engine/services/screen.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/media/camera.h"
#include "platform/engine/ui/gui.h"
#include "platform/engine/core/world.h"

namespace engine {

namespace {

// Clamping comes before the cast, so a colour outside 0 to 1 saturates instead of wrapping. Rounds
// to nearest: 0.5 becomes 127.5 and then 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }

// First pixel whose centre lies at or beyond edge.
int PixelEdge(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }

}  // namespace

// Sizes the image at once, so Width, Height and Pixel work before the first frame ends; until then
// every byte is 0, alpha included.
Screen::Screen(World& world) : world_(world) {
    const Settings& s = world.GetSettings();
    // A negative setting becomes an empty image; cast to size_t unclamped, it would ask for a huge
    // buffer.
    image_.width = std::max(0, s.screenWidth);
    image_.height = std::max(0, s.screenHeight);
    image_.pixels.assign(static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height) * 4, 0);
}

std::array<std::uint8_t, 4> Screen::Pixel(int x, int row) const {
    if (x < 0 || row < 0 || x >= image_.width || row >= image_.height) {
        world_.GetLog().Error("Screen pixel (" + std::to_string(x) + ", " + std::to_string(row) +
                              ") is outside the " + std::to_string(image_.width) + " x " +
                              std::to_string(image_.height) + " screen");
        return {0, 0, 0, 0};
    }
    // Rows are packed without padding, four bytes a pixel: at width 100, x 3 of row 2 starts at
    // byte (200 + 3) * 4 = 812.
    const std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(image_.width) +
                           static_cast<std::size_t>(x)) * 4;
    return {image_.pixels[i], image_.pixels[i + 1], image_.pixels[i + 2], image_.pixels[i + 3]};
}

void Screen::Fill(World& world) {
    const std::size_t count = static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height);

    Color clear = Color::Black();
    const Camera* main = Camera::Main(world);
    // A camera with a live target texture does not draw to the screen, so its background is not
    // used here.
    if (main && !engine::IsAlive(main->targetTexture)) clear = main->backgroundColor;
    const std::uint8_t r = ToByte(clear.r), g = ToByte(clear.g), b = ToByte(clear.b);
    // Overwrites all four bytes of each pixel, which clears whatever an earlier frame or a failed
    // painter left.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = &image_.pixels[i * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    }

    const Gui* gui = world.FindSystem<Gui>();
    if (!gui) return;
    for (const GuiDrawItem& item : gui->DrawList()) {
        if (item.element == GuiElement::Label) continue;
        const Color& c = item.style.backgroundColor;
        const float a = math::Clamp01(c.a);
        if (a <= 0) continue;
        // The ranges are half open, so boxes sharing an edge neither overlap nor leave a gap: an
        // edge at 10.5 gives pixel 10, one at 10.6 gives 11. Clamping leaves an off-screen box an
        // empty range.
        const int x0 = std::clamp(PixelEdge(item.rect.x), 0, image_.width);
        const int x1 = std::clamp(PixelEdge(item.rect.x + item.rect.width), 0, image_.width);
        const int y0 = std::clamp(PixelEdge(item.rect.y), 0, image_.height);
        const int y1 = std::clamp(PixelEdge(item.rect.y + item.rect.height), 0, image_.height);
        const float src[3] = {math::Clamp01(c.r) * 255.0f, math::Clamp01(c.g) * 255.0f, math::Clamp01(c.b) * 255.0f};
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = &image_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) * 4];
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
                // Only the colour channels blend, so alpha stays 255. Source 200 at alpha 0.25
                // over 100 gives 50 + 75 = 125.
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(std::lround(src[k] * a + static_cast<float>(p[k]) * (1 - a)));
            }
        }
    }
}

void Screen::OnFrameEnd(World& world) {
    const Settings& s = world.GetSettings();
    image_.width = std::max(0, s.screenWidth);
    image_.height = std::max(0, s.screenHeight);
    // Resizing keeps old bytes, so a painter may find earlier content in the image.
    image_.pixels.resize(static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height) * 4);
    // The locked pointer keeps the painter alive until its call returns.
    const std::shared_ptr<ScreenPainter> painter = painter_.lock();
    if (!painter || !painter->PaintScreen(world, image_)) Fill(world);
}

}  // namespace engine

