// The exported entry points: a registry of open sequences by key, and a guard
// that keeps every failure (and every exception) on this side of the boundary.
#include "codec/bridge_codec_zyd.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "codec/io/http_source.h"
#include "codec/playback/playback_sequence.h"

namespace {

struct Entry {
    std::unique_ptr<zyd::PlaybackSequence> sequence;
    int downloadSize = zyd::HttpSource::kDefaultDownloadSize;
    bool keepInCache = false;
};

// The open sequences by key. A static object rather than one made with new: when a host
// unloads the library (dlclose) its destructor stops and frees every sequence still open, so
// that neither memory nor a thread running the unloaded code is left behind. A call that
// comes after it is gone (from a host's own static destructors at exit) finds no sequence.
bool registryGone = false;
struct SequenceRegistry {
    std::map<int32_t, Entry> entries;
    ~SequenceRegistry() { registryGone = true; }
};

std::mutex registryMutex;
std::map<int32_t, Entry>* Registry() {
    static SequenceRegistry registry;
    return registryGone ? nullptr : &registry.entries;
}
int32_t nextKey = 1;

void WriteError(char* buffer, const std::string& message) {
    if (!buffer) return;
    const size_t n = std::min<size_t>(message.size(), 599);
    std::memcpy(buffer, message.data(), n);
    buffer[n] = '\0';
}

// Runs `body` on the sequence of `key`; unknown keys and exceptions give `fallback`.
template <typename R, typename F>
R WithSequence(int32_t key, const char* entry, R fallback, F&& body) {
    try {
        std::lock_guard lock(registryMutex);
        auto* registry = Registry();
        Entry* found = nullptr;
        if (registry) {
            auto it = registry->find(key);
            if (it != registry->end()) found = &it->second;
        }
        if (!found) {
            std::fprintf(stderr, "zyd: %s: no open sequence with key %d\n", entry, key);
            return fallback;
        }
        return body(*found);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zyd: %s failed: %s\n", entry, e.what());
    } catch (...) {
        std::fprintf(stderr, "zyd: %s failed\n", entry);
    }
    return fallback;
}

}  // namespace

