// Type registrations of subsystem 2.
#include "playback/register_types.h"

#include "platform/engine/anim/timeline_file.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/scene/asset_kinds.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/core/world.h"
#include "playback/loading_bar_zyd.h"
#include "playback/out_range_mode.h"
#include "playback/plugin_zyd.h"
#include "playback/source_type.h"
#include "playback/sync_zyd.h"
#include "playback/timeline/playable_zyd.h"
#include "playback/timeline/timeline_player.h"
#include "playback/timeline/track_zyd.h"

namespace ardeno::playback {

void RegisterTypes(engine::World& world) {
    engine::TypeRegistry& types = world.Types();
    types.Enum<SOURCE_TYPE>({"Local", "Network"});
    types.Enum<OUT_RANGE_MODE>({"Loop", "Reverse", "Stop", "Hide"});
    // A scene declares its sequences so a check finds a missing file; the player opens
    // them itself by file name, so the asset is only checked, never made.
    world.GetSystem<engine::AssetKinds>().Add(
        {"sequence", {".zyd"}, {}, [](const engine::AssetRequest&) { return std::shared_ptr<engine::Object>(); }});
    engine::RegisterSavedFields(types.Register<PluginZyd>("PluginZyd"), PluginZyd::SavedFields())
        .Operation("Initialize", &PluginZyd::Initialize)
        .Operation("Uninitialize", &PluginZyd::Uninitialize)
        .Operation("Close", &PluginZyd::Close)
        .Operation("Play", &PluginZyd::Play)
        .Operation("Stop", &PluginZyd::Stop)
        .Operation("GotoFrame", &PluginZyd::GotoFrame)
        .Operation("Preview", &PluginZyd::Preview)
        .Operation("ConvertPreviewTexture", &PluginZyd::ConvertPreviewTexture)
        .Operation("SetSpeedRatio", &PluginZyd::SetSpeedRatio)
        .Operation("SetLoop", &PluginZyd::SetLoop)
        .Operation("SetFirstActiveFrame", &PluginZyd::SetFirstActiveFrame)
        .Operation("SetLastActiveFrame", &PluginZyd::SetLastActiveFrame);
    engine::RegisterSavedFields(types.Register<SyncZyd>("SyncZyd"), SyncZyd::SavedFields());
    engine::RegisterSavedFields(types.Register<LoadingBarZyd>("LoadingBarZyd"), LoadingBarZyd::SavedFields())
        .Operation("onClick", &LoadingBarZyd::onClick);
    // Timeline files name the sequence track and its clips; a clip's "sequenceZyd" is
    // its template's frame range ({"firstFrame": 120, "lastFrame": 210}).
    auto& timelines = world.GetSystem<engine::TimelineTypes>();
    timelines.AddTrack({"TrackZyd", [] { return std::make_shared<TrackZyd>(); }, {"PlayableZyd"}});
    timelines.AddClip({"PlayableZyd", {"sequenceZyd"}, [](const engine::Json& clip, const engine::FieldContext& ctx) {
                           auto asset = std::make_shared<PlayableZyd>();
                           try {
                               engine::ReadKey(clip, "sequenceZyd", asset->sequenceZyd, ctx);
                           } catch (const engine::FieldError& e) {
                               throw engine::FieldError(std::string("sequenceZyd: ") + e.what());
                           }
                           return std::static_pointer_cast<engine::PlayableAsset>(asset);
                       }});
    engine::RegisterSavedFields(types.Register<TimelinePlayer>("TimelinePlayer"), TimelinePlayer::SavedFields())
        .Operation("StartTimeline", &TimelinePlayer::StartTimeline);
}

}  // namespace ardeno::playback
