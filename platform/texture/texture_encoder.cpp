// Encoder over libsquish, android-libetc1, astcenc and the in-house PVRTC encoder.
#include "platform/texture/texture_encoder.h"

#include <astcenc.h>
#include <etc1.h>
#include <squish.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/texture/pvrtc_encoder.h"
#include "platform/texture/yuv420_planes.h"

namespace texture {
namespace {

std::string Describe(Format format, int width, int height) {
    return std::string(FormatName(format)) + " " + std::to_string(width) + "x" + std::to_string(height);
}

Result EncodeEtc1(int width, int height, std::span<const std::uint8_t> rgba, std::vector<std::uint8_t>* out) {
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::vector<std::uint8_t> rgb(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    if (etc1_encode_image(rgb.data(), etc1_uint32(width), etc1_uint32(height), 3, etc1_uint32(width) * 3,
                          out->data()) != 0)
        return Fail(Error::Library, "ETC1 encode failed for " + Describe(Format::ETC_RGB4, width, height));
    return {};
}

}  // namespace

Encoder::~Encoder() {
    if (astc_ != nullptr) astcenc_context_free(astc_);
}

Encoder::Encoder(Encoder&& other) noexcept : astc_(std::exchange(other.astc_, nullptr)) {}

Encoder& Encoder::operator=(Encoder&& other) noexcept {
    std::swap(astc_, other.astc_);
    return *this;
}

Result Encoder::Encode(Format format, int width, int height, std::span<const std::uint8_t> rgba,
                       std::vector<std::uint8_t>* out) {
    const std::optional<std::size_t> bytes = ByteSize(format, width, height);
    if (!bytes || width > kMaxSide || height > kMaxSide)
        return Fail(Error::BadSize, Describe(format, width, height) + " is not an image size (sides 0 to " +
                                        std::to_string(kMaxSide) + ")");
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (rgba.size() / 4 != pixels || rgba.size() % 4 != 0)
        return Fail(Error::InputSize, Describe(format, width, height) + " takes " + std::to_string(pixels * 4) +
                                          " bytes of RGBA, got " + std::to_string(rgba.size()));
    if (IsPvrtc(format)) return EncodePvrtc1(rgba, width, height, format == Format::PVRTC_RGB2, out);
    out->assign(*bytes, 0);
    if (pixels == 0) return {};
    switch (format) {
        case Format::DXT1:
            squish::CompressImage(rgba.data(), width, height, out->data(), squish::kDxt1 | squish::kColourRangeFit);
            return {};
        case Format::ETC_RGB4: return EncodeEtc1(width, height, rgba, out);
        case Format::RGBA32: std::copy(rgba.begin(), rgba.end(), out->begin()); return {};
        case Format::YUV420: return EncodeYuv420(width, height, rgba, *out);
        case Format::ASTC_RGBA_8x8: {
            if (astc_ == nullptr) {
                astcenc_config config{};
                astcenc_error status = astcenc_config_init(ASTCENC_PRF_LDR, 8, 8, 1, ASTCENC_PRE_FASTEST, 0, &config);
                if (status == ASTCENC_SUCCESS) status = astcenc_context_alloc(&config, 1, &astc_);
                if (status != ASTCENC_SUCCESS) {
                    astc_ = nullptr;
                    return Fail(Error::Library,
                                std::string("ASTC encode: no encoder context (") + astcenc_get_error_string(status) + ")");
                }
            }
            astcenc_image image{};
            image.dim_x = unsigned(width);
            image.dim_y = unsigned(height);
            image.dim_z = 1;
            image.data_type = ASTCENC_TYPE_U8;
            // astcenc only reads the pixels; its image type has no const slice.
            void* slices[1] = {const_cast<std::uint8_t*>(rgba.data())};
            image.data = slices;
            const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_1};
            const astcenc_error status = astcenc_compress_image(astc_, &image, &swizzle, out->data(), out->size(), 0);
            astcenc_compress_reset(astc_);
            if (status != ASTCENC_SUCCESS)
                return Fail(Error::Library, std::string("ASTC encode failed: ") + astcenc_get_error_string(status));
            return {};
        }
        case Format::PVRTC_RGB2:
        case Format::PVRTC_RGB4: break;  // encoded above
    }
    return Fail(Error::BadSize, "unknown texture format");
}

}  // namespace texture
