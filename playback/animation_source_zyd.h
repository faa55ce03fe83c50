// One animator kept in step with a sequence's frames.
#pragma once

#include "platform/engine/anim/animator.h"
#include "platform/engine/reflect/type_registry.h"

namespace ardeno::playback {

struct AnimationSourceZyd {
    engine::Ref<engine::Animator> animationSource;
};

}  // namespace ardeno::playback

// Scene files give an entry as {"animationSource": object path}, the key optional.
template <>
struct engine::FieldReader<ardeno::playback::AnimationSourceZyd> {
    static ardeno::playback::AnimationSourceZyd Read(const Json& v, const FieldContext& ctx);
};
