// The texture video: quality of the round trip, one packet per picture, key frames where
// asked and decodable after a reset, refusal of what cannot be decoded, and delivery in
// the block formats.
#include "codec/format/texture_video.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/texture/fast_block_encoder.h"
#include "platform/texture/testing/test_picture.h"
#include "platform/texture/texture_decoder.h"

namespace zyd {
namespace {

using texture::test::MakePhotoPicture;
using texture::test::RgbPsnr;
using Picture = std::vector<uint8_t>;
using Packet = std::vector<uint8_t>;

// Encodes the pictures (keys where `keys` says) and expects every step to succeed.
std::vector<Packet> EncodeAll(int side, const std::vector<Picture>& pictures, const std::vector<bool>& keys,
                              TextureVideoOptions options = {}) {
    TextureVideoEncoder encoder;
    std::string error;
    EXPECT_TRUE(encoder.Open(side, 30.0, options, &error)) << error;
    std::vector<Packet> packets;
    for (size_t i = 0; i < pictures.size(); ++i) {
        Packet packet{1, 2, 3};  // replaced, not appended to
        EXPECT_TRUE(encoder.Encode(pictures[i].data(), i < keys.size() && keys[i], &packet, &error)) << error;
        packets.push_back(std::move(packet));
    }
    return packets;
}

Picture DecodeOk(TextureVideoDecoder& decoder, const Packet& packet) {
    Picture out(size_t(decoder.Side()) * size_t(decoder.Side()) * 4);
    std::string error;
    EXPECT_TRUE(decoder.Decode(packet, out, &error)) << error;
    return out;
}

// Pictures far enough apart that a decoder showing the wrong one fails the PSNR floor:
// the camera jumps by a sixth of the picture each time.
std::vector<Picture> JumpingPictures(int side, int count) {
    std::vector<Picture> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back(MakePhotoPicture(side, 170.0 * i, 60.0 * (i % 2)));
    return pictures;
}

TEST(TextureVideo, RoundTripKeepsAPhotographLikePicture) {
    struct Case {
        int side;
        bool fullChroma;
        // Measured 38.7, 28.6 and 46.3 dB: the small side holds the whole scene in few
        // pixels, and saturated edges lose most to 4:2:0's halved chroma resolution.
        double minPsnr;
    };
    for (const Case c : {Case{1024, false, 38.0}, Case{64, false, 27.5}, Case{1024, true, 44.0}}) {
        SCOPED_TRACE("side " + std::to_string(c.side) + (c.fullChroma ? ", 4:4:4" : ", 4:2:0"));
        const Picture picture = MakePhotoPicture(c.side);
        TextureVideoOptions options;
        options.fullChroma = c.fullChroma;
        const std::vector<Packet> packets = EncodeAll(c.side, {picture}, {true}, options);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_TRUE(IsKeyPacket(packets[0]));
        TextureVideoDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(c.side, &error)) << error;
        const Picture out = DecodeOk(decoder, packets[0]);
        EXPECT_GE(RgbPsnr(picture, out.data()), c.minPsnr);
        for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 255) << "pixel " << i / 4;
    }
}

