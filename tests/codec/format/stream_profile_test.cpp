// The stream profile: the grid and its error bound, key and predicted frames, decoding in
// any order from the key frame before, and damage that stops a run at the next key frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codec/format/mesh_order.h"
#include "codec/format/sequence_decoder.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/format/stream_coding.h"
#include "codec/format/stream_encoder.h"
#include "codec/format/trial_decode.h"
#include "codec/testing/test_sequences.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"
#include "platform/texture/texture_decoder.h"

namespace zyd::test {
namespace {

std::unique_ptr<SequenceFile> OpenOrFail(const std::string& path) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    EXPECT_TRUE(file) << error;
    return file;
}

RecordHeader Prefix(SequenceFile& file, uint32_t frame) {
    std::vector<uint8_t> record;
    std::string error;
    const size_t n = file.ReadRecord(frame, record, &error);
    RecordHeader rh;
    EXPECT_TRUE(n > 0 && ParseRecordHeader({record.data(), n}, file.Header(), &rh, &error)) << error;
    return rh;
}

// Largest distances to the performer's frame, matched through the coding order the
// encoder chose at the key frame: positions in model units, normals in degrees.
struct Errors {
    float position = 0, uv = 0, normal = 0;
    bool sameTriangles = false;
};
Errors Compare(const Model& got, const Model& want) {
    std::vector<uint32_t> remap, ordered;
    StreamCodingOrder(want, &remap, &ordered);
    Errors e;
    e.sameTriangles = got.triangleCount == want.triangleCount &&
                      SameTrianglesUpToRotation(got.indices.data(), ordered.data(), want.triangleCount);
    for (size_t v = 0; v < want.vertexCount; ++v) {
        const size_t g = remap[v];
        float dot = 0, len = 0, wlen = 0;
        for (int d = 0; d < 3; ++d) {
            e.position = std::max(e.position, std::fabs(got.positions[g * 3 + d] - want.positions[v * 3 + d]));
            dot += got.normals[g * 3 + d] * want.normals[v * 3 + d];
            len += got.normals[g * 3 + d] * got.normals[g * 3 + d];
            wlen += want.normals[v * 3 + d] * want.normals[v * 3 + d];
        }
        for (int d = 0; d < 2; ++d) e.uv = std::max(e.uv, std::fabs(got.uvs[g * 2 + d] - want.uvs[v * 2 + d]));
        const float c = std::clamp(dot / std::sqrt(len * wlen), -1.0f, 1.0f);
        e.normal = std::max(e.normal, std::acos(c) * 57.29578f);
    }
    return e;
}

bool SameModel(const Model& a, const Model& b) {
    const size_t nv = a.vertexCount, nt = a.triangleCount;
    return a.vertexCount == b.vertexCount && a.triangleCount == b.triangleCount &&
           std::memcmp(a.positions.data(), b.positions.data(), nv * 12) == 0 &&
           std::memcmp(a.uvs.data(), b.uvs.data(), nv * 8) == 0 &&
           std::memcmp(a.normals.data(), b.normals.data(), nv * 12) == 0 &&
           std::memcmp(a.indices.data(), b.indices.data(), nt * 12) == 0 && a.texture == b.texture;
}

// Every frame within the stated bound and the measured errors, on key frames at the
// interval and predicted frames between them, with normals stored or rebuilt.
TEST(StreamProfile, FramesStayWithinTheStatedBoundWithKeyFramesOnTheInterval) {
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "normals rebuilt" : "normals stored");
        TempDir dir;
        SynthParams params;
        params.frames = 25;
        params.vertices = 2000;
        params.profile = GeometryProfile::Stream;
        params.keyInterval = 10;
        params.rebuildNormals = rebuild;
        params.maxPositionError = 0.001f;
        WriteSynth(dir.Path("s.zyd"), params);
        auto file = OpenOrFail(dir.Path("s.zyd"));
        ASSERT_TRUE(file);
        const SequenceHeader& h = file->Header();
        EXPECT_EQ(h.versionMajor, kTraversalVersionMajor);  // its key frames are walked and predict across triangles
        EXPECT_EQ(h.keyInterval, 10u);
        EXPECT_FLOAT_EQ(h.positionErrorBound, 0.001f);
        EXPECT_EQ((h.flags & kFlagNormalsRebuilt) != 0, rebuild);
        EXPECT_GT(h.maxPositionError, 0.0f);
        EXPECT_LE(h.maxPositionError, 0.001f);
        SynthPerformer performer(params.vertices, params.textureSize);
        SequenceDecoder decoder(*file);
        Model got, want;
        std::vector<uint8_t> record, rgba;
        std::string error;
        for (uint32_t f = 0; f < h.frameCount; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(Prefix(*file, f).predicted, f % 10 != 0);
            const size_t n = file->ReadRecord(f, record, &error);
            ASSERT_GT(n, 0u) << error;
            ASSERT_TRUE(decoder.Decode(f, {record.data(), n}, &got, nullptr, &error)) << error;
            performer.Frame(f, &want, &rgba);
            const Errors e = Compare(got, want);
            EXPECT_TRUE(e.sameTriangles);
            EXPECT_LE(e.position, h.maxPositionError * 1.0001f);
            EXPECT_LE(e.uv, h.maxUvError * 1.0001f + 1e-7f);
            EXPECT_LE(e.normal, h.maxNormalError + 0.5f);
        }
        EXPECT_EQ(decoder.ChainDecodes(), 0u) << "in play order nothing is decoded twice";
    }
}

