// Textures of every encoding drawn on a quad: each texel shows where its texture
// coordinates put it, in the colour the engine's own decoders read back.
#include <etc1.h>
#include <gtest/gtest.h>
#include <squish.h>

#include <array>
#include <random>

#include "platform/engine/media/texture_2d.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine {
namespace {

using testing::Near;
using testing::Rgba;

constexpr int kTexSide = 16;  // each texel covers 4 x 4 pixels of the 64 x 64 screen

// The quadrant colours of the test picture: row 0 (v = 0, the bottom of the quad)
// first, so the lower left quadrant is red.
Color32 Quadrant(int x, int y) {
    const bool right = x >= kTexSide / 2, top = y >= kTexSide / 2;
    if (!right && !top) return {255, 0, 0, 255};
    if (right && !top) return {0, 255, 0, 255};
    if (!right && top) return {0, 0, 255, 255};
    return {255, 255, 255, 255};
}

std::vector<std::uint8_t> QuadrantRgba() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < kTexSide; ++y)
        for (int x = 0; x < kTexSide; ++x) {
            const Color32 c = Quadrant(x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return rgba;
}

// A void-extent ASTC block of one colour (see the decoder's tests for the layout).
std::array<std::uint8_t, 16> AstcConstant(Color32 c) {
    std::array<std::uint8_t, 16> b{};
    auto put = [&](int at, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            if ((value >> i) & 1u) b[static_cast<std::size_t>((at + i) / 8)] |= std::uint8_t(1u << ((at + i) % 8));
    };
    put(0, 0xDFC, 12);
    put(12, 0xFFFFFFFFu, 32);
    put(44, 0xFFFFFu, 20);
    put(64, c.r * 257u, 16);
    put(80, c.g * 257u, 16);
    put(96, c.b * 257u, 16);
    put(112, c.a * 257u, 16);
    return b;
}

std::vector<std::uint8_t> Encode(TextureFormat format) {
    const std::vector<std::uint8_t> rgba = QuadrantRgba();
    switch (format) {
        case TextureFormat::RGBA32: return rgba;
        case TextureFormat::DXT1: {
            std::vector<std::uint8_t> out(static_cast<std::size_t>(squish::GetStorageRequirements(kTexSide, kTexSide, squish::kDxt1)));
            squish::CompressImage(rgba.data(), kTexSide, kTexSide, out.data(), squish::kDxt1);
            return out;
        }
        case TextureFormat::ETC_RGB4: {
            std::vector<std::uint8_t> rgb;
            for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
            std::vector<std::uint8_t> out(etc1_get_encoded_data_size(kTexSide, kTexSide));
            etc1_encode_image(rgb.data(), kTexSide, kTexSide, 3, kTexSide * 3, out.data());
            return out;
        }
        case TextureFormat::ASTC_RGBA_8x8: {
            std::vector<std::uint8_t> out;
            for (int by = 0; by < 2; ++by)
                for (int bx = 0; bx < 2; ++bx) {
                    const auto block = AstcConstant(Quadrant(bx * 8, by * 8));
                    out.insert(out.end(), block.begin(), block.end());
                }
            return out;
        }
        default: {
            // PVRTC has no encoder here: any bytes are a picture, the decoder says which.
            std::mt19937 random(7);
            std::vector<std::uint8_t> out(*TextureByteSize(format, kTexSide, kTexSide));
            for (auto& b : out) b = static_cast<std::uint8_t>(random());
            return out;
        }
    }
}

struct FormatCase {
    TextureFormat format;
    bool quadrants;   // the picture is the quadrant pattern (not PVRTC's noise)
    bool compressed;  // the GL takes it in its block form
};

class RenderTextureFormatsTest : public testing::RenderFixture,
                                 public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RenderTextureFormatsTest, TexelsLandWhereTheirCoordinatesSayInTheDecodedColour) {
    const FormatCase c = GetParam();
    auto texture = std::make_shared<Texture2D>(kTexSide, kTexSide, c.format);
    const auto bytes = Encode(c.format);
    ASSERT_TRUE(texture->LoadRawTextureData(bytes));
    texture->filterMode = FilterMode::Point;
    texture->Apply();
    MakeQuad("quad", QuadMesh(-1, -1, 1, 1), Unlit(Color::White(), texture));
    Step();
    const auto& decoded = texture->GetPixels32();
    for (int ty = 0; ty < kTexSide; ++ty) {
        for (int tx = 0; tx < kTexSide; ++tx) {
            // Texel (tx, ty) covers columns 4tx.. and, counted from the bottom, rows 4ty..
            const Rgba shown = At(tx * 4 + 2, testing::RenderFixture::kSide - 1 - (ty * 4 + 2));
            const Color32 d = decoded[static_cast<std::size_t>(ty * kTexSide + tx)];
            ASSERT_TRUE(Near({shown[0], shown[1], shown[2], 255}, {d.r, d.g, d.b, 255}, 3))
                << TextureFormatName(c.format) << " texel " << tx << "," << ty;
            if (c.quadrants) {
                const Color32 q = Quadrant(tx, ty);
                ASSERT_TRUE(Near(shown, {q.r, q.g, q.b, 255}, 12)) << TextureFormatName(c.format) << " texel " << tx << "," << ty;
            }
        }
    }
    EXPECT_EQ(renderer->Stats().compressedTextureUploads, c.compressed ? 1u : 0u);
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

INSTANTIATE_TEST_SUITE_P(Encodings, RenderTextureFormatsTest,
                         ::testing::Values(FormatCase{TextureFormat::RGBA32, true, false},
                                           FormatCase{TextureFormat::DXT1, true, true},
                                           FormatCase{TextureFormat::ETC_RGB4, true, true},
                                           FormatCase{TextureFormat::ASTC_RGBA_8x8, true, true},
                                           FormatCase{TextureFormat::PVRTC_RGB4, false, false},
                                           FormatCase{TextureFormat::PVRTC_RGB2, false, false}),
                         [](const auto& info) { return std::string(TextureFormatName(info.param.format)); });

}  // namespace
}  // namespace engine
