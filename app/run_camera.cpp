// Opening and reading the run's own camera.
#include "app/run_camera.h"

#include <cmath>

#include "app/run_options.h"
#include "platform/engine/core/world.h"

namespace ardeno::app {

// Turns the camera options into a reading and runs the headless camera on it. Open logs the source
// and its size, and BeforeFrame then pulls one picture for each run frame until the source runs
// dry.
camera::LiveCameraOptions CameraReadingOf(const RunOptions& o, const std::string& trackedCamera) {
    camera::LiveCameraOptions reading;
    reading.calibrationPath = o.calibration.string();
    if (o.fov) reading.verticalFovDegrees = *o.fov;
    reading.trackedCamera = trackedCamera;
    return reading;
}

std::unique_ptr<HeadlessCamera> HeadlessCamera::Open(engine::World& world, const RunOptions& o,
                                                     const camera::LiveCameraOptions& reading, std::string* error) {
    auto live = camera::LiveCamera::Open(world, o.camera, reading, error);
    if (!live) return nullptr;
    const ar::CameraFrameSource& source = live->Source();
    const double videoFps = source.FramesPerSecond();
    world.GetLog().Info("Camera: " + o.camera + ", " + std::to_string(source.Width()) + "x" +
                        std::to_string(source.Height()) + ", " + std::to_string(live->CardsKnown()) + " cards to find");
    // One per cent is let pass: at 30 frames a second a 29.97 video is silent and a 25 one warns.
    // Devices and videos without a known rate are skipped.
    if (!source.IsDevice() && videoFps > 0 && std::abs(videoFps - o.fps) > 0.01 * o.fps)
        world.GetLog().Warning("Camera: the video has " + std::to_string(videoFps) + " frames a second, the run " +
                               std::to_string(o.fps) + ": its frame i is still the picture of run frame i");
    // The constructor is private, out of make_unique's reach.
    return std::unique_ptr<HeadlessCamera>(new HeadlessCamera(world, std::move(live)));
}

void HeadlessCamera::BeforeFrame() {
    // Once ended, NextFrame is not called again.
    if (ended_ || camera_->NextFrame()) return;
    ended_ = true;
    world_.GetLog().Info("Camera: the camera gives no more frames");
}

}  // namespace ardeno::app
