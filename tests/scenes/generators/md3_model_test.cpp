// The MD3 reader on files the test writes, cut short or pointing outside, and the
// animations' moments.
#include "scenes/generators/md3_model.h"

#include <gtest/gtest.h>

#include <cstring>

namespace figures {
namespace {

// A one-surface, two-frame MD3 with one tag: a triangle that rises by 1 unit.
class Md3Writer {
public:
    // Lays the file out front to back: a 108-byte header, two 56-byte frame records, one 112-byte
    // tag per frame, then the surface. The tags therefore start at 220 and the surface at 444, and
    // the whole file is 636 bytes. Bytes that are not set stay zero.
    std::vector<uint8_t> Write() const {
        std::vector<uint8_t> b(108, 0);
        std::memcpy(b.data(), "IDP3", 4);
        Put(b, 4, 15);
        Put(b, 76, 2);  // frames
        Put(b, 80, 1);  // tags
        Put(b, 84, 1);  // surfaces
        Put(b, 88, 0);  // skins
        Put(b, 92, 108);
        const uint32_t tags = 108 + 2 * 56;
        Put(b, 96, int32_t(tags));
        const uint32_t surface = tags + 2 * 112;
        Put(b, 100, int32_t(surface));
        b.resize(surface, 0);
        // Tags are stored frame by frame. Each has a 64-byte name, then twelve floats: the origin
        // and three axes. The axes are the identity, so the tag only moves things, by z 10 in
        // frame 0 and 11 in frame 1.
        for (int f = 0; f < 2; ++f) {
            const size_t at = tags + size_t(f) * 112;
            // Copies the nine letters without a terminator; the zeros left by the resize end the
            // name.
            std::memcpy(&b[at], "tag_torso", 9);
            const float tag[12] = {0, 0, 10.0f + f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
            std::memcpy(&b[at + 64], tag, sizeof tag);
        }
        // The surface is built in its own buffer because its offsets count from its own start, not
        // the file's: triangles at 108, UVs at 120, positions at 144, end at 192.
        std::vector<uint8_t> s(108, 0);
        std::memcpy(s.data(), "IDP3", 4);
        std::memcpy(&s[4], "body", 4);
        Put(s, 72, 2);
        Put(s, 80, 3);   // vertices
        Put(s, 84, 1);   // triangles
        Put(s, 88, 108);
        Put(s, 96, 108 + 12);
        Put(s, 100, 108 + 12 + 24);
        Put(s, 104, int32_t(108 + 12 + 24 + 2 * 3 * 8));
        s.resize(size_t(108 + 12 + 24 + 48), 0);
        const int32_t tri[3] = {0, 1, triangleCorner};
        std::memcpy(&s[108], tri, 12);
        const float st[6] = {0, 0, 1, 0, 0, 1};
        std::memcpy(&s[120], st, 24);
        // All three vertices of frame 0 come before those of frame 1, so vertex 2 of frame 1 is at
        // 144 + 5 * 8 = 184. The fourth short, the packed normal, stays 0.
        for (int f = 0; f < 2; ++f)
            for (int v = 0; v < 3; ++v) {
                const int16_t xyz[4] = {int16_t(v == 1 ? 64 : 0), int16_t(v == 2 ? 64 : 0), int16_t(64 * f), 0};
                std::memcpy(&s[size_t(144 + (f * 3 + v) * 8)], xyz, 8);
            }
        b.insert(b.end(), s.begin(), s.end());
        // The end offset can only be filled in once the surface is appended.
        Put(b, 104, int32_t(b.size()));
        return b;
    }
    // The last corner of the only triangle. With three vertices, 0 to 2 are valid and 3 is the
    // first index out of range.
    int32_t triangleCorner = 2;

private:
    // Overwrites four bytes in place, so b must already reach at + 4.
    static void Put(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
};

TEST(Md3ModelTest, ReadsFramesTagsAndTriangles) {
    std::string error;
    const auto part = ReadMd3(Md3Writer().Write(), &error);
    ASSERT_TRUE(part) << error;
    EXPECT_EQ(part->frameCount, 2u);
    ASSERT_EQ(part->surfaces.size(), 1u);
    const Md3Surface& s = part->surfaces[0];
    EXPECT_EQ(s.name, "body");
    EXPECT_EQ(s.triangles[0], (std::array<uint32_t, 3>{0, 1, 2}));
    // Fixed point: 64 is one unit; frame 1 one unit higher.
    EXPECT_EQ(s.frames[0][1], (Vec3{1, 0, 0}));
    EXPECT_EQ(s.frames[1][2], (Vec3{0, 1, 1}));
    EXPECT_EQ(s.uvs[2], (std::array<float, 2>{0, 1}));
    // Half way between the frames, positions and tags are half way.
    const auto mid = PositionsAt(s, {0, 1, 0.5f});
    EXPECT_FLOAT_EQ(mid[0][2], 0.5f);
    EXPECT_FLOAT_EQ(TagAt(*part, "tag_torso", {0, 1, 0.5f}).origin[2], 10.5f);
    // A part hung on the tag is moved by it; a tag it lacks leaves a point where it is.
    EXPECT_EQ(Place(TagAt(*part, "tag_torso", {1, 1, 0}), Vec3{1, 2, 3}), (Vec3{1, 2, 14}));
    EXPECT_EQ(Place(TagAt(*part, "tag_head", {1, 1, 0}), Vec3{1, 2, 3}), (Vec3{1, 2, 3}));
}

TEST(Md3ModelTest, ACutOrWrongFileIsRefusedWithItsReason) {
    const std::vector<uint8_t> good = Md3Writer().Write();
    struct Case {
        size_t keep;
        const char* reason;
    };
    // 50 bytes still begin with the magic but cannot hold the header. 200 end before the tags at
    // 220. One byte short breaks only the surface's end, while 60 short, at 576, cuts into the UVs
    // that run from 564 to 588.
    for (const Case& c : {Case{0, "no IDP3"}, Case{50, "no IDP3"}, Case{200, "tags point outside"},
                          Case{good.size() - 1, "points outside"}, Case{good.size() - 60, "points outside"}}) {
        std::string error;
        const std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(c.keep));
        EXPECT_FALSE(ReadMd3(cut, &error)) << c.keep;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.keep << ": " << error;
    }
    Md3Writer wrongCorner;
    wrongCorner.triangleCorner = 3;
    std::string error;
    EXPECT_FALSE(ReadMd3(wrongCorner.Write(), &error));
    EXPECT_NE(error.find("names vertex 3 of 3"), std::string::npos) << error;
    std::vector<uint8_t> version = good;
    // The low byte of the little-endian version, turning 15 into 16.
    version[4] = 16;
    EXPECT_FALSE(ReadMd3(version, &error));
    EXPECT_NE(error.find("version 16"), std::string::npos) << error;
}

TEST(Md3ModelTest, AnAnimationPlaysOnceThenLoopsItsLastFramesOrHolds) {
    // Frames 10..15; the last three loop (13, 14, 15, 13, ...), 2 frames a second.
    const Md3Animation looping{10, 6, 3, 2};
    const Md3Animation once{10, 6, 0, 2};
    struct Case {
        const Md3Animation* animation;
        double seconds;
        Md3Moment expected;
    };
    // At 2 frames a second, 2.75 s is 5.5 frames in: half way from the last frame, 15, back to 13,
    // where the loop starts. At 4.0 s, 8 frames in, the loop has come round to 15 again. Without a
    // loop, a late time holds 15, and a negative one gives the start.
    for (const Case& c : {Case{&looping, 0, {10, 11, 0}}, Case{&looping, 1.25, {12, 13, 0.5f}},
                          Case{&looping, 2.5, {15, 13, 0}}, Case{&looping, 2.75, {15, 13, 0.5f}},
                          Case{&looping, 3.0, {13, 14, 0}}, Case{&looping, 4.0, {15, 13, 0}},
                          Case{&once, 100, {15, 15, 0}}, Case{&once, -1, {10, 11, 0}}}) {
        const Md3Moment m = MomentAt(*c.animation, c.seconds);
        EXPECT_EQ(m.a, c.expected.a) << c.seconds;
        EXPECT_EQ(m.b, c.expected.b) << c.seconds;
        EXPECT_FLOAT_EQ(m.t, c.expected.t) << c.seconds;
    }
}

TEST(Md3ModelTest, TheLegsFramesAreCountedInTheLowerPartsOwnNumbering) {
    std::string text = "sex m\nheadoffset 0 0 0\n";
    // Six deaths (0..89), seven torso animations (90..152), then the legs from 153 on.
    for (int i = 0; i < 6; ++i) text += std::to_string(i * 15) + " 15 0 20 // death\n";
    for (int i = 0; i < 7; ++i) text += std::to_string(90 + i * 9) + " 9 0 15 // torso\n";
    // The legs' numbers continue after the torso's 63 frames, which the lower part does not have,
    // so 153 becomes 153 - 63 = 90. LEGS_IDLE, nine animations later, becomes 162.
    for (int i = 0; i < 12; ++i) text += std::to_string(153 + i * 8) + " 8 8 15 // legs\n";
    std::string error;
    const auto a = ReadAnimationConfig(text, &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->at("TORSO_GESTURE").first, 90u);
    EXPECT_EQ(a->at("LEGS_WALKCR").first, 90u);  // right after the deaths in lower.md3
    EXPECT_EQ(a->at("LEGS_IDLE").first, 90u + 9 * 8);
    // A single animation line is refused, since the reader wants all 25: the 6 + 7 + 12 written
    // above.
    EXPECT_FALSE(ReadAnimationConfig("0 10 0 20\n", &error));
    EXPECT_NE(error.find("1 animations, not 25"), std::string::npos) << error;
}

}  // namespace
}  // namespace figures
