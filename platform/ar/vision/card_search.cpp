// Matching a frame's ORB features against every card at once, then one RANSAC
// homography per card that gathered enough matches.
#include "platform/ar/vision/card_search.h"

#include <opencv2/calib3d.hpp>

#include "platform/ar/vision/card_pose.h"

namespace ar {

CardSearch::CardSearch(const CameraIntrinsics& intrinsics, const RecogniserSettings& settings)
    : intrinsics_(intrinsics), settings_(settings) {
    orb_ = cv::ORB::create(settings.frameFeatures, 1.2f, 8, 15, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
}

void CardSearch::AddTarget(const TargetFeatures& target) {
    const int index = static_cast<int>(targets_.size());
    targets_.push_back(target);
    allDescriptors_.push_back(target.descriptors);
    matcherStale_ = true;
    for (int i = 0; i < target.descriptors.rows; ++i) {
        rowTarget_.push_back(index);
        rowKeypoint_.push_back(i);
    }
}

std::vector<CardSighting> CardSearch::Search(const cv::Mat& gray) {
    std::vector<CardSighting> out;
    if (targets_.empty() || gray.empty()) return out;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    orb_->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
    if (descriptors.rows < settings_.minInliers) return out;

    if (matcherStale_) {
        matcher_ = cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::LshIndexParams>(8, 16, 0),
                                                      cv::makePtr<cv::flann::SearchParams>(32));
        matcher_->add(allDescriptors_);
        matcher_->train();
        matcherStale_ = false;
    }
    std::vector<std::vector<cv::DMatch>> knn;
    matcher_->knnMatch(descriptors, knn, 3);

    // Matches that pass the ratio test, grouped by the card they point at.
    std::vector<std::vector<std::pair<int, int>>> perTarget(targets_.size());  // (frame kp, card kp)
    // A card is learnt from several views, so the runner-up is often the same point
    // of the same card seen from another view: the ratio test compares with the best
    // match that is another point, and without one asks for a close match.
    constexpr float kSamePointPixels = 6;
    constexpr float kLoneMatchDistance = 40;
    for (const auto& m : knn) {
        if (m.empty()) continue;
        const auto row = static_cast<std::size_t>(m[0].trainIdx);
        const int target = rowTarget_[row];
        const cv::Point2f at = targets_[static_cast<std::size_t>(target)].keypoints[static_cast<std::size_t>(rowKeypoint_[row])].pt;
        float second = -1;
        for (std::size_t j = 1; j < m.size() && second < 0; ++j) {
            const auto r = static_cast<std::size_t>(m[j].trainIdx);
            if (rowTarget_[r] == target) {
                const cv::Point2f p = targets_[static_cast<std::size_t>(target)].keypoints[static_cast<std::size_t>(rowKeypoint_[r])].pt;
                if (std::abs(p.x - at.x) <= kSamePointPixels && std::abs(p.y - at.y) <= kSamePointPixels) continue;
            }
            second = m[j].distance;
        }
        const bool distinct = second >= 0 ? m[0].distance < settings_.ratio * second : m[0].distance < kLoneMatchDistance;
        if (!distinct) continue;
        perTarget[static_cast<std::size_t>(target)].emplace_back(m[0].queryIdx, rowKeypoint_[row]);
    }

    for (std::size_t t = 0; t < targets_.size(); ++t) {
        const auto& matches = perTarget[t];
        if (static_cast<int>(matches.size()) < settings_.minInliers) continue;
        std::vector<cv::Point2f> picture, frame;
        picture.reserve(matches.size());
        frame.reserve(matches.size());
        for (const auto& [q, k] : matches) {
            picture.push_back(targets_[t].keypoints[static_cast<std::size_t>(k)].pt);
            frame.push_back(keypoints[static_cast<std::size_t>(q)].pt);
        }
        std::vector<unsigned char> mask;
        // OpenCV's USAC: many times faster than plain RANSAC when a card gathered many
        // false matches, and no worse when it is really there.
        cv::Mat h = cv::findHomography(picture, frame, cv::USAC_DEFAULT, settings_.ransacThreshold, mask, 2000, 0.995);
        if (h.empty()) continue;
        CardSighting s;
        s.target = static_cast<int>(t);
        for (std::size_t i = 0; i < mask.size(); ++i) {
            if (!mask[i]) continue;
            s.picturePoints.push_back(picture[i]);
            s.framePoints.push_back(frame[i]);
        }
        s.inliers = static_cast<int>(s.picturePoints.size());
        if (s.inliers < settings_.minInliers) continue;
        s.homography = cv::Matx33d(h);
        if (!PoseFromHomography(s, targets_[t], intrinsics_)) continue;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace ar
