// Reading a synchronised animator from a scene file.
#include "platform/engine/reflect/field_readers.h"
#include "playback/animation_source_zyd.h"

namespace engine {
ardeno::playback::AnimationSourceZyd FieldReader<ardeno::playback::AnimationSourceZyd>::Read(
    const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"animationSource"}, "an animation source entry");
    ardeno::playback::AnimationSourceZyd entry;
    ReadKey(v, "animationSource", entry.animationSource, ctx);
    return entry;
}
}  // namespace engine
