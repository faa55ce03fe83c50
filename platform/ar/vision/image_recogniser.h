// The image-target recogniser: learns printed cards once, then per camera frame finds
// them (ORB search) or follows the found ones (optical flow), with hysteresis: a card
// is found after foundAfter frames whose sightings agree, and lost after lostAfter
// frames without a sighting. Knows nothing of the engine (RecognitionFeed reports
// to the tracking session); single-threaded, call from one thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/vision/camera_intrinsics.h"
#include "platform/ar/vision/card_search.h"
#include "platform/ar/vision/card_sighting.h"
#include "platform/ar/vision/recogniser_settings.h"

namespace ar {

class ImageRecogniser {
public:
    struct Event {
        int target = -1;
        bool found = false;  // false: lost
    };
    struct FrameResult {
        std::vector<Event> events;           // in the order they happened
        std::vector<CardSighting> sightings;  // every card seen in this frame, tracked or not
        bool searched = false;               // whether the frame ran a full search
    };

    // intrinsics are for the frames that will be given (the frame size must match).
    explicit ImageRecogniser(const CameraIntrinsics& intrinsics, const RecogniserSettings& settings = {});

    // Learns a card (see LearnTarget). Its index, or -1 with the reason in *error.
    // Names are unique: a second card of the same name is refused.
    int AddTarget(const std::string& name, const cv::Mat& picture, double widthMeters, std::string* error = nullptr);
    int TargetCount() const { return search_.TargetCount(); }
    const std::string& TargetName(int index) const { return search_.Target(index).name; }
    int FindTarget(const std::string& name) const;

    // Recognises one frame (8-bit grey, BGR or BGRA, of the intrinsics' size; another
    // size is refused with an empty result). The result is valid until the next call.
    const FrameResult& ProcessFrame(const cv::Mat& frame);

    // Forgets every sighting (cards stay learnt): the next frame starts a new search,
    // as after the camera source was reopened. Raises no lost events.
    void Reset();

    bool IsTracked(int target) const;
    // The newest sighting of a tracked card (it may be from an earlier frame while the
    // card is missing, before it counts as lost); nullopt when not tracked.
    std::optional<CardSighting> LastSighting(int target) const;
    const CameraIntrinsics& Intrinsics() const { return intrinsics_; }
    long long FramesProcessed() const { return frames_; }

private:
    struct CardState {
        bool tracked = false;
        int agreeing = 0;  // consecutive agreeing sightings while not tracked
        int misses = 0;    // consecutive frames without a sighting while tracked
        bool seenThisFrame = false;
        CardSighting last;  // the newest sighting (candidate or tracked)
        int seededPoints = 0;  // flow points when last registered
    };
    bool Agree(const CardSighting& a, const CardSighting& b) const;
    void Seed(CardState& c, const CardSighting& s, const cv::Mat& gray);

    CameraIntrinsics intrinsics_;
    CameraIntrinsics ideal_;  // intrinsics_ without distortion (frames are undistorted)
    cv::Mat undistortMap_, undistortMapFine_;  // empty without distortion
    RecogniserSettings settings_;
    CardSearch search_;
    std::vector<CardState> cards_;
    FrameResult result_;
    cv::Mat previousGray_;
    std::vector<cv::Mat> previousPyramid_, currentPyramid_;
    int framesSinceSearch_ = 0;
    long long frames_ = 0;
};

}  // namespace ar