TEST(TextureVideo, OnePacketPerPictureWithKeysWhereAsked) {
    const int side = 96;
    const std::vector<Picture> pictures = JumpingPictures(side, 9);
    struct Case {
        const char* name;
        int keyInterval;
        std::vector<bool> forced;
        std::vector<bool> expectedKeys;
    };
    const Case cases[] = {
        {"forced only",
         0,
         {false, false, false, true, false, false, false, true, false},
         {true, false, false, true, false, false, false, true, false}},
        {"interval 4 and a forced one",
         4,
         {false, false, true, false, false, false, false, false, false},
         {true, false, true, false, true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureVideoOptions options;
        options.keyInterval = c.keyInterval;
        options.preset = "veryfast";
        const std::vector<Packet> packets = EncodeAll(side, pictures, c.forced, options);
        ASSERT_EQ(packets.size(), pictures.size());
        TextureVideoDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(side, &error)) << error;
        for (size_t i = 0; i < packets.size(); ++i) {
            SCOPED_TRACE("picture " + std::to_string(i));
            EXPECT_FALSE(packets[i].empty());
            EXPECT_EQ(IsKeyPacket(packets[i]), c.expectedKeys[i]);
            // Each packet decodes at once to its own picture, not to a neighbour.
            const Picture out = DecodeOk(decoder, packets[i]);
            const double own = RgbPsnr(pictures[i], out.data());
            EXPECT_GE(own, 28.0);
            if (i > 0) {
                EXPECT_LT(RgbPsnr(pictures[i - 1], out.data()), own - 10.0);
            }
        }
    }
}

class TextureVideoStream : public ::testing::Test {
protected:
    static constexpr int kSide = 64;
    void SetUp() override {
        pictures_ = JumpingPictures(kSide, 8);
        TextureVideoOptions options;
        options.preset = "veryfast";
        packets_ = EncodeAll(kSide, pictures_, {true, false, false, false, true, false, false, false}, options);
        ASSERT_TRUE(decoder_.Open(kSide, &error_)) << error_;
    }
    bool Decode(const Packet& packet) {
        out_.assign(size_t(kSide) * kSide * 4, 0);
        return decoder_.Decode(packet, out_, &error_);
    }
    // The wrong picture of the stream measures near 10 dB; the right one above 28.
    bool Shows(int picture) const { return RgbPsnr(pictures_[size_t(picture)], out_.data()) >= 25.0; }

    std::vector<Picture> pictures_;
    std::vector<Packet> packets_;
    TextureVideoDecoder decoder_;
    Picture out_;
    std::string error_;
};

TEST_F(TextureVideoStream, KeyFramesDecodeAfterResetAndNonKeysAreRefused) {
    // A new decoder starts at a key only.
    EXPECT_FALSE(Decode(packets_[1]));
    EXPECT_NE(error_.find("key frame"), std::string::npos) << error_;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Decode(packets_[size_t(i)])) << i << ": " << error_;
    // A seek back: after Reset a non-key is refused, the key of the target decodes, and
    // so do its successors.
    decoder_.Reset();
    EXPECT_FALSE(Decode(packets_[2]));
    EXPECT_NE(error_.find("key frame"), std::string::npos) << error_;
    decoder_.Reset();
    ASSERT_TRUE(Decode(packets_[0])) << error_;
    EXPECT_TRUE(Shows(0));
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(Decode(packets_[size_t(i)])) << error_;
        EXPECT_TRUE(Shows(i)) << i;
    }
    // A seek forward to the second key, then on to the end.
    decoder_.Reset();
    for (int i = 4; i < 8; ++i) {
        ASSERT_TRUE(Decode(packets_[size_t(i)])) << error_;
        EXPECT_TRUE(Shows(i)) << i;
    }
}

TEST_F(TextureVideoStream, DamagedPacketsAreErrorsAndTheNextKeyRecovers) {
    const Packet& key = packets_[0];
    const Packet& delta = packets_[1];
    auto cut = [](const Packet& p, size_t n) { return Packet(p.begin(), p.begin() + long(n)); };
    Packet flipped = key;
    for (size_t i = key.size() / 2; i < key.size() / 2 + 16; ++i) flipped[i] ^= 0x5A;
    std::mt19937 random(7);
    Packet garbage(3000);
    for (uint8_t& b : garbage) b = uint8_t(random());
    Packet headersOnly;  // SPS and PPS without the picture
    for (size_t i = 4; i + 4 < key.size(); ++i)
        if (key[i] == 0 && key[i + 1] == 0 && key[i + 2] == 1 && (key[i + 3] & 0x1F) != 7 && (key[i + 3] & 0x1F) != 8) {
            headersOnly = cut(key, i > 0 && key[i - 1] == 0 ? i - 1 : i);
            break;
        }
    ASSERT_FALSE(headersOnly.empty());
    struct Case {
        const char* name;
        Packet bytes;
        bool afterKey;  // fed after a good key (a delta is then expected)
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"garbage", garbage, false},
        {"key cut to a quarter", cut(key, key.size() / 4), false},
        {"key cut in half", cut(key, key.size() / 2), false},
        {"key cut at three quarters", cut(key, key.size() * 3 / 4), false},
        {"key with damaged middle", flipped, false},
        {"headers without a picture", headersOnly, false},
        {"delta cut in half", cut(delta, delta.size() / 2), true},
        {"garbage as a delta", garbage, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decoder_.Reset();
        if (c.afterKey) {
            ASSERT_TRUE(Decode(key)) << error_;
        }
        error_.clear();
        EXPECT_FALSE(Decode(c.bytes));
        EXPECT_FALSE(error_.empty());
        // The decoder waits for a key now, and goes on from it.
        EXPECT_FALSE(Decode(packets_[2]));
        ASSERT_TRUE(Decode(packets_[4])) << error_;
        EXPECT_TRUE(Shows(4));
    }
}

