// A scripted stand-in for the codec library, built as its own libBridgeCodecZyd.so
// in a separate folder, so player tests can choose every answer and see every call.
#pragma once

#include <cstdint>

extern "C" {

struct FakeCodecConfig {
    int32_t openKey;        // key CreateSequence returns (0: failure)
    char openError[128];    // message written on failure (empty: buffer untouched)
    int32_t textureSize;
    int32_t encoding;
    int32_t maxVertices;
    int32_t maxTriangles;
    float frameRate;
    int32_t nbFrames;
    int32_t meshBufferSize;   // what GetMeshBufferSize reports
    int32_t chunkBufferSize;  // what GetChunkBufferSize reports
};

// Resets to a working sequence (key 7, 64 px ETC1, 8 vertices, 4 triangles, 30 fps, 100 frames,
// 2 models and 3 chunks buffered).
void FakeCodec_Reset();
FakeCodecConfig* FakeCodec_Config();
// Queues one model that UpdateModel hands out on a later call: its frame number,
// counts, and a value written into every staging element so tests can see it.
void FakeCodec_QueueModel(int32_t frame, int32_t vertexCount, int32_t triangleCount, float fill);
// Every entry point call so far, as "Name(args)" lines joined by '\n'.
const char* FakeCodec_Calls();
void FakeCodec_ClearCalls();
// The path CreateSequence was last given.
const char* FakeCodec_LastPath();
}
