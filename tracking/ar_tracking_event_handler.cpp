// The content-set watcher's scan and set events.
#include "tracking/ar_tracking_event_handler.h"

#include <string>

#include "platform/engine/core/log.h"
#include "platform/fsm/state_machine.h"
#include "tracking/ar_tracking_manager.h"

namespace ardeno::tracking {

namespace {
// A member's receiver without a state machine (or without an object) skips it.
void SendTo(const engine::Ref<engine::GameObject>& receiver, const char* eventName) {
    if (engine::GameObject* go = receiver.Get()) fsm::SendEventToObject(go, eventName);
}
}  // namespace

void ARTrackingEventHandler::Update() {
    missingReported_.resize(trackers.size(), false);
    for (std::size_t i = 0; i < trackers.size(); ++i) {
        engine::GameObject* target = trackers[i].targetTracker.Get();
        if (!target) {
            // A destroyed or unset target is reported once; the other members go on.
            if (!missingReported_[i])
                engine::LogError("ARTrackingEventHandler on '" + GetGameObject()->Name() + "': trackers[" +
                                 std::to_string(i) + "].targetTracker is not set (or was destroyed)");
            missingReported_[i] = true;
            continue;
        }
        missingReported_[i] = false;
        const bool active = target->ActiveInHierarchy();
        if (active == trackers[i].lastStatus) continue;
        // Recorded before anything is sent, so a failure further on cannot make the
        // same change be reported again on every frame.
        trackers[i].lastStatus = active;
        ARTrackingManager* manager = ARTrackingManager::Instance.Get();
        if (active) {
            if (trackers[i].sendEventOnTrack) SendTo(trackers[i].eventReciver, "OnTrackingFound");
            if (manager) manager->OnTrackingFound(this);
            if (_lastSet != static_cast<int>(i)) {
                if (_lastSet >= 0 && static_cast<std::size_t>(_lastSet) < trackers.size())
                    SendTo(trackers[static_cast<std::size_t>(_lastSet)].eventReciver, "OnSetExit");
                SendTo(trackers[i].eventReciver, "OnSetEnter");
                _lastSet = static_cast<int>(i);
            }
        } else {
            if (trackers[i].sendEventOnTrack) SendTo(trackers[i].eventReciver, "OnTrackingLost");
            if (manager) manager->OnTrackingLost(this);
        }
    }
}

void ARTrackingEventHandler::StartSet() { fsm::SendEventToObject(GetGameObject(), "LoadSet"); }

void ARTrackingEventHandler::ClearSet() {
    fsm::SendEventToObject(GetGameObject(), "UnloadSet");
    if (_lastSet >= 0) {
        if (static_cast<std::size_t>(_lastSet) < trackers.size())
            SendTo(trackers[static_cast<std::size_t>(_lastSet)].eventReciver, "OnSetExit");
        _lastSet = -1;
    }
}

}  // namespace ardeno::tracking
