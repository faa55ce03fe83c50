// The single-target watcher's edge test and its reactions.
#include "tracking/image_tracker_behavior.h"

#include "platform/engine/media/camera.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/state_machine.h"
#include "tracking/camera_smooth_follow.h"

namespace ardeno::tracking {

void ImageTrackerBehavior::Start() {
    lastStatus = engine::Require(targetTracker.Get(), "targetTracker").ActiveInHierarchy();
}

void ImageTrackerBehavior::Update() {
    const bool active = engine::Require(targetTracker.Get(), "targetTracker").ActiveInHierarchy();
    if (active == lastStatus) return;
    if (active) OnTrackingFound();
    else OnTrackingLost();
    lastStatus = active;
}

void ImageTrackerBehavior::OnTrackingFound() {
    engine::LogInfo(engine::Require(targetTracker.Get(), "targetTracker").Name() + "  Found!");
    fsm::SendEventToObject(GetGameObject(), "OnTrackingFound");
    if (CameraSmoothFollow* smoother = CameraSmoothFollow::Instance.Get()) smoother->InstantFollow();
}

void ImageTrackerBehavior::OnTrackingLost() {
    engine::LogInfo(engine::Require(targetTracker.Get(), "targetTracker").Name() + " Lost!");
    fsm::SendEventToObject(GetGameObject(), "OnTrackingLost");
    engine::Transform& cam = *engine::Require(engine::Camera::Main(*GetWorld()), "the main camera").GetTransform();
    cam.SetPosition({1000, 0, 0});
    cam.SetRotation(engine::math::Euler(90, 0, 0));
    if (CameraSmoothFollow* smoother = CameraSmoothFollow::Instance.Get()) smoother->InstantFollow();
}

}  // namespace ardeno::tracking
