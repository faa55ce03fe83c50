// One window frame: events in, the frame and its overlays out, the clock.
#include "app/window/window_host.h"

#include <algorithm>
#include <cmath>

#include "app/window/help_overlay.h"
#include "platform/ar/tracking_session.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/core/world.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/services/screen.h"

namespace ardeno::window {

namespace {

// The mixer holds its sinks; this one lets go of the device when the host goes
// first, and the device of nothing when the world goes first.
class SoundProxy : public engine::AudioSink {
public:
    explicit SoundProxy(std::weak_ptr<SoundDevice> device) : device_(std::move(device)) {}
    void OnAudio(std::span<const float> samples) override {
        if (auto d = device_.lock()) d->OnAudio(samples);
    }

private:
    std::weak_ptr<SoundDevice> device_;
};

// Whether anything sounded in the frame's mix.
class SoundWatch : public engine::AudioMixListener {
public:
    explicit SoundWatch(bool& sounding) : sounding_(sounding) {}
    void OnAudioMix(const engine::AudioMixFrame& frame) override { sounding_ = !frame.segments.empty(); }

private:
    bool& sounding_;
};

// The real clock, whose idle wait ends at the first window event.
TimeSource WindowTime() {
    TimeSource t = TimeSource::Real();
    t.waitForInputUntil = [now = t.now](double at) {
        const double left = at - now();
        // SDL_WaitEventTimeout with no event leaves it in the queue for BeginFrame.
        if (left > 0) SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(std::lround(left * 1000))));
    };
    return t;
}

// Degrees the camera turns per screen pixel dragged.
constexpr float kOrbitDegreesPerPixel = 0.3f;

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(const WindowHostOptions& options, std::string* error) {
    std::unique_ptr<WindowHost> h(new WindowHost());
    h->options_ = options;
    h->window_ = DesktopWindow::Open(options.window, error);
    if (!h->window_) return nullptr;
    if (options.sound) {
        const double fps = options.fixedStep ? 1.0 / *options.fixedStep : h->window_->RefreshHz();
        std::string why;
        h->sound_ = SoundDevice::Open(options.latencyBound, fps, &why);
        if (!h->sound_) h->soundProblem_ = why;
    }
    FrameClockOptions clock;
    clock.fixedStep = options.fixedStep;
    clock.vsync = h->window_->Vsync();
    clock.refreshHz = h->window_->RefreshHz();
    h->clock_ = std::make_unique<FrameClock>(clock, WindowTime());
    return h;
}

WindowHost::~WindowHost() {
    camera_.reset();
    sound_.reset();
    window_.reset();
}

void WindowHost::Attach(engine::World& world) {
    world_ = &world;
    bridge_ = std::make_unique<InputBridge>(world.GetInput());
    bridge_->onRightDrag = [this](float dx, float dy) {
        if (cards_) cards_->Orbit(-dx * kOrbitDegreesPerPixel, dy * kOrbitDegreesPerPixel);
    };
    bridge_->onWheel = [this](float steps) {
        if (cards_) cards_->Zoom(std::pow(0.9f, steps));
    };
    cards_ = std::make_unique<CardStandIn>(world, options_.trackedCamera);
    if (!options_.cameraSpec.empty()) {
        std::string why;
        camera::LiveCameraOptions reading = options_.camera;
        reading.trackedCamera = options_.trackedCamera;
        camera_ = camera::LiveCamera::Open(world, options_.cameraSpec, reading, &why);
        if (!camera_) world.GetLog().Error("Window: no live camera: " + why + "; the keys 1-9 show the cards");
        else
            world.GetLog().Info("Window: live camera " + options_.cameraSpec + ", " + std::to_string(camera_->CardsKnown()) +
                                " cards to find");
    }
    // The renderer draws the frames this window shows.
    world.GetSystem<engine::RenderSystem>();
    FollowWindowSize();
    world.GetLog().Info("Window: " + window_->Description() + ", screen " +
                        std::to_string(world.GetSettings().screenWidth) + "x" +
                        std::to_string(world.GetSettings().screenHeight));
    if (!window_->FitNote().empty()) world.GetLog().Info("Window: " + window_->FitNote());
    soundWatch_ = std::make_shared<SoundWatch>(sounding_);
    world.GetSystem<engine::AudioMixer>().AddListener(soundWatch_);
    if (sound_) {
        soundProxy_ = std::make_shared<SoundProxy>(sound_);
        world.GetSystem<engine::AudioMixer>().AddSink(soundProxy_);
        world.GetLog().Info("Sound: " + sound_->DriverName() + ", 48000 Hz stereo, " +
                            std::to_string(sound_->DeviceBufferFrames()) + " frames of device buffer, latency at most " +
                            std::to_string(static_cast<int>(std::lround(sound_->LatencyBound() * 1000))) + " ms");
    } else if (options_.sound) {
        world.GetLog().Warning("Sound: none, the run is silent: " + soundProblem_);
    }
    RenderOverlayImages();
}

void WindowHost::RenderOverlayImages() {
    // Drawn at the text size the window asks for, again when it changes (a resize,
    // full screen), and smaller where the widest line would not fit across: text
    // drawn to size stays sharp, text scaled down would blur.
    overlaysForHeight_ = window_->PixelHeight();
    overlaysForWidth_ = window_->PixelWidth();
    const int across = window_->PixelWidth() - 16;
    const std::vector<std::string> images = cards_ ? cards_->Images() : std::vector<std::string>{};
    std::string why;
    auto render = [&](const std::vector<std::string>& lines, int size, int smallest) {
        engine::RgbaImage image = RenderHelp(lines, size, &why);
        if (image.width > across && across > 0) {
            const int fitting = std::max(smallest, size * across / image.width);
            if (fitting < size) image = RenderHelp(lines, fitting, &why);
        }
        return image;
    };
    help_ = render(HelpLines(images, camera_ != nullptr), std::clamp(overlaysForHeight_ / 40, 9, 22), 8);
    start_ = render(StartLines(images, camera_ != nullptr), std::clamp(std::min(overlaysForWidth_, overlaysForHeight_) / 22, 12, 36), 9);
    if ((help_.width == 0 || start_.width == 0) && world_) world_->GetLog().Warning("Window: " + why);
}

