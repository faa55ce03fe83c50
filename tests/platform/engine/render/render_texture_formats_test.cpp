// Textures of every encoding drawn on a quad: each texel shows where its texture
// coordinates put it, in the colour the engine's own decoders read back.
#include <gtest/gtest.h>

#include "platform/engine/media/texture_2d.h"
#include "platform/texture/testing/test_picture.h"
#include "platform/texture/texture_encoder.h"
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

std::vector<std::uint8_t> Encode(TextureFormat format) {
    const std::vector<std::uint8_t> rgba = QuadrantRgba();
    if (format == TextureFormat::RGBA32) return rgba;
    std::vector<std::uint8_t> out;
    const texture::Result r = texture::Encoder().Encode(format, kTexSide, kTexSide, rgba, &out);
    EXPECT_TRUE(r) << r.message;
    return out;
}

struct FormatCase {
    TextureFormat format;
    bool quadrants;   // shows the quadrants sharply (PVRTC blends colours across its words)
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

// A video picture's planes drawn one texel to a pixel with bilinear filtering: the shader's
// conversion shows every pixel as the engine reads the planes back (luma at the pixel,
// chroma between its samples' centres); a new picture goes into the same GL textures.
class RenderPlanarTest : public testing::RenderFixture {};

TEST_F(RenderPlanarTest, PicturesAreConvertedInTheShaderAndUpdatedInPlace) {
    constexpr int side = kSide;
    auto texture = std::make_shared<Texture2D>(side, side, TextureFormat::YUV420);
    texture->filterMode = FilterMode::Bilinear;
    texture->wrapMode = TextureWrapMode::Clamp;
    MakeQuad("quad", QuadMesh(-1, -1, 1, 1), Unlit(Color::White(), texture));
    std::uint64_t objectsAfterFirst = 0;
    for (int picture = 0; picture < 2; ++picture) {
        SCOPED_TRACE("picture " + std::to_string(picture));
        std::vector<std::uint8_t> planes;
        const auto rgba = texture::test::MakePhotoPicture(side, 40.0 * picture, 0);
        ASSERT_TRUE(texture::Encoder().Encode(TextureFormat::YUV420, side, side, rgba, &planes).Ok());
        ASSERT_TRUE(texture->LoadRawTextureData(planes));
        texture->Apply();
        Step();
        const auto& decoded = texture->GetPixels32();
        int worst = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const Rgba shown = At(x, kSide - 1 - y);
                const Color32 d = decoded[static_cast<std::size_t>(y * side + x)];
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(shown[c]) - int((&d.r)[c])));
            }
        // The GPU's filter weights and float conversion against the integer read-back.
        EXPECT_LE(worst, 3);  // measured: 2
        if (picture == 0) objectsAfterFirst = renderer->Stats().glObjectsCreated;
    }
    EXPECT_EQ(renderer->Stats().glObjectsCreated, objectsAfterFirst) << "the second picture made no GL object";
    EXPECT_EQ(renderer->Stats().planarTextureUploads, 2u) << "as planes, not decoded to RGBA first";
    EXPECT_EQ(renderer->Stats().compressedTextureUploads, 0u);
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

}  // namespace
}  // namespace engine
