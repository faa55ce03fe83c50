// The sequence player: life cycle, buffers, playback and the display step.
#include "playback/plugin_zyd.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/physics/mesh_collider.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"
#include "playback/codec_bridge/bridge_zyd.h"
#include "playback/sequence_players.h"
#include "platform/fsm/state_machine.h"

namespace ardeno::playback {

namespace {
double MillisecondsBetween(PluginZyd::TimePoint from, PluginZyd::TimePoint to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}
}  // namespace

namespace {
// The local time by the clock of the world the player is made in (tests set it).
std::chrono::system_clock::time_point CreationTime() {
    const engine::World* w = engine::World::Current();
    return w ? w->Now() : std::chrono::system_clock::now();
}
}  // namespace

PluginZyd::PluginZyd() : last_preview_time(CreationTime()) {}

PluginZyd::PluginZyd(const PluginZyd& other)
    : Component(other), last_preview_time(CreationTime()) {
    engine::CopySavedFields(*this, other, SavedFields());
}

PluginZyd::TimePoint PluginZyd::Now() const {
    const engine::World* w = GetWorld();
    return w ? w->Now() : std::chrono::system_clock::now();
}

PluginZyd::TimePoint PluginZyd::StatsNow() const {
    if (!FollowsGameTime()) return Now();
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::duration<double>(static_cast<double>(GetWorld()->GetTime().time))));
}

// ------------------------------------------------------------------ properties

int32_t PluginZyd::SequenceNbOfFrames() const {
    return _dataSource ? BridgeZyd::GetSequenceNbFrames(_dataSource->QuorraUUID) : _nbFrames;
}

int32_t PluginZyd::ActiveNbOfFrames() const {
    return static_cast<int32_t>(_activeRangeMax) - static_cast<int32_t>(_activeRangeMin) + 1;
}

int32_t PluginZyd::LastActiveFrame() const {
    const int32_t last = static_cast<int32_t>(_activeRangeMax);
    if (last != -1) return last;
    return SequenceNbOfFrames() - 1;
}

std::optional<engine::TextureFormat> PluginZyd::TextureEncoding() const {
    if (!_dataSource) return std::nullopt;
    return _dataSource->TextureFormat;
}

int32_t PluginZyd::TextureSize() const {
    return _dataSource ? BridgeZyd::GetTextureSize(_dataSource->QuorraUUID) : 0;
}

int32_t PluginZyd::MeshBufferSize() const {
    return _dataSource ? BridgeZyd::GetMeshBufferSize(_dataSource->QuorraUUID) : 0;
}

int32_t PluginZyd::ChunkBufferSize() const {
    return _dataSource ? BridgeZyd::GetChunkBufferSize(_dataSource->QuorraUUID) : 0;
}

void PluginZyd::SetSpeedRatio(float v) {
    _speedRatio = v;
    if (!_dataSource) return;
    DriveClock();  // the new speed counts from this frame's time
    BridgeZyd::SetSpeed(_dataSource->QuorraUUID, v);
}

bool PluginZyd::FollowsGameTime() const {
    const engine::World* w = GetWorld();
    return w && w->ClocksFollowGameTime();
}

void PluginZyd::DriveClock() {
    if (!_dataSource || !FollowsGameTime()) return;
    BridgeZyd::SetClockTime(_dataSource->QuorraUUID, static_cast<double>(GetWorld()->GetTime().time));
}

// ------------------------------------------------------------------ life cycle

