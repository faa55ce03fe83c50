// The figure's atlas: TGA pictures read, packed with a gutter, and the colour carried past
// the UV islands so that no filter or mip level reaches the background.
#include "scenes/generators/skin_atlas.h"

#include <gtest/gtest.h>

namespace figures {
namespace {

// A 2x2 TGA: top left red, top right green, bottom left blue, bottom right white.
std::vector<uint8_t> Tga(uint8_t type, bool topFirst, bool alpha = false) {
    const uint8_t bpp = alpha ? 4 : 3;
    std::vector<uint8_t> b(18, 0);
    b[2] = type;
    b[12] = 2;
    b[14] = 2;
    b[16] = uint8_t(bpp * 8);
    b[17] = topFirst ? 0x20 : 0;
    const uint8_t top[2][4] = {{0, 0, 255, 255}, {0, 255, 0, 128}};  // BGRA
    const uint8_t bottom[2][4] = {{255, 0, 0, 0}, {255, 255, 255, 255}};
    for (int row = 0; row < 2; ++row) {
        const auto& pixels = (row == 0) == topFirst ? top : bottom;
        for (int x = 0; x < 2; ++x) {
            if (type == 10) b.push_back(0);  // a raw packet of one pixel
            b.insert(b.end(), pixels[x], pixels[x] + bpp);
        }
    }
    return b;
}

TEST(SkinAtlasTest, TgaPicturesAreReadTopFirstWhicheverWayTheyAreStored) {
    for (uint8_t type : {uint8_t(2), uint8_t(10)})
        for (bool topFirst : {false, true})
            for (bool alpha : {false, true}) {
                std::string error;
                const auto p = ReadTga(Tga(type, topFirst, alpha), &error);
                ASSERT_TRUE(p) << error;
                ASSERT_EQ(p->width, 2u);
                const std::vector<uint8_t> want = {255, 0,   0,   255, 0,   255, 0,   alpha ? uint8_t(128) : uint8_t(255),
                                                   0,   0,   255, alpha ? uint8_t(0) : uint8_t(255), 255, 255, 255, 255};
                EXPECT_EQ(p->rgba, want) << int(type) << topFirst << alpha;
            }
    // A run-length packet repeating one pixel four times.
    std::vector<uint8_t> run(18, 0);
    run[2] = 10;
    run[12] = run[14] = 2;
    run[16] = 24;
    run.insert(run.end(), {0x83, 10, 20, 30});
    std::string error;
    const auto p = ReadTga(run, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->rgba[12], 30);
    EXPECT_EQ(p->rgba[14], 10);
}

TEST(SkinAtlasTest, ACutOrUnreadTgaIsRefused) {
    std::vector<uint8_t> cut = Tga(2, true);
    cut.pop_back();
    std::vector<uint8_t> mapped = Tga(2, true);
    mapped[1] = 1;
    std::vector<uint8_t> grey = Tga(2, true);
    grey[2] = 3;
    std::vector<uint8_t> empty = Tga(2, true);
    empty[12] = 0;
    for (const auto& bytes : {cut, mapped, grey, empty, std::vector<uint8_t>(10, 0)}) {
        std::string error;
        EXPECT_FALSE(ReadTga(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SkinAtlasTest, PicturesArePackedWithAGutterOfTheirEdgeColour) {
    Picture red{4, 4, std::vector<uint8_t>(64, 0)}, blue = red;
    for (size_t i = 0; i < 16; ++i) {
        red.rgba[i * 4] = 255;
        blue.rgba[i * 4 + 2] = 255;
        red.rgba[i * 4 + 3] = blue.rgba[i * 4 + 3] = 255;
    }
    Picture atlas;
    const auto cells = PackAtlas({red, blue}, 64, 4, &atlas);
    ASSERT_EQ(cells.size(), 2u);
    // Two pictures on a 2x2 grid of 32-texel cells, each 24 texels inside a 4-texel gutter.
    EXPECT_FLOAT_EQ(cells[1].u0, 36.0f / 64);
    EXPECT_FLOAT_EQ(cells[1].v0, 4.0f / 64);
    EXPECT_FLOAT_EQ(cells[1].size, 24.0f / 64);
    const auto uv = cells[1].Map({1, 1});
    EXPECT_FLOAT_EQ(uv[0], 60.0f / 64);
    auto at = [&](int x, int y, int c) { return atlas.rgba[(size_t(y) * 64 + size_t(x)) * 4 + size_t(c)]; };
    // The gutter round the blue cell is blue up to the cell's edge, never the red's.
    for (int x : {32, 33, 35, 50, 63}) {
        EXPECT_EQ(at(x, 0, 2), 255) << x;
        EXPECT_EQ(at(x, 31, 0), 0) << x;
    }
    EXPECT_EQ(at(31, 10, 0), 255);
    EXPECT_EQ(at(32, 10, 2), 255);
}

TEST(SkinAtlasTest, DilationCarriesAnIslandsColourPastItsEdgeAndFillsTheRest) {
    // A green island (a triangle, painted a texel past its edges as a skin is) on black; a
    // filter or a 4x4 block at its edge must not read black.
    Picture atlas{32, 32, std::vector<uint8_t>(32 * 32 * 4, 0)};
    const std::vector<std::array<float, 2>> uvs = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x >= 7 && y >= 7 && x + y <= 33) atlas.rgba[(size_t(y) * 32 + size_t(x)) * 4 + 1] = 200;
    DilateIslands(uvs, {{0, 1, 2}}, 4, &atlas);
    for (size_t i = 0; i < 32 * 32; ++i) {
        ASSERT_EQ(atlas.rgba[i * 4 + 1], 200) << i % 32 << "," << i / 32;
        ASSERT_EQ(atlas.rgba[i * 4 + 0], 0);
    }
    // Without any triangle nothing is covered and the picture is left as it is.
    Picture untouched{4, 4, std::vector<uint8_t>(64, 7)};
    DilateIslands({}, {}, 4, &untouched);
    EXPECT_EQ(untouched.rgba, std::vector<uint8_t>(64, 7));
}

TEST(SkinAtlasTest, TransparentTexelsTakeTheColourOfTheOpaqueOnesNextToThem) {
    // Left half opaque orange, right half transparent black: hair cut out of a card.
    Picture p{8, 2, std::vector<uint8_t>(8 * 2 * 4, 0)};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* t = &p.rgba[(size_t(y) * 8 + size_t(x)) * 4];
            t[0] = 240;
            t[1] = 120;
            t[3] = 255;
        }
    FillTransparent(2, &p);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(p.rgba[i * 4 + 0], 240) << i;
        EXPECT_EQ(p.rgba[i * 4 + 1], 120) << i;
        EXPECT_EQ(p.rgba[i * 4 + 3], 255) << i;
    }
}

}  // namespace
}  // namespace figures
