// Audio clips: WAV reading for every supported sample format, one rejection per
// malformed case, damaged files read as far as they go, clips made in code.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

struct WavLayout {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    Bytes data;
    bool extensible = false;
    bool extraChunk = false;  // an odd-sized chunk before the data, with its pad byte
};

Bytes MakeWav(const WavLayout& s) {
    Bytes fmt;
    Put16(fmt, s.extensible ? 0xFFFE : s.format);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    Put32(fmt, s.rate * s.channels * s.bits / 8);
    Put16(fmt, static_cast<std::uint32_t>(s.channels * s.bits / 8));
    Put16(fmt, s.bits);
    if (s.extensible) {
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, 0);
        Put16(fmt, s.format);  // the sub-format GUID begins with the format code
        const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    Bytes body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    Put32(body, static_cast<std::uint32_t>(fmt.size()));
    body.insert(body.end(), fmt.begin(), fmt.end());
    if (s.extraChunk) {
        PutTag(body, "LIST");
        Put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    PutTag(body, "data");
    Put32(body, static_cast<std::uint32_t>(s.data.size()));
    body.insert(body.end(), s.data.begin(), s.data.end());
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes FloatBytes(float f) {
    Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}
Bytes DoubleBytes(double d) {
    Bytes b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

class AudioClipTest : public testing::WorldFixture {};

TEST_F(AudioClipTest, ReadsEverySampleFormatToFloats) {
    struct Case {
        const char* what;
        WavLayout layout;
        std::vector<float> expected;
    };
    Bytes f32 = FloatBytes(0.25f);
    Bytes f32b = FloatBytes(-0.5f);
    f32.insert(f32.end(), f32b.begin(), f32b.end());
    const Case cases[] = {
        {"8-bit unsigned", {1, 1, 8000, 8, {0, 128, 255}}, {-1.0f, 0.0f, 127.0f / 128.0f}},
        {"16-bit", {1, 1, 8000, 16, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40}}, {-1.0f, 32767.0f / 32768.0f, 0.5f}},
        {"24-bit", {1, 1, 8000, 24, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40}}, {-1.0f, 0.5f}},
        {"32-bit", {1, 1, 8000, 32, {0x00, 0x00, 0x00, 0xC0}}, {-0.5f}},
        {"float", {3, 1, 8000, 32, f32}, {0.25f, -0.5f}},
        {"double", {3, 1, 8000, 64, DoubleBytes(0.75)}, {0.75f}},
        {"extensible 16-bit", {1, 1, 8000, 16, {0x00, 0x40}, true}, {0.5f}},
        {"chunk before the data", {1, 1, 8000, 16, {0x00, 0x40}, false, true}, {0.5f}},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromBytes(MakeWav(c.layout), c.what);
        ASSERT_TRUE(clip) << c.what << ": " << ::testing::PrintToString(LogTexts());
        ASSERT_EQ(clip->Data().size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(clip->Data()[i], c.expected[i]) << c.what;
    }
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(AudioClipTest, StereoFileFromDiskHasFrequencyChannelsSamplesAndLength) {
    WavLayout s;
    s.channels = 2;
    s.rate = 44100;
    s.data.assign(44100 / 10 * 2 * 2, 0);  // 0.1 s of 16-bit stereo
    s.data[2] = 0x00;
    s.data[3] = 0x40;  // the first frame's right channel
    const std::string folder = ::testing::TempDir() + "/audio_clip_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/tone_test.wav";
    {
        const Bytes bytes = MakeWav(s);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "tone_test");
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Samples(), 4410);
    EXPECT_FLOAT_EQ(clip->Length(), 0.1f);
    EXPECT_FLOAT_EQ(clip->Data()[1], 0.5f) << "samples are interleaved";
    std::filesystem::remove_all(folder);

    EXPECT_FALSE(AudioClip::Load(folder + "/no_such.wav"));
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
}

TEST_F(AudioClipTest, RejectsMalformedFilesWithOneErrorLineAndReadsDamagedOnesAsFarAsTheyGo) {
    const Bytes good = MakeWav({1, 1, 8000, 16, {0x00, 0x40, 0x00, 0x40}});
    auto patched = [&](size_t at, std::uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    auto patched16 = [&](size_t at, std::uint16_t v) {
        Bytes b = good;
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return b;
    };
    // Offsets in the good file: 4 RIFF size, 20 format, 22 channels, 24 rate,
    // 32 block size, 34 bits, 36 "data", 40 data size.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    Bytes noData(good.begin(), good.begin() + 36);
    noData[4] = 28;
    const Case rejected[] = {
        {"empty", {}, "empty"},
        {"too short", Bytes(good.begin(), good.begin() + 11), "not recognised"},
        {"not RIFF", patched(0, 0x46464952u + 1), "not recognised"},
        {"no data chunk", noData, "No 'data' chunk"},
        {"ADPCM", patched16(20, 2), "ADPCM"},
        {"no channels", patched16(22, 0), "Channel count is zero"},
        {"rate 0", patched(24, 0), "SF_INFO"},
        {"no samples", MakeWav({1, 1, 8000, 16, {}}), "no samples"},
    };
    for (const Case& c : rejected) {
        log->Clear();
        EXPECT_FALSE(AudioClip::FromBytes(c.bytes, c.what)) << c.what;
        const auto errors = LogTexts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.what), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << c.what << ": " << errors[0];
    }

    // Damage the reader sees around: the whole sample frames present are read,
    // never more than the file holds.
    struct Tolerated {
        const char* what;
        Bytes bytes;
        int samples;
    };
    const Tolerated tolerated[] = {
        {"cut short", Bytes(good.begin(), good.end() - 1), 1},
        {"data larger than the file", patched(40, 0xFFFFFFF0u), 2},
        {"partial frame", MakeWav({1, 1, 8000, 16, {0x00, 0x40, 0x00}}), 1},
        {"12 bits in 16-bit containers", patched16(34, 12), 2},
    };
    for (const Tolerated& c : tolerated) {
        log->Clear();
        auto clip = AudioClip::FromBytes(c.bytes, c.what);
        ASSERT_TRUE(clip) << c.what << ": " << ::testing::PrintToString(LogTexts());
        EXPECT_EQ(clip->Samples(), c.samples) << c.what;
        EXPECT_FLOAT_EQ(clip->Data()[0], 0.5f) << c.what;
    }
}

TEST_F(AudioClipTest, ClipsMadeFromSamplesInCode) {
    auto clip = AudioClip::Create("beep", 4, 2, 1000);
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length(), 0.004f);
    const float half[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};  // three frames from frame 2: one is dropped
    EXPECT_TRUE(clip->SetData(half, 2));
    EXPECT_EQ(std::vector<float>(clip->Data().begin(), clip->Data().end()),
              (std::vector<float>{0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FALSE(clip->SetData(half, 4));
    EXPECT_FALSE(AudioClip::Create("none", 0, 1, 1000));
    EXPECT_FALSE(AudioClip::Create("mono?", 10, 1, 0));
    EXPECT_FALSE(AudioClip::Create("huge", 1 << 30, 8, 48000));
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 4u);

    world->DestroyImmediate(clip.get());
    EXPECT_TRUE(clip->Data().empty()) << "destroying a clip frees its samples";
}

}  // namespace
}  // namespace engine
