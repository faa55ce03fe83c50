// Watches the targets of one content set: reports each member's changes to its
// receiver and to the tracking manager, and raises the set events when the entered
// member changes. The manager starts and clears the set through StartSet/ClearSet.
#pragma once

#include <tuple>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "tracking/tracker_set.h"

namespace ardeno::tracking {

class ARTrackingEventHandler : public engine::Component {
public:
    std::vector<TrackerSet> trackers;  // scanned in index order
    // The entered member (the one found last), by its index in trackers; -1: none.
    int _lastSet = -1;
    engine::Ref<engine::GameObject> resourceManager;  // for the scene; not read here

    static constexpr auto SavedFields() {
        return std::tuple{engine::Saved("trackers", &ARTrackingEventHandler::trackers),
                          engine::Saved("resourceManager", &ARTrackingEventHandler::resourceManager)};
    }
    ARTrackingEventHandler() = default;
    // A copy takes the designer values only: it has entered no member yet.
    ARTrackingEventHandler(const ARTrackingEventHandler& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Update() override;
    // "LoadSet" to the state machine on this object, if there is one.
    void StartSet();
    // "UnloadSet" to this object's state machine, then "OnSetExit" to the entered
    // member's receiver, which is then no longer entered.
    void ClearSet();

private:
    // Members whose target is missing and already reported (one error per loss of
    // the reference, not one per frame).
    std::vector<bool> missingReported_;
};

}  // namespace ardeno::tracking
