// Per-format decoding to RGBA8 through the field libraries.
#include "platform/engine/media/texture_decode.h"

#include <astcenc.h>
#include <etc1.h>
#include <squish.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/core/log.h"
#include "platform/engine/media/pvrtc_decode.h"

namespace engine {
namespace {

std::uint8_t* Bytes(std::span<Color32> pixels) { return reinterpret_cast<std::uint8_t*>(pixels.data()); }

void DecodeDxt1(int width, int height, std::span<const std::uint8_t> data, std::span<Color32> out) {
    squish::DecompressImage(Bytes(out), width, height, data.data(), squish::kDxt1);
}

bool DecodeEtc1(int width, int height, std::span<const std::uint8_t> data, std::span<Color32> out) {
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> rgb(w * static_cast<std::size_t>(height) * 3);
    if (etc1_decode_image(data.data(), rgb.data(), static_cast<etc1_uint32>(width), static_cast<etc1_uint32>(height),
                          3, static_cast<etc1_uint32>(w * 3)) != 0) {
        LogError("ETC1 decode failed for " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255};
    return true;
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

    bool Decode(int width, int height, std::span<const std::uint8_t> data, std::span<Color32> out) {
        std::lock_guard lock(mutex_);
        if (context_ == nullptr) {
            LogError(std::string("ASTC decode: no decoder context (") + error_ + ")");
            return false;
        }
        void* slices[1] = {Bytes(out)};
        astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        astcenc_decompress_reset(context_);
        const astcenc_error status = astcenc_decompress_image(context_, data.data(), data.size(), &image, &swizzle, 0);
        if (status != ASTCENC_SUCCESS) {
            LogError(std::string("ASTC decode failed: ") + astcenc_get_error_string(status));
            return false;
        }
        return true;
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

bool DecodeTexture(TextureFormat format, int width, int height, std::span<const std::uint8_t> data,
                   std::span<Color32> out) {
    const std::optional<std::size_t> bytes = TextureByteSize(format, width, height);
    const std::string what = std::string(TextureFormatName(format)) + " " + std::to_string(width) + "x" +
                             std::to_string(height);
    if (!bytes || *bytes != data.size()) {
        LogError("Texture decode: " + what + " does not take " + std::to_string(data.size()) + " bytes");
        return false;
    }
    if (out.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        LogError("Texture decode: " + what + " does not fill " + std::to_string(out.size()) + " pixels");
        return false;
    }
    if (out.empty()) return true;
    switch (format) {
        case TextureFormat::DXT1: DecodeDxt1(width, height, data, out); return true;
        case TextureFormat::ETC_RGB4: return DecodeEtc1(width, height, data, out);
        case TextureFormat::PVRTC_RGB2: return DecodePvrtc1(data, width, height, true, out);
        case TextureFormat::PVRTC_RGB4: return DecodePvrtc1(data, width, height, false, out);
        case TextureFormat::ASTC_RGBA_8x8: return AstcDecoder::Instance().Decode(width, height, data, out);
        case TextureFormat::RGBA32:
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = {data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]};
            return true;
    }
    return false;
}

}  // namespace engine
