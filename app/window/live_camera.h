// The live camera in a window: camera frames through the recogniser into the
// tracking session, and the picture for a corner of the window.
#pragma once

#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "platform/ar/vision/camera_frame_source.h"
#include "platform/ar/vision/recognition_feed.h"
#include "platform/engine/media/png_file.h"

namespace engine {
class World;
}

namespace ardeno::window {

// Opens a camera (a device such as /dev/video0, or a video file; see
// ar::CameraFrameSource::Open) and learns the scene's cards from cardFolder
// (<imageName>.png each). The main camera's object is the tracked camera, with the
// camera's field of view. Null, with one line on why in *error, when the camera does
// not open or no card could be learnt. Main thread only; make it after the scene is
// loaded.
class LiveCamera {
public:
    static std::unique_ptr<LiveCamera> Open(engine::World& world, const std::string& spec, const std::string& cardFolder,
                                            std::string* error);

    // Reads one frame (a device blocks until its next one) and recognises it: what
    // changed reaches the session at the start of the next world frame. False once
    // the camera gives no more frames.
    bool NextFrame();
    // The last frame as RGBA, at most maxWidth wide, for the window's corner.
    const engine::RgbaImage& Picture() const { return picture_; }
    int CardsKnown() const { return cards_; }
    const ar::RecognitionFeed& Feed() const { return *feed_; }

private:
    LiveCamera() = default;
    ar::CameraFrameSource source_;
    std::unique_ptr<ar::RecognitionFeed> feed_;
    cv::Mat frame_, small_, rgba_;
    engine::RgbaImage picture_;
    int cards_ = 0;
};

}  // namespace ardeno::window
