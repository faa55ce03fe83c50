// Locating and opening a sequence, and the codec's description of it.
#include "playback/data_source_zyd.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/atomic_file/atomic_file.h"
#include "platform/engine/core/log.h"
#include "platform/engine/services/web_request.h"
#include "platform/engine/core/world.h"
#include "playback/codec_bridge/bridge_zyd.h"

namespace ardeno::playback {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kErrorChars = 300;  // the error text: 300 two-byte spaces
constexpr std::size_t kErrorBytes = kErrorChars * 2;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Writes the copy whole or not at all (platform/atomic_file), so an interrupted or failed
// write never leaves a partial file that later openings would take for the sequence.
bool WriteCopy(const fs::path& dest, const std::vector<std::uint8_t>& bytes, std::uint64_t count, std::string& error) {
    std::error_code ec;
    fs::create_directories(dest.parent_path(), ec);
    if (ec) {
        error = "cannot create folder " + dest.parent_path().string() + ": " + ec.message();
        return false;
    }
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes.size()));
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), n);
    const atomic_file::Result result = atomic_file::Replace(dest.string(), content, {atomic_file::TempName::Fixed});
    if (!result) error = "cannot write " + dest.string() + " (" + result.reason + ")";
    return result.ok;
}

}  // namespace

engine::TextureFormat DataSourceZyd::MapEncoding(int32_t encoding) {
    switch (encoding) {
        case 1:
        case 100: return engine::TextureFormat::DXT1;
        case 4:
        case 131: return engine::TextureFormat::PVRTC_RGB2;
        case 6:
        case 130: return engine::TextureFormat::PVRTC_RGB4;
        case 8:
        case 164: return engine::TextureFormat::ASTC_RGBA_8x8;
        case 12: return engine::TextureFormat::YUV420;
        default: return engine::TextureFormat::ETC_RGB4;
    }
}

DataSourceZyd::DataSourceZyd(int32_t key, const std::string& rootpath, int32_t activeRangeBegin,
                             int32_t activeRangeEnd, OUT_RANGE_MODE outRangeMode, bool& success,
                             std::string& errorMsg) {
    QuorraUUID = 0;
    success = true;
    // The codec gets the error text as 300 two-byte characters and may write a
    // single-byte message from the start; it is read back up to its NUL, never
    // past the buffer, so an untouched buffer reads as one space.
    char buffer[kErrorBytes];
    for (std::size_t i = 0; i < kErrorChars; ++i) {
        const char c = i < errorMsg.size() ? errorMsg[i] : ' ';
        buffer[2 * i] = c;
        buffer[2 * i + 1] = '\0';
    }
    QuorraUUID = BridgeZyd::CreateSequence(key, rootpath, activeRangeBegin, activeRangeEnd,
                                           static_cast<int32_t>(outRangeMode), buffer);
    errorMsg.assign(buffer, strnlen(buffer, kErrorBytes));
    if (QuorraUUID == 0) {
        success = false;
        return;
    }
    const int32_t size = BridgeZyd::GetTextureSize(QuorraUUID);
    TextureSize = size == 0 ? 1024 : size;
    TextureFormat = MapEncoding(BridgeZyd::GetTextureEncoding(QuorraUUID));
    const int32_t maxV = BridgeZyd::GetSequenceMaxVertices(QuorraUUID);
    MaxVertices = maxV == 0 ? 65535 : maxV;
    const int32_t maxT = BridgeZyd::GetSequenceMaxTriangles(QuorraUUID);
    MaxTriangles = maxT == 0 ? 65535 : maxT;
    FrameRate = BridgeZyd::GetSequenceFramerate(QuorraUUID);
}

std::unique_ptr<DataSourceZyd> DataSourceZyd::CreateDataSource(int32_t key, const std::string& sequenceName,
                                                              bool dataInStreamingAssets, const std::string& mainPath,
                                                              int32_t activeRangeBegin, int32_t activeRangeLastFrame,
                                                              OUT_RANGE_MODE outRangeMode) {
    std::string errorMsg(kErrorChars, ' ');
    bool success = false;
    const bool isUrl = StartsWith(sequenceName, "http");

    if (key != 0 || isUrl || !dataInStreamingAssets) {
        const std::string path = isUrl ? sequenceName : mainPath + sequenceName;
        auto source = std::make_unique<DataSourceZyd>(key, path, activeRangeBegin, activeRangeLastFrame, outRangeMode,
                                                      success, errorMsg);
        if (success) return source;
        engine::LogError("Quorra Error: cannot open file at location " + path);
        engine::LogError(errorMsg);
        return nullptr;
    }

    engine::World* world = engine::World::Current();
    const engine::Settings settings = world ? world->GetSettings() : engine::Settings{};
    std::string path = settings.streamingAssetsPath + "/" + mainPath + sequenceName;
    if (StartsWith(path, "jar")) {
        // Packed in the application archive: read it whole, on the spot.
        auto request = engine::WebRequest::Get(path);
        request->SendWebRequest();
        while (!request->IsDone()) {
        }
        if (request->Error().empty()) {
            const fs::path dest = fs::path(settings.persistentDataPath + "/" + sequenceName);
            if (!fs::exists(dest)) {
                engine::LogInfo("QUORRA: NEW Roopath: " + dest.string());
                std::string writeError;
                if (WriteCopy(dest, request->Data(), request->DownloadedBytes(), writeError)) {
                    engine::LogInfo("QUORRA: data copied");
                    path = dest.string();
                } else {
                    engine::LogError("QUORRA: copy failed: " + writeError);
                }
            } else {
                path = dest.string();
            }
        } else {
            engine::LogError("PATH : " + path);
            engine::LogError("Can't read data in streaming assets: " + request->Error());
        }
    }
    engine::LogDebug("Create Instance");
    auto source = std::make_unique<DataSourceZyd>(0, path, activeRangeBegin, activeRangeLastFrame, outRangeMode,
                                                  success, errorMsg);
    if (success) {
        engine::LogDebug("Instance Created ");
        return source;
    }
    engine::LogError("Quorra Error: cannot open zyd file at location " + path);
    engine::LogError(errorMsg);
    return nullptr;
}

}  // namespace ardeno::playback
