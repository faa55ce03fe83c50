// The sequence player: opens one volumetric sequence through the codec, owns the
// pinned staging buffers the codec decodes into and the meshes and textures that
// show the models, and plays, pauses, seeks and ends.
//
// Buffers: one set of five staging arrays, sized for the sequence's largest model
// and never reallocated while initialised (their addresses go to the codec on each
// poll), and _nbGeometryBuffers meshes / _nbTextureBuffers textures used in turn,
// so the ones receiving a model are never the ones on screen.
//
// Per frame: the display step (Update) shows a model the poll fetched; the poll
// routine runs after the frame's per-frame hooks, so a model fetched in one frame
// is shown in the next; the statistics panel draws in the GUI pass.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/media/mesh.h"
#include "platform/engine/media/texture_2d.h"
#include "playback/data_source_zyd.h"
#include "playback/event_quorra.h"
#include "playback/i_plugin_zyd_interface.h"
#include "playback/source_type.h"

namespace engine {
class MeshFilter;
class Renderer;
class MeshCollider;
}  // namespace engine

namespace ardeno::playback {

// Keeps a staging buffer at a fixed address for the codec to write into.
struct PinHandle {
    void* address = nullptr;
    bool IsAllocated() const { return address != nullptr; }
};

class PluginZyd : public engine::Component, public IPluginZydInterface {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static constexpr int32_t MAX_SHORT = 65535;

    PluginZyd();
    // A copy takes the saved settings only; it opens its own sequence.
    PluginZyd(const PluginZyd& other);

    // ---- events ----
    EventQuorra OnNewModel;
    EventQuorra OnModelNotFound;
    EventQuorra OnLastFrame;

    // ---- saved settings ----
    std::string _sequenceName;
    SOURCE_TYPE _sourceType = SOURCE_TYPE::Local;
    std::string _mainDataPath;
    bool _dataInStreamingAssets = false;
    int32_t _meshBufferMaxSize = 10;
    int32_t _chunkBufferMaxSize = 180;
    int32_t _HTTPDownloadSize = 10000000;
    bool _HTTPKeepInCache = false;
    bool _autoPlay = true;
    OUT_RANGE_MODE _outRangeMode = OUT_RANGE_MODE::Loop;
    bool _loop = true;
    float _activeRangeMin = 0;
    float _activeRangeMax = -1;
    bool _debugInfo = false;

    // ---- statistics ----
    float _decodingFPS = 0;
    int32_t _lastDecodingId = 0;
    TimePoint _lastDecodingTime{};
    float _updatingFPS = 0;
    int32_t _lastUpdatingId = 0;
    TimePoint _lastUpdatingTime{};
    int32_t _totalFramesPlayed = 0;
    TimePoint _playDate{};
    int32_t prevFrame = -1;

    // ---- the open sequence and its buffers ----
    std::unique_ptr<DataSourceZyd> _dataSource;
    int32_t _lastModelId = -1;
    std::vector<std::shared_ptr<engine::Mesh>> _meshes;
    std::vector<std::shared_ptr<engine::Texture2D>> _textures;
    engine::Ref<engine::MeshFilter> _meshComponent;
    engine::Ref<engine::Renderer> _rendererComponent;
    std::vector<engine::Vector3> _newVertices;
    std::vector<engine::Vector2> _newUVs;
    std::vector<int32_t> _newTriangles;
    std::vector<std::uint8_t> _newTextureData;
    std::vector<engine::Vector3> _newNormals;
    PinHandle _newVerticesHandle, _newUVsHandle, _newTrianglesHandle, _newTextureDataHandle, _newNormalsHandle;
    int32_t _nbGeometryBuffers = 2;
    int32_t _currentGeometryBuffer = 0;
    int32_t _nbTextureBuffers = 2;
    int32_t _currentTextureBuffer = 0;
    bool _newMeshAvailable = false;
    bool _isSequenceTriggerON = false;
    float _triggerRate = 0.3f;
    engine::Ref<engine::MeshCollider> _meshCollider;
    bool _isInitialized = false;
    bool _isPlaying = false;
    int32_t _previewFrame = 0;
    TimePoint last_preview_time;
    int32_t _nbFrames = 0;
    float _speedRatio = 1;
    int32_t _nbVertices = 0;
    int32_t _nbTriangles = 0;

    // What a scene sets and a copy takes along: the settings and the saved
    // playback state, in the order a scene file's values are applied.
    static constexpr auto SavedFields() {
        using P = PluginZyd;
        return std::tuple{
            engine::Saved("_sequenceName", &P::_sequenceName),
            engine::Saved("_sourceType", &P::_sourceType),
            engine::Saved("_mainDataPath", &P::_mainDataPath),
            engine::Saved("_dataInStreamingAssets", &P::_dataInStreamingAssets),
            engine::Saved("_meshBufferMaxSize", &P::_meshBufferMaxSize),
            engine::Saved("_chunkBufferMaxSize", &P::_chunkBufferMaxSize),
            engine::Saved("_HTTPDownloadSize", &P::_HTTPDownloadSize),
            engine::Saved("_HTTPKeepInCache", &P::_HTTPKeepInCache),
            engine::Saved("_autoPlay", &P::_autoPlay),
            engine::Saved("_outRangeMode", &P::_outRangeMode),
            engine::Saved("_loop", &P::_loop),
            engine::Saved("_activeRangeMin", &P::_activeRangeMin),
            engine::Saved("_activeRangeMax", &P::_activeRangeMax),
            engine::Saved("_debugInfo", &P::_debugInfo),
            engine::Saved("_lastModelId", &P::_lastModelId),
            engine::Saved("_isInitialized", &P::_isInitialized),
            engine::Saved("_isPlaying", &P::_isPlaying),
            engine::Saved("_previewFrame", &P::_previewFrame),
            engine::Saved("_nbFrames", &P::_nbFrames),
            engine::Saved("_speedRatio", &P::_speedRatio),
        };
    }

