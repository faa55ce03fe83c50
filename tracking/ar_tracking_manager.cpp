// Switching content sets on found targets; parking the camera on lost ones.
#include "tracking/ar_tracking_manager.h"

#include "platform/engine/services/application.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/state_machine.h"
#include "tracking/ar_tracking_event_handler.h"

namespace ardeno::tracking {

namespace {
// A reference the scene must supply: its absence is one error line per report, and
// the rest of the report still runs (the reporting handler has recorded its change).
void Missing(const ARTrackingManager& m, const char* what) {
    engine::LogError("ARTrackingManager on '" + m.GetGameObject()->Name() + "': " + what +
                     " is not set (or was destroyed)");
}
}  // namespace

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
    if (engine::Animator* mark = focusMark.Get()) mark->Play("off");
    else Missing(*this, "focusMark");
}

void ARTrackingManager::OnTrackingLost(ARTrackingEventHandler* /*lostTarget*/) {
    if (engine::Transform* cam = _mainCam.Get()) {
        cam->SetPosition({100, 0, 100});
        cam->SetRotation(engine::math::Euler(90, 0, 0));
    } else {
        Missing(*this, "the main camera");
    }
    if (engine::Animator* mark = focusMark.Get()) mark->Play("on");
    else Missing(*this, "focusMark");
}

}  // namespace ardeno::tracking
