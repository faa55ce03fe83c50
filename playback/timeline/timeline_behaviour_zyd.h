// A sequence clip's run-time behaviour on a timeline: when the timeline enters the
// clip it sets the bound player's speed so that the clip's frame range fills the
// clip's duration, seeks to the range's first frame and plays; when the timeline
// leaves the clip or pauses, it pauses the player.
#pragma once

#include <cstdint>

#include "platform/engine/anim/playable.h"
#include "platform/engine/reflect/type_registry.h"

namespace ardeno::playback {

class PluginZyd;

// States: waiting; armed when the clip starts playing (every start, so a pause
// and resume inside the clip restarts the sequence at firstFrame); running after
// the set-up on the first processed frame that has a bound player. Moving the
// timeline's time inside a running clip does not move the sequence: it plays on
// at its own speed.
class TimelineBehaviourZyd : public engine::PlayableBehaviour {
public:
    int32_t firstFrame = 0;
    int32_t lastFrame = -1;  // -1: the range is not set yet (the track fills it in)

    void OnBehaviourPlay(const engine::PlayableFrameInfo& info) override;
    void ProcessFrame(const engine::PlayableFrameInfo& info, engine::Object* boundObject) override;
    void OnBehaviourPause(const engine::PlayableFrameInfo& info) override;

    bool Armed() const { return onstart; }
    PluginZyd* BoundPlayer() const;

private:
    bool onstart = false;
    engine::Ref<PluginZyd> Plugin;  // the bound player as seen on the last processed frame
};

}  // namespace ardeno::playback

// Timeline files give a clip's frame range as {"firstFrame": int, "lastFrame": int},
// each key optional.
template <>
struct engine::FieldReader<ardeno::playback::TimelineBehaviourZyd> {
    static ardeno::playback::TimelineBehaviourZyd Read(const Json& v, const FieldContext& ctx);
};
