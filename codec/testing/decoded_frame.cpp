// Decoding through the format's own reader, as `zyd dump` does.
#include "codec/testing/decoded_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codec/format/sequence_decoder.h"
#include "codec/format/sequence_file.h"
#include "codec/tools/texture_compressor.h"

namespace zyd::test {

const uint8_t* DecodedFrame::Texel(float u, float v) const {
    const auto at = [&](float t) { return uint32_t(std::clamp(int(t * float(side)), 0, int(side) - 1)); };
    return &rgba[(size_t(at(v)) * side + at(u)) * 4];
}

bool DecodeFrame(const std::string& path, uint32_t frame, DecodedFrame* out) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    if (!file) {
        ADD_FAILURE() << path << ": " << error;
        return false;
    }
    out->header = file->Header();
    if (frame >= out->header.frameCount) {
        ADD_FAILURE() << path << " has " << out->header.frameCount << " frames, not " << frame + 1;
        return false;
    }
    SequenceDecoder decoder(*file);
    std::vector<uint8_t> record;
    for (uint32_t f = 0; f <= frame; ++f) {
        record.resize(file->Index()[f].size);
        const size_t n = file->ReadRecord(f, record, &error);
        if (n == 0 || !decoder.Decode(f, {record.data(), n}, &out->model, nullptr, &error)) {
            ADD_FAILURE() << path << " frame " << f << ": " << error;
            return false;
        }
    }
    out->side = out->header.textureSize;
    TextureCompressor textures;
    if (!textures.Decompress(out->model.texture.data(), out->model.texture.size(), out->side, out->header.encoding,
                             &out->rgba, &error)) {
        ADD_FAILURE() << path << " frame " << frame << " texture: " << error;
        return false;
    }
    return true;
}

}  // namespace zyd::test
