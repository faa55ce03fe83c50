// The window as a run's frame driver.
#include "app/window_driver.h"

#include "app/run_camera.h"
#include "app/run_options.h"
#include "app/visit_script.h"
#include "app/window/window_host.h"

namespace ardeno::app {

namespace {

// Adapts a WindowHost to the FrameDriver interface: OpenWindowDriver translates the run's options,
// opens the host and wraps it in this class, which forwards the frame loop's calls to it.
class WindowDriver : public FrameDriver {
public:
    explicit WindowDriver(std::unique_ptr<window::WindowHost> host) : host_(std::move(host)) {}

    void Attach(engine::World& world) override { host_->Attach(world); }
    // Borrowed: the host keeps ownership, so the pointer must not outlive this driver; null while
    // the host holds no camera.
    camera::LiveCamera* Camera() override { return host_->Camera(); }
    bool BeginFrame() override { return host_->BeginFrame(); }
    float FrameTime() const override { return host_->FrameTime(); }
    // Shows the frame; the display keeps the pace.
    void EndFrame(const engine::World&, long long) override { host_->EndFrame(); }

private:
    std::unique_ptr<window::WindowHost> host_;
};

}  // namespace

std::unique_ptr<FrameDriver> OpenWindowDriver(const RunOptions& o, const VisitScript* visit, std::string* error) {
    window::WindowHostOptions w;
    w.window.title = "ardeno: " + o.scene.filename().string() + " (H: help)";
    w.window.width = o.screenWidth;
    w.window.height = o.screenHeight;
    w.window.fullscreen = o.fullscreen;
    if (visit) {
        w.startScreen = false;
        // At 30 fps each frame advances game time by 1/30 s, about 0.033, however long it really
        // took.
        w.fixedStep = 1.0 / o.fps;
        w.trackedCamera = visit->trackedCamera;
    }
    w.cameraSpec = o.camera;
    // Comes after the visit block, because it reads the trackedCamera set there.
    w.camera = CameraReadingOf(o, w.trackedCamera);
    auto host = window::WindowHost::Open(w, error);
    // The methods above dereference host_ unchecked, so no driver is built around a null host.
    if (!host) return nullptr;
    return std::make_unique<WindowDriver>(std::move(host));
}

}  // namespace ardeno::app
