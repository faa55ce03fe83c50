// Switching content sets on found targets; parking the camera on lost ones.
#include "tracking/ar_tracking_manager.h"

#include "platform/engine/services/application.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/state_machine.h"
#include "tracking/ar_tracking_event_handler.h"

namespace ardeno::tracking {

void ARTrackingManager::Awake() {
    Instance.Claim(this);
    if (engine::Camera* cam = engine::Camera::Main(*GetWorld()))
        _mainCam = engine::Ref<engine::Transform>(cam->GetTransform());
}

void ARTrackingManager::Start() {
    // The answer is neither awaited nor tested here.
    GetWorld()->GetSystem<engine::Application>().RequestUserAuthorization(engine::UserAuthorization::WebCam);
}

void ARTrackingManager::OnTrackingFound(ARTrackingEventHandler* currentTarget) {
    if (!isWarningUIClosed) {
        fsm::SendEventToObject(startWarningUI.Get(), "close");
        isWarningUIClosed = true;
    }
    ARTrackingEventHandler* current = _lastTargetSet.Get();  // a destroyed handler counts as none
    if (!current) {
        _lastTargetSet = engine::Ref<ARTrackingEventHandler>(currentTarget);
        if (currentTarget) currentTarget->StartSet();
    } else if (currentTarget != current) {
        current->ClearSet();
        if (currentTarget) currentTarget->StartSet();
        _lastTargetSet = engine::Ref<ARTrackingEventHandler>(currentTarget);
    }
    engine::Require(focusMark.Get(), "focusMark").Play("off");
}

void ARTrackingManager::OnTrackingLost(ARTrackingEventHandler* /*lostTarget*/) {
    engine::Transform& cam = engine::Require(_mainCam.Get(), "the main camera");
    cam.SetPosition({100, 0, 100});
    cam.SetRotation(engine::math::Euler(90, 0, 0));
    engine::Require(focusMark.Get(), "focusMark").Play("on");
}

}  // namespace ardeno::tracking
