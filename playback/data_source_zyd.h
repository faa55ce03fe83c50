// One opened sequence: its codec key and the description the codec gives, fixed
// for as long as it is open. CreateDataSource resolves where the sequence lies
// (an address, a file, or a copy out of the packed application assets).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/media/texture_format.h"
#include "playback/out_range_mode.h"

namespace ardeno::playback {

class DataSourceZyd {
public:
    int32_t QuorraUUID = 0;  // codec key; 0 when the opening failed
    engine::TextureFormat TextureFormat = engine::TextureFormat::ETC_RGB4;
    int32_t TextureSize = 0;
    int32_t MaxVertices = 0;
    int32_t MaxTriangles = 0;
    float FrameRate = 0;

    // Opens rootpath through the codec. errorMsg comes in as the error text (300
    // spaces) and goes out as the codec's message.
    DataSourceZyd(int32_t key, const std::string& rootpath, int32_t activeRangeBegin, int32_t activeRangeEnd,
                  OUT_RANGE_MODE outRangeMode, bool& success, std::string& errorMsg);

    // Resolves the location and opens it; none when it cannot be opened (the
    // reasons are logged). activeRangeLastFrame -1 is the end of the sequence.
    static std::unique_ptr<DataSourceZyd> CreateDataSource(int32_t key, const std::string& sequenceName,
                                                          bool dataInStreamingAssets, const std::string& mainPath,
                                                          int32_t activeRangeBegin, int32_t activeRangeLastFrame,
                                                          OUT_RANGE_MODE outRangeMode);

    // The engine texture format for a codec encoding number: 12 (a stream's video picture as
    // its planes) to YUV420, the block numbers to their formats, unknown numbers to ETC1.
    static engine::TextureFormat MapEncoding(int32_t encoding);
};

}  // namespace ardeno::playback