bool WindowHost::AnyCardFound() const {
    const auto* session = world_->FindSystem<ar::TrackingSession>();
    if (!session || !cards_) return false;
    for (const std::string& image : cards_->Images())
        if (session->IsTracked(image)) return true;
    return false;
}

void WindowHost::FollowWindowSize() {
    // The engine's screen is the window's drawing area: cameras and the GUI see a
    // resize in the very next frame.
    engine::Settings& s = world_->GetSettings();
    const int width = window_->PixelWidth(), height = window_->PixelHeight();
    if (framesShown_ > 0 && (width != s.screenWidth || height != s.screenHeight))
        world_->GetLog().Info("Window: the screen is now " + std::to_string(width) + "x" + std::to_string(height) +
                              (window_->Fullscreen() ? " (full screen)" : ""));
    s.screenWidth = width;
    s.screenHeight = height;
    bridge_->SetGeometry(window_->PointWidth(), window_->PointHeight(), s.screenWidth, s.screenHeight);
}

void WindowHost::HandleOwnKeys(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return;
    const SDL_Keycode k = e.key.keysym.sym;
    if (k == SDLK_h) {
        helpShown_ = !helpShown_;
    } else if (k == SDLK_F11) {
        window_->SetFullscreen(!window_->Fullscreen());
    } else if (k >= SDLK_1 && k <= SDLK_9 && !camera_) {
        const int n = static_cast<int>(k - SDLK_0);
        if (!cards_->Toggle(n)) world_->GetLog().Info("Window: no card " + std::to_string(n) + " in this scene");
    }
}

bool WindowHost::BeginFrame() {
    if (!world_ || closed_) return false;
    SDL_Event e;
    eventsThisFrame_ = false;
    while (SDL_PollEvent(&e)) {
        eventsThisFrame_ = true;
        if (e.type == SDL_QUIT) closed_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == window_->Id()) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FollowWindowSize();
        }
        HandleOwnKeys(e);
        bridge_->Handle(e);
    }
    if (closed_) {
        world_->GetLog().Info("Window: closed");
        return false;
    }
    FollowWindowSize();
    bridge_->BeforeFrame();
    if (camera_ && !cameraEnded_ && !camera_->NextFrame()) {
        cameraEnded_ = true;
        world_->GetLog().Info("Window: the camera gives no more frames");
    }
    return true;
}

void WindowHost::EndFrame() {
    if (!world_) return;
    const engine::RgbaImage& frame = world_->GetSystem<engine::Screen>().Image();
    OverlayImage overlays[3];
    int count = 0;
    const int w = window_->PixelWidth(), h = window_->PixelHeight();
    if (h != overlaysForHeight_ || w != overlaysForWidth_) RenderOverlayImages();
    startShown_ = options_.startScreen && !helpShown_ && start_.width > 0 && !AnyCardFound();
    if (startShown_) {
        // Centred a little below the middle, where the card's content will stand.
        const double fit = std::min({1.0, (w - 16.0) / start_.width, (h - 16.0) / start_.height});
        const int sw = std::max(1, static_cast<int>(start_.width * fit));
        const int sh = std::max(1, static_cast<int>(start_.height * fit));
        if (fit > 0) overlays[count++] = {&start_, (w - sw) / 2, std::clamp(h * 3 / 5 - sh / 2, 0, std::max(0, h - sh)), sw, sh};
    }
    if (helpShown_ && help_.width > 0) {
        // Shrunk to the window when it does not fit, same shape.
        const double fit = std::min({1.0, (w - 8.0) / help_.width, (h - 8.0) / help_.height});
        if (fit > 0) {
            overlays[count++] = {&help_, 4, 4, std::max(1, static_cast<int>(help_.width * fit)),
                                 std::max(1, static_cast<int>(help_.height * fit))};
        }
    }
    if (camera_ && camera_->Picture().width > 0) {
        const engine::RgbaImage& p = camera_->Picture();
        const int pw = std::max(1, w / 4);
        const int ph = std::max(1, pw * p.height / p.width);
        overlays[count++] = {&p, w - pw - 4, h - ph - 4, pw, ph};
    }
    // Idle: nothing new to show and nothing that needs the frames to come at the
    // display's rate. Then the window is not drawn again and the clock waits longer.
    const OverlayState state{helpShown_, startShown_, w, h};
    const bool unchanged = state == presentedOverlays_ && frame.width == presented_.width &&
                           frame.height == presented_.height && frame.pixels == presented_.pixels;
    idle_ = unchanged && !options_.fixedStep && !eventsThisFrame_ && !camera_ && !sounding_ && !world_->NeedsWallClock() &&
            framesPresented_ > 0;
    if (!idle_) {
        window_->Present(frame, overlays, count, onPresented ? &shown_ : nullptr);
        ++framesPresented_;
        presented_ = frame;
        presentedOverlays_ = state;
    }
    ++framesShown_;
    if (onPresented) onPresented(shown_);
    clock_->FrameShown(idle_);
}

}  // namespace ardeno::window
