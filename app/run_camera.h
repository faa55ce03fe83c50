// The run's live camera: the reading its options ask for, and, headless, the camera
// the run reads itself, one camera frame before each run frame (frame i of a video
// is the picture of run frame i). In a window the window reads its own.
#pragma once

#include <memory>
#include <string>

#include "app/camera/live_camera.h"

namespace engine {
class World;
}

namespace ardeno::app {

struct RunOptions;

// The calibration or field of view of the options; trackedCamera: the visit's (empty:
// the main camera).
camera::LiveCameraOptions CameraReadingOf(const RunOptions& options, const std::string& trackedCamera);

class HeadlessCamera {
public:
    // Opens options.camera for a run at options.fps (after the scene is loaded) and
    // says in the log what it reads, with a warning when a video's frame rate is not
    // the run's. Null, with one line on why in *error, when it does not open.
    static std::unique_ptr<HeadlessCamera> Open(engine::World& world, const RunOptions& options,
                                                const camera::LiveCameraOptions& reading, std::string* error);

    // Before each run frame: the camera's next frame, until it gives no more (said
    // once in the log; the background then keeps the last one).
    void BeforeFrame();
    // Whether the camera gave no frame for this run frame (nor will for later ones).
    bool Ended() const { return ended_; }
    camera::LiveCamera& Camera() { return *camera_; }

private:
    HeadlessCamera(engine::World& world, std::unique_ptr<camera::LiveCamera> camera)
        : world_(world), camera_(std::move(camera)) {}

    engine::World& world_;
    std::unique_ptr<camera::LiveCamera> camera_;
    bool ended_ = false;
};

}  // namespace ardeno::app
