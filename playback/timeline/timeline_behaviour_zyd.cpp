// Arming, set-up and pausing of a sequence clip.
#include "playback/timeline/timeline_behaviour_zyd.h"

#include "platform/engine/anim/timeline.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/number_format.h"
#include "platform/engine/reflect/field_readers.h"
#include "playback/plugin_zyd.h"

namespace ardeno::playback {

PluginZyd* TimelineBehaviourZyd::BoundPlayer() const { return Plugin.Get(); }

void TimelineBehaviourZyd::OnBehaviourPlay(const engine::PlayableFrameInfo&) { onstart = true; }

void TimelineBehaviourZyd::ProcessFrame(const engine::PlayableFrameInfo& info, engine::Object* boundObject) {
    Plugin = engine::Ref<PluginZyd>(dynamic_cast<PluginZyd*>(boundObject));
    if (!onstart) return;
    PluginZyd* player = Plugin.Get();
    if (!player) return;  // still armed: tried again on the next frame

    const double duration = info.duration;
    const double rate = player->Framerate();
    const int32_t end = (firstFrame >= 0 && firstFrame < lastFrame) ? lastFrame : player->SequenceNbOfFrames();
    const double divisor = duration * rate;
    if (divisor != 0) {
        player->SetSpeedRatio(static_cast<float>((static_cast<double>(end) - firstFrame) / divisor));
    } else {
        // No speed fills a clip without length, nor frames without a frame rate.
        engine::LogError("TimelineBehaviourZyd: clip '" + (info.clip ? info.clip->displayName : std::string("?")) +
                         "' lasts " + engine::FloatToText(static_cast<float>(duration)) + " s over a sequence of " +
                         engine::FloatToText(static_cast<float>(rate)) + " fps; the speed ratio stays " +
                         engine::FloatToText(player->SpeedRatio()));
    }
    player->GotoFrame(firstFrame);
    player->Play(true);
    onstart = false;
    // A line per clip start, so a run's log shows which part of which sequence a
    // timeline played, and how fast.
    engine::LogInfo("TimelineBehaviourZyd: clip '" + (info.clip ? info.clip->displayName : std::string("?")) +
                    "' plays frames " + std::to_string(firstFrame) + " to " + std::to_string(end) + " of '" +
                    player->GetGameObject()->Name() + "' at speed " + engine::FloatToText(player->SpeedRatio()));
}

void TimelineBehaviourZyd::OnBehaviourPause(const engine::PlayableFrameInfo&) {
    if (PluginZyd* player = Plugin.Get()) player->Play(false);
}

}  // namespace ardeno::playback

namespace engine {
ardeno::playback::TimelineBehaviourZyd FieldReader<ardeno::playback::TimelineBehaviourZyd>::Read(
    const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"firstFrame", "lastFrame"}, "a sequence clip");
    ardeno::playback::TimelineBehaviourZyd clip;
    ReadKey(v, "firstFrame", clip.firstFrame, ctx);
    ReadKey(v, "lastFrame", clip.lastFrame, ctx);
    return clip;
}
}  // namespace engine
