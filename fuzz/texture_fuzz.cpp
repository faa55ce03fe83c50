// libFuzzer target over the texture decoders (platform/texture): byte 0 picks the format,
// bytes 1-2 the width and height (0..128, any side, powers of two or not), the rest are
// the blocks. Each input is decoded at the exact size the format and sides take (the
// blocks repeated or cut to fit) and once as given (mostly a size the decoder refuses).
// DXT1 and ETC1 go through the integer decoders as well, which must give the same pixels.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "platform/texture/fast_block_decoder.h"
#include "platform/texture/texture_decoder.h"

namespace zyd::fuzz {

void TextureDecoders(const uint8_t* data, size_t size) {
    if (size < 3) return;
    using texture::Format;
    constexpr Format kFormats[] = {Format::DXT1,          Format::ETC_RGB4, Format::PVRTC_RGB2, Format::PVRTC_RGB4,
                                   Format::ASTC_RGBA_8x8, Format::RGBA32,   Format::YUV420};
    const Format format = kFormats[data[0] % 7];
    const int width = data[1] % 129, height = data[2] % 129;
    const uint8_t* blocks = data + 3;
    const size_t given = size - 3;
    const auto bytes = texture::ByteSize(format, width, height);
    if (!bytes) __builtin_trap();  // every side here has a size
    std::vector<uint8_t> exact(*bytes);
    for (size_t i = 0; i < exact.size(); ++i) exact[i] = given ? blocks[i % given] : uint8_t(i);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    const bool decoded = texture::Decode(format, width, height, exact, rgba).Ok();
    if (format == Format::DXT1 || format == Format::ETC_RGB4) {
        std::vector<uint8_t> fast(rgba.size());
        const bool fastDecoded = (format == Format::DXT1 ? texture::DecodeDxt1Fast(width, height, exact, fast)
                                                         : texture::DecodeEtc1Fast(width, height, exact, fast))
                                     .Ok();
        if (fastDecoded != decoded || (decoded && !std::equal(fast.begin(), fast.end(), rgba.begin())))
            __builtin_trap();
    }
    texture::Decode(format, width, height, {blocks, given}, rgba);
}

}  // namespace zyd::fuzz

ZYD_FUZZ_TARGET(zyd::fuzz::TextureDecoders)
