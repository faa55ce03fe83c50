// libFuzzer target over the texture video decoder (codec/format/texture_video): byte 0
// picks the delivery (RGBA32, DXT1, ETC1, YUV420 planes) and whether to Reset before each packet; the
// rest is a run of packets, each a 16-bit little-endian length and its bytes, decoded in
// turn by one decoder of side 64. Seeds: short real streams (4:2:0 and 4:4:4) made by
// TextureVideoEncoder from the test picture.
#include <vector>

#include "codec/format/texture_video.h"
#include "fuzz/fuzz_targets.h"

namespace zyd::fuzz {

void TextureVideo(const uint8_t* data, size_t size) {
    if (size < 1) return;
    constexpr int kSide = 64;
    constexpr texture::Format kFormats[] = {texture::Format::RGBA32, texture::Format::DXT1, texture::Format::ETC_RGB4,
                                            texture::Format::YUV420};
    const texture::Format format = kFormats[data[0] & 3];
    const bool resetEach = (data[0] & 4) != 0;
    TextureVideoDecoder decoder;
    std::string error;
    if (!decoder.Open(kSide, &error)) __builtin_trap();
    std::vector<uint8_t> out(*texture::ByteSize(format, kSide, kSide));
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        if (resetEach) decoder.Reset();
        if (!decoder.DecodeTo({data + at, take}, format, out, &error) && error.empty()) __builtin_trap();
        at += take;
    }
}

}  // namespace zyd::fuzz

ZYD_FUZZ_TARGET(zyd::fuzz::TextureVideo)
