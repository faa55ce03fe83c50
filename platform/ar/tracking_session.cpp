// Applying tracking reports to image targets and the tracked camera.
#include "platform/ar/tracking_session.h"

#include "platform/ar/image_target.h"
#include "platform/engine/core/world.h"

namespace ar {

TrackingSession::TrackingSession(engine::World& world) : world_(world) {}

void TrackingSession::Report(const Observation& o) { pending_.push_back(o); }

void TrackingSession::Schedule(long long frame, const Observation& o) { scheduled_.emplace(frame, o); }

void TrackingSession::SetCameraTransform(engine::Transform* t) { camera_ = engine::Ref<engine::Transform>(t); }

bool TrackingSession::IsTracked(const std::string& imageName) const {
    auto it = tracked_.find(imageName);
    return it != tracked_.end() && it->second;
}

void TrackingSession::Apply(const Observation& o) {
    if (!o.imageName.empty()) tracked_[o.imageName] = o.tracked;
    if (o.cameraPose) {
        cameraPose_ = o.cameraPose;
        poseIsNew_ = true;
    }
}

void TrackingSession::OnFrameBegin(engine::World& world) {
    const long long frame = world.GetTime().frameCount;
    for (auto it = scheduled_.begin(); it != scheduled_.end() && it->first <= frame;) {
        Apply(it->second);
        it = scheduled_.erase(it);
    }
    for (const Observation& o : pending_) Apply(o);
    pending_.clear();

    // Only a new observation moves the camera: between observations the app may
    // move it itself (a lost card's camera is parked until a card is seen again).
    if (cameraPose_ && poseIsNew_) {
        if (engine::Transform* cam = camera_.Get()) {
            cam->SetPosition(cameraPose_->position);
            cam->SetRotation(cameraPose_->rotation);
        }
    }
    poseIsNew_ = false;
    // Targets may sit on inactive objects, so look at every object, not only
    // active ones. A target object is active exactly while its image is tracked.
    world_.ForEachObject([this](engine::GameObject& go) {
        auto* target = go.GetComponent<ImageTarget>();
        if (!target) return;
        const bool tracked = IsTracked(target->imageName);
        target->tracked_ = tracked;
        if (go.ActiveSelf() != tracked) go.SetActive(tracked);
    });
}

}  // namespace ar
