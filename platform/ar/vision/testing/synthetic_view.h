// Synthetic camera views: card pictures warped with known poses onto a background,
// then the camera's faults (blur, noise, lighting, a thumb over the card), and the
// random poses the benchmark and the tests draw them at.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/vision/camera_intrinsics.h"

namespace ar::testing {

// One card in a view: its picture, printed width and pose in the OpenCV camera
// (the card's axes as in CardSighting).
struct PlacedCard {
    cv::Mat picture;
    double widthMeters = 0.15;
    cv::Vec3d rvec{0, 0, 0};
    cv::Vec3d tvec{0, 0, 0.5};
};

struct ViewConditions {
    double blurSigma = 0;      // Gaussian blur of the whole frame, pixels
    double noiseSigma = 0;     // Gaussian sensor noise, grey levels
    double gain = 1;           // lighting: out = in * gain + offset, plus a ramp
    double offset = 0;
    double ramp = 0;           // grey levels added across the frame, left to right
    double occlusion = 0;      // fraction of the first card covered by a "thumb"
    std::uint32_t seed = 1;
};

// The frame (8-bit BGR, the intrinsics' size) showing the cards over background.
cv::Mat RenderView(const cv::Mat& background, const std::vector<PlacedCard>& cards, const CameraIntrinsics& k,
                   const ViewConditions& conditions);

// Card-picture pixels to frame pixels for a placed card.
cv::Matx33d CardHomography(const PlacedCard& card, const CameraIntrinsics& k);
// The fraction of the frame the card covers (its projected area over the frame's).
double Coverage(const PlacedCard& card, const CameraIntrinsics& k);
// Whether all four corners lie in the frame, margin pixels inside its border.
bool InsideFrame(const PlacedCard& card, const CameraIntrinsics& k, double margin);

// A random pose with the card wholly in view: its normal tilted up to maxTiltDegrees
// from the optical axis about a random in-plane axis, any turn about the normal, and
// covering between minCoverage and maxCoverage of the frame. tiltOut: the tilt drawn.
void RandomPose(cv::RNG& rng, PlacedCard& card, const CameraIntrinsics& k, double maxTiltDegrees, double minCoverage,
                double maxCoverage, double* tiltOut = nullptr);

// Random but plausible camera faults: mild blur, noise, lighting and at most
// maxOcclusion of the card covered.
ViewConditions RandomConditions(cv::RNG& rng, double maxOcclusion);

// Rotation error in degrees and position error of the camera relative to the
// card as a fraction of its distance, between an estimated and a true card pose.
double RotationErrorDegrees(const cv::Vec3d& rvecEstimate, const cv::Vec3d& rvecTruth);
double RelativePositionError(const cv::Vec3d& rvecEstimate, const cv::Vec3d& tvecEstimate, const cv::Vec3d& rvecTruth,
                             const cv::Vec3d& tvecTruth);

}  // namespace ar::testing