// Predicted frames code the motion only: far smaller than the same frames standing alone.
TEST(StreamProfile, PredictedFramesAreSmallerThanQuantisedOnes) {
    TempDir dir;
    SynthParams params;
    params.frames = 20;
    params.vertices = 3000;
    params.profile = GeometryProfile::Stream;
    WriteSynth(dir.Path("s.zyd"), params);
    params.profile = GeometryProfile::Quantised;
    WriteSynth(dir.Path("q.zyd"), params);
    auto stream = OpenOrFail(dir.Path("s.zyd"));
    auto quantised = OpenOrFail(dir.Path("q.zyd"));
    ASSERT_TRUE(stream && quantised);
    EXPECT_EQ(quantised->Header().versionMajor, kFrameVersionMajor) << "a file without stream frames stays 2.0";
    uint64_t predicted = 0, standalone = 0;
    for (uint32_t f = 1; f < 20; ++f) {
        predicted += stream->Index()[f].size;
        standalone += quantised->Index()[f].size;
    }
    EXPECT_LT(predicted * 2, standalone);
}

// Every frame of `file` in play order through `decoder`; false (with a failure noted) when
// one does not decode.
bool DecodeInOrder(SequenceFile& file, SequenceDecoder& decoder, std::vector<Model>* models) {
    models->assign(file.Header().frameCount, Model{});
    std::vector<uint8_t> record;
    std::string error;
    for (uint32_t f = 0; f < models->size(); ++f) {
        const size_t n = file.ReadRecord(f, record, &error);
        if (!decoder.Decode(f, {record.data(), n}, &(*models)[f], nullptr, &error)) {
            ADD_FAILURE() << "frame " << f << ": " << error;
            return false;
        }
    }
    return true;
}

// Any frame decoded alone (a seek) equals the same frame decoded in play order, at the
// cost of at most the key-frame interval of extra decodes; backwards too (a step back keeps
// the chain's frames, so the next step back costs nothing).
TEST(StreamProfile, SeeksDecodeFromTheKeyFrameBeforeToTheSameModel) {
    TempDir dir;
    SynthParams params;
    params.frames = 30;
    params.vertices = 800;
    params.profile = GeometryProfile::Stream;
    params.keyInterval = 8;
    WriteSynth(dir.Path("s.zyd"), params);
    auto file = OpenOrFail(dir.Path("s.zyd"));
    ASSERT_TRUE(file);
    SequenceDecoder sequential(*file);
    std::vector<Model> inOrder;
    ASSERT_TRUE(DecodeInOrder(*file, sequential, &inOrder));
    std::vector<uint8_t> record;
    std::string error;
    SequenceDecoder seeking(*file);
    Model got;
    uint64_t before = 0;
    for (uint32_t f : {29u, 7u, 6u, 5u, 17u, 16u, 0u, 23u, 24u, 25u}) {
        SCOPED_TRACE(f);
        const size_t n = file->ReadRecord(f, record, &error);
        ASSERT_TRUE(seeking.Decode(f, {record.data(), n}, &got, nullptr, &error)) << error;
        EXPECT_TRUE(SameModel(got, inOrder[f]));
        const uint64_t extra = seeking.ChainDecodes() - before;
        EXPECT_LT(extra, 8u);
        before = seeking.ChainDecodes();
    }
    // 5 and 0 come from the frames 6 kept (so 23 goes on from 16, held since).
    EXPECT_EQ(seeking.ChainDecodes(), 5u + 7u + 6u + 0u + 1u + 0u + 0u + 6u + 0u + 0u);
}

