// The scripted codec: answers from FakeCodecConfig, models from a queue, calls logged.
#include "playback/testing/fake_codec/fake_codec.h"

// The codec's own declarations: every entry point defined below must match them, or
// this file does not compile.
#include "codec/bridge_codec_zyd.h"

#include <cstring>
#include <deque>
#include <string>

// Answers the codec's C interface from one set of globals that the FakeCodec_ functions let a test
// script and inspect. Getters read the configuration at the moment of the call, UpdateModel takes
// models from the queue, and commands only append a line to the log; getters and UpdateModel log
// nothing. The sequence key selects nothing, so all keys share the same state. The macro gives
// each function an unmangled, visible name, which dlsym needs.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Model {
    int32_t frame, vertices, triangles;
    float fill;
};

FakeCodecConfig config;
std::deque<Model> queue;
std::string calls;
std::string lastPath;

void Log(const std::string& line) { calls += line + "\n"; }
std::string I(int32_t v) { return std::to_string(v); }

// Runs when the library is loaded. It must stay below the globals: they are constructed in order
// of definition, and the reset assigns to them.
struct Init {
    Init() { FakeCodec_Reset(); }
} init;

}  // namespace

FAKE_EXPORT void FakeCodec_Reset() {
    // The values follow the field order of FakeCodecConfig; the last three are 100 frames, 2
    // models and 3 chunks. Assigning in place keeps pointers from FakeCodec_Config valid.
    config = FakeCodecConfig{7, "", 64, 2, 8, 4, 30.0f, 100, 2, 3};
    queue.clear();
    calls.clear();
    lastPath.clear();
}
FAKE_EXPORT FakeCodecConfig* FakeCodec_Config() { return &config; }
FAKE_EXPORT void FakeCodec_QueueModel(int32_t frame, int32_t vertexCount, int32_t triangleCount, float fill) {
    queue.push_back({frame, vertexCount, triangleCount, fill});
}
// The pointer holds only until the log next changes, so callers copy the text.
FAKE_EXPORT const char* FakeCodec_Calls() { return calls.c_str(); }
FAKE_EXPORT void FakeCodec_ClearCalls() { calls.clear(); }
FAKE_EXPORT const char* FakeCodec_LastPath() { return lastPath.c_str(); }

FAKE_EXPORT int32_t CreateSequence(int32_t key, const char* path, int32_t begin, int32_t end, int32_t mode,
                                   char* error) {
    lastPath = path ? path : "";
    Log("CreateSequence(" + I(key) + "," + lastPath + "," + I(begin) + "," + I(end) + "," + I(mode) + ")");
    if (config.openKey == 0 && error && config.openError[0]) std::strcpy(error, config.openError);
    return config.openKey;
}
FAKE_EXPORT void DestroySequence(int32_t key) { Log("DestroySequence(" + I(key) + ")"); }
FAKE_EXPORT void Stop(int32_t key) { Log("Stop(" + I(key) + ")"); }
FAKE_EXPORT void Play(int32_t key, int32_t on) { Log("Play(" + I(key) + "," + I(on) + ")"); }
FAKE_EXPORT int32_t UpdateModel(int32_t, float* v, float* uv, int32_t* tri, uint8_t* tex, float* n, int32_t last,
                                int32_t* vc, int32_t* tc) {
    if (queue.empty()) return -1;
    const Model m = queue.front();
    queue.pop_front();
    // The model is already off the queue here, so one that repeats the last frame is used up: with
    // frames 5 and 6 queued and last 5, this call gives -1 and the next gives 6.
    if (m.frame == last) return -1;
    for (int32_t i = 0; i < m.vertices * 3; ++i) v[i] = m.fill;
    for (int32_t i = 0; i < m.vertices * 2; ++i) uv[i] = m.fill;
    for (int32_t i = 0; i < m.vertices * 3; ++i) n[i] = m.fill;
    // Indices wrap at the vertex count: 8 vertices and 4 triangles give 0 to 7, then 0 to 3.
    // Without vertices the divisor is 1, which avoids a division by zero.
    for (int32_t i = 0; i < m.triangles * 3; ++i) tri[i] = i % (m.vertices > 0 ? m.vertices : 1);
    // Only the first texture byte is written, with the frame's low 8 bits: frame 300 gives 44.
    tex[0] = static_cast<uint8_t>(m.frame);
    *vc = m.vertices;
    *tc = m.triangles;
    return m.frame;
}
FAKE_EXPORT int32_t GetTextureSize(int32_t) { return config.textureSize; }
FAKE_EXPORT int32_t GetTextureEncoding(int32_t) { return config.encoding; }
FAKE_EXPORT int32_t GetSequenceMaxVertices(int32_t) { return config.maxVertices; }
FAKE_EXPORT int32_t GetSequenceMaxTriangles(int32_t) { return config.maxTriangles; }
FAKE_EXPORT float GetSequenceFramerate(int32_t) { return config.frameRate; }
FAKE_EXPORT int32_t GetSequenceNbFrames(int32_t) { return config.nbFrames; }
FAKE_EXPORT void GotoFrame(int32_t key, int32_t frame) { Log("GotoFrame(" + I(key) + "," + I(frame) + ")"); }
// to_string prints six decimals, so a speed of 1.5 is logged as 1.500000.
FAKE_EXPORT void SetSpeed(int32_t key, float s) { Log("SetSpeed(" + I(key) + "," + std::to_string(s) + ")"); }
FAKE_EXPORT int32_t GetChunkBufferSize(int32_t) { return config.chunkBufferSize; }
FAKE_EXPORT int32_t GetMeshBufferSize(int32_t) { return config.meshBufferSize; }
FAKE_EXPORT void SetChunkBufferMaxSize(int32_t key, int32_t s) { Log("SetChunkBufferMaxSize(" + I(key) + "," + I(s) + ")"); }
FAKE_EXPORT void SetMeshBufferMaxSize(int32_t key, int32_t s) { Log("SetMeshBufferMaxSize(" + I(key) + "," + I(s) + ")"); }
FAKE_EXPORT void SetHTTPDownloadSize(int32_t key, int32_t s) { Log("SetHTTPDownloadSize(" + I(key) + "," + I(s) + ")"); }
FAKE_EXPORT void SetHTTPKeepInCache(int32_t key, int32_t v) { Log("SetHTTPKeepInCache(" + I(key) + "," + I(v) + ")"); }
FAKE_EXPORT int32_t GetSequenceCurrentFrame(int32_t) { return 0; }
FAKE_EXPORT int32_t GetHTTPDownloadSize(int32_t) { return 0; }
FAKE_EXPORT int32_t GetHTTPKeepInCache(int32_t) { return 0; }
FAKE_EXPORT int32_t SetClockTime(int32_t key, double t) {
    Log("SetClockTime(" + I(key) + "," + std::to_string(t) + ")");
    return 0;
}
