// Writing synthetic recordings with OpenCV's video writer and the engine's PNG writer.
#include "platform/ar/vision/testing/synthetic_video.h"

#include <cstdio>
#include <filesystem>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/engine/media/png_file.h"

namespace ar::testing {

bool WriteMjpgVideo(const std::string& path, const std::vector<cv::Mat>& frames, double framesPerSecond) {
    if (frames.empty()) return false;
    cv::VideoWriter writer;
    if (!writer.open(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), framesPerSecond,
                     frames[0].size(), true))
        return false;
    writer.set(cv::VIDEOWRITER_PROP_QUALITY, 95);
    for (const cv::Mat& f : frames) writer.write(f);
    writer.release();
    return std::filesystem::exists(path);
}

std::string WritePngSequence(const std::string& folder, const std::vector<cv::Mat>& frames) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        cv::Mat rgba;
        cv::cvtColor(frames[i], rgba, cv::COLOR_BGR2RGBA);
        engine::RgbaImage image;
        image.width = rgba.cols;
        image.height = rgba.rows;
        image.pixels.assign(rgba.datastart, rgba.dataend);
        char name[32];
        std::snprintf(name, sizeof name, "/%04zu.png", i);
        if (!engine::WritePng(folder + name, image)) return {};
    }
    return folder + "/%04d.png";
}

}  // namespace ar::testing
