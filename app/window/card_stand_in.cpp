// Cards shown and hidden by key, the camera posed in front of them.
#include "app/window/card_stand_in.h"

#include <algorithm>

#include "platform/ar/image_target.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"

namespace ardeno::window {

CardStandIn::CardStandIn(engine::World& world, std::string trackedCamera)
    : world_(world), trackedCamera_(std::move(trackedCamera)) {
    Refresh();
}

void CardStandIn::Refresh() {
    // Objects made after the start (a loaded template with its own card) join the
    // list at its end, so a key keeps its card.
    for (engine::GameObject* go : world_.Objects()) {
        for (const auto& c : go->Components()) {
            auto* t = dynamic_cast<ar::ImageTarget*>(c.get());
            if (!t) continue;
            const bool known = std::any_of(cards_.begin(), cards_.end(),
                                           [&](const Card& k) { return k.object.Get() == go && k.image == t->imageName; });
            if (!known) cards_.push_back({engine::Ref<engine::GameObject>(go), t->imageName, t->widthMeters, false});
        }
    }
}

std::vector<std::string> CardStandIn::Images() const {
    std::vector<std::string> out;
    for (const Card& c : cards_) out.push_back(c.image);
    return out;
}

bool CardStandIn::Shown(int n) const {
    return n >= 1 && n <= static_cast<int>(cards_.size()) && cards_[static_cast<size_t>(n - 1)].shown;
}

bool CardStandIn::Toggle(int n) {
    Refresh();
    if (n < 1 || n > static_cast<int>(cards_.size())) return false;
    Card& card = cards_[static_cast<size_t>(n - 1)];
    if (!card.object.Get()) return false;  // destroyed since
    card.shown = !card.shown;
    if (card.shown) {
        current_ = n - 1;
        yaw_ = 0;
        pitch_ = kPitch;
        ReportPose(card.image, true);
        return true;
    }
    world_.GetSystem<ar::TrackingSession>().SetTracked(card.image, false);
    if (current_ == n - 1) {
        current_ = -1;
        for (int i = static_cast<int>(cards_.size()) - 1; i >= 0; --i)
            if (cards_[static_cast<size_t>(i)].shown) {
                current_ = i;
                break;
            }
        if (current_ >= 0) ReportPose("", false);
    }
    return true;
}

float CardStandIn::Distance() const {
    const float width = current_ >= 0 ? cards_[static_cast<size_t>(current_)].width : 0.15f;
    return distanceInWidths_ * (width > 0 ? width : 0.15f);
}

void CardStandIn::Orbit(float yawDegrees, float pitchDegrees) {
    if (current_ < 0) return;
    yaw_ += yawDegrees;
    pitch_ = std::clamp(pitch_ + pitchDegrees, -80.0f, 80.0f);
    ReportPose("", false);
}

void CardStandIn::Zoom(float factor) {
    if (current_ < 0 || !(factor > 0)) return;
    distanceInWidths_ = std::clamp(distanceInWidths_ * factor, 0.02f, 50.0f);
    ReportPose("", false);
}

void CardStandIn::ReportPose(const std::string& image, bool tracked) {
    auto& session = world_.GetSystem<ar::TrackingSession>();
    engine::GameObject* camera = trackedCamera_.empty() ? nullptr : world_.Find(trackedCamera_, true);
    if (!camera)
        if (engine::Camera* main = engine::Camera::Main(world_)) camera = main->GetGameObject();
    if (camera) session.SetCameraTransform(&camera->GetTransform());
    ar::Observation o;
    o.imageName = image;
    o.tracked = tracked;
    if (current_ >= 0) {
        if (engine::GameObject* card = cards_[static_cast<size_t>(current_)].object.Get()) {
            const engine::Transform& t = card->GetTransform();
            // Pitch first about the card's right axis, then yaw about its up axis.
            const engine::Quaternion turn = engine::math::Euler({pitch_, yaw_, 0});
            const engine::Quaternion rotation = t.Rotation() * turn;
            o.cameraPose = ar::CameraPose{t.Position() + rotation * engine::Vector3(0, 0, -Distance()), rotation};
        }
    }
    session.Report(o);
}

}  // namespace ardeno::window
