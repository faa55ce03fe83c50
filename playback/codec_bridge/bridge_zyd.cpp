// Run-time binding of the codec's entry points (dlopen / dlsym), cached per name.
#include "playback/codec_bridge/bridge_zyd.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <mutex>
#include <type_traits>

// Declarations only: each entry point's type comes from the codec's own header, so a
// change there that the bridge does not follow fails to compile. Nothing here calls or
// takes the address of these declarations at run time; the library is never linked.
#include "codec/bridge_codec_zyd.h"
#include "codec/entry_points.h"

namespace ardeno::playback {

namespace {

// The enum, the bound-pointer cache and the type checks below walk the codec's one list
// of its entry points.
#define ZYD_ENTRY_ENUM(name) k##name,
enum Entry { ZYD_ENTRY_POINTS(ZYD_ENTRY_ENUM) kEntryCount };
#undef ZYD_ENTRY_ENUM

// The bridge's C++ signature of an entry point crosses to the codec's C one parameter by
// parameter: the same type, a string as its NUL-terminated characters, or a bool as the
// 32-bit 0 or 1 the codec takes.
template <class Bridge, class Codec>
struct Crosses : std::is_same<Bridge, Codec> {};
template <>
struct Crosses<const std::string&, const char*> : std::true_type {};
template <>
struct Crosses<bool, int32_t> : std::true_type {};

template <class Bridge, class Codec>
struct SameEntry : std::false_type {};
template <class BridgeResult, class... BridgeArgs, class CodecResult, class... CodecArgs>
    requires(sizeof...(BridgeArgs) == sizeof...(CodecArgs))
struct SameEntry<BridgeResult (*)(BridgeArgs...), CodecResult (*)(CodecArgs...)>
    : std::bool_constant<Crosses<BridgeResult, CodecResult>::value && (Crosses<BridgeArgs, CodecArgs>::value && ...)> {
};

#define ZYD_ENTRY_CHECK(name)                                                    \
    static_assert(SameEntry<decltype(&BridgeZyd::name), decltype(&::name)>::value, \
                  "BridgeZyd::" #name " must take and return what the codec's " #name " does (codec/bridge_codec_zyd.h)");
ZYD_ENTRY_POINTS(ZYD_ENTRY_CHECK)
#undef ZYD_ENTRY_CHECK

// The check itself refuses what it must: another parameter type, another count, another
// result, a bool where the codec returns a float.
static_assert(!SameEntry<void (*)(int32_t), void (*)(float)>::value);
static_assert(!SameEntry<void (*)(int32_t), void (*)(int32_t, int32_t)>::value);
static_assert(!SameEntry<int32_t (*)(int32_t), float (*)(int32_t)>::value);
static_assert(!SameEntry<bool (*)(int32_t), float (*)(int32_t)>::value);

// The library and its bound entry points. All calls come from the main thread;
// the mutex only keeps a stray call from elsewhere from corrupting the cache.
struct Library {
    std::mutex mutex;
    std::string folder;
    void* handle = nullptr;
    bool openTried = false;
    std::string openError;
    std::array<void*, kEntryCount> entries{};

    void Close() {
        if (handle) dlclose(handle);
        handle = nullptr;
        openTried = false;
        openError.clear();
        entries.fill(nullptr);
    }

    std::string FileName() const { return std::string("lib") + IMPORT_NAME + ".so"; }

    void Open() {
        openTried = true;
        std::string errors;
        auto tryPath = [&](const std::string& path) {
            if (handle) return;
            handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* e = dlerror();
                errors += std::string(errors.empty() ? "" : "; ") + (e ? e : path);
            }
        };
        if (!folder.empty()) tryPath((std::filesystem::path(folder) / FileName()).string());
        char exe[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            exe[n] = '\0';
            tryPath((std::filesystem::path(exe).parent_path() / FileName()).string());
        }
        tryPath(FileName());
        if (!handle) openError = errors;
    }

    void* Bind(Entry e, const char* name) {
        std::lock_guard<std::mutex> lock(mutex);
        if (entries[e]) return entries[e];
        if (!handle && !openTried) Open();
        if (!handle)
            throw NotSupportedError(std::string(name) + ": entry point not supported: library " + FileName() +
                                    " not found (" + openError + ")");
        dlerror();
        void* p = dlsym(handle, name);
        if (!p) throw NotSupportedError(std::string(name) + ": entry point not supported: not found in " + FileName());
        entries[e] = p;
        return p;
    }
};

Library& Lib() {
    static Library lib;
    return lib;
}

template <class Fn>
Fn Get(Entry e, const char* name) {
    return reinterpret_cast<Fn>(Lib().Bind(e, name));
}

// Booleans cross as 32-bit 0 or 1.
int32_t FromBool(bool b) { return b ? 1 : 0; }

}  // namespace

void BridgeZyd::SetLibraryFolder(const std::string& folder) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (lib.folder == folder) return;
    lib.folder = folder;
    lib.Close();
}

