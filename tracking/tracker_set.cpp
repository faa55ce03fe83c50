// Reading a content-set member from a scene file.
#include "platform/engine/reflect/field_readers.h"
#include "tracking/tracker_set.h"

namespace engine {
ardeno::tracking::TrackerSet FieldReader<ardeno::tracking::TrackerSet>::Read(const Json& v, const FieldContext& ctx) {
    if (!v.is_object()) throw FieldError("a tracker set is an object");
    ardeno::tracking::TrackerSet s;
    if (v.contains("targetTracker")) s.targetTracker = FieldReader<Ref<GameObject>>::Read(v["targetTracker"], ctx);
    if (v.contains("eventReciver")) s.eventReciver = FieldReader<Ref<GameObject>>::Read(v["eventReciver"], ctx);
    s.sendEventOnTrack = v.value("sendEventOnTrack", false);
    s.lastStatus = v.value("lastStatus", false);
    return s;
}
}  // namespace engine
