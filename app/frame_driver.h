// A frame driver: how a run's frames are paced and how long each one is. One per
// way of running: on a fixed step as fast as the world allows, in real time, or
// in a window at the display's pace. The run's frame loop (frame_loop.h) calls it:
//
//   driver.Attach(world);                   // once the scene, sinks and visit are in place
//   driver.Start();
//   while (... && driver.BeginFrame()) {
//       world.Step(driver.FrameTime());
//       driver.EndFrame(world, frame);      // 1 after the first frame
//   }
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace ardeno::camera {
class LiveCamera;
}

namespace ardeno::app {

struct RunOptions;
struct VisitScript;

class FrameDriver {
public:
    virtual ~FrameDriver() = default;

    // Binds the run's world before its first frame.
    virtual void Attach(engine::World&) {}
    // The live camera this driver reads itself (a window's, read as its frame
    // begins), once attached; null when the run reads its own or has none.
    virtual camera::LiveCamera* Camera() { return nullptr; }
    // Just before the first frame: the pace's clock starts.
    virtual void Start() {}
    // Before each frame; false ends the run before it (a closed window).
    virtual bool BeginFrame() { return true; }
    // The game time the coming frame covers, in seconds.
    virtual float FrameTime() const = 0;
    // After frame number frame (1 is the first): shows it and keeps the pace.
    virtual void EndFrame(const engine::World& world, long long frame) = 0;
};

// Opens a window to run in. Called before the run's world is made, so that a run
// without a window system ends before it starts: null then, with one line on why
// in *error. The runner's library has no window of its own (it links no window
// library); the executable passes one in (window_driver.h).
using WindowOpener =
    std::function<std::unique_ptr<FrameDriver>(const RunOptions&, const VisitScript* visit, std::string* error)>;

}  // namespace ardeno::app