    // ---- properties ----
    int32_t CurrentFrame() const { return _lastModelId < 0 ? 0 : _lastModelId; }
    void SetCurrentFrame(int32_t frame) { GotoFrame(frame); }
    float Framerate() const { return _dataSource ? _dataSource->FrameRate : 0.0f; }
    int32_t SequenceNbOfFrames() const;
    int32_t ActiveNbOfFrames() const;
    int32_t FirstActiveFrame() const { return static_cast<int32_t>(_activeRangeMin); }
    void SetFirstActiveFrame(int32_t f) { _activeRangeMin = static_cast<float>(f); }
    int32_t LastActiveFrame() const;
    void SetLastActiveFrame(int32_t f) { _activeRangeMax = static_cast<float>(f); }
    // No format (nullopt) without an open sequence.
    std::optional<engine::TextureFormat> TextureEncoding() const;
    int32_t TextureSize() const;
    int32_t NbVertices() const { return _nbVertices; }
    int32_t NbTriangles() const { return _nbTriangles; }
    bool AutoPlay() const { return _autoPlay; }
    void SetAutoPlay(bool v) { _autoPlay = v; }
    bool IsPlaying() const { return _isPlaying; }
    // Whether the codec's clock runs on the world's game time (World::ClocksFollowGameTime)
    // rather than the wall clock: then each poll hands the codec this frame's time and gets
    // exactly the model due at it, however long decoding takes.
    bool FollowsGameTime() const;
    void SetIsPlaying(bool v) { _isPlaying = v; }
    bool IsInitialized() const { return _isInitialized; }
    const std::string& SequenceName() const { return _sequenceName; }
    void SetSequenceName(std::string v) { _sequenceName = std::move(v); }
    const std::string& SequenceDataPath() const { return _mainDataPath; }
    void SetSequenceDataPath(std::string v) { _mainDataPath = std::move(v); }
    SOURCE_TYPE SourceType() const { return _sourceType; }
    void SetSourceType(SOURCE_TYPE v) { _sourceType = v; }
    bool Loop() const { return _loop; }
    void SetLoop(bool v) { _loop = v; }
    int32_t PreviewFrame() const { return _previewFrame; }
    void SetPreviewFrame(int32_t v) { _previewFrame = v; }
    float SpeedRatio() const { return _speedRatio; }
    // Also hands the ratio to the codec at once when a sequence is open, so a clip
    // on a timeline really fills its duration.
    void SetSpeedRatio(float v);
    int32_t MeshBufferSize() const;
    int32_t ChunkBufferSize() const;
    int32_t MeshBufferMaxSize() const { return _meshBufferMaxSize; }
    void SetMeshBufferMaxSize(int32_t v) { _meshBufferMaxSize = v; }
    int32_t ChunkBufferMaxSize() const { return _chunkBufferMaxSize; }
    void SetChunkBufferMaxSize(int32_t v) { _chunkBufferMaxSize = v; }
    int32_t HTTPDownloadSize() const { return _HTTPDownloadSize; }
    void SetHTTPDownloadSize(int32_t v) { _HTTPDownloadSize = v; }
    bool HTTPKeepInCache() const { return _HTTPKeepInCache; }
    void SetHTTPKeepInCache(bool v) { _HTTPKeepInCache = v; }

    // ---- operations ----
    void Initialize(bool resetRange) override;
    void Uninitialize();
    void Close() override;
    void Play(bool on) override;
    void Stop();
    void GotoFrame(int frame) override;
    void Preview();
    void ConvertPreviewTexture();

    // ---- hooks ----
    void Awake() override;
    void Start() override;
    // A player shown again while playing (its card found again) polls again: the
    // deactivation stopped its poll routine for good.
    void OnEnable() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    void UpdateMesh();
    // On game time, tells the codec this frame's time (see FollowsGameTime); else nothing.
    void DriveClock();
    engine::Routine SequenceTrigger();
    void DisplayStep();
    void AllocateGeometryBuffers(int32_t maxVertices, int32_t maxTriangles);
    void ShowTexture(const std::shared_ptr<engine::Texture2D>& texture);
    // count × per entries of a model, cut to what the staging buffer holds (logged).
    std::size_t ModelCount(int32_t count, std::size_t per, std::size_t capacity, const char* what) const;
    void DrawStatistics();
    TimePoint Now() const;
    // The clock of the statistics (rates, the delay behind the play date): game time when
    // the codec follows it (the panel then shows the same in every run), else Now().
    TimePoint StatsNow() const;

    engine::RoutineHandle trigger_;
};

}  // namespace ardeno::playback
