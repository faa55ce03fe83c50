// The content-set watcher's scan and set events.
#include "tracking/ar_tracking_event_handler.h"

#include "platform/engine/core/require.h"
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
    for (std::size_t i = 0; i < trackers.size(); ++i) {
        const bool active = engine::Require(trackers[i].targetTracker.Get(), "a tracker's targetTracker").ActiveInHierarchy();
        if (active == trackers[i].lastStatus) continue;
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
        trackers[i].lastStatus = active;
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
