// The desktop window: an SDL2 window with an OpenGL ES 3 context that shows the
// frames the engine's renderer drew.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/media/png_file.h"

namespace ardeno::window {

struct WindowOptions {
    std::string title = "ardeno";
    // The size asked for, in pixels of the screen the engine sees: the window's
    // size, unless it does not fit the display's usable area; then it is shrunk to
    // fit, keeping its shape (DesktopWindow::FitNote says so).
    int width = 1080;
    int height = 2340;
    bool fullscreen = false;
    bool vsync = true;
};

// An overlay drawn over the frame (the help text, the camera's picture): rows top
// first, straight alpha, at a place in window pixels from the top left.
struct OverlayImage {
    const engine::RgbaImage* image = nullptr;
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0: the image's own size
};

// The size of a window of width x height on a display whose usable area is
// displayWidth x displayHeight: the size itself when it fits, else the largest of
// the same shape that does (shrunk true). A display of unknown size (0) takes any.
struct WindowFit {
    int width = 0, height = 0;
    bool shrunk = false;
};
WindowFit FitToDisplay(int width, int height, int displayWidth, int displayHeight);

// Why the renderer is not asked to draw into this window's context: the renderer
// keeps its own context on an EGL surfaceless display and draws the frame there,
// exactly as in a run without a window (the same GL objects, the same passes, the
// same read-back), and the screen image it reads back is what this window shows as
// one texture. So the frames in a window are those of a headless run by
// construction, the renderer needs no second path, and nothing this window does to
// GL state can change a frame. The cost is one texture upload a frame, beside the
// read-back the screen does anyway.
//
// Main thread only. SDL's video is started by Open and stopped when the window goes.
class DesktopWindow {
public:
    // Null, with one line on why in *error, when there is no window system (no
    // X11 or Wayland display: SDL's offscreen and dummy drivers do not count, unless
    // SDL_VIDEODRIVER names them), or no GL ES 3 context in it.
    static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string* error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // The window's drawing area in pixels (the engine's screen) and in points (what
    // mouse events count in); they differ on high-density displays.
    int PixelWidth() const;
    int PixelHeight() const;
    int PointWidth() const;
    int PointHeight() const;

    // Shows frame scaled to fit the window (1:1 when sizes agree), then the overlays,
    // and swaps. readBack, when given, gets what the window shows (rows top first).
    void Present(const engine::RgbaImage& frame, const OverlayImage* overlays, int overlayCount,
                 engine::RgbaImage* readBack = nullptr);
    // Full screen: the window without its frame over the whole display; off: back
    // to the place, size and frame it had before.
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen_; }
    // Whether the swap waits for the display, and the display's rate (0: unknown).
    bool Vsync() const { return vsync_; }
    double RefreshHz() const { return refreshHz_; }
    const std::string& VideoDriver() const { return driver_; }
    const std::string& Description() const { return description_; }
    // Empty when the window has the size asked for; else one line on why not.
    const std::string& FitNote() const { return fitNote_; }
    std::uint32_t Id() const { return SDL_GetWindowID(window_); }
    SDL_Window* Handle() const { return window_; }

private:
    DesktopWindow() = default;
    void MakeCurrent();
    struct Gl;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Gl> gl_;
    bool fullscreen_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};  // where the window was before full screen
    bool vsync_ = false;
    double refreshHz_ = 0;
    std::string driver_;
    std::string description_;
    std::string fitNote_;
};

}  // namespace ardeno::window
