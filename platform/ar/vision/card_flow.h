// Frame-to-frame tracking of a found card: pyramidal Lucas-Kanade optical flow of its
// inlier points with a forward-backward check, then a RANSAC homography from the
// card picture to where the points went. Far cheaper than a search.
#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/vision/camera_intrinsics.h"
#include "platform/ar/vision/card_sighting.h"
#include "platform/ar/vision/recogniser_settings.h"
#include "platform/ar/vision/target_features.h"

namespace ar {

class CardSearch;

class CardFlow {
public:
    // Image pyramid of one grey frame, in the form the flow reads.
    static void BuildPyramid(const cv::Mat& gray, std::vector<cv::Mat>& pyramid);

    // Keeps at most maxTrackedPoints of the sighting's inliers, spread over the card
    // (the flow's cost grows with the points, its accuracy hardly beyond a hundred).
    static void Thin(CardSighting& s, int maxPoints);

    // Registers a sighting against the card's picture: the picture warped by the
    // sighting's homography into the frame, its flow points aligned there by
    // Lucas-Kanade, and the homography and pose fitted again on them. Gives the flow
    // well-spread points with exact picture positions, and a search sighting
    // sub-pixel accuracy, aligning again (up to three times) while the points still
    // move. False (sighting unchanged) when too few points align.
    static bool Register(CardSighting& s, const TargetFeatures& target, const cv::Mat& gray,
                         const RecogniserSettings& settings, const CameraIntrinsics& k);

    // Normalised cross-correlation in [-1, 1] between the card's picture warped by the
    // sighting's homography and the frame over the card: whether what the geometry
    // says is there really looks like the card (lighting gain and offset cancel).
    static double Correlation(const CardSighting& s, const TargetFeatures& target, const cv::Mat& gray);

    // The card in the current frame, from its sighting in the previous one; nullopt
    // when too few points survive or the view stops being plausible. search supplies
    // the learnt card.
    static std::optional<CardSighting> Track(const CardSighting& previous, const std::vector<cv::Mat>& previousPyramid,
                                             const std::vector<cv::Mat>& currentPyramid, const CardSearch& search,
                                             const RecogniserSettings& settings, const CameraIntrinsics& k);

private:
    // One alignment; moved: the points' mean correction in pixels.
    static bool RegisterOnce(CardSighting& s, const TargetFeatures& target, const cv::Mat& gray,
                             const RecogniserSettings& settings, const CameraIntrinsics& k, double& moved);
};

}  // namespace ar
