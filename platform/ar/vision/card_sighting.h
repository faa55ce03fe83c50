// One frame's measurement of one card: where its picture lies in the frame and the
// card's pose in the camera.
#pragma once

#include <array>
#include <vector>

#include <opencv2/core.hpp>

namespace ar {

struct CardSighting {
    int target = -1;  // index of the card in the recogniser
    // Card-picture pixels (at the learnt reference size) to frame pixels. Frames of a
    // camera with lens distortion are undistorted first, so all frame positions here
    // are of the ideal camera.
    cv::Matx33d homography = cv::Matx33d::eye();
    // The card's corners in frame pixels: top-left, top-right, bottom-right,
    // bottom-left of the picture.
    std::array<cv::Point2f, 4> corners{};
    // The card in the camera, OpenCV axes (x right, y down, z forward), metres; the
    // card's own axes: x along its width, y down its picture, z into the card.
    cv::Vec3d rvec{0, 0, 0};
    cv::Vec3d tvec{0, 0, 0};
    int inliers = 0;
    bool fromFlow = false;  // held by optical flow rather than found by a search
    // The inliers: positions in the card picture and in the frame.
    std::vector<cv::Point2f> picturePoints;
    std::vector<cv::Point2f> framePoints;
};

}  // namespace ar