TEST_F(TextureVideoStream, RandomlyDamagedPacketsNeverCrash) {
    // Sanitizer builds watch this: any bytes give a picture or an error.
    std::mt19937 random(12345);
    for (int round = 0; round < 150; ++round) {
        Packet p = packets_[size_t(round % 2 == 0 ? 0 : 1 + round % 3)];
        const int changes = 1 + int(random() % 8);
        for (int k = 0; k < changes; ++k) p[random() % p.size()] = uint8_t(random());
        if (round % 5 == 0) p.resize(random() % p.size() + 1);
        if (round % 2 == 0) decoder_.Reset();
        if (round % 2 == 1) Decode(packets_[0]);
        if (!Decode(p)) {
            EXPECT_FALSE(error_.empty());
        }
    }
    decoder_.Reset();
    ASSERT_TRUE(Decode(packets_[0])) << error_;
    EXPECT_TRUE(Shows(0));
}

TEST_F(TextureVideoStream, RefusesAStreamOfAnotherSideAndAWrongOutput) {
    const Packet other = EncodeAll(2 * kSide, {MakePhotoPicture(2 * kSide)}, {true})[0];
    EXPECT_FALSE(Decode(other));
    EXPECT_FALSE(error_.empty());
    Picture small(size_t(kSide) * kSide * 4 - 1);
    EXPECT_FALSE(decoder_.Decode(packets_[0], small, &error_));
    EXPECT_NE(error_.find("bytes"), std::string::npos) << error_;
    TextureVideoDecoder closed;
    EXPECT_FALSE(closed.Decode(packets_[0], out_, &error_));
    EXPECT_FALSE(error_.empty());
}

TEST(TextureVideo, OpenRefusesBadSettings) {
    struct Case {
        const char* name;
        int side;
        double rate;
        TextureVideoOptions options;
    };
    TextureVideoOptions badCrf, badPreset, badInterval, badThreads;
    badCrf.crf = 52;
    badPreset.preset = "no such preset";
    badInterval.keyInterval = -1;
    badThreads.threads = 0;
    const Case cases[] = {
        {"odd side", 65, 30, {}},
        {"side too small", 8, 30, {}},
        {"side too large", 8192, 30, {}},
        {"zero rate", 64, 0, {}},
        {"rate not a number", 64, std::nan(""), {}},
        {"crf", 64, 30, badCrf},
        {"preset", 64, 30, badPreset},
        {"key interval", 64, 30, badInterval},
        {"threads", 64, 30, badThreads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureVideoEncoder encoder;
        std::string error;
        EXPECT_FALSE(encoder.Open(c.side, c.rate, c.options, &error));
        EXPECT_FALSE(error.empty());
        Packet packet;
        const Picture picture(64 * 64 * 4);
        EXPECT_FALSE(encoder.Encode(picture.data(), true, &packet, &error));
    }
    for (int side : {65, 8, 8192}) {
        TextureVideoDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.Open(side, &error)) << side;
        EXPECT_FALSE(error.empty());
    }
}

