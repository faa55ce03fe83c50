// One member of a tracking handler's content set: a target and its receiver.
#pragma once

#include "platform/engine/core/game_object.h"
#include "platform/engine/reflect/type_registry.h"

namespace ardeno::tracking {

struct TrackerSet {
    engine::Ref<engine::GameObject> targetTracker;
    // Carries the state machine that gets this member's events.
    engine::Ref<engine::GameObject> eventReciver;
    bool sendEventOnTrack = false;
    // Whether the target was active at the last look; saved, never read from the target.
    bool lastStatus = false;
};

}  // namespace ardeno::tracking

// Scene files give a member as {"targetTracker": path, "eventReciver": path,
// "sendEventOnTrack": bool, "lastStatus": bool}, each key optional.
template <>
struct engine::FieldReader<ardeno::tracking::TrackerSet> {
    static ardeno::tracking::TrackerSet Read(const Json& v, const FieldContext& ctx);
};
