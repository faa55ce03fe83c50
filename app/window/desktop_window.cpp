// The SDL window, its GL ES 3 context and the drawing of frames and overlays.
#include "app/window/desktop_window.h"
#include "app/window/sdl_log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ardeno::window {

namespace {

constexpr const char* kVertexShader = R"(#version 300 es
uniform vec4 uRect;  // left, bottom, right, top in clip space
out vec2 vUv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    // Images are stored rows top first: the top of the rectangle samples row 0.
    vUv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(mix(uRect.xy, uRect.zw, corner), 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uImage;
in vec2 vUv;
out vec4 outColor;
void main() { outColor = texture(uImage, vUv); }
)";

constexpr int kOverlaySlots = 4;

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The window system to use, tried in SDL's own order; SDL's offscreen and dummy
// drivers show nothing to anyone and count only when asked for by name.
bool StartVideo(std::string* error) {
    RouteSdlLog();
    if (Set("SDL_VIDEODRIVER")) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        *error = std::string("no window system: SDL_VIDEODRIVER=") + std::getenv("SDL_VIDEODRIVER") +
                 " does not start (" + SDL_GetError() + ")";
        return false;
    }
    std::vector<std::pair<const char*, const char*>> tries;
    if (Set("DISPLAY")) tries.push_back({"x11", "DISPLAY"});
    if (Set("WAYLAND_DISPLAY")) tries.push_back({"wayland", "WAYLAND_DISPLAY"});
    if (tries.empty()) {
        *error = "no window system to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    std::string why;
    for (const auto& [driver, variable] : tries) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (!why.empty()) why += "; ";
        why += std::string(variable) + "=" + std::getenv(variable) + ": " + SDL_GetError();
    }
    *error = "no window system: the display cannot be reached (" + why + ")";
    return false;
}

GLuint Compile(GLenum kind, const char* source, std::string* error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        *error = std::string("the window's shader does not build: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

WindowFit FitToDisplay(int width, int height, int displayWidth, int displayHeight) {
    WindowFit fit{std::max(width, 1), std::max(height, 1), false};
    if (displayWidth <= 0 || displayHeight <= 0 || (fit.width <= displayWidth && fit.height <= displayHeight))
        return fit;
    // Shrunk by whole pixels so that both sides fit, the shape kept as near as
    // pixels allow.
    const double scale = std::min(static_cast<double>(displayWidth) / fit.width,
                                  static_cast<double>(displayHeight) / fit.height);
    fit.width = std::clamp(static_cast<int>(fit.width * scale), 1, displayWidth);
    fit.height = std::clamp(static_cast<int>(fit.height * scale), 1, displayHeight);
    fit.shrunk = true;
    return fit;
}

namespace {

std::string DescribeFit(int width, int height, const char* why, const SDL_Rect& usable, const WindowFit& fit) {
    return "the screen " + std::to_string(width) + "x" + std::to_string(height) + why + " the display (" +
           std::to_string(usable.w) + "x" + std::to_string(usable.h) + " usable): the window opens at " +
           std::to_string(fit.width) + "x" + std::to_string(fit.height) + ", the same shape";
}

}  // namespace

struct DesktopWindow::Gl {
    GLuint program = 0;
    GLint rect = -1;
    GLuint vertexArray = 0;
    GLuint frame = 0;
    int frameWidth = 0, frameHeight = 0;
    std::array<GLuint, kOverlaySlots> overlays{};
    std::array<std::pair<int, int>, kOverlaySlots> overlaySizes{};
    std::vector<std::uint8_t> rows;  // read-back, bottom row first
};

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& options, std::string* error) {
    std::string local;
    if (!error) error = &local;
    // Both GL contexts of the process (the renderer's and the window's) are then EGL
    // contexts, which one thread may switch between freely.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (!StartVideo(error)) return nullptr;
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    const char* driver = SDL_GetCurrentVideoDriver();
    w->driver_ = driver ? driver : "?";

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    const int askedWidth = std::clamp(options.width, 1, 16384);
    const int askedHeight = std::clamp(options.height, 1, 16384);
    int width = askedWidth, height = askedHeight;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const WindowFit fit = FitToDisplay(askedWidth, askedHeight, usable.w, usable.h);
        width = fit.width;
        height = fit.height;
        if (fit.shrunk) w->fitNote_ = DescribeFit(askedWidth, askedHeight, " does not fit", usable, fit);
    }
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  flags);
    if (!w->window_) {
        *error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!w->fitNote_.empty() || usable.w <= 0 ||
        SDL_GetWindowBordersSize(w->window_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right <= 0) {
        // Nothing more to fit: shrunk already, no display size, or no frame around it.
    } else if (const WindowFit framed = FitToDisplay(width, height, usable.w - left - right, usable.h - top - bottom);
               framed.shrunk) {
        // The window manager's frame (title bar, borders) would push it off the display.
        SDL_SetWindowSize(w->window_, framed.width, framed.height);
        SDL_SetWindowPosition(w->window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        w->fitNote_ = DescribeFit(askedWidth, askedHeight, " and the window's frame do not fit", usable, framed);
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        *error = std::string("no OpenGL ES 3 context in the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    if (options.fullscreen) w->SetFullscreen(true);
    w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(w->window_), &mode) == 0) w->refreshHz_ = mode.refresh_rate;
    // A display without a known rate (a virtual one) does not wait on the swap.
    if (w->refreshHz_ <= 0) w->vsync_ = false;

    auto gl = std::make_unique<Gl>();
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return nullptr;
    }
    gl->program = glCreateProgram();
    glAttachShader(gl->program, vs);
    glAttachShader(gl->program, fs);
    glLinkProgram(gl->program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(gl->program, GL_LINK_STATUS, &linked);
    if (!linked) {
        *error = "the window's shader program does not link";
        glDeleteProgram(gl->program);
        return nullptr;
    }
    gl->rect = glGetUniformLocation(gl->program, "uRect");
    glUseProgram(gl->program);
    glUniform1i(glGetUniformLocation(gl->program, "uImage"), 0);
    glGenVertexArrays(1, &gl->vertexArray);
    glGenTextures(1, &gl->frame);
    glGenTextures(kOverlaySlots, gl->overlays.data());
    for (GLuint t : gl->overlays) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, gl->frame);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    w->gl_ = std::move(gl);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->description_ = std::string(version ? version : "?") + " on " + (renderer ? renderer : "?") + " (" + w->driver_ +
                      (w->vsync_ ? ", vsync" : ", no vsync") + ")";
    return w;
}

