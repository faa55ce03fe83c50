// Per-format decoding to RGBA8 through the field libraries.
#include "platform/texture/texture_decoder.h"

#include <astcenc.h>
#include <etc1.h>
#include <squish.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/texture/pvrtc_decoder.h"
#include "platform/texture/yuv420_planes.h"

namespace texture {
namespace {

std::string Describe(Format format, int width, int height) {
    return std::string(FormatName(format)) + " " + std::to_string(width) + "x" + std::to_string(height);
}

Result DecodeEtc1(int width, int height, std::span<const std::uint8_t> data, std::span<std::uint8_t> rgba) {
    const auto w = static_cast<std::size_t>(width);
    const std::size_t pixels = w * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgb(pixels * 3);
    if (etc1_decode_image(data.data(), rgb.data(), static_cast<etc1_uint32>(width), static_cast<etc1_uint32>(height),
                          3, static_cast<etc1_uint32>(w * 3)) != 0) {
        return Fail(Error::Library, "ETC1 decode failed for " + std::to_string(width) + "x" + std::to_string(height));
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba[i * 4] = rgb[i * 3];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    return {};
}

// One decompress-only LDR context for the whole process: making one costs far more than
// decoding a texture, and decoding is serialised by the lock.
class AstcDecoder {
public:
    static AstcDecoder& Instance() {
        static AstcDecoder decoder;
        return decoder;
    }
    AstcDecoder(const AstcDecoder&) = delete;
    AstcDecoder& operator=(const AstcDecoder&) = delete;
    ~AstcDecoder() {
        if (context_ != nullptr) astcenc_context_free(context_);
    }

    Result Decode(int width, int height, std::span<const std::uint8_t> data, std::span<std::uint8_t> rgba) {
        std::lock_guard lock(mutex_);
        if (context_ == nullptr) return Fail(Error::Library, "ASTC decode: no decoder context (" + error_ + ")");
        void* slices[1] = {rgba.data()};
        astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        astcenc_decompress_reset(context_);
        const astcenc_error status = astcenc_decompress_image(context_, data.data(), data.size(), &image, &swizzle, 0);
        if (status != ASTCENC_SUCCESS)
            return Fail(Error::Library, std::string("ASTC decode failed: ") + astcenc_get_error_string(status));
        return {};
    }

private:
    AstcDecoder() {
        astcenc_config config{};
        astcenc_error status =
            astcenc_config_init(ASTCENC_PRF_LDR, 8, 8, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        if (status == ASTCENC_SUCCESS) status = astcenc_context_alloc(&config, 1, &context_);
        if (status != ASTCENC_SUCCESS) {
            context_ = nullptr;
            error_ = astcenc_get_error_string(status);
        }
    }
    std::mutex mutex_;
    astcenc_context* context_ = nullptr;
    std::string error_;
};

}  // namespace

Result Decode(Format format, int width, int height, std::span<const std::uint8_t> data,
              std::span<std::uint8_t> rgba) {
    const std::optional<std::size_t> bytes = ByteSize(format, width, height);
    if (!bytes) return Fail(Error::BadSize, Describe(format, width, height) + " is not an image size");
    if (*bytes != data.size())
        return Fail(Error::InputSize, Describe(format, width, height) + " takes " + std::to_string(*bytes) +
                                          " bytes, got " + std::to_string(data.size()));
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (rgba.size() / 4 != pixels || rgba.size() % 4 != 0)
        return Fail(Error::OutputSize, Describe(format, width, height) + " fills " + std::to_string(pixels * 4) +
                                           " bytes, the output holds " + std::to_string(rgba.size()));
    if (pixels == 0) return {};
    switch (format) {
        case Format::DXT1:
            squish::DecompressImage(rgba.data(), width, height, data.data(), squish::kDxt1);
            return {};
        case Format::ETC_RGB4: return DecodeEtc1(width, height, data, rgba);
        case Format::PVRTC_RGB2: return DecodePvrtc1(data, width, height, true, rgba);
        case Format::PVRTC_RGB4: return DecodePvrtc1(data, width, height, false, rgba);
        case Format::ASTC_RGBA_8x8: return AstcDecoder::Instance().Decode(width, height, data, rgba);
        case Format::RGBA32: std::copy(data.begin(), data.end(), rgba.begin()); return {};
        case Format::YUV420: return DecodeYuv420(width, height, data, rgba);
    }
    return Fail(Error::BadSize, "unknown texture format");
}

}  // namespace texture
