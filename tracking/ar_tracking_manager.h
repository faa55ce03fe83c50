// The one place that knows which tracking handler's content set is started.
#pragma once

#include <tuple>

#include "platform/engine/anim/animator.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::tracking {

class ARTrackingEventHandler;

class ARTrackingManager : public engine::Component {
public:
    static inline engine::InstanceSlot<ARTrackingManager> Instance;

    engine::Ref<engine::Animator> focusMark;       // plays "on" and "off"
    engine::Ref<engine::GameObject> backButton;    // for the scene; not read here
    engine::Ref<engine::GameObject> startWarningUI;  // gets "close" once
    bool isWarningUIClosed = false;
    engine::Ref<ARTrackingEventHandler> _lastTargetSet;  // the current handler
    engine::Ref<engine::Transform> _mainCam;  // the main camera, taken at creation

    static constexpr auto SavedFields() {
        using M = ARTrackingManager;
        return std::tuple{engine::Saved("focusMark", &M::focusMark), engine::Saved("backButton", &M::backButton),
                          engine::Saved("startWarningUI", &M::startWarningUI)};
    }
    ARTrackingManager() = default;
    // A copy takes the designer values only: its warning is open, no set is current.
    ARTrackingManager(const ARTrackingManager& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Awake() override;
    void Start() override;
    void OnTrackingFound(ARTrackingEventHandler* currentTarget);
    void OnTrackingLost(ARTrackingEventHandler* lostTarget);
    void SetWarningUIClosed() { isWarningUIClosed = true; }
};

}  // namespace ardeno::tracking
