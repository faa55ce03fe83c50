// Synthetic camera recordings: frames written as an MJPG video (OpenCV's own
// writer, no codec library needed) or as a numbered PNG sequence, in a folder of
// the build, for tests that read them back through CameraFrameSource.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace ar::testing {

// Writes 8-bit BGR frames of one size to path (".avi"). False when it cannot.
bool WriteMjpgVideo(const std::string& path, const std::vector<cv::Mat>& frames, double framesPerSecond = 30);

// Writes frames as folder/0000.png, 0001.png... and returns the pattern
// (folder + "/%04d.png") CameraFrameSource opens; empty when a write failed.
std::string WritePngSequence(const std::string& folder, const std::vector<cv::Mat>& frames);

}  // namespace ar::testing
