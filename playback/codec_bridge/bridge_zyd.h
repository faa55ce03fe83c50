// The app's only door to the volumetric codec library. The library is opened by
// name at run time and each entry point is bound by its exact name on its first
// call, then cached. A missing library or entry point fails that call with
// NotSupportedError naming the entry point; nothing here catches it (the engine
// logs it for the hook it escaped from). Each function here is checked at compile time
// against the codec's declaration in codec/bridge_codec_zyd.h (same types, a string for
// its characters, a bool for its 0 or 1); the app includes that header, never links it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ardeno::playback {

// The library's name; on Linux the file is "lib" + IMPORT_NAME + ".so".
inline constexpr const char* IMPORT_NAME = "BridgeCodecZyd";

class NotSupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BridgeZyd {
public:
    // Where the library is looked for, in order: this folder (when set), the
    // folder of the running executable, then the system's library path.
    static void SetLibraryFolder(const std::string& folder);
    // Forgets the opened library and every bound entry point (the next call
    // opens and binds again). For tests and for a changed library folder.
    static void Reset();

    static int32_t CreateSequence(int32_t key, const std::string& dataPath, int32_t rangeBegin, int32_t rangeEnd,
                                  int32_t outRangeMode, char* errorBuffer);
    static void DestroySequence(int32_t key);
    static void Stop(int32_t key);
    static void Play(int32_t key, bool on);
    static int32_t UpdateModel(int32_t key, float* vertices, float* uvs, int32_t* triangles, std::uint8_t* texture,
                               float* normals, int32_t lastModelId, int32_t* vertexCount, int32_t* triangleCount);
    static int32_t GetTextureSize(int32_t key);
    static int32_t GetTextureEncoding(int32_t key);
    static int32_t GetSequenceMaxVertices(int32_t key);
    static int32_t GetSequenceMaxTriangles(int32_t key);
    static float GetSequenceFramerate(int32_t key);
    static int32_t GetSequenceNbFrames(int32_t key);
    static void GotoFrame(int32_t key, int32_t frame);
    static void SetSpeed(int32_t key, float speedRatio);
    static int32_t GetChunkBufferSize(int32_t key);
    static int32_t GetMeshBufferSize(int32_t key);
    static void SetChunkBufferMaxSize(int32_t key, int32_t size);
    static void SetMeshBufferMaxSize(int32_t key, int32_t size);
    static void SetHTTPDownloadSize(int32_t key, int32_t size);
    static void SetHTTPKeepInCache(int32_t key, bool val);
    static int32_t GetSequenceCurrentFrame(int32_t key);
    static int32_t GetHTTPDownloadSize(int32_t key);
    static bool GetHTTPKeepInCache(int32_t key);
    static int32_t SetClockTime(int32_t key, double seconds);
};

}  // namespace ardeno::playback