extern "C" {

int32_t CreateSequence(int32_t key, const char* dataPath, int32_t rangeBegin, int32_t rangeEnd, int32_t outRangeMode,
                       char* errorBuffer) {
    try {
        if (!dataPath || !*dataPath) {
            WriteError(errorBuffer, "no path given");
            return 0;
        }
        {
            std::lock_guard lock(registryMutex);
            if (!Registry()) {
                WriteError(errorBuffer, "the codec library is being unloaded");
                return 0;
            }
            if (key < 0 || (key != 0 && Registry()->count(key))) {
                WriteError(errorBuffer, "key " + std::to_string(key) + " is not free");
                return 0;
            }
        }
        std::string error;
        auto sequence = zyd::PlaybackSequence::Open(dataPath, rangeBegin, rangeEnd, outRangeMode, &error);
        if (!sequence) {
            // Every open error names the address (the player may open several).
            if (error.empty()) error = "cannot open";
            if (error.find(dataPath) == std::string::npos) error = std::string(dataPath) + ": " + error;
            WriteError(errorBuffer, error);
            return 0;
        }
        // The player maps encoding numbers to its texture formats and sizes its texture
        // buffer by them; it has none of four bytes a pixel, which would overrun it.
        if (sequence->Header().encoding == zyd::Encoding::Rgba32) {
            WriteError(errorBuffer, std::string(dataPath) +
                                        ": rgba32 textures cannot be delivered to the player (its encodings are "
                                        "block formats and planes); encode the stream's video as yuv420, dxt1 or etc1");
            return 0;
        }
        std::lock_guard lock(registryMutex);
        if (!Registry()) {
            WriteError(errorBuffer, "the codec library is being unloaded");
            return 0;
        }
        auto& registry = *Registry();
        if (key == 0) {
            while (registry.count(nextKey)) nextKey = nextKey == INT32_MAX ? 1 : nextKey + 1;
            key = nextKey;
            nextKey = nextKey == INT32_MAX ? 1 : nextKey + 1;
        } else if (registry.count(key)) {
            WriteError(errorBuffer, "key " + std::to_string(key) + " is not free");
            return 0;
        }
        registry[key].sequence = std::move(sequence);
        return key;
    } catch (const std::exception& e) {
        WriteError(errorBuffer, std::string("cannot open: ") + e.what());
    } catch (...) {
        WriteError(errorBuffer, "cannot open: internal error");
    }
    return 0;
}

void DestroySequence(int32_t key) {
    std::unique_ptr<zyd::PlaybackSequence> doomed;
    WithSequence(key, "DestroySequence", 0, [&](Entry& e) {
        doomed = std::move(e.sequence);
        Registry()->erase(key);
        return 0;
    });
    try {
        doomed.reset();  // joins the threads outside the registry lock
    } catch (...) {
        std::fprintf(stderr, "zyd: DestroySequence failed\n");
    }
}

void Stop(int32_t key) {
    WithSequence(key, "Stop", 0, [](Entry& e) {
        e.sequence->Stop();
        return 0;
    });
}

void Play(int32_t key, int32_t on) {
    WithSequence(key, "Play", 0, [on](Entry& e) {
        e.sequence->Play(on != 0);
        return 0;
    });
}

int32_t UpdateModel(int32_t key, float* vertices, float* uvs, int32_t* triangles, uint8_t* texture, float* normals,
                    int32_t lastModelId, int32_t* vertexCount, int32_t* triangleCount) {
    return WithSequence(key, "UpdateModel", -1, [&](Entry& e) {
        return e.sequence->UpdateModel(vertices, uvs, triangles, texture, normals, lastModelId, vertexCount,
                                       triangleCount);
    });
}

int32_t GetTextureSize(int32_t key) {
    return WithSequence(key, "GetTextureSize", 0, [](Entry& e) { return int32_t(e.sequence->Header().textureSize); });
}

int32_t GetTextureEncoding(int32_t key) {
    return WithSequence(key, "GetTextureEncoding", 0, [](Entry& e) { return int32_t(e.sequence->Header().encoding); });
}

int32_t GetSequenceMaxVertices(int32_t key) {
    return WithSequence(key, "GetSequenceMaxVertices", 0,
                        [](Entry& e) { return int32_t(e.sequence->Header().maxVertices); });
}

int32_t GetSequenceMaxTriangles(int32_t key) {
    return WithSequence(key, "GetSequenceMaxTriangles", 0,
                        [](Entry& e) { return int32_t(e.sequence->Header().maxTriangles); });
}

float GetSequenceFramerate(int32_t key) {
    return WithSequence(key, "GetSequenceFramerate", 0.0f, [](Entry& e) { return e.sequence->Header().frameRate; });
}

int32_t GetSequenceNbFrames(int32_t key) {
    return WithSequence(key, "GetSequenceNbFrames", 0,
                        [](Entry& e) { return int32_t(e.sequence->Header().frameCount); });
}

void GotoFrame(int32_t key, int32_t frame) {
    WithSequence(key, "GotoFrame", 0, [frame](Entry& e) {
        e.sequence->GotoFrame(frame);
        return 0;
    });
}

void SetSpeed(int32_t key, float speedRatio) {
    WithSequence(key, "SetSpeed", 0, [speedRatio](Entry& e) {
        e.sequence->SetSpeed(speedRatio);
        return 0;
    });
}

int32_t GetChunkBufferSize(int32_t key) {
    return WithSequence(key, "GetChunkBufferSize", 0, [](Entry& e) { return e.sequence->ChunkBufferSize(); });
}

int32_t GetMeshBufferSize(int32_t key) {
    return WithSequence(key, "GetMeshBufferSize", 0, [](Entry& e) { return e.sequence->MeshBufferSize(); });
}

void SetChunkBufferMaxSize(int32_t key, int32_t size) {
    WithSequence(key, "SetChunkBufferMaxSize", 0, [size](Entry& e) {
        e.sequence->SetChunkBufferMaxSize(size);
        return 0;
    });
}

void SetMeshBufferMaxSize(int32_t key, int32_t size) {
    WithSequence(key, "SetMeshBufferMaxSize", 0, [size](Entry& e) {
        e.sequence->SetMeshBufferMaxSize(size);
        return 0;
    });
}

void SetHTTPDownloadSize(int32_t key, int32_t size) {
    WithSequence(key, "SetHTTPDownloadSize", 0, [size](Entry& e) {
        e.downloadSize = std::clamp(size, zyd::HttpSource::kMinDownloadSize, zyd::HttpSource::kMaxDownloadSize);
        e.sequence->Source().SetDownloadSize(e.downloadSize);
        return 0;
    });
}

void SetHTTPKeepInCache(int32_t key, int32_t val) {
    WithSequence(key, "SetHTTPKeepInCache", 0, [val](Entry& e) {
        e.keepInCache = val != 0;
        e.sequence->Source().SetKeepInCache(e.keepInCache);
        return 0;
    });
}

int32_t GetSequenceCurrentFrame(int32_t key) {
    return WithSequence(key, "GetSequenceCurrentFrame", -1, [](Entry& e) { return e.sequence->CurrentFrame(); });
}

int32_t GetHTTPDownloadSize(int32_t key) {
    return WithSequence(key, "GetHTTPDownloadSize", 0, [](Entry& e) { return int32_t(e.downloadSize); });
}

int32_t GetHTTPKeepInCache(int32_t key) {
    return WithSequence(key, "GetHTTPKeepInCache", 0, [](Entry& e) { return int32_t(e.keepInCache ? 1 : 0); });
}

int32_t SetClockTime(int32_t key, double seconds) {
    return WithSequence(key, "SetClockTime", -1, [seconds](Entry& e) { return e.sequence->SetClockTime(seconds); });
}

}  // extern "C"
