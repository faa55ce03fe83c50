// Camera frames for the recogniser and the AR background: a V4L2 webcam or a video
// file (or a numbered image sequence), read through OpenCV's video input, together
// with the camera's intrinsics for the frames' size.
//
// Use (from the runner's main loop, on the main thread; nothing here starts threads of
// its own, and OpenCV's parallel loops follow cv::setNumThreads):
//   ar::CameraFrameSource camera;
//   std::string error;
//   if (!camera.Open(spec, {}, &error)) { log error; stop; }
//   ar::RecognitionFeed feed(world, camera.Intrinsics());   // after the scene is loaded
//   feed.LearnTargets(cardFolder);                         // <imageName>.png per target
//   arCamera.fieldOfView = camera.Intrinsics().VerticalFieldOfView();
//   cv::Mat frame;
//   while (camera.Read(frame)) { feed.ProcessFrame(frame); world.Step(dt); show frame; }
// The frame shown as the AR background is the one just given to ProcessFrame: the
// session applies its reports at the start of that Step.
#pragma once

#include <optional>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "platform/ar/vision/camera_intrinsics.h"

namespace ar {

class CameraFrameSource {
public:
    struct Options {
        // Asked of a device (it may choose another size); files keep their own.
        int width = 640;
        int height = 480;
        double framesPerSecond = 30;
        // OpenCV FileStorage calibration (see CameraIntrinsics::Load); empty: none,
        // the intrinsics then come from verticalFovDegrees.
        std::string calibrationPath;
        double verticalFovDegrees = CameraIntrinsics::kDefaultVerticalFov;
        // A file starts again from its first frame at its end (a demo that runs on).
        bool loop = false;
    };

    CameraFrameSource() = default;
    CameraFrameSource(const CameraFrameSource&) = delete;
    CameraFrameSource& operator=(const CameraFrameSource&) = delete;

    // Whether spec names a capture device: "/dev/videoN" or a bare number N.
    static bool IsDeviceSpec(const std::string& spec);

    // Opens spec: a device (see IsDeviceSpec) through V4L2, anything else as a file
    // path: an existing video file (e.g. MJPG in .avi, read by FFmpeg or OpenCV's
    // MJPG reader) or an image-sequence pattern such as "frames/%04d.png". A path is
    // only ever a local file, never a pipeline description or a network address.
    // Closes what was open before. False, with the reason in *error, when the source
    // or the calibration file cannot be used.
    bool Open(const std::string& spec, const Options& options, std::string* error = nullptr);
    bool Open(const std::string& spec, std::string* error = nullptr) { return Open(spec, Options{}, error); }
    void Close();
    bool IsOpen() const { return capture_.isOpened(); }
    bool IsDevice() const { return device_; }

    // The next frame, 8-bit BGR. Blocks on a device until its next frame. False at
    // the end of a file (unless looping) or when the device stops delivering; frame
    // is then left empty. The first frame of another size rescales the intrinsics.
    bool Read(cv::Mat& frame);

    int Width() const { return intrinsics_.width; }
    int Height() const { return intrinsics_.height; }
    // The source's own rate (a file's, or what the device reports); else the asked one.
    double FramesPerSecond() const { return fps_; }
    long long FramesRead() const { return framesRead_; }
    // For frames of Width() x Height(): the calibration scaled to them, or the default.
    const CameraIntrinsics& Intrinsics() const { return intrinsics_; }

private:
    void SetIntrinsicsFor(int width, int height);
    void OpenFile(const std::string& path);
    cv::VideoCapture capture_;
    std::string spec_;
    bool device_ = false;
    bool loop_ = false;
    double fps_ = 0;
    long long framesRead_ = 0;
    double fov_ = CameraIntrinsics::kDefaultVerticalFov;
    std::optional<CameraIntrinsics> calibration_;
    CameraIntrinsics intrinsics_;
};

}  // namespace ar
