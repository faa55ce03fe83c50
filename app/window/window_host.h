// The app in a desktop window: what the runner calls to run a world in a window
// instead of headless, frame by frame.
//
//   std::string error;
//   auto host = WindowHost::Open(options, &error);      // before loading the scene
//   if (!host) { print error (one line); exit 2; }
//   ... load the scene into world ...
//   host->Attach(world);
//   while (host->BeginFrame()) {                        // events into the input
//       visit.BeforeFrame(host->FrameTime());           // a visit script, if any
//       world.Step(host->FrameTime());
//       host->EndFrame();                               // show the frame, wait
//   }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/camera/live_camera.h"
#include "app/window/card_stand_in.h"
#include "app/window/desktop_window.h"
#include "app/window/frame_clock.h"
#include "app/window/input_bridge.h"
#include "app/window/sound_device.h"
#include "platform/engine/media/png_file.h"

namespace engine {
class AudioMixListener;
class World;
}  // namespace engine

namespace ardeno::window {

struct WindowHostOptions {
    WindowOptions window;
    // Game time per frame for a scripted visit (whose times are game times: the
    // frames then match a headless run's); empty: each frame covers the real time
    // since the one before, paced by the display.
    std::optional<double> fixedStep;
    bool sound = true;
    // The start screen over the frame until a card is found (an interactive window;
    // a scripted visit finds its cards itself).
    bool startScreen = true;
    double latencyBound = 0.05;  // seconds from a frame's end until its sound is heard
    std::string trackedCamera;   // the object the AR camera pose moves (empty: main camera)
    // A live camera (device or video file; empty: the number keys stand in for it) and
    // how to read it (its tracked camera is trackedCamera above).
    std::string cameraSpec;
    camera::LiveCameraOptions camera;
};

// Keys the window keeps for itself besides giving them to the engine: 1-9 show and
// hide the cards (without a live camera), H shows and hides the help, F11 switches
// full screen. Until a card is found the window shows its start screen over the
// frame (never in it: frames and screenshots are the engine's screen alone). Closing the window (or SIGINT / SIGTERM, which SDL turns into a quit)
// makes BeginFrame return false, so that the run ends as usual with its outputs.
class WindowHost {
public:
    // Opens the window and the sound device. Null, with one line on why in *error,
    // when there is no window system; a missing sound device is no failure (a warning
    // line on Attach; the run is then silent).
    static std::unique_ptr<WindowHost> Open(const WindowHostOptions& options, std::string* error);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Binds the world (its scene loaded): its screen takes the window's size, its
    // sound mix plays on the device, and the cards or the live camera feed its
    // tracking session. Log lines say what the window and the sound are. A camera that
    // does not open is an error line, and the number keys stand in for it.
    void Attach(engine::World& world);
    // Before each frame: the window's events into the engine; the live camera's next
    // frame. False once the window was closed.
    bool BeginFrame();
    float FrameTime() const { return clock_->Step(); }
    // After each frame: shows the frame the renderer drew, with the overlays, and
    // waits until the next frame is due.
    void EndFrame();

    // Called after each EndFrame with what the window showed (costs a read-back).
    std::function<void(const engine::RgbaImage&)> onPresented;

    void ShowHelp(bool on) { helpShown_ = on; }
    bool HelpShown() const { return helpShown_; }
    // Whether the last frame shown had the start screen over it: "Point your camera
    // at a card", the cards, the keys. It is there while no card is found and the
    // help is not shown.
    bool StartScreenShown() const { return startShown_; }
    bool Closed() const { return closed_; }
    DesktopWindow& Window() { return *window_; }
    InputBridge& Bridge() { return *bridge_; }
    CardStandIn& Cards() { return *cards_; }
    SoundDevice* Sound() { return sound_.get(); }
    camera::LiveCamera* Camera() { return camera_.get(); }
    const FrameClock& Clock() const { return *clock_; }
    long long FramesShown() const { return framesShown_; }
    // Frames drawn on the window (swapped). An idle frame (measured clock, nothing
    // new on the window, no input, no sound, nothing playing on the wall clock) is
    // not drawn: the window keeps the last, and the next frame comes an idle period
    // later, or at once on input.
    long long FramesPresented() const { return framesPresented_; }
    bool Idle() const { return idle_; }

private:
    WindowHost() = default;
    void HandleOwnKeys(const SDL_Event& e);
    void FollowWindowSize();
    void RenderOverlayImages();
    bool AnyCardFound() const;

    WindowHostOptions options_;
    engine::World* world_ = nullptr;
    std::unique_ptr<DesktopWindow> window_;
    std::shared_ptr<SoundDevice> sound_;
    std::shared_ptr<engine::AudioSink> soundProxy_;
    std::string soundProblem_;
    std::unique_ptr<FrameClock> clock_;
    std::unique_ptr<InputBridge> bridge_;
    std::unique_ptr<CardStandIn> cards_;
    std::unique_ptr<camera::LiveCamera> camera_;
    engine::RgbaImage help_;
    engine::RgbaImage start_;
    int overlaysForWidth_ = 0, overlaysForHeight_ = 0;  // the window size the two images were drawn for
    engine::RgbaImage shown_;
    engine::RgbaImage presented_;  // the engine's frame last drawn on the window
    struct OverlayState {
        bool help = false, start = false;
        int width = 0, height = 0;
        bool operator==(const OverlayState&) const = default;
    } presentedOverlays_;
    std::shared_ptr<engine::AudioMixListener> soundWatch_;
    bool sounding_ = false;  // the last frame's mix had a source in it
    bool eventsThisFrame_ = false;
    bool idle_ = false;
    bool helpShown_ = false;
    bool startShown_ = false;
    bool closed_ = false;
    bool cameraEnded_ = false;
    long long framesShown_ = 0;
    long long framesPresented_ = 0;
};

}  // namespace ardeno::window