// Two runs of six frames with a texture video (12 frames of 300 vertices), each frame as
// decoded in play order.
struct VideoRuns {
    TempDir dir;
    std::unique_ptr<SequenceFile> file;
    std::unique_ptr<SequenceDecoder> sequential;
    std::vector<Model> inOrder;
    bool Make() {
        SynthParams params;
        params.frames = 12;
        params.vertices = 300;
        params.profile = GeometryProfile::Stream;
        params.keyInterval = 6;
        params.textureVideo = true;
        WriteSynth(dir.Path("v.zyd"), params);
        file = OpenOrFail(dir.Path("v.zyd"));
        if (!file) return false;
        sequential = std::make_unique<SequenceDecoder>(*file);
        return DecodeInOrder(*file, *sequential, &inOrder);
    }
};

// The header's lowest texture PSNR is that of what a player shows: the decoder's DXT1 or
// ETC1 blocks of the video picture, not the picture before the block step; for planes,
// the picture with its chroma interpolated as the renderer samples it.
TEST(StreamProfile, TheHeadersTexturePsnrIsThatOfTheDeliveredBlocks) {
    for (const Encoding enc : {Encoding::Etc1, Encoding::Dxt1, Encoding::Yuv420}) {
        SCOPED_TRACE(EncodingName(enc));
        TempDir dir;
        SynthParams params;
        params.frames = 6;
        params.vertices = 300;
        params.profile = GeometryProfile::Stream;
        params.keyInterval = 3;
        params.textureVideo = true;
        params.encoding = enc;
        WriteSynth(dir.Path("v.zyd"), params);
        auto file = OpenOrFail(dir.Path("v.zyd"));
        ASSERT_TRUE(file);
        SequenceDecoder decoder(*file);
        std::vector<Model> inOrder;
        ASSERT_TRUE(DecodeInOrder(*file, decoder, &inOrder));
        SynthPerformer performer(params.vertices, params.textureSize);
        const texture::Format format = enc == Encoding::Dxt1     ? texture::Format::DXT1
                                       : enc == Encoding::Yuv420 ? texture::Format::YUV420
                                                                 : texture::Format::ETC_RGB4;
        const size_t pixels = size_t(params.textureSize) * params.textureSize;
        std::vector<uint8_t> shown(pixels * 4), source;
        Model model;
        float lowest = 1000;
        for (uint32_t f = 0; f < params.frames; ++f) {
            performer.Frame(f, &model, &source);
            ASSERT_TRUE(texture::Decode(format, int(params.textureSize), int(params.textureSize), inOrder[f].texture,
                                        shown));
            lowest = std::min(lowest, RgbPsnr(source.data(), shown.data(), pixels));
            EXPECT_EQ(ReadFrameCode(shown.data(), params.textureSize), int(f));
        }
        // Stored in 1/100 dB.
        EXPECT_NEAR(file->Header().minTexturePsnr, lowest, 0.006f);
    }
}

