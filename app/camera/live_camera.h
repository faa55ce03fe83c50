// A camera in place of scripted tracking, for the window and the headless runner
// alike: camera frames through the recogniser into the tracking session, the frame
// as the renderer's background (the AR view of the world behind the content), and
// the engine camera's field of view matched to the picture on the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/vision/camera_frame_source.h"
#include "platform/ar/vision/recognition_feed.h"
#include "platform/engine/core/object.h"
#include "platform/engine/media/png_file.h"

namespace engine {
class Camera;
class Texture2D;
class World;
}  // namespace engine

namespace ardeno::camera {

struct LiveCameraOptions {
    // <imageName>.png per image target; empty: the "cards" folder of the streaming assets.
    std::string cardFolder;
    // An OpenCV calibration file (see ar::CameraIntrinsics::Load); empty: none, the
    // intrinsics then come from the vertical field of view.
    std::string calibrationPath;
    double verticalFovDegrees = ar::CameraIntrinsics::kDefaultVerticalFov;
    // The object the tracked pose moves (a path); empty: the main camera's object.
    std::string trackedCamera;
};

// The recogniser's cost per frame over a run, in milliseconds.
struct RecognitionCost {
    long long frames = 0;
    double meanMs = 0;
    double p95Ms = 0;
    double maxMs = 0;
};

class LiveCamera {
public:
    // Opens a camera (a device such as /dev/video0, or a video file; see
    // ar::CameraFrameSource::Open) and learns the scene's cards. The tracked camera
    // object's Camera (else the main camera) draws over the frames. Null, with one
    // line on why in *error, when the camera or its calibration does not open, the
    // tracked camera is not there, or no card could be learnt. Main thread only;
    // make it after the scene is loaded.
    static std::unique_ptr<LiveCamera> Open(engine::World& world, const std::string& spec,
                                            const LiveCameraOptions& options, std::string* error);

    // Reads one frame (a device blocks until its next one) and recognises it: what
    // changed reaches the session at the start of the next world frame, together
    // with this frame as the background, when the world draws. False once the camera
    // gives no more frames (the background then keeps the last one). The world must
    // outlive the calls; the camera itself may outlive the world (a window host
    // holding it does), as long as it is not called then.
    bool NextFrame();
    // The last frame as RGBA, at most 320 pixels wide, for the window's corner.
    const engine::RgbaImage& Picture() const { return picture_; }
    int CardsKnown() const { return cards_; }
    const ar::CameraFrameSource& Source() const { return source_; }
    const ar::RecognitionFeed& Feed() const { return *feed_; }
    RecognitionCost Cost() const;
    // The camera whose view is drawn over the frames (null once it is gone).
    engine::Camera* DrawingCamera() const;

private:
    explicit LiveCamera(engine::World& world) : world_(world) {}
    void ShowAsBackground();
    void MatchFieldOfView();

    engine::World& world_;
    ar::CameraFrameSource source_;
    std::unique_ptr<ar::RecognitionFeed> feed_;
    engine::Ref<engine::Camera> drawing_;  // the camera whose view lies over the frames
    double frameFov_ = 0;                  // the frames' vertical field of view, degrees
    cv::Mat frame_, small_, rgba_, flipped_, undistorted_;
    cv::Mat undistortMap_, undistortMapFine_;  // for frames of undistortSize_ with lens distortion
    cv::Size undistortSize_;
    engine::RgbaImage picture_;
    std::shared_ptr<engine::Texture2D> background_;
    std::vector<double> costMs_;
    int cards_ = 0;
};

}  // namespace ardeno::camera
