// Geometry of a seen card: whether a homography can be a real view of it, the card's
// pose from its four corners (solvePnP), and that pose as the engine camera's pose.
#pragma once

#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "platform/ar/tracking_session.h"
#include "platform/ar/vision/camera_intrinsics.h"
#include "platform/ar/vision/card_sighting.h"
#include "platform/ar/vision/target_features.h"

namespace ar {

// The picture's corners mapped through h: top-left, top-right, bottom-right, bottom-left.
std::array<cv::Point2f, 4> ProjectCorners(const cv::Matx33d& h, cv::Size pictureSize);

// Whether the corners can be a card seen from its front: a convex, unmirrored
// quadrilateral of at least minArea square pixels with no corner angle below 15
// degrees, not absurdly larger than the frame.
bool PlausibleCorners(const std::array<cv::Point2f, 4>& corners, cv::Size frameSize, double minArea);

// Fills the sighting's corners and pose from its homography (k: an ideal camera) (solvePnP on the four
// corners, refined on the sighting's inlier points); false when the view is
// implausible or no pose puts the card in front of the camera facing it.
bool PoseFromHomography(CardSighting& s, const TargetFeatures& target, const CameraIntrinsics& k);

// The engine camera's pose (position and rotation) in the card's target object's
// space, from the card's pose in the camera. The target space is the engine's: the
// card lies centred in its x-z plane, face up (+y), the top edge of its picture
// towards +z; the engine camera looks along its +z with +y up.
CameraPose EngineCameraPose(const cv::Vec3d& rvec, const cv::Vec3d& tvec);

// The card's pose in the OpenCV camera for an engine camera pose in target space
// (the inverse of EngineCameraPose; synthetic views are made with it).
void CardPoseInCamera(const CameraPose& pose, cv::Vec3d& rvec, cv::Vec3d& tvec);

// Mean distance between corresponding corners.
double CornerDistance(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b);
double Diagonal(const std::array<cv::Point2f, 4>& corners);

}  // namespace ar