void PluginZyd::Initialize(bool resetRange) {
    if (_isInitialized) return;
    if (!_dataSource) {
        if (_sourceType == SOURCE_TYPE::Network && _sequenceName.compare(0, 4, "http") != 0) {
            engine::LogError("Plugin Zyd: Source Type is Network but URL does not start with http://");
            return;
        }
        if (resetRange) {
            _activeRangeMin = 0;
            _activeRangeMax = -1;
        }
        _dataSource = DataSourceZyd::CreateDataSource(0, _sequenceName, _dataInStreamingAssets, _mainDataPath,
                                                      static_cast<int32_t>(_activeRangeMin),
                                                      static_cast<int32_t>(_activeRangeMax), _outRangeMode);
        if (!_dataSource) {
            OnModelNotFound.Raise();
            return;
        }
    }
    const int32_t key = _dataSource->QuorraUUID;
    _lastModelId = -1;
    engine::GameObject* go = GetGameObject();
    _meshComponent = engine::Ref<engine::MeshFilter>(go->GetComponent<engine::MeshFilter>());
    _rendererComponent = engine::Ref<engine::Renderer>(go->GetComponent<engine::Renderer>());
    _meshCollider = engine::Ref<engine::MeshCollider>(go->GetComponent<engine::MeshCollider>());
    _nbFrames = BridgeZyd::GetSequenceNbFrames(key);
    BridgeZyd::SetSpeed(key, _speedRatio);
    if (_sourceType == SOURCE_TYPE::Network) {
        BridgeZyd::SetHTTPDownloadSize(key, _HTTPDownloadSize);
        BridgeZyd::SetHTTPKeepInCache(key, _HTTPKeepInCache);
    }
    BridgeZyd::SetChunkBufferMaxSize(key, _chunkBufferMaxSize);
    BridgeZyd::SetMeshBufferMaxSize(key, _meshBufferMaxSize);

    AllocateGeometryBuffers(_dataSource->MaxVertices, _dataSource->MaxTriangles);
    const int32_t s = _dataSource->TextureSize;
    const std::size_t side = static_cast<std::size_t>(std::max(0, s));
    std::size_t textureBytes;
    switch (_dataSource->TextureFormat) {
        case engine::TextureFormat::ASTC_RGBA_8x8: textureBytes = ((side + 7) / 8) * ((side + 7) / 8) * 16; break;
        case engine::TextureFormat::PVRTC_RGB2: textureBytes = side * side / 4; break;
        // The decoder's planes, as the texture holds them.
        case engine::TextureFormat::YUV420: textureBytes = engine::TextureByteSize(engine::TextureFormat::YUV420, s, s).value_or(0); break;
        default: textureBytes = side * side / 2; break;
    }
    _newTextureData.assign(textureBytes, 0);

    // "Pinning": the arrays are never resized until uninitialisation, so these
    // addresses stay valid for every codec call in between.
    _newVerticesHandle.address = _newVertices.data();
    _newUVsHandle.address = _newUVs.data();
    _newTrianglesHandle.address = _newTriangles.data();
    _newTextureDataHandle.address = _newTextureData.data();
    _newNormalsHandle.address = _newNormals.data();

    const int32_t geometryBuffers = std::max(1, _nbGeometryBuffers);
    const int32_t textureBuffers = std::max(1, _nbTextureBuffers);
    _meshes.clear();
    _textures.clear();
    for (int32_t i = 0; i < geometryBuffers; ++i) {
        auto mesh = std::make_shared<engine::Mesh>();
        if (_dataSource->MaxVertices > MAX_SHORT) mesh->SetIndexFormat(engine::IndexFormat::UInt32);
        mesh->MarkDynamic();
        // Room for every later model, so the display step never allocates.
        mesh->Reserve(_newVertices.size(), _newTriangles.size());
        mesh->SetVertices(std::span<const engine::Vector3>(_newVertices));
        mesh->SetUVs(std::span<const engine::Vector2>(_newUVs));
        mesh->SetTriangles(std::span<const int32_t>(_newTriangles));
        mesh->SetNormals(std::span<const engine::Vector3>(_newNormals));
        mesh->SetBounds(engine::Bounds(mesh->GetBounds().center, engine::Vector3(8, 8, 8)));
        _meshes.push_back(std::move(mesh));
    }
    for (int32_t i = 0; i < textureBuffers; ++i) {
        auto texture = std::make_shared<engine::Texture2D>(s, s, _dataSource->TextureFormat);
        texture->wrapMode = engine::TextureWrapMode::Clamp;
        texture->filterMode = engine::FilterMode::Bilinear;
        texture->Apply();
        _textures.push_back(std::move(texture));
    }
    _currentTextureBuffer = 0;
    _currentGeometryBuffer = 0;
    _nbFrames = BridgeZyd::GetSequenceNbFrames(key);
    _isInitialized = true;
}

void PluginZyd::AllocateGeometryBuffers(int32_t maxVertices, int32_t maxTriangles) {
    const std::size_t v = static_cast<std::size_t>(std::max(0, maxVertices));
    const std::size_t t = static_cast<std::size_t>(std::max(0, maxTriangles));
    _newVertices.assign(v, engine::Vector3(0));
    _newUVs.assign(v, engine::Vector2(0));
    _newNormals.assign(v, engine::Vector3(0));
    _newTriangles.assign(3 * t, 0);
}