TEST(TextureVideo, DeliversBlocksTheProjectDecodersRead) {
    const int side = 256;
    const Picture picture = MakePhotoPicture(side);
    const Packet packet = EncodeAll(side, {picture}, {true})[0];
    TextureVideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(side, &error)) << error;
    const Picture rgba = DecodeOk(decoder, packet);
    struct Case {
        texture::Format format;
        texture::Result (*encode)(int, int, std::span<const uint8_t>, std::span<uint8_t>);
        double minPsnr;  // against the source picture (measured 33.8 and 32.6; the video alone 33.9)
    };
    for (const Case c : {Case{texture::Format::DXT1, texture::EncodeDxt1Fast, 32.5},
                         Case{texture::Format::ETC_RGB4, texture::EncodeEtc1Fast, 31.0}}) {
        SCOPED_TRACE(texture::FormatName(c.format));
        decoder.Reset();
        std::vector<uint8_t> blocks(size_t(side) * side / 2);
        ASSERT_TRUE(decoder.DecodeTo(packet, c.format, blocks, &error)) << error;
        // Made from the decoded planes: exactly the blocks of the decoded RGBA picture
        // through the real-time encoder (both convert each pixel the same way).
        std::vector<uint8_t> viaPicture(blocks.size());
        ASSERT_TRUE(c.encode(side, side, rgba, viaPicture).Ok());
        EXPECT_EQ(blocks, viaPicture);
        Picture shown(rgba.size());
        ASSERT_TRUE(texture::Decode(c.format, side, side, blocks, shown).Ok());
        EXPECT_GE(RgbPsnr(picture, shown.data()), c.minPsnr);
        std::vector<uint8_t> wrong(blocks.size() + 1);
        EXPECT_FALSE(decoder.DecodeTo(packet, c.format, wrong, &error));
    }
    decoder.Reset();
    Picture viaRgba(rgba.size());
    ASSERT_TRUE(decoder.DecodeTo(packet, texture::Format::RGBA32, viaRgba, &error)) << error;
    EXPECT_EQ(viaRgba, rgba);
    std::vector<uint8_t> pvrtc(size_t(side) * side / 2);
    EXPECT_FALSE(decoder.DecodeTo(packet, texture::Format::PVRTC_RGB4, pvrtc, &error));
    EXPECT_NE(error.find("PVRTC_RGB4"), std::string::npos) << error;
    // Full chroma goes through the RGBA picture: exactly its blocks.
    TextureVideoOptions full;
    full.fullChroma = true;
    const Packet fullPacket = EncodeAll(side, {picture}, {true}, full)[0];
    decoder.Reset();
    const Picture fullRgba = DecodeOk(decoder, fullPacket);
    std::vector<uint8_t> blocks(size_t(side) * side / 2), expected(blocks.size());
    decoder.Reset();
    ASSERT_TRUE(decoder.DecodeTo(fullPacket, texture::Format::ETC_RGB4, blocks, &error)) << error;
    ASSERT_TRUE(texture::EncodeEtc1Fast(side, side, fullRgba, expected).Ok());
    EXPECT_EQ(blocks, expected);
}

// Planes are the decoder's picture as it is: each pixel's luma and its chroma sample give
// exactly Decode's RGBA pixel, the sizes are checked, and a 4:4:4 picture is refused.
TEST(TextureVideo, DeliversThePicturesPlanes) {
    const int side = 64, chroma = side / 2;
    const Picture picture = MakePhotoPicture(side);
    const std::vector<Packet> packets = EncodeAll(side, JumpingPictures(side, 3), {true, false, false});
    TextureVideoDecoder rgbaDecoder, planeDecoder;
    std::string error;
    ASSERT_TRUE(rgbaDecoder.Open(side, &error) && planeDecoder.Open(side, &error)) << error;
    std::vector<uint8_t> planes(size_t(side) * side + 2 * size_t(chroma) * chroma, 0xCD);
    for (const Packet& packet : packets) {
        const Picture rgba = DecodeOk(rgbaDecoder, packet);
        ASSERT_TRUE(planeDecoder.DecodeTo(packet, texture::Format::YUV420, planes, &error)) << error;
        const uint8_t* u = planes.data() + side * side;
        const uint8_t* v = u + chroma * chroma;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const texture::Rgb8 c = texture::Yuv709ToRgb(planes[size_t(y) * side + x], u[(y / 2) * chroma + x / 2],
                                                             v[(y / 2) * chroma + x / 2]);
                const uint8_t* want = rgba.data() + (size_t(y) * side + x) * 4;
                ASSERT_EQ(int(c.r), int(want[0])) << x << "," << y;
                ASSERT_EQ(int(c.g), int(want[1])) << x << "," << y;
                ASSERT_EQ(int(c.b), int(want[2])) << x << "," << y;
            }
    }
    planeDecoder.Reset();
    std::vector<uint8_t> wrong(planes.size() - 1);
    EXPECT_FALSE(planeDecoder.DecodeTo(packets[0], texture::Format::YUV420, wrong, &error));
    EXPECT_NE(error.find("YUV420"), std::string::npos) << error;
    TextureVideoOptions full;
    full.fullChroma = true;
    const Packet fullPacket = EncodeAll(side, {picture}, {true}, full)[0];
    planeDecoder.Reset();
    EXPECT_FALSE(planeDecoder.DecodeTo(fullPacket, texture::Format::YUV420, planes, &error));
    EXPECT_NE(error.find("4:4:4"), std::string::npos) << error;
}