DesktopWindow::~DesktopWindow() {
    if (context_) {
        MakeCurrent();
        if (gl_) {
            glDeleteTextures(1, &gl_->frame);
            glDeleteTextures(kOverlaySlots, gl_->overlays.data());
            glDeleteVertexArrays(1, &gl_->vertexArray);
            glDeleteProgram(gl_->program);
        }
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int DesktopWindow::PixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return std::max(w, 1);
}

int DesktopWindow::PixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return std::max(h, 1);
}

int DesktopWindow::PointWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return std::max(w, 1);
}

int DesktopWindow::PointHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return std::max(h, 1);
}

void DesktopWindow::SetFullscreen(bool on) {
    // Full screen is a window without a frame covering the display, made by hand:
    // SDL's own full screen asks the window manager to resize the window and takes
    // the new size as done before it is; with no window manager (Xvfb, a kiosk's
    // bare X) it never is, and SDL's size (the engine's screen) and the window's
    // real one part: the frame was drawn for the display and shown cut to the
    // window, and back from full screen SDL kept the display's size. Sizes set here
    // are the window's on every X server, and window managers take a frameless
    // window over the whole display as full screen.
    if (on == fullscreen_) return;
    if (on) {
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0 || display.w <= 0 ||
            display.h <= 0)
            return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    fullscreen_ = on;
}

void DesktopWindow::MakeCurrent() {
    // SDL skips a make-current of the context it believes current, but the renderer
    // makes its own context current behind SDL's back: let go first, then take it.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_MakeCurrent(window_, context_);
}

void DesktopWindow::Present(const engine::RgbaImage& frame, const OverlayImage* overlays, int overlayCount,
                            engine::RgbaImage* readBack) {
    MakeCurrent();
    Gl& gl = *gl_;
    const int w = PixelWidth(), h = PixelHeight();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(gl.program);
    glBindVertexArray(gl.vertexArray);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    auto draw = [&](double left, double top, double width, double height) {
        const auto x0 = static_cast<float>(-1 + 2 * left / w), x1 = static_cast<float>(-1 + 2 * (left + width) / w);
        const auto y1 = static_cast<float>(1 - 2 * top / h), y0 = static_cast<float>(1 - 2 * (top + height) / h);
        glUniform4f(gl.rect, x0, y0, x1, y1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    };

    const bool hasFrame = frame.width > 0 && frame.height > 0 &&
                          frame.pixels.size() >= static_cast<size_t>(frame.width) * frame.height * 4;
    if (hasFrame) {
        glBindTexture(GL_TEXTURE_2D, gl.frame);
        if (frame.width != gl.frameWidth || frame.height != gl.frameHeight) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         frame.pixels.data());
            gl.frameWidth = frame.width;
            gl.frameHeight = frame.height;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            frame.pixels.data());
        }
        // Pixel for pixel when the frame has the window's size (every frame after a
        // resize); scaled smoothly, same shape, centred, for the frame in between.
        const bool exact = frame.width == w && frame.height == h;
        const GLint filter = exact ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        const double scale = exact ? 1.0 : std::min(static_cast<double>(w) / frame.width, static_cast<double>(h) / frame.height);
        const double fw = frame.width * scale, fh = frame.height * scale;
        draw((w - fw) / 2, (h - fh) / 2, fw, fh);
    }

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (int i = 0; i < std::min(overlayCount, kOverlaySlots); ++i) {
        const OverlayImage& o = overlays[i];
        if (!o.image || o.image->width <= 0 || o.image->height <= 0) continue;
        glBindTexture(GL_TEXTURE_2D, gl.overlays[static_cast<size_t>(i)]);
        auto& size = gl.overlaySizes[static_cast<size_t>(i)];
        if (size != std::make_pair(o.image->width, o.image->height)) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, o.image->width, o.image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         o.image->pixels.data());
            size = {o.image->width, o.image->height};
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, o.image->width, o.image->height, GL_RGBA, GL_UNSIGNED_BYTE,
                            o.image->pixels.data());
        }
        draw(o.x, o.y, o.width > 0 ? o.width : o.image->width, o.height > 0 ? o.height : o.image->height);
    }
    glDisable(GL_BLEND);

    if (readBack) {
        gl.rows.resize(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, gl.rows.data());
        readBack->width = w;
        readBack->height = h;
        readBack->pixels.resize(gl.rows.size());
        const size_t stride = static_cast<size_t>(w) * 4;
        for (int row = 0; row < h; ++row)
            std::memcpy(readBack->pixels.data() + static_cast<size_t>(row) * stride,
                        gl.rows.data() + static_cast<size_t>(h - 1 - row) * stride, stride);
    }
    SDL_GL_SwapWindow(window_);
}

}  // namespace ardeno::window