// Played backwards, a stream sequence decodes about one chain a run instead of one a frame,
// to the same models (texture video included); a player that fell behind and skips a frame
// or two back still finds them kept.
TEST(StreamProfile, BackwardPlayDecodesAChainARun) {
    VideoRuns runs;
    ASSERT_TRUE(runs.Make());
    SequenceFile* file = runs.file.get();
    const std::vector<Model>& inOrder = runs.inOrder;
    SequenceDecoder backward(*file);
    std::vector<uint8_t> record;
    std::string error;
    Model got;
    for (const uint32_t f : {11u, 10u, 9u, 8u, 6u, 5u, 4u, 3u, 1u, 0u}) {
        SCOPED_TRACE(f);
        const size_t n = file->ReadRecord(f, record, &error);
        ASSERT_TRUE(backward.Decode(f, {record.data(), n}, &got, nullptr, &error)) << error;
        EXPECT_TRUE(SameModel(got, inOrder[f]));
    }
    // 11: its chain from 6 as references (5); 10: 6 to 9 kept (4); 5: 0 to 4 kept (5). A
    // frame a frame would have cost 5 + 4 + 3 + 2 + 0 + 5 + 4 + 3 + 1 + 0 = 27.
    EXPECT_EQ(backward.ChainDecodes(), 14u);
    // Forward again from a kept frame's run: as in play order.
    for (const uint32_t f : {1u, 2u}) {
        const size_t n = file->ReadRecord(f, record, &error);
        ASSERT_TRUE(backward.Decode(f, {record.data(), n}, &got, nullptr, &error)) << error;
        EXPECT_TRUE(SameModel(got, inOrder[f]));
    }
    // A frame the player keeps (one it will ask for again after a turn) comes back as it
    // was, with no decode, however far the decoder went meanwhile.
    backward.Keep(9, inOrder[9]);
    const uint64_t chain = backward.ChainDecodes(), delivered = backward.TexturesDelivered();
    size_t n = file->ReadRecord(9, record, &error);
    ASSERT_TRUE(backward.Decode(9, {record.data(), n}, &got, nullptr, &error)) << error;
    EXPECT_TRUE(SameModel(got, inOrder[9]));
    EXPECT_EQ(backward.ChainDecodes(), chain);
    EXPECT_EQ(backward.TexturesDelivered(), delivered);
    // Handed out once: asked again, it is decoded (from its key frame).
    ASSERT_TRUE(backward.Decode(9, {record.data(), n}, &got, nullptr, &error)) << error;
    EXPECT_TRUE(SameModel(got, inOrder[9]));
    EXPECT_GT(backward.ChainDecodes(), chain);
}

// With a texture video, a seek decodes the pictures on its way only as references: the
// one sought is delivered, the same blocks as in play order; a frame held by Advance
// (too late to show) delivers nothing either.
TEST(StreamProfile, ASeekDeliversOnlyThePictureSought) {
    VideoRuns runs;
    ASSERT_TRUE(runs.Make());
    SequenceFile* file = runs.file.get();
    const std::vector<Model>& inOrder = runs.inOrder;
    std::vector<uint8_t> record;
    std::string error;
    EXPECT_EQ(runs.sequential->TexturesDelivered(), 12u);
    SequenceDecoder seeking(*file);
    Model got;
    for (uint32_t f : {5u, 10u, 3u}) {
        SCOPED_TRACE(f);
        const uint64_t delivered = seeking.TexturesDelivered(), chain = seeking.ChainDecodes();
        const size_t n = file->ReadRecord(f, record, &error);
        ASSERT_TRUE(seeking.Decode(f, {record.data(), n}, &got, nullptr, &error)) << error;
        EXPECT_EQ(seeking.ChainDecodes() - chain, f % 6);
        EXPECT_EQ(seeking.TexturesDelivered() - delivered, 1u);
        EXPECT_TRUE(got.texture == inOrder[f].texture);
    }
    // Frame 4 held without showing, then 5 shown after it in one decode.
    size_t n = file->ReadRecord(4, record, &error);
    ASSERT_TRUE(seeking.Advance(4, {record.data(), n}, &error)) << error;
    const uint64_t delivered = seeking.TexturesDelivered(), chain = seeking.ChainDecodes();
    n = file->ReadRecord(5, record, &error);
    ASSERT_TRUE(seeking.Decode(5, {record.data(), n}, &got, nullptr, &error)) << error;
    EXPECT_EQ(seeking.ChainDecodes(), chain);
    EXPECT_EQ(seeking.TexturesDelivered() - delivered, 1u);
    EXPECT_TRUE(got.texture == inOrder[5].texture);
    EXPECT_TRUE(SameModel(got, inOrder[5]));
}

