// Opening devices and files through OpenCV's video input.
#include "platform/ar/vision/camera_frame_source.h"

#include <cctype>
#include <filesystem>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/engine/core/library_log.h"

namespace ar {

namespace {

bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

bool CameraFrameSource::IsDeviceSpec(const std::string& spec) {
    static const std::string kPrefix = "/dev/video";
    if (AllDigits(spec)) return true;
    return spec.rfind(kPrefix, 0) == 0 && AllDigits(spec.substr(kPrefix.size()));
}

bool CameraFrameSource::Open(const std::string& spec, const Options& options, std::string* error) {
    Close();
    if (spec.empty()) {
        SetError(error, "no camera device or file given");
        return false;
    }
    calibration_.reset();
    if (!options.calibrationPath.empty()) {
        std::string why;
        calibration_ = CameraIntrinsics::Load(options.calibrationPath, &why);
        if (!calibration_) {
            SetError(error, why);
            return false;
        }
    }
    fov_ = options.verticalFovDegrees;
    if (!(fov_ > 0 && fov_ < 180)) {
        SetError(error, "vertical field of view must lie between 0 and 180 degrees");
        return false;
    }
    loop_ = options.loop;
    device_ = IsDeviceSpec(spec);
    std::error_code ec;
    if (!device_ && spec.find('%') == std::string::npos && !std::filesystem::is_regular_file(spec, ec)) {
        SetError(error, "no video file " + spec);
        device_ = false;
        return false;
    }
    // OpenCV (of the version packaged here) passes its messages to no callback, so its
    // own warning for a device that is not there would reach the terminal beside our
    // line saying the same: it keeps to errors unless the libraries' detail is asked for.
    cv::utils::logging::setLogLevel(engine::LibraryDetail() ? cv::utils::logging::LOG_LEVEL_INFO
                                                            : cv::utils::logging::LOG_LEVEL_ERROR);
    try {
        if (device_) {
            const std::string digits = AllDigits(spec) ? spec : spec.substr(std::string("/dev/video").size());
            capture_.open(std::stoi(digits), cv::CAP_V4L2);
            if (capture_.isOpened()) {
                capture_.set(cv::CAP_PROP_FRAME_WIDTH, options.width);
                capture_.set(cv::CAP_PROP_FRAME_HEIGHT, options.height);
                capture_.set(cv::CAP_PROP_FPS, options.framesPerSecond);
            }
        } else {
            OpenFile(spec);
        }
        spec_ = spec;
    } catch (const cv::Exception& e) {
        capture_.release();
        SetError(error, "cannot open " + spec + ": " + e.what());
        return false;
    }
    if (!capture_.isOpened()) {
        const std::string node = AllDigits(spec) ? "/dev/video" + spec : spec;
        if (device_ && !std::filesystem::exists(node, ec)) SetError(error, "no camera device " + node + " on this machine");
        else SetError(error, std::string("cannot open ") + (device_ ? "camera device " : "video file ") + spec);
        return false;
    }
    const double fps = capture_.get(cv::CAP_PROP_FPS);
    fps_ = fps > 0 && fps < 1000 ? fps : options.framesPerSecond;
    int w = static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_WIDTH));
    int h = static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_HEIGHT));
    if (w <= 0 || h <= 0) {
        w = options.width;
        h = options.height;
    }
    SetIntrinsicsFor(w, h);
    return true;
}

void CameraFrameSource::OpenFile(const std::string& path) {
    // Named backends only: FFmpeg for videos, OpenCV's own MJPG reader when FFmpeg
    // cannot, the image reader for numbered sequences. Never GStreamer, which would
    // read a path as a pipeline or a network address (the path is a user's input).
    if (path.find('%') != std::string::npos) {
        capture_.open(path, cv::CAP_IMAGES);
        return;
    }
    for (int backend : {cv::CAP_FFMPEG, cv::CAP_OPENCV_MJPEG}) {
        if (capture_.open(path, backend)) return;
    }
}

void CameraFrameSource::Close() {
    capture_.release();
    framesRead_ = 0;
    device_ = false;
}

void CameraFrameSource::SetIntrinsicsFor(int width, int height) {
    intrinsics_ = calibration_ ? calibration_->ScaledTo(width, height)
                               : CameraIntrinsics::FromFieldOfView(width, height, fov_);
}

bool CameraFrameSource::Read(cv::Mat& frame) {
    frame.release();
    if (!capture_.isOpened()) return false;
    try {
        bool ok = capture_.read(frame);
        if (!ok && loop_ && !device_ && framesRead_ > 0) {
            // Reopened rather than rewound: not every video backend seeks back.
            capture_.release();
            OpenFile(spec_);
            ok = capture_.isOpened() && capture_.read(frame);
        }
        if (!ok || frame.empty()) {
            frame.release();
            return false;
        }
    } catch (const cv::Exception&) {
        frame.release();
        return false;
    }
    if (frame.depth() != CV_8U) frame.convertTo(frame, CV_8U);
    if (frame.channels() == 1) cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
    else if (frame.channels() == 4) cv::cvtColor(frame, frame, cv::COLOR_BGRA2BGR);
    if (frame.cols != intrinsics_.width || frame.rows != intrinsics_.height) SetIntrinsicsFor(frame.cols, frame.rows);
    ++framesRead_;
    return true;
}

}  // namespace ar
