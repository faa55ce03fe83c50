// A camera source and the recognition feed, driven once a window frame.
#include "app/window/live_camera.h"

#include <opencv2/imgproc.hpp>

#include "platform/ar/tracking_session.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"

namespace ardeno::window {

namespace {
constexpr int kPictureWidth = 320;
}

std::unique_ptr<LiveCamera> LiveCamera::Open(engine::World& world, const std::string& spec, const std::string& cardFolder,
                                             std::string* error) {
    std::string local;
    if (!error) error = &local;
    std::unique_ptr<LiveCamera> c(new LiveCamera());
    std::string why;
    if (!c->source_.Open(spec, &why)) {
        *error = "the camera '" + spec + "' does not open: " + why;
        return nullptr;
    }
    c->feed_ = std::make_unique<ar::RecognitionFeed>(world, c->source_.Intrinsics());
    c->cards_ = c->feed_->LearnTargets(cardFolder);
    if (c->cards_ == 0) {
        *error = "no card to look for: no picture of the scene's image targets in " + cardFolder;
        return nullptr;
    }
    if (engine::Camera* main = engine::Camera::Main(world)) {
        main->fieldOfView = static_cast<float>(c->source_.Intrinsics().VerticalFieldOfView());
        world.GetSystem<ar::TrackingSession>().SetCameraTransform(&main->GetGameObject()->GetTransform());
    }
    return c;
}

bool LiveCamera::NextFrame() {
    if (!source_.Read(frame_) || frame_.empty()) return false;
    feed_->ProcessFrame(frame_);
    const double scale = std::min(1.0, static_cast<double>(kPictureWidth) / frame_.cols);
    cv::resize(frame_, small_, cv::Size(), scale, scale, cv::INTER_AREA);
    cv::cvtColor(small_, rgba_, cv::COLOR_BGR2RGBA);
    picture_.width = rgba_.cols;
    picture_.height = rgba_.rows;
    picture_.pixels.assign(rgba_.data, rgba_.data + rgba_.total() * rgba_.elemSize());
    return true;
}

}  // namespace ardeno::window