// A frame whose triangles or UVs differ from the one before starts a key frame of its own;
// with a texture video that picture still follows the one before (only the interval's key
// frames start the video afresh), so such a frame decodes after the frame before, in play
// order and after a seek alike.
TEST(StreamProfile, ATopologyChangeStartsAKeyFrame) {
    for (const bool video : {false, true}) {
        SCOPED_TRACE(video ? "texture video" : "texture blocks");
        SynthPerformer small(600, 16), large(900, 16);
        std::vector<Model> frames(8);
        std::vector<uint8_t> rgba;
        EncodeOptions options;
        options.profile = GeometryProfile::Stream;
        options.textureVideo = video;
        options.videoPreset = "veryfast";
        bool seen = false;
        for (uint32_t f = 0; f < 8; ++f) {
            (f < 3 || f >= 5 ? small : large).Frame(f, &frames[f], &rgba);
            if (video)
                frames[f].texture = rgba;
            else
                frames[f].texture.assign(TextureBytes(Encoding::Etc1, 16), uint8_t(f));
            GrowStreamBox(frames[f], &options, &seen);
        }
        // From frame 6 on: the same counts with one UV moved.
        frames[6].uvs[0] += 0.25f;
        frames[7].uvs[0] += 0.25f;
        TempDir dir;
        SequenceWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(dir.Path("t.zyd"), 8, 30, Encoding::Etc1, 16, options, &error)) << error;
        for (const Model& m : frames) ASSERT_TRUE(writer.Add(m, &error)) << error;
        ASSERT_TRUE(writer.Finish(&error)) << error;
        EXPECT_EQ(writer.KeyFrames(), 4u);
        auto file = OpenOrFail(dir.Path("t.zyd"));
        ASSERT_TRUE(file);
        const bool key[8] = {true, false, false, true, false, true, true, false};
        for (uint32_t f = 0; f < 8; ++f) {
            const RecordHeader rh = Prefix(*file, f);
            EXPECT_EQ(rh.predicted, !key[f]) << f;
            EXPECT_EQ(rh.texturePredicted, video && key[f] && f > 0) << f;
        }
        EXPECT_EQ(CheckFrames(*file, 8).goodFrames, 8u);
        // Seeks straight to a topology change and to the frame after it.
        TextureCompressor textures;
        std::vector<uint8_t> record;
        for (uint32_t f : {5u, 4u, 3u}) {
            SequenceDecoder decoder(*file);
            Model got;
            const size_t n = file->ReadRecord(f, record, &error);
            ASSERT_TRUE(decoder.Decode(f, {record.data(), n}, &got, nullptr, &error)) << f << ": " << error;
            EXPECT_EQ(got.vertexCount, frames[f].vertexCount);
            if (video) {
                ASSERT_TRUE(textures.Decompress(got.texture.data(), got.texture.size(), 16, Encoding::Etc1, &rgba,
                                                &error));
                EXPECT_EQ(ReadFrameCode(rgba.data(), 16), int(f));
            }
        }
    }
}

// The grid's bits come from the sequence's extent and the bound; a bound that 16 bits
// cannot keep, a missing box or a bad interval is refused before anything is written.
TEST(StreamProfile, BitsFollowTheExtentAndTheBound) {
    const struct {
        float extent, bound;
        int bits;  // 0: refused
    } cases[] = {
        {1.0f, 0.5f, 1},      {1.0f, 0.25f, 2},       {2.0f, 0.0005f, 11},
        {1.8f, 0.0001f, 14},  {1.0f, 1e-5f, 16},      {1.0f, 5e-6f, 0},
        {0.0f, 0.001f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.extent) + " / " + std::to_string(c.bound));
        EncodeOptions options;
        options.profile = GeometryProfile::Stream;
        options.boxGiven = true;
        options.boxMax[0] = c.extent;
        options.maxPositionError = c.bound;
        StreamEncoder encoder;
        SequenceHeader header;
        std::string error;
        ASSERT_EQ(encoder.Begin(options, Encoding::Etc1, 16, 30, &header, &error), c.bits != 0) << error;
        if (c.bits) {
            EXPECT_EQ(header.positionBits[0], c.bits);
            // The step keeps every rounding within the bound.
            EXPECT_LE(c.extent / float((1u << c.bits) - 1) / 2, c.bound * 1.0001f);
        }
    }
    for (const auto& bad : {std::pair<uint32_t, bool>{0, true}, {kMaxKeyInterval + 1, true}, {30, false}}) {
        EncodeOptions options;
        options.profile = GeometryProfile::Stream;
        options.keyInterval = bad.first;
        options.boxGiven = bad.second;
        options.boxMax[0] = 1;
        StreamEncoder encoder;
        SequenceHeader header;
        std::string error;
        EXPECT_FALSE(encoder.Begin(options, Encoding::Etc1, 16, 30, &header, &error));
        EXPECT_FALSE(error.empty());
    }
}

