// Camera frames through the recogniser into a world's tracking session: the door
// between the vision code and the engine. It reports to the session exactly what a
// visit script reports: a card's image tracked when the recogniser finds it and
// untracked when it loses it (so the session keeps each target object active exactly
// while tracked), and the tracked camera's pose in world space, taken from the
// tracked card with the most inliers in the frame. Reports take effect at the start
// of the world's next frame, as every session report does.
//
// Main thread only. ProcessFrame costs one recogniser frame (see bench/ar).
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/tracking_session.h"
#include "platform/ar/vision/image_recogniser.h"
#include "platform/engine/core/object.h"

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace ar {

class RecognitionFeed {
public:
    // intrinsics: of the frames that ProcessFrame will get (CameraFrameSource::Intrinsics()).
    RecognitionFeed(engine::World& world, const CameraIntrinsics& intrinsics, const RecogniserSettings& settings = {});

    // Learns the card of every image target in the world, active or not: the picture
    // cardFolder + "/" + imageName + ".png" at the target's widthMeters. A target whose
    // picture is missing or unusable is logged at error level and left out; targets
    // sharing an image name are learnt once (the first one's transform anchors the
    // camera pose). Returns how many cards are known afterwards.
    int LearnTargets(const std::string& cardFolder);
    // Learns one card directly (tests, or cards from elsewhere); anchor: the image
    // target's transform the camera pose is relative to (null: world origin).
    bool LearnCard(const std::string& imageName, const cv::Mat& picture, double widthMeters,
                   engine::Transform* anchor = nullptr);

    // Recognises one camera frame and reports what changed to the tracking session.
    // A frame of another size than the intrinsics' is not recognised (logged once).
    void ProcessFrame(const cv::Mat& frame);

    const ImageRecogniser& Recogniser() const { return recogniser_; }
    const ImageRecogniser::FrameResult& LastResult() const { return *last_; }

private:
    engine::World& world_;
    ImageRecogniser recogniser_;
    std::vector<engine::Ref<engine::Transform>> anchors_;  // per recogniser card
    ImageRecogniser::FrameResult empty_;
    const ImageRecogniser::FrameResult* last_ = &empty_;
    bool sizeWarned_ = false;
};

}  // namespace ar