TEST(TextureVideo, FlatGreyPicturesDeliverTheBlocksOfTheirRgba) {
    // Neutral chroma: both conversions give luma itself, so the blocks from the planes and
    // from the RGBA picture must agree exactly, whatever the level.
    const int side = 64;
    for (const uint8_t level : {uint8_t(0), uint8_t(37), uint8_t(128), uint8_t(201), uint8_t(255)}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Picture flat(size_t(side) * side * 4, level);
        const Packet packet = EncodeAll(side, {flat}, {true})[0];
        TextureVideoDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(side, &error)) << error;
        const Picture rgba = DecodeOk(decoder, packet);
        using Encode = texture::Result (*)(int, int, std::span<const uint8_t>, std::span<uint8_t>);
        for (const auto& [format, encode] :
             {std::pair<texture::Format, Encode>{texture::Format::DXT1, texture::EncodeDxt1Fast},
              std::pair<texture::Format, Encode>{texture::Format::ETC_RGB4, texture::EncodeEtc1Fast}}) {
            std::vector<uint8_t> blocks(size_t(side) * side / 2), viaPicture(blocks.size());
            decoder.Reset();
            ASSERT_TRUE(decoder.DecodeTo(packet, format, blocks, &error)) << error;
            ASSERT_TRUE(encode(side, side, rgba, viaPicture).Ok());
            EXPECT_EQ(blocks, viaPicture) << texture::FormatName(format);
        }
    }
}

// The picture parameter set's entropy_coding_mode_flag: 1 CABAC, 0 CAVLC; -1 when the
// packet holds no picture parameter set with ids 0 (all ours).
int CabacFlag(const Packet& packet) {
    for (size_t i = 0; i + 4 < packet.size(); ++i)
        if (packet[i] == 0 && packet[i + 1] == 0 && packet[i + 2] == 1 && (packet[i + 3] & 0x1F) == 8) {
            // pic_parameter_set_id ue(v) 0 = "1", seq_parameter_set_id ue(v) 0 = "1", then the flag.
            const uint8_t first = packet[i + 4];
            if ((first & 0xC0) != 0xC0) return -1;
            return (first >> 5) & 1;
        }
    return -1;
}

TEST(TextureVideo, CheapDecodeWritesCavlcAndKeepsThePicture) {
    const int side = 128;
    const std::vector<Picture> pictures = {MakePhotoPicture(side), MakePhotoPicture(side, 0.7, 0.3)};
    for (const bool cheap : {true, false}) {
        SCOPED_TRACE(cheap ? "cheap decode" : "x264's own tools");
        TextureVideoOptions options;
        options.cheapDecode = cheap;
        const std::vector<Packet> packets = EncodeAll(side, pictures, {true, false}, options);
        EXPECT_EQ(CabacFlag(packets[0]), cheap ? 0 : 1);
        TextureVideoDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(side, &error)) << error;
        // Measured 32.0 dB either way at this side (the whole scene in few pixels).
        for (size_t i = 0; i < packets.size(); ++i)
            EXPECT_GE(RgbPsnr(pictures[i], DecodeOk(decoder, packets[i]).data()), 31.5);
    }
}

}  // namespace
}  // namespace zyd
