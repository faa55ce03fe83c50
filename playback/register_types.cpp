// Type registrations of subsystem 2.
#include "playback/register_types.h"

#include "platform/engine/core/type_registry.h"
#include "platform/engine/core/world.h"
#include "playback/plugin_zyd.h"

namespace ardeno::playback {

void RegisterTypes(engine::World& world) {
    engine::TypeRegistry& types = world.Types();
    types.Register<PluginZyd>("PluginZyd")
        .Field("_sequenceName", &PluginZyd::_sequenceName)
        .Field("_sourceType", &PluginZyd::_sourceType)
        .Field("_mainDataPath", &PluginZyd::_mainDataPath)
        .Field("_dataInStreamingAssets", &PluginZyd::_dataInStreamingAssets)
        .Field("_meshBufferMaxSize", &PluginZyd::_meshBufferMaxSize)
        .Field("_chunkBufferMaxSize", &PluginZyd::_chunkBufferMaxSize)
        .Field("_HTTPDownloadSize", &PluginZyd::_HTTPDownloadSize)
        .Field("_HTTPKeepInCache", &PluginZyd::_HTTPKeepInCache)
        .Field("_autoPlay", &PluginZyd::_autoPlay)
        .Field("_outRangeMode", &PluginZyd::_outRangeMode)
        .Field("_loop", &PluginZyd::_loop)
        .Field("_activeRangeMin", &PluginZyd::_activeRangeMin)
        .Field("_activeRangeMax", &PluginZyd::_activeRangeMax)
        .Field("_debugInfo", &PluginZyd::_debugInfo)
        .Field("_lastModelId", &PluginZyd::_lastModelId)
        .Field("_isInitialized", &PluginZyd::_isInitialized)
        .Field("_isPlaying", &PluginZyd::_isPlaying)
        .Field("_previewFrame", &PluginZyd::_previewFrame)
        .Field("_nbFrames", &PluginZyd::_nbFrames)
        .Field("_speedRatio", &PluginZyd::_speedRatio)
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
}

}  // namespace ardeno::playback