// Key-frame UVs get one level per texel of the texture over their range, at most 12 bits.
TEST(StreamProfile, UvBitsFollowTheTextureSide) {
    const struct {
        uint32_t side;
        float range;
        int bits;
    } cases[] = {{16, 1.0f, 4}, {256, 1.0f, 8}, {1024, 1.0f, 10}, {1024, 0.5f, 9}, {1024, 8.0f, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " / " + std::to_string(c.range));
        Model m;
        m.vertexCount = 3;
        m.triangleCount = 1;
        m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        m.uvs = {0, 0, c.range, 0, 0, c.range};
        m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        m.indices = {0, 1, 2};
        m.texture.assign(TextureBytes(Encoding::Etc1, c.side), 0);
        EncodeOptions options;
        options.profile = GeometryProfile::Stream;
        options.maxPositionError = 0.01f;
        bool seen = false;
        GrowStreamBox(m, &options, &seen);
        StreamEncoder encoder;
        SequenceHeader header;
        std::string error;
        ASSERT_TRUE(encoder.Begin(options, Encoding::Etc1, c.side, 30, &header, &error)) << error;
        std::vector<uint8_t> record;
        EncodeStats stats;
        ASSERT_TRUE(encoder.Encode(m, 0, &record, &stats, &error)) << error;
        header.frameCount = 1;
        header.maxVertices = 3;
        header.maxTriangles = 1;
        header.versionMajor = kVersionMajor;
        RecordHeader rh;
        ASSERT_TRUE(ParseRecordHeader(record, header, &rh, &error)) << error;
        EXPECT_FLOAT_EQ(rh.quant.uvScale[0], c.range / float((1u << c.bits) - 1));
        EXPECT_LE(stats.maxUvError, rh.quant.uvScale[0] / 2 * 1.001f);
    }
}

// A damaged predicted frame stops its run: the frames after it fail (the first naming
// it, the rest as inherited) until the next key frame, which decodes as ever.
TEST(StreamProfile, ADamagedFrameStopsItsRunUntilTheNextKeyFrame) {
    TempDir dir;
    SynthParams params;
    params.frames = 16;
    params.vertices = 600;
    params.profile = GeometryProfile::Stream;
    params.keyInterval = 8;
    WriteSynth(dir.Path("s.zyd"), params);
    std::vector<uint8_t> bytes = ReadBytes(dir.Path("s.zyd"));
    uint64_t offset = 0;
    uint32_t size = 0;
    std::memcpy(&offset, bytes.data() + kHeaderSize + 3 * kIndexEntrySize, 8);
    std::memcpy(&size, bytes.data() + kHeaderSize + 3 * kIndexEntrySize + 8, 4);
    bytes[size_t(offset) + size - 20] ^= 0x5A;  // inside frame 3's streams
    WriteBytes(dir.Path("d.zyd"), bytes);
    auto file = OpenOrFail(dir.Path("d.zyd"));
    ASSERT_TRUE(file);
    SequenceDecoder decoder(*file);
    Model got;
    std::vector<uint8_t> record;
    std::string error;
    for (uint32_t f = 0; f < 16; ++f) {
        SCOPED_TRACE(f);
        const size_t n = file->ReadRecord(f, record, &error);
        if (f == 3) {
            EXPECT_EQ(n, 0u) << "its checksum fails";
            continue;
        }
        ASSERT_GT(n, 0u);
        const bool ok = decoder.Decode(f, {record.data(), n}, &got, nullptr, &error);
        EXPECT_EQ(ok, f < 3 || f >= 8) << error;
        if (!ok) {
            EXPECT_EQ(decoder.DamagedFrame(), 3);
            EXPECT_EQ(decoder.Inherited(), f > 4) << "frame 4 finds the damage, the rest inherit it";
            EXPECT_EQ(got.vertexCount, 0u);
        }
    }
    EXPECT_EQ(CheckFrames(*file, 16).goodFrames, 11u);
}

}  // namespace
}  // namespace zyd::test