void PluginZyd::Uninitialize() {
    if (!_isInitialized) return;
    if (_dataSource) BridgeZyd::DestroySequence(_dataSource->QuorraUUID);
    _newVerticesHandle = {};
    _newUVsHandle = {};
    _newTrianglesHandle = {};
    _newTextureDataHandle = {};
    _newNormalsHandle = {};
    engine::World* world = GetWorld();
    for (auto& m : _meshes)
        if (world) world->DestroyImmediate(m.get());
    _meshes.clear();
    for (auto& t : _textures)
        if (world) world->DestroyImmediate(t.get());
    _textures.clear();
    _dataSource.reset();
    _isSequenceTriggerON = false;
    _isInitialized = false;
    // Drop the staging buffers for good (not just their contents).
    std::vector<engine::Vector3>().swap(_newVertices);
    std::vector<engine::Vector2>().swap(_newUVs);
    std::vector<int32_t>().swap(_newTriangles);
    std::vector<std::uint8_t>().swap(_newTextureData);
    std::vector<engine::Vector3>().swap(_newNormals);
}

void PluginZyd::Close() {
    Stop();
    Uninitialize();
}

void PluginZyd::Awake() {
    // The world asks its players whether one plays (the frames then keep to the wall clock).
    GetWorld()->GetSystem<SequencePlayers>().Join(*this);
    if (_isInitialized) Uninitialize();
    if (!_sequenceName.empty()) Initialize(false);
    if (engine::MeshFilter* filter = _meshComponent.Get()) {
        if (auto mesh = filter->GetMesh()) mesh->Clear();
    }
}

void PluginZyd::Start() {
    if (!_isInitialized && !_sequenceName.empty()) Initialize(false);
    if (_dataSource && _autoPlay) Play(true);
}

void PluginZyd::OnEnable() {
    if (!_isSequenceTriggerON) return;
    StopRoutine(trigger_);  // still running if only the component was disabled
    trigger_ = StartRoutine(SequenceTrigger());
}

void PluginZyd::OnDestroy() {
    Stop();
    Uninitialize();
}

// ------------------------------------------------------------------ playback

void PluginZyd::Play(bool on) {
    // Without an open sequence there is nothing to start; pausing still clears the flag.
    if (!_dataSource && on) return;
    if (_dataSource) {
        const int32_t key = _dataSource->QuorraUUID;
        if (on && !_isSequenceTriggerON) {
            DriveClock();  // playing starts at this frame's time
            BridgeZyd::Play(key, true);
            // The routine's first poll runs inside this call.
            _isSequenceTriggerON = true;
            trigger_ = StartRoutine(SequenceTrigger());
            _totalFramesPlayed = 0;
            _playDate = StatsNow();
        } else if (!on && _isSequenceTriggerON) {
            BridgeZyd::Play(key, false);
            StopRoutine(trigger_);
            trigger_ = {};
            _isSequenceTriggerON = false;
        }
    }
    _isPlaying = on;
}

void PluginZyd::Stop() {
    if (_isSequenceTriggerON) {
        if (_dataSource) BridgeZyd::Stop(_dataSource->QuorraUUID);
        StopRoutine(trigger_);
        trigger_ = {};
        _isSequenceTriggerON = false;
    }
    _isPlaying = false;
}

void PluginZyd::GotoFrame(int frame) {
    if (!_dataSource) return;
    const bool wasPlaying = _isPlaying;
    Play(false);
    DriveClock();
    BridgeZyd::GotoFrame(_dataSource->QuorraUUID, frame);
    prevFrame = CurrentFrame();
    Play(wasPlaying);
    UpdateMesh();
}

engine::Routine PluginZyd::SequenceTrigger() {
    // Computed once per start: three tenths of a frame period by default.
    const float rate = Framerate();
    const float interval = rate > 0 ? _triggerRate / rate : 0.0f;
    for (;;) {
        UpdateMesh();
        co_await engine::Seconds(interval);
    }
}

void PluginZyd::UpdateMesh() {
    if (!_dataSource) return;
    // On game time the codec has the model of this frame's time ready when this returns.
    DriveClock();
    int32_t id = BridgeZyd::UpdateModel(
        _dataSource->QuorraUUID, reinterpret_cast<float*>(_newVertices.data()),
        reinterpret_cast<float*>(_newUVs.data()), _newTriangles.data(), _newTextureData.data(),
        reinterpret_cast<float*>(_newNormals.data()), _lastModelId, &_nbVertices, &_nbTriangles);
    if (!_newMeshAvailable && id != -1 && id != _lastModelId) _newMeshAvailable = true;
    if (id != -1) _lastModelId = id;
    else id = _lastModelId;
    if (_debugInfo) {
        const TimePoint now = StatsNow();
        const double t = MillisecondsBetween(_lastDecodingTime, now);
        if (t > 500 || _lastDecodingId == 0) {
            // t is never 0 here but a clock may stand still; no division by zero.
            if (t > 0) _decodingFPS = static_cast<float>(std::abs(id - _lastDecodingId) / t * 1000.0);
            _lastDecodingTime = now;
            _lastDecodingId = id;
        }
    }
}

