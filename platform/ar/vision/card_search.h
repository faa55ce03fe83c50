// The search for cards in one frame: ORB keypoints of the frame, matched against every
// learnt card with a ratio test, then per card a RANSAC homography and a pose.
#pragma once

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "platform/ar/vision/camera_intrinsics.h"
#include "platform/ar/vision/card_sighting.h"
#include "platform/ar/vision/recogniser_settings.h"
#include "platform/ar/vision/target_features.h"

namespace ar {

class CardSearch {
public:
    // intrinsics: of an ideal camera (the recogniser undistorts frames beforehand).
    CardSearch(const CameraIntrinsics& intrinsics, const RecogniserSettings& settings);

    // Adds a learnt card; its index is the number of cards before it.
    void AddTarget(const TargetFeatures& target);
    int TargetCount() const { return static_cast<int>(targets_.size()); }
    const TargetFeatures& Target(int index) const { return targets_[static_cast<std::size_t>(index)]; }

    // The cards seen in the grey frame, at most one sighting per card, each with at
    // least minInliers homography inliers and a plausible pose.
    std::vector<CardSighting> Search(const cv::Mat& gray);


private:
    CameraIntrinsics intrinsics_;
    RecogniserSettings settings_;
    cv::Ptr<cv::ORB> orb_;
    std::vector<TargetFeatures> targets_;
    cv::Mat allDescriptors_;             // every card's descriptors, stacked
    // Locality-sensitive hashing over the stacked descriptors: a brute-force match
    // of a frame against several cards costs more than the whole search budget.
    cv::Ptr<cv::FlannBasedMatcher> matcher_;
    bool matcherStale_ = true;
    std::vector<int> rowTarget_;         // the card of each stacked row
    std::vector<int> rowKeypoint_;       // its keypoint within that card
};

}  // namespace ar
