// What the recogniser knows of one printed card: its ORB features, learnt once from
// its picture, and its physical size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "platform/ar/vision/recogniser_settings.h"

namespace ar {

struct TargetFeatures {
    std::string name;
    double widthMeters = 0;
    double heightMeters = 0;
    cv::Size pictureSize;  // the picture at the reference size the features are in
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;  // one ORB row per keypoint
    // The picture in grey at the reference size, and corners in it that optical flow
    // follows well: a found card is registered against its picture through them.
    cv::Mat picture;
    std::vector<cv::Point2f> flowPoints;
};

// Learns a card from its picture (8-bit grey, BGR or BGRA, any size) and printed
// width in metres. nullopt, with the reason in *error, for an empty picture, a width
// that is not positive, or a picture too plain to give minInliers features.
std::optional<TargetFeatures> LearnTarget(const std::string& name, const cv::Mat& picture, double widthMeters,
                                          const RecogniserSettings& settings, std::string* error = nullptr);

// The picture as 8-bit grey (shared with the frames' conversion).
cv::Mat ToGray(const cv::Mat& image);

}  // namespace ar
