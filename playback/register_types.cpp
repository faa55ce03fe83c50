// Type registrations of subsystem 2.
#include "playback/register_types.h"

#include "platform/engine/core/asset_kinds.h"
#include "platform/engine/core/saved_fields.h"
#include "platform/engine/core/type_registry.h"
#include "platform/engine/core/world.h"
#include "playback/loading_bar_zyd.h"
#include "playback/out_range_mode.h"
#include "playback/plugin_zyd.h"
#include "playback/source_type.h"
#include "playback/sync_zyd.h"
#include "playback/timeline/timeline_player.h"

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
    engine::RegisterSavedFields(types.Register<TimelinePlayer>("TimelinePlayer"), TimelinePlayer::SavedFields())
        .Operation("StartTimeline", &TimelinePlayer::StartTimeline);
}

}  // namespace ardeno::playback
