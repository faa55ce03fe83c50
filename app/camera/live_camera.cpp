// A camera source and the recognition feed, driven once a frame.
#include "app/camera/live_camera.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/tracking_session.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/render/scene_pass.h"

namespace ardeno::camera {

namespace {
constexpr int kPictureWidth = 320;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

std::unique_ptr<LiveCamera> LiveCamera::Open(engine::World& world, const std::string& spec,
                                             const LiveCameraOptions& options, std::string* error) {
    std::string local;
    if (!error) error = &local;
    std::unique_ptr<LiveCamera> c(new LiveCamera(world));
    engine::GameObject* tracked = nullptr;
    if (!options.trackedCamera.empty()) {
        tracked = world.Find(options.trackedCamera, true);
        if (!tracked) {
            *error = "no tracked camera at path '" + options.trackedCamera + "'";
            return nullptr;
        }
    }
    ar::CameraFrameSource::Options source;
    source.calibrationPath = options.calibrationPath;
    source.verticalFovDegrees = options.verticalFovDegrees;
    std::string why;
    if (!c->source_.Open(spec, source, &why)) {
        *error = "the camera '" + spec + "' does not open: " + why;
        return nullptr;
    }
    c->feed_ = std::make_unique<ar::RecognitionFeed>(world, c->source_.Intrinsics());
    const std::string cards =
        options.cardFolder.empty() ? world.GetSettings().streamingAssetsPath + "/cards" : options.cardFolder;
    c->cards_ = c->feed_->LearnTargets(cards);
    if (c->cards_ == 0) {
        *error = "no card to look for: no picture of the scene's image targets in " + cards;
        return nullptr;
    }
    engine::Camera* drawing = tracked ? tracked->GetComponent<engine::Camera>() : nullptr;
    if (!drawing) drawing = engine::Camera::Main(world);
    if (!tracked && drawing) tracked = drawing->GetGameObject();
    if (tracked) world.GetSystem<ar::TrackingSession>().SetCameraTransform(&tracked->GetTransform());
    c->drawing_ = drawing;
    c->frameFov_ = c->source_.Intrinsics().VerticalFieldOfView();
    c->MatchFieldOfView();
    return c;
}

bool LiveCamera::NextFrame() {
    if (!source_.Read(frame_) || frame_.empty()) return false;
    const auto start = std::chrono::steady_clock::now();
    feed_->ProcessFrame(frame_);
    costMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // A device may change its size; the frames' field of view follows the intrinsics.
    frameFov_ = source_.Intrinsics().VerticalFieldOfView();
    MatchFieldOfView();
    ShowAsBackground();
    const double scale = std::min(1.0, static_cast<double>(kPictureWidth) / frame_.cols);
    cv::resize(frame_, small_, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::cvtColor(small_, rgba_, cv::COLOR_BGR2RGBA);
    picture_.width = rgba_.cols;
    picture_.height = rgba_.rows;
    picture_.pixels.assign(rgba_.data, rgba_.data + rgba_.total() * rgba_.elemSize());
    return true;
}

void LiveCamera::ShowAsBackground() {
    // Only a world that draws needs the picture (a headless run without pictures
    // skips the copy).
    auto* renderer = world_.FindSystem<engine::RenderSystem>();
    if (!renderer) return;
    // The content is drawn through an ideal camera (see MatchFieldOfView), so the
    // picture behind it loses its lens distortion, as the recogniser's frames do.
    const ar::CameraIntrinsics& k = source_.Intrinsics();
    const cv::Mat* shown = &frame_;
    if (k.HasDistortion() && k.IsValid()) {
        if (undistortMap_.empty() || undistortSize_ != frame_.size()) {
            const cv::Mat m(k.Matrix());
            cv::initUndistortRectifyMap(m, k.DistortionMat(), cv::noArray(), m, frame_.size(), CV_16SC2, undistortMap_,
                                        undistortMapFine_);
            undistortSize_ = frame_.size();
        }
        cv::remap(frame_, undistorted_, undistortMap_, undistortMapFine_, cv::INTER_LINEAR);
        shown = &undistorted_;
    }
    cv::cvtColor(*shown, flipped_, cv::COLOR_BGR2RGBA);
    // A texture's row 0 is its bottom; a camera frame's is its top.
    cv::flip(flipped_, flipped_, 0);
    if (!background_ || background_->Width() != flipped_.cols || background_->Height() != flipped_.rows)
        background_ = std::make_shared<engine::Texture2D>(flipped_.cols, flipped_.rows);
    if (!flipped_.isContinuous()) flipped_ = flipped_.clone();
    background_->LoadRawTextureData(flipped_.data, flipped_.total() * flipped_.elemSize());
    background_->Apply();
    renderer->SetBackground(background_);
}

void LiveCamera::MatchFieldOfView() {
    // The frame covers the screen and loses its overflow (see engine::CoverCropOf):
    // the engine camera projects exactly as the camera saw, through the part of the
    // frame on the screen (focal lengths, principal point and crop from the
    // intrinsics), so that the content sits on the card in the picture. Its field of
    // view says the same for those who read it.
    engine::Camera* camera = drawing_.Get();
    const ar::CameraIntrinsics& k = source_.Intrinsics();
    if (!camera || !k.IsValid() || !(frameFov_ > 0 && frameFov_ < 180)) return;
    const engine::Settings& s = world_.GetSettings();
    const engine::CoverCrop crop = engine::CoverCropOf(source_.Width(), source_.Height(), s.screenWidth, s.screenHeight);
    const double shown = static_cast<double>(crop.v1 - crop.v0);
    const double half = std::atan(std::tan(frameFov_ * kPi / 360) * shown);
    camera->fieldOfView = static_cast<float>(half * 360 / kPi);
    camera->SetProjectionMatrix(
        k.ScreenProjection(crop.u0, crop.v0, crop.u1, crop.v1, camera->nearClipPlane, camera->farClipPlane));
}

engine::Camera* LiveCamera::DrawingCamera() const { return drawing_.Get(); }

RecognitionCost LiveCamera::Cost() const {
    RecognitionCost c;
    c.frames = static_cast<long long>(costMs_.size());
    if (costMs_.empty()) return c;
    std::vector<double> sorted = costMs_;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : sorted) sum += v;
    c.meanMs = sum / static_cast<double>(sorted.size());
    // The nearest-rank 95th percentile.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
    c.p95Ms = sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    c.maxMs = sorted.back();
    return c;
}

}  // namespace ardeno::camera
