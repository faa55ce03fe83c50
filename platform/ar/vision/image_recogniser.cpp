// Per frame: flow for the tracked cards, a search when something needs one, then the
// found / lost bookkeeping.
#include "platform/ar/vision/image_recogniser.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/vision/card_flow.h"
#include "platform/ar/vision/card_pose.h"

namespace ar {

namespace {

// The same camera without its lens distortion: what every frame becomes once it is
// undistorted, so that search, flow, registration and pose all see an ideal camera.
CameraIntrinsics Ideal(CameraIntrinsics k) {
    k.distortion.clear();
    return k;
}

}  // namespace

ImageRecogniser::ImageRecogniser(const CameraIntrinsics& intrinsics, const RecogniserSettings& settings)
    : intrinsics_(intrinsics), ideal_(Ideal(intrinsics)), settings_(settings), search_(ideal_, settings) {
    if (intrinsics_.HasDistortion() && intrinsics_.IsValid()) {
        const cv::Mat k(intrinsics_.Matrix());
        cv::initUndistortRectifyMap(k, intrinsics_.DistortionMat(), cv::noArray(), k,
                                    cv::Size(intrinsics_.width, intrinsics_.height), CV_16SC2, undistortMap_,
                                    undistortMapFine_);
    }
}

int ImageRecogniser::AddTarget(const std::string& name, const cv::Mat& picture, double widthMeters,
                               std::string* error) {
    if (FindTarget(name) >= 0) {
        if (error) *error = "card " + name + " is already known";
        return -1;
    }
    std::optional<TargetFeatures> t = LearnTarget(name, picture, widthMeters, settings_, error);
    if (!t) return -1;
    search_.AddTarget(*t);
    cards_.emplace_back();
    return search_.TargetCount() - 1;
}

int ImageRecogniser::FindTarget(const std::string& name) const {
    for (int i = 0; i < search_.TargetCount(); ++i)
        if (search_.Target(i).name == name) return i;
    return -1;
}

void ImageRecogniser::Reset() {
    for (auto& c : cards_) c = CardState{};
    previousGray_.release();
    previousPyramid_.clear();
    framesSinceSearch_ = 0;
}

bool ImageRecogniser::IsTracked(int target) const {
    return target >= 0 && target < static_cast<int>(cards_.size()) && cards_[static_cast<std::size_t>(target)].tracked;
}

std::optional<CardSighting> ImageRecogniser::LastSighting(int target) const {
    if (!IsTracked(target)) return std::nullopt;
    return cards_[static_cast<std::size_t>(target)].last;
}

bool ImageRecogniser::Agree(const CardSighting& a, const CardSighting& b) const {
    if (a.target != b.target) return false;
    const double tolerance = settings_.agreement * std::max(Diagonal(a.corners), Diagonal(b.corners));
    return CornerDistance(a.corners, b.corners) <= tolerance;
}

void ImageRecogniser::Seed(CardState& c, const CardSighting& s, const cv::Mat& gray) {
    c.last = s;
    if (!CardFlow::Register(c.last, search_.Target(s.target), gray, settings_, ideal_))
        CardFlow::Thin(c.last, settings_.maxTrackedPoints);
    c.seededPoints = static_cast<int>(c.last.framePoints.size());
    c.seenThisFrame = true;
}

const ImageRecogniser::FrameResult& ImageRecogniser::ProcessFrame(const cv::Mat& frame) {
    result_ = FrameResult{};
    if (frame.empty() || frame.cols != intrinsics_.width || frame.rows != intrinsics_.height) return result_;
    ++frames_;
    cv::Mat gray = ToGray(frame);
    if (!undistortMap_.empty()) {
        cv::Mat ideal;
        cv::remap(gray, ideal, undistortMap_, undistortMapFine_, cv::INTER_LINEAR);
        gray = ideal;
    }
    currentPyramid_.clear();
    for (auto& c : cards_) c.seenThisFrame = false;

    // Cards held by flow first: cheap, and if all hold there is no search this frame.
    bool anyTracked = false, flowFailed = false, anyCandidate = false;
    for (auto& c : cards_) {
        if (!c.tracked) {
            anyCandidate = anyCandidate || c.agreeing > 0;
            continue;
        }
        anyTracked = true;
        if (c.misses > 0 || c.last.framePoints.empty()) {
            flowFailed = true;  // lost its points: only a search brings it back
            continue;
        }
        if (currentPyramid_.empty()) CardFlow::BuildPyramid(gray, currentPyramid_);
        if (previousPyramid_.empty() && !previousGray_.empty()) CardFlow::BuildPyramid(previousGray_, previousPyramid_);
        std::optional<CardSighting> next =
            CardFlow::Track(c.last, previousPyramid_, currentPyramid_, search_, settings_, ideal_);
        if (next) {
            c.last = std::move(*next);
            c.seenThisFrame = true;
            // Points fall away under occlusion and at the frame's border; with half of
            // them gone, register the card afresh where flow says it is.
            if (static_cast<int>(c.last.framePoints.size()) * 2 < c.seededPoints) Seed(c, c.last, gray);
        } else {
            flowFailed = true;
        }
    }

    ++framesSinceSearch_;
    const bool periodic = settings_.searchInterval > 0 && framesSinceSearch_ >= settings_.searchInterval;
    if (!anyTracked || flowFailed || anyCandidate || periodic) {
        result_.searched = true;
        framesSinceSearch_ = 0;
        for (CardSighting& s : search_.Search(gray)) {
            CardState& c = cards_[static_cast<std::size_t>(s.target)];
            if (c.tracked) {
                // A search sighting brings back a card whose flow failed. One that
                // agrees with the flow's replaces it only when it matches the frame
                // better: it resets the flow's drift, but a search's homography is
                // often a few pixels off where the flow's is not, and the flow would
                // carry that offset until the next search.
                if (!c.seenThisFrame) {
                    Seed(c, s, gray);
                } else if (Agree(c.last, s)) {
                    CardState fresh = c;
                    Seed(fresh, s, gray);
                    const TargetFeatures& target = search_.Target(s.target);
                    if (CardFlow::Correlation(fresh.last, target, gray) > CardFlow::Correlation(c.last, target, gray))
                        c = std::move(fresh);
                }
                continue;
            }
            // A card not yet found must also look like itself where the search puts
            // it: the guard against clutter that happens to match geometrically.
            const TargetFeatures& target = search_.Target(s.target);
            CardSighting r = s;
            if (!CardFlow::Register(r, target, gray, settings_, ideal_)) CardFlow::Thin(r, settings_.maxTrackedPoints);
            if (CardFlow::Correlation(r, target, gray) < settings_.minCorrelation) continue;
            c.agreeing = c.agreeing > 0 && Agree(c.last, r) ? c.agreeing + 1 : 1;
            c.last = std::move(r);
            c.seededPoints = static_cast<int>(c.last.framePoints.size());
            c.seenThisFrame = true;
        }
    }

    // A candidate the search missed this frame may still be confirmed where flow
    // carries it, if the picture registers there and looks like the frame: the
    // second look is then one of appearance rather than of descriptors, which a
    // card tilted far or blurred passes more often than a fresh search.
    for (auto& c : cards_) {
        if (c.tracked || c.agreeing == 0 || c.seenThisFrame || previousGray_.empty()) continue;
        if (currentPyramid_.empty()) CardFlow::BuildPyramid(gray, currentPyramid_);
        if (previousPyramid_.empty()) CardFlow::BuildPyramid(previousGray_, previousPyramid_);
        std::optional<CardSighting> next =
            CardFlow::Track(c.last, previousPyramid_, currentPyramid_, search_, settings_, ideal_);
        const TargetFeatures& target = search_.Target(c.last.target);
        if (next && CardFlow::Register(*next, target, gray, settings_, ideal_) && Agree(c.last, *next) &&
            CardFlow::Correlation(*next, target, gray) >= settings_.minCorrelation) {
            ++c.agreeing;
            c.last = std::move(*next);
            c.seededPoints = static_cast<int>(c.last.framePoints.size());
            c.seenThisFrame = true;
        }
    }

    for (std::size_t i = 0; i < cards_.size(); ++i) {
        CardState& c = cards_[i];
        const int index = static_cast<int>(i);
        if (c.tracked) {
            c.misses = c.seenThisFrame ? 0 : c.misses + 1;
            if (c.misses >= settings_.lostAfter) {
                c = CardState{};
                result_.events.push_back({index, false});
            }
        } else {
            if (!c.seenThisFrame && result_.searched) c.agreeing = 0;
            if (c.agreeing >= settings_.foundAfter) {
                c.tracked = true;
                c.agreeing = 0;
                c.misses = 0;
                result_.events.push_back({index, true});
            }
        }
        if (c.seenThisFrame) result_.sightings.push_back(c.last);
    }

    previousGray_ = gray.clone();
    previousPyramid_ = std::move(currentPyramid_);
    currentPyramid_.clear();
    return result_;
}

}  // namespace ar
