// Names, block layouts and byte sizes of the texture formats.
#include "platform/texture/texture_format.h"

#include <limits>

namespace texture {

const char* FormatName(Format format) {
    switch (format) {
        case Format::DXT1: return "DXT1";
        case Format::ETC_RGB4: return "ETC_RGB4";
        case Format::PVRTC_RGB2: return "PVRTC_RGB2";
        case Format::PVRTC_RGB4: return "PVRTC_RGB4";
        case Format::ASTC_RGBA_8x8: return "ASTC_RGBA_8x8";
        case Format::RGBA32: return "RGBA32";
        case Format::YUV420: return "YUV420";
    }
    return "Unknown";
}

BlockLayout BlockLayoutOf(Format format) {
    switch (format) {
        case Format::DXT1:
        case Format::ETC_RGB4:
        case Format::PVRTC_RGB4: return {4, 4, 8};
        case Format::PVRTC_RGB2: return {8, 4, 8};
        case Format::ASTC_RGBA_8x8: return {8, 8, 16};
        case Format::RGBA32: return {1, 1, 4};
        case Format::YUV420: return {2, 2, 6};
    }
    return {1, 1, 4};
}

bool FormatHasAlpha(Format format) { return format == Format::ASTC_RGBA_8x8 || format == Format::RGBA32; }

bool IsPvrtc(Format format) { return format == Format::PVRTC_RGB2 || format == Format::PVRTC_RGB4; }

std::optional<std::size_t> ByteSize(Format format, int width, int height) {
    if (width < 0 || height < 0) return std::nullopt;
    if (format == Format::YUV420) {
        // Whole planes: the luma's pixels and two chroma planes of half the sides rounded up.
        const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
        const std::size_t cw = w / 2 + w % 2, ch = h / 2 + h % 2;
        constexpr std::size_t kLimit = std::numeric_limits<std::size_t>::max() / 4;
        if (w != 0 && h > kLimit / w) return std::nullopt;
        return w * h + 2 * cw * ch;
    }
    const BlockLayout layout = BlockLayoutOf(format);
    // Rounded up without overflow: width is at most INT_MAX, so width / blockWidth + 1 fits.
    const auto blocksX = static_cast<std::size_t>(width / layout.blockWidth + (width % layout.blockWidth != 0));
    const auto blocksY = static_cast<std::size_t>(height / layout.blockHeight + (height % layout.blockHeight != 0));
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    if (blocksX != 0 && blocksY > kMax / blocksX) return std::nullopt;
    const std::size_t blocks = blocksX * blocksY;
    const auto bytesPerBlock = static_cast<std::size_t>(layout.bytesPerBlock);
    if (blocks != 0 && bytesPerBlock > kMax / blocks) return std::nullopt;
    return blocks * bytesPerBlock;
}

}  // namespace texture
