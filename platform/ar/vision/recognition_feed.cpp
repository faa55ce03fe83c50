// Learning the world's image targets and turning recogniser results into session reports.
#include "platform/ar/vision/recognition_feed.h"

#include <set>

#include <opencv2/imgproc.hpp>

#include "platform/ar/image_target.h"
#include "platform/ar/vision/card_pose.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/png_file.h"

namespace ar {

// Keeps a reference to the world, so the world must outlive the feed. No card is known until
// LearnTargets or LearnCard has run.
RecognitionFeed::RecognitionFeed(engine::World& world, const CameraIntrinsics& intrinsics,
                                 const RecogniserSettings& settings)
    : world_(world), recogniser_(intrinsics, settings) {}

bool RecognitionFeed::LearnCard(const std::string& imageName, const cv::Mat& picture, double widthMeters,
                                engine::Transform* anchor) {
    std::string error;
    if (recogniser_.AddTarget(imageName, picture, widthMeters, &error) < 0) {
        engine::LogError("Image target not learnt: " + error);
        return false;
    }
    // Reached only once the recogniser has accepted the card, so anchors_[i] belongs to card i; an
    // entry for a refused card would shift the anchors of all later ones.
    anchors_.emplace_back(anchor);
    return true;
}

int RecognitionFeed::LearnTargets(const std::string& cardFolder) {
    std::vector<ImageTarget*> targets;
    world_.ForEachObject([&](engine::GameObject& go) {
        for (ImageTarget* t : go.GetComponents<ImageTarget>()) targets.push_back(t);
    });
    std::set<std::string> seen;
    for (ImageTarget* t : targets) {
        // The name is marked as seen before its picture is read, so a picture that fails is tried
        // and logged once per call, however many targets share it.
        if (t->imageName.empty() || !seen.insert(t->imageName).second) continue;
        // A repeated call learns only new names, and known cards keep their first anchor.
        if (recogniser_.FindTarget(t->imageName) >= 0) continue;
        const std::string path = cardFolder + "/" + t->imageName + ".png";
        engine::RgbaImage rgba;
        std::string error;
        if (!engine::ReadPng(path, rgba, &error)) {
            engine::LogError("Image target not learnt: card " + t->imageName + ": " + error);
            continue;
        }
        // The recogniser reads BGR(A); the PNG reader gives RGBA rows.
        cv::Mat picture(rgba.height, rgba.width, CV_8UC4, rgba.pixels.data());
        cv::Mat bgra;
        // picture merely wraps the pixels of rgba; the conversion writes to a buffer of bgra's
        // own.
        cv::cvtColor(picture, bgra, cv::COLOR_RGBA2BGRA);
        LearnCard(t->imageName, bgra, t->widthMeters, &t->GetGameObject()->GetTransform());
    }
    return recogniser_.TargetCount();
}

void RecognitionFeed::ProcessFrame(const cv::Mat& frame) {
    const CameraIntrinsics& k = recogniser_.Intrinsics();
    if (!frame.empty() && (frame.cols != k.width || frame.rows != k.height)) {
        // Once, not every frame: a camera that changed its size mid-run.
        if (!sizeWarned_)
            engine::LogError("Camera frame of " + std::to_string(frame.cols) + "x" + std::to_string(frame.rows) +
                             " does not match the camera intrinsics of " + std::to_string(k.width) + "x" +
                             std::to_string(k.height) + "; frames are not recognised");
        sizeWarned_ = true;
    }
    const ImageRecogniser::FrameResult& r = recogniser_.ProcessFrame(frame);
    // Points at the recogniser's own result, which the next frame overwrites.
    last_ = &r;
    TrackingSession& s = world_.GetSystem<TrackingSession>();
    for (const auto& e : r.events) s.SetTracked(recogniser_.TargetName(e.target), e.found);

    const CardSighting* best = nullptr;
    for (const CardSighting& c : r.sightings) {
        // Sightings also include candidates not yet confirmed, which must not move the camera.
        if (!recogniser_.IsTracked(c.target)) continue;
        // On equal counts the earlier card stays: with 40, 55 and 55 inliers the second wins.
        if (!best || c.inliers > best->inliers) best = &c;
    }
    if (!best) return;
    CameraPose pose = EngineCameraPose(best->rvec, best->tvec);
    if (engine::Transform* anchor = anchors_[static_cast<std::size_t>(best->target)].Get()) {
        const engine::Quaternion q = anchor->Rotation();
        // Card space to world space, ignoring the anchor's scale. With the anchor at (2, 0, 0)
        // turned 90 degrees about +y, a camera at (0, 0.3, 0.1) over the card lands at (2.1, 0.3,
        // 0).
        pose.position = anchor->Position() + q * pose.position;
        pose.rotation = glm::normalize(q * pose.rotation);
    }
    s.SetCameraPose(pose);
}

}  // namespace ar