void BridgeZyd::Reset() {
    Library& lib = Lib();
    std::lock_guard<std::mutex> lock(lib.mutex);
    lib.Close();
}

// The bound entry point, typed as the codec's header declares it.
#define ZYD_CALL(entry) Get<decltype(&::entry)>(k##entry, #entry)

int32_t BridgeZyd::CreateSequence(int32_t key, const std::string& dataPath, int32_t rangeBegin, int32_t rangeEnd,
                                  int32_t outRangeMode, char* errorBuffer) {
    return ZYD_CALL(CreateSequence)(key, dataPath.c_str(), rangeBegin, rangeEnd, outRangeMode, errorBuffer);
}
void BridgeZyd::DestroySequence(int32_t key) { ZYD_CALL(DestroySequence)(key); }
void BridgeZyd::Stop(int32_t key) { ZYD_CALL(Stop)(key); }
void BridgeZyd::Play(int32_t key, bool on) { ZYD_CALL(Play)(key, FromBool(on)); }
int32_t BridgeZyd::UpdateModel(int32_t key, float* vertices, float* uvs, int32_t* triangles, std::uint8_t* texture,
                               float* normals, int32_t lastModelId, int32_t* vertexCount, int32_t* triangleCount) {
    return ZYD_CALL(UpdateModel)(key, vertices, uvs, triangles, texture, normals, lastModelId, vertexCount, triangleCount);
}
int32_t BridgeZyd::GetTextureSize(int32_t key) { return ZYD_CALL(GetTextureSize)(key); }
int32_t BridgeZyd::GetTextureEncoding(int32_t key) { return ZYD_CALL(GetTextureEncoding)(key); }
int32_t BridgeZyd::GetSequenceMaxVertices(int32_t key) {
    return ZYD_CALL(GetSequenceMaxVertices)(key);
}
int32_t BridgeZyd::GetSequenceMaxTriangles(int32_t key) {
    return ZYD_CALL(GetSequenceMaxTriangles)(key);
}
float BridgeZyd::GetSequenceFramerate(int32_t key) { return ZYD_CALL(GetSequenceFramerate)(key); }
int32_t BridgeZyd::GetSequenceNbFrames(int32_t key) { return ZYD_CALL(GetSequenceNbFrames)(key); }
void BridgeZyd::GotoFrame(int32_t key, int32_t frame) { ZYD_CALL(GotoFrame)(key, frame); }
void BridgeZyd::SetSpeed(int32_t key, float speedRatio) { ZYD_CALL(SetSpeed)(key, speedRatio); }
int32_t BridgeZyd::GetChunkBufferSize(int32_t key) { return ZYD_CALL(GetChunkBufferSize)(key); }
int32_t BridgeZyd::GetMeshBufferSize(int32_t key) { return ZYD_CALL(GetMeshBufferSize)(key); }
void BridgeZyd::SetChunkBufferMaxSize(int32_t key, int32_t size) {
    ZYD_CALL(SetChunkBufferMaxSize)(key, size);
}
void BridgeZyd::SetMeshBufferMaxSize(int32_t key, int32_t size) {
    ZYD_CALL(SetMeshBufferMaxSize)(key, size);
}
void BridgeZyd::SetHTTPDownloadSize(int32_t key, int32_t size) {
    ZYD_CALL(SetHTTPDownloadSize)(key, size);
}
void BridgeZyd::SetHTTPKeepInCache(int32_t key, bool val) {
    ZYD_CALL(SetHTTPKeepInCache)(key, FromBool(val));
}
int32_t BridgeZyd::GetSequenceCurrentFrame(int32_t key) {
    return ZYD_CALL(GetSequenceCurrentFrame)(key);
}
int32_t BridgeZyd::GetHTTPDownloadSize(int32_t key) { return ZYD_CALL(GetHTTPDownloadSize)(key); }
bool BridgeZyd::GetHTTPKeepInCache(int32_t key) { return ZYD_CALL(GetHTTPKeepInCache)(key) != 0; }
int32_t BridgeZyd::SetClockTime(int32_t key, double seconds) { return ZYD_CALL(SetClockTime)(key, seconds); }

#undef ZYD_CALL

}  // namespace ardeno::playback