void PluginZyd::Update() { DisplayStep(); }

void PluginZyd::DisplayStep() {
    if (!_isInitialized && !_sequenceName.empty()) Initialize(false);
    if (!_dataSource) {
        engine::LogError("No data source");
        return;
    }
    if (!_newMeshAvailable) return;
    if (_textures.empty() || _meshes.empty()) return;
    const auto ti = static_cast<std::size_t>(_currentTextureBuffer) % _textures.size();
    const auto gi = static_cast<std::size_t>(_currentGeometryBuffer) % _meshes.size();
    // Held by value: the callbacks and the finish event below may close the player,
    // which clears these lists.
    const std::shared_ptr<engine::Texture2D> texture = _textures[ti];
    const std::shared_ptr<engine::Mesh> mesh = _meshes[gi];

    // Exactly the model's counts: the staging arrays are sized for the largest model,
    // and past the current counts they still hold an earlier model's data (drawn as
    // stray triangles when the topology changes from frame to frame).
    const std::size_t nv = ModelCount(_nbVertices, 1, _newVertices.size(), "vertices");
    const std::size_t ni = ModelCount(_nbTriangles, 3, _newTriangles.size(), "triangles");
    mesh->MarkDynamic();
    // The mesh last held the model before the previous one; its triangles may
    // reference vertices this model lacks, so they go first.
    mesh->SetTriangles(std::span<const int32_t>());
    mesh->SetVertices(std::span<const engine::Vector3>(_newVertices), nv);
    mesh->SetUVs(std::span<const engine::Vector2>(_newUVs), nv);
    if (ni > 0) mesh->SetTriangles(std::span<const int32_t>(_newTriangles), ni);
    mesh->SetNormals(std::span<const engine::Vector3>(_newNormals), nv);
    mesh->UploadMeshData(false);

    texture->LoadRawTextureData(_newTextureData.data(), _newTextureData.size());
    texture->Apply();

    engine::Require(_meshComponent.Get(), "the mesh filter of the player's object").SetMesh(mesh);
    ShowTexture(texture);

    _currentGeometryBuffer = (_currentGeometryBuffer + 1) % static_cast<int32_t>(_meshes.size());
    _currentTextureBuffer = (_currentTextureBuffer + 1) % static_cast<int32_t>(_textures.size());
    OnNewModel.Raise();

    if (_isPlaying) {
        const int32_t c = CurrentFrame();
        if (c == LastActiveFrame() || c < prevFrame) {
            OnLastFrame.Raise();
            if (!_loop) {
                fsm::SendEventToObject(GetGameObject(), "OnQuorraFinish");
                Stop();
            }
        }
    }
    _newMeshAvailable = false;
    prevFrame = CurrentFrame();
    if (engine::MeshCollider* collider = _meshCollider.Get())
        if (collider->Enabled()) collider->sharedMesh = mesh;
    _totalFramesPlayed += 1;
    if (_debugInfo) {
        _lastUpdatingId += 1;
        const TimePoint now = StatsNow();
        const double t = MillisecondsBetween(_lastUpdatingTime, now);
        if (t > 500) {
            _updatingFPS = static_cast<float>(_lastUpdatingId / t * 1000.0);
            _lastUpdatingTime = now;
            _lastUpdatingId = 0;
        }
    }
}

std::size_t PluginZyd::ModelCount(int32_t count, std::size_t per, std::size_t capacity, const char* what) const {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) * per : 0;
    if (n <= capacity) return n;
    // The codec promised models within the description's maxima; a larger count
    // would read past the staging buffers.
    engine::LogError("PluginZyd on '" + GetGameObject()->Name() + "': the model's " + std::to_string(count) + " " +
                     what + " exceed the buffers (" + std::to_string(capacity / per) + "); shown cut");
    return capacity / per * per;
}

void PluginZyd::ShowTexture(const std::shared_ptr<engine::Texture2D>& texture) {
    engine::Renderer& renderer = engine::Require(_rendererComponent.Get(), "the renderer of the player's object");
    if (std::shared_ptr<engine::Material> shared = renderer.SharedMaterial()) {
        for (const char* property : {"_BaseMap", "_BaseColorMap", "_UnlitColorMap"}) {
            if (shared->HasProperty(property)) {
                shared->SetTexture(property, texture);
                return;
            }
        }
    }
    engine::Require(renderer.GetMaterial().get(), "the renderer's material").SetMainTexture(texture);
}

}  // namespace ardeno::playback
