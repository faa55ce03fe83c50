// The zyd container: lossless and quantised round trips, the golden files, and
// rejection of malformed headers, indices, records and truncated files.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "codec/format/crc32c.h"
#include "codec/format/frame_decoder.h"
#include "codec/format/mesh_order.h"
#include "codec/format/self_contained_encoder.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/format/trial_decode.h"
#include "codec/io/memory_source.h"
#include "codec/testing/mesh_compare.h"
#include "codec/testing/test_sequences.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"

namespace zyd::test {
namespace {

std::string Golden(const std::string& name) { return std::string(ZYD_GOLDEN_DIR) + "/" + name; }

// Decodes every frame of `path` and compares it with the synthetic performer
// the file was made from; `exactGeometry` false allows the quantised profile's
// recorded errors. A lossless frame must be the same mesh in whatever order; a
// quantised one is compared vertex by vertex in the order the encoder chose (the
// performer's own or the coding order), its triangles allowed to start at another
// corner.
void ExpectMatchesSynth(const std::string& path, uint32_t vertices, uint32_t textureSize, bool exactGeometry) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    ASSERT_TRUE(file) << error;
    const SequenceHeader& h = file->Header();
    SynthPerformer performer(vertices, textureSize);
    TextureCompressor textures;
    FrameDecoder decoder(h);
    Model got, want;
    got.Reserve(h.maxVertices, h.maxTriangles, TextureBytes(h.encoding, h.textureSize));
    std::vector<uint8_t> record(h.maxRecordSize), rgba, texture;
    for (uint32_t f = 0; f < h.frameCount; ++f) {
        SCOPED_TRACE(f);
        const size_t n = file->ReadRecord(f, record, &error);
        ASSERT_GT(n, 0u) << error;
        ASSERT_TRUE(decoder.Decode({record.data(), n}, &got, nullptr, &error)) << error;
        performer.Frame(f, &want, &rgba);
        ASSERT_TRUE(textures.Compress(rgba.data(), textureSize, h.encoding, &texture, &error));
        ASSERT_EQ(got.vertexCount, want.vertexCount);
        ASSERT_EQ(got.triangleCount, want.triangleCount);
        EXPECT_EQ(0, std::memcmp(got.texture.data(), texture.data(), texture.size()));
        if (exactGeometry) {
            EXPECT_TRUE(SameMesh(got, want));
        } else {
            if (!SameTrianglesUpToRotation(got.indices.data(), want.indices.data(), want.triangleCount)) {
                // The stream profile's key frames since version 4 take the order made for
                // strips, since version 5 the walk's; the other files the plain
                // vertex-cache order.
                bool found = false;
                for (const bool walk : {false, true}) {
                    Model stored = want;
                    std::vector<uint32_t> remap, ordered;
                    StreamCodingOrder(want, &remap, &ordered, walk);
                    for (size_t v = 0; v < want.vertexCount; ++v) {
                        std::copy_n(&want.positions[v * 3], 3, &stored.positions[remap[v] * 3]);
                        std::copy_n(&want.uvs[v * 2], 2, &stored.uvs[remap[v] * 2]);
                        std::copy_n(&want.normals[v * 3], 3, &stored.normals[remap[v] * 3]);
                    }
                    stored.indices = ordered;
                    if (SameTrianglesUpToRotation(got.indices.data(), stored.indices.data(), want.triangleCount)) {
                        want = stored;
                        found = true;
                        break;
                    }
                }
                if (!found) OrderForCoding(&want);
            }
            EXPECT_TRUE(SameTrianglesUpToRotation(got.indices.data(), want.indices.data(), want.triangleCount));
            float pos = 0, uv = 0, angle = 0;
            for (size_t i = 0; i < want.positions.size(); ++i)
                pos = std::max(pos, std::fabs(got.positions[i] - want.positions[i]));
            for (size_t i = 0; i < want.uvs.size(); ++i) uv = std::max(uv, std::fabs(got.uvs[i] - want.uvs[i]));
            for (size_t v = 0; v < want.vertexCount; ++v) {
                float dot = 0, len = 0;
                for (int d = 0; d < 3; ++d) {
                    dot += got.normals[v * 3 + d] * want.normals[v * 3 + d];
                    len += got.normals[v * 3 + d] * got.normals[v * 3 + d];
                }
                angle = std::max(angle, std::acos(std::clamp(dot / std::sqrt(len), -1.0f, 1.0f)) * 57.29578f);
            }
            EXPECT_LE(pos, h.maxPositionError * 1.001f + 1e-7f);
            EXPECT_LE(uv, h.maxUvError * 1.001f + 1e-7f);
            EXPECT_LE(angle, h.maxNormalError + 0.5f);  // the reader renormalises nothing; allow rounding
            EXPECT_GT(h.maxPositionError, 0.0f);
        }
    }
}

TEST(ZydFormat, LosslessRoundTripIsBitExact) {
    TempDir dir;
    SynthParams params;
    params.frames = 4;
    params.vertices = 3000;
    WriteSynth(dir.Path("a.zyd"), params);
    ExpectMatchesSynth(dir.Path("a.zyd"), params.vertices, params.textureSize, true);
}

TEST(ZydFormat, QuantisedProfileStaysWithinItsRecordedErrors) {
    TempDir dir;
    SynthParams params;
    params.frames = 3;
    params.vertices = 3000;
    params.profile = GeometryProfile::Quantised;
    WriteSynth(dir.Path("q.zyd"), params);
    ExpectMatchesSynth(dir.Path("q.zyd"), params.vertices, params.textureSize, false);
    const auto lossless = ReadBytes(dir.Path("q.zyd")).size();
    WriteSynth(dir.Path("l.zyd"), {3, 3000, 64, 30, Encoding::Etc1, GeometryProfile::Lossless});
    EXPECT_LT(lossless, ReadBytes(dir.Path("l.zyd")).size() / 2);
}

// The committed golden files pin the format: today's reader must read them as
// they were written.
TEST(ZydFormat, GoldenGoodFilesDecodeToTheirSource) {
    ExpectMatchesSynth(Golden("good.zyd"), 40, 16, true);
    ExpectMatchesSynth(Golden("good_quantised.zyd"), 40, 16, false);
    // Version 4, the lossless default: recent indices.
    ExpectMatchesSynth(Golden("good_recent.zyd"), 40, 16, true);
    // Version 1, written before indices could be stored narrow.
    ExpectMatchesSynth(Golden("good_v1.zyd"), 40, 16, true);
    ExpectMatchesSynth(Golden("good_quantised_v1.zyd"), 40, 16, false);
    // Version 3, the stream profile: predicted frames after their key frame, with normals
    // stored and rebuilt at decode.
    ExpectMatchesSynth(Golden("good_stream.zyd"), 40, 16, false);
    ExpectMatchesSynth(Golden("good_stream_rebuilt.zyd"), 40, 16, false);
    // Version 4: key frames predicted across triangles (and a predicted frame after each);
    // version 5: their triangles as a walk as well.
    ExpectMatchesSynth(Golden("good_stream_parallelogram.zyd"), 40, 16, false);
    ExpectMatchesSynth(Golden("good_stream_walk.zyd"), 40, 16, false);
    for (const auto& [name, major, indexMethod] :
         {std::tuple{"good_stream_parallelogram.zyd", kParallelogramVersionMajor, StreamMethod::MeshoptIndex},
          std::tuple{"good_stream_walk.zyd", kTraversalVersionMajor, StreamMethod::Traversal}}) {
        SCOPED_TRACE(name);
        std::string opened;
        auto file = SequenceFile::Open(Golden(name), &opened);
        ASSERT_TRUE(file) << opened;
        EXPECT_EQ(file->Header().versionMajor, major);
        std::vector<uint8_t> record(file->Header().maxRecordSize);
        const size_t n = file->ReadRecord(0, record, &opened);
        RecordHeader rh;
        ASSERT_TRUE(ParseRecordHeader({record.data(), n}, file->Header(), &rh, &opened)) << opened;
        EXPECT_EQ(rh.streams[0].method, StreamMethod::Parallelogram);
        EXPECT_EQ(rh.streams[3].method, indexMethod);
    }
    // Its texture as video, delivered as DXT1 blocks: each frame shows its own picture.
    std::string error;
    auto video = SequenceFile::Open(Golden("good_stream_video.zyd"), &error);
    ASSERT_TRUE(video) << error;
    FrameDecoder decoder(video->Header());
    TextureCompressor textures;
    Model model;
    std::vector<uint8_t> record, rgba;
    for (uint32_t f = 0; f < video->Header().frameCount; ++f) {
        const size_t n = video->ReadRecord(f, record, &error);
        ASSERT_TRUE(n > 0 && decoder.Decode({record.data(), n}, &model, nullptr, &error)) << error;
        ASSERT_TRUE(textures.Decompress(model.texture.data(), model.texture.size(), 32, Encoding::Dxt1, &rgba, &error));
        EXPECT_EQ(ReadFrameCode(rgba.data(), 32), int(f));
    }
    // Version 6: the same video delivered as its planes, each frame its own picture.
    auto planar = SequenceFile::Open(Golden("good_stream_planar.zyd"), &error);
    ASSERT_TRUE(planar) << error;
    EXPECT_EQ(planar->Header().versionMajor, kPlanarVersionMajor);
    EXPECT_EQ(planar->Header().encoding, Encoding::Yuv420);
    FrameDecoder planarDecoder(planar->Header());
    for (uint32_t f = 0; f < planar->Header().frameCount; ++f) {
        const size_t n = planar->ReadRecord(f, record, &error);
        ASSERT_TRUE(n > 0 && planarDecoder.Decode({record.data(), n}, &model, nullptr, &error)) << error;
        ASSERT_EQ(model.texture.size(), 32u * 32 * 3 / 2);
        ASSERT_TRUE(textures.Decompress(model.texture.data(), model.texture.size(), 32, Encoding::Yuv420, &rgba, &error));
        EXPECT_EQ(ReadFrameCode(rgba.data(), 32), int(f));
    }
}

TEST(ZydFormat, GoldenBadFilesAreRejectedWithTheirReason) {
    const struct {
        const char* file;
        const char* error;  // open failure, or empty when the file opens
        uint32_t goodFrames;
    } cases[] = {
        {"bad_magic.zyd", "not a zyd file", 0},      {"bad_version.zyd", "unsupported version 7.0", 0},
        {"damaged_header.zyd", "damaged header", 0}, {"damaged_index.zyd", "damaged index", 0},
        {"truncated.zyd", "damaged header", 0},      {"damaged_frame.zyd", "", 2},
        // Texture sides that disagree with a block-rounded texture of that side.
        {"bad_side_dxt1_5.zyd", "texture side 5 is not allowed: dxt1 needs a multiple of 4", 0},
        {"bad_side_etc1_18.zyd", "texture side 18 is not allowed: etc1 needs a multiple of 4", 0},
        {"bad_side_astc_2.zyd", "texture side 2 is not allowed: astc8x8 needs at least one whole 8x8 block", 0},
        {"bad_side_pvrtc4_3.zyd", "texture side 3 is not allowed: pvrtc4 needs a power-of-two side", 0},
        {"bad_side_pvrtc2_24.zyd", "texture side 24 is not allowed: pvrtc2 needs a power-of-two side", 0},
        // Headers that claim more than the file holds open, and their frames are what
        // they are: good where the claims still fit them, damaged where they do not.
        {"crafted_max_vertices.zyd", "", 3},
        {"crafted_max_vertices_quantised.zyd", "", 3},
        {"crafted_max_record.zyd", "", 3},
        {"crafted_texture_8192.zyd", "", 0},
        {"crafted_all_maxima.zyd", "", 0},
        // Stream headers: no key-frame interval, the profile in a version that lacks it,
        // and an interval of 1 that makes the file's predicted frames damage.
        {"bad_key_interval_0.zyd", "damaged header: key-frame interval 0", 0},
        {"bad_profile_v2_stream.zyd", "damaged header: unknown geometry profile", 0},
        {"crafted_key_interval_1.zyd", "", 1},
        {"bad_rgba32_quantised.zyd", "damaged header: unknown texture encoding 32", 0},
        // Planes: outside the stream profile, before version 6, at an odd side.
        {"bad_yuv420_quantised.zyd", "damaged header: unknown texture encoding 12", 0},
        {"bad_planar_v5.zyd", "damaged header: unknown texture encoding 12", 0},
        {"bad_side_yuv420_31.zyd", "texture side 31 is not allowed: yuv420 needs an even side", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CheckResult r = CheckSequenceBytes(ReadBytes(Golden(c.file)), 100);
        if (*c.error) {
            EXPECT_FALSE(r.opened);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        } else {
            ASSERT_TRUE(r.opened) << r.error;
            EXPECT_EQ(r.goodFrames, c.goodFrames);
        }
    }
}

// A frame without vertices or triangles (an empty model) is written as empty streams and
// read back as such, in both profiles; files written before that stored the mesh codec's
// encoding of nothing, which still reads as an empty frame.
TEST(ZydFormat, ZeroVertexFramesRoundTrip) {
    Model empty;
    empty.texture.assign(TextureBytes(Encoding::Etc1, 16), 9);
    for (GeometryProfile profile : {GeometryProfile::Lossless, GeometryProfile::Quantised}) {
        SCOPED_TRACE(int(profile));
        TempDir dir;
        SequenceWriter writer;
        EncodeOptions options;
        options.profile = profile;
        std::string error;
        ASSERT_TRUE(writer.Open(dir.Path("e.zyd"), 2, 30, Encoding::Etc1, 16, options, &error)) << error;
        ASSERT_TRUE(writer.Add(empty, &error)) << error;
        ASSERT_TRUE(writer.Add(empty, &error)) << error;
        ASSERT_TRUE(writer.Finish(&error)) << error;
        const CheckResult r = CheckSequenceBytes(ReadBytes(dir.Path("e.zyd")), 10);
        ASSERT_TRUE(r.opened) << r.error;
        EXPECT_EQ(r.goodFrames, 2u);
    }
    // The older form: each geometry stream holds the codec's encoding of zero elements.
    std::vector<uint8_t> record;
    std::string error;
    ASSERT_TRUE(EncodeFrame(empty, 0, Encoding::Etc1, 16, {}, &record, nullptr, &error)) << error;
    RecordHeader rh;
    SequenceHeader h;
    h.frameCount = 1;
    h.textureSize = 16;
    ASSERT_TRUE(ParseRecordHeader(record, h, &rh, &error)) << error;
    std::vector<uint8_t> legacy(kRecordPrefixSize);
    std::vector<std::pair<StreamMethod, std::vector<uint8_t>>> streams;
    for (size_t stride : {12, 8, 12}) {
        std::vector<uint8_t> b(meshopt_encodeVertexBufferBound(0, stride));
        b.resize(meshopt_encodeVertexBuffer(b.data(), b.size(), nullptr, 0, stride));
        streams.emplace_back(StreamMethod::MeshoptVertex, b);
    }
    std::vector<uint8_t> idx(meshopt_encodeIndexBufferBound(0, 0));
    idx.resize(meshopt_encodeIndexBuffer(idx.data(), idx.size(), static_cast<const uint32_t*>(nullptr), 0));
    streams.emplace_back(StreamMethod::MeshoptIndex, idx);
    streams.emplace_back(StreamMethod::Raw, empty.texture);
    for (int s = 0; s < kStreamCount; ++s) {
        rh.streams[s] = {StreamKind(s + 1), streams[size_t(s)].first, StreamWrap::None,
                         uint32_t(streams[size_t(s)].second.size()), uint32_t(streams[size_t(s)].second.size())};
        legacy.insert(legacy.end(), streams[size_t(s)].second.begin(), streams[size_t(s)].second.end());
    }
    WriteRecordHeader(rh, legacy.data());
    h.maxRecordSize = uint32_t(legacy.size());
    FrameDecoder decoder(h);
    Model out;
    ASSERT_TRUE(decoder.Decode(legacy, &out, nullptr, &error)) << error;
    EXPECT_EQ(out.vertexCount, 0u);
    EXPECT_EQ(out.triangleCount, 0u);
}

TEST(ZydFormat, EveryTruncationIsRejectedAtOpen) {
    const std::vector<uint8_t> good = ReadBytes(Golden("good.zyd"));
    for (size_t length : {size_t(0), size_t(7), size_t(8), kHeaderSize - 1, kHeaderSize, kHeaderSize + 20,
                          good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(length);
        const CheckResult r = CheckSequenceBytes({good.begin(), good.begin() + long(length)}, 100);
        EXPECT_FALSE(r.opened);
    }
}

// Header fields that pass the checksum but not the limits.
TEST(ZydFormat, HeaderFieldsAreCheckedBeforeUse) {
    SequenceHeader base;
    base.frameCount = 2;
    base.frameRate = 30;
    base.textureSize = 64;
    base.maxVertices = 10;
    base.maxTriangles = 10;
    base.maxRecordSize = 1000;
    base.fileSize = 10000;
    const struct {
        const char* name;
        void (*change)(SequenceHeader&);
    } cases[] = {
        {"no frames", [](SequenceHeader& h) { h.frameCount = 0; }},
        {"too many frames", [](SequenceHeader& h) { h.frameCount = kMaxFrames + 1; }},
        {"index past the end", [](SequenceHeader& h) { h.frameCount = 1000; }},
        {"zero frame rate", [](SequenceHeader& h) { h.frameRate = 0; }},
        {"nan frame rate", [](SequenceHeader& h) { h.frameRate = std::nanf(""); }},
        {"zero texture", [](SequenceHeader& h) { h.textureSize = 0; }},
        {"huge texture", [](SequenceHeader& h) { h.textureSize = 100000; }},
        {"huge vertex count", [](SequenceHeader& h) { h.maxVertices = 0x7FFFFFFF; }},
        {"unknown encoding", [](SequenceHeader& h) { h.encoding = Encoding(3); }},
        {"record larger than file", [](SequenceHeader& h) { h.maxRecordSize = 20000; }},
        {"wrong file size", [](SequenceHeader& h) { h.fileSize = 9999; }},
    };
    uint8_t bytes[kHeaderSize];
    SequenceHeader parsed;
    std::string error;
    WriteHeader(base, bytes);
    ASSERT_TRUE(ParseHeader(bytes, 10000, &parsed, &error)) << error;
    for (const auto& c : cases) {
        SequenceHeader h = base;
        c.change(h);
        WriteHeader(h, bytes);
        EXPECT_FALSE(ParseHeader(bytes, 10000, &parsed, &error)) << c.name;
        EXPECT_NE(error.find("damaged header"), std::string::npos) << c.name << ": " << error;
    }
}

// Records that lie about their contents: the decoder refuses them rather than
// writing out of bounds or handing on bad indices.
// The texture's wrap by profile and by how far lz4 shrinks it: a lossless file (played
// locally, decode time first) keeps a texture lz4 barely shrinks as it is, while the
// quantised profile (networks, size first) wraps whatever shrinks; and both read back.
TEST(ZydFormat, TextureWrapPaysForItsDecodeTime) {
    const uint32_t side = 256;
    const size_t bytes = TextureBytes(Encoding::Etc1, side);
    const struct {
        double zeroFraction;  // of the texture, in one run; the rest is noise lz4 cannot shrink
        GeometryProfile profile;
        bool wrapped;
    } cases[] = {
        {0.0, GeometryProfile::Lossless, false},  {0.15, GeometryProfile::Lossless, false},
        {0.5, GeometryProfile::Lossless, true},   {0.15, GeometryProfile::Quantised, true},
        {0.0, GeometryProfile::Quantised, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.zeroFraction) + (c.profile == GeometryProfile::Lossless ? " lossless" : " q"));
        Model m;
        m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        m.uvs = {0, 0, 1, 0, 0, 1};
        m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        m.indices = {0, 1, 2};
        m.vertexCount = 3;
        m.triangleCount = 1;
        m.texture.resize(bytes);
        uint32_t x = 12345;
        for (auto& b : m.texture) {
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        std::fill_n(m.texture.begin(), size_t(double(bytes) * c.zeroFraction), uint8_t(0));
        EncodeOptions options;
        options.profile = c.profile;
        std::vector<uint8_t> record;
        std::string error;
        ASSERT_TRUE(EncodeFrame(m, 0, Encoding::Etc1, side, options, &record, nullptr, &error)) << error;
        SequenceHeader h;
        h.frameCount = 1;
        h.textureSize = side;
        h.maxVertices = 3;
        h.maxTriangles = 1;
        h.profile = c.profile;
        h.maxRecordSize = uint32_t(record.size());
        RecordHeader rh;
        ASSERT_TRUE(ParseRecordHeader(record, h, &rh, &error)) << error;
        EXPECT_EQ(rh.streams[4].wrap != StreamWrap::None, c.wrapped);
        Model out;
        FrameDecoder decoder(h);
        ASSERT_TRUE(decoder.Decode(record, &out, nullptr, &error)) << error;
        EXPECT_TRUE(std::equal(m.texture.begin(), m.texture.end(), out.texture.begin()));
    }
}

TEST(ZydFormat, MalformedRecordsAreRefused) {
    SequenceHeader h;
    h.frameCount = 1;
    h.textureSize = 16;
    h.maxVertices = 3;
    h.maxTriangles = 1;
    Model m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.uvs = {0, 0, 1, 0, 0, 1};
    m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    m.indices = {0, 1, 2};
    m.texture.assign(TextureBytes(Encoding::Etc1, 16), 7);
    m.vertexCount = 3;
    m.triangleCount = 1;
    std::vector<uint8_t> good;
    std::string error;
    EncodeOptions narrow;
    narrow.narrowIndices = true;
    ASSERT_TRUE(EncodeFrame(m, 0, Encoding::Etc1, 16, narrow, &good, nullptr, &error)) << error;
    h.maxRecordSize = uint32_t(good.size());
    Model out;
    out.Reserve(3, 1, m.texture.size());
    FrameDecoder decoder(h);
    ASSERT_TRUE(decoder.Decode(good, &out, nullptr, &error)) << error;

    // Asked for narrow indices, a lossless frame this small stores them unwrapped.
    const size_t indexEntry = kRecordHeaderSize + 3 * kStreamEntrySize;
    ASSERT_EQ(good[indexEntry + 1], uint8_t(StreamMethod::NarrowIndex));
    ASSERT_EQ(good[indexEntry + 2], uint8_t(StreamWrap::None));
    size_t indexAt = kRecordPrefixSize;
    for (int s = 0; s < 3; ++s) {
        uint32_t stored;
        std::memcpy(&stored, &good[kRecordHeaderSize + size_t(s) * kStreamEntrySize + 4], 4);
        indexAt += stored;
    }
    // Narrow indices came with version 2: in a version 1 file they are damage.
    SequenceHeader old = h;
    old.versionMajor = 1;
    FrameDecoder oldDecoder(old);
    EXPECT_FALSE(oldDecoder.Decode(good, &out, nullptr, &error));
    EXPECT_NE(error.find("unknown stream method"), std::string::npos) << error;

    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    const size_t texEntry = kRecordHeaderSize + 4 * kStreamEntrySize;
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        FrameError error;
    } cases[] = {
        {"short", [](auto& b) { b.resize(kRecordPrefixSize - 1); }, FrameError::RecordHeader},
        {"magic", [](auto& b) { b[0] ^= 1; }, FrameError::RecordHeader},
        {"frame number", [&](auto& b) { put32(b, 4, 5); }, FrameError::RecordHeader},
        {"vertex count above max", [&](auto& b) { put32(b, 8, 4); }, FrameError::RecordHeader},
        {"triangle count above max", [&](auto& b) { put32(b, 12, 2); }, FrameError::RecordHeader},
        {"stream order", [](auto& b) { b[kRecordHeaderSize] = 2; }, FrameError::RecordHeader},
        {"method", [](auto& b) { b[kRecordHeaderSize + 1] = uint8_t(StreamMethod::Traversal) + 1; }, FrameError::RecordHeader},
        {"wrap", [](auto& b) { b[kRecordHeaderSize + 2] = 7; }, FrameError::RecordHeader},
        {"sizes do not add up",
         [&](auto& b) {
             put32(b, texEntry + 4, 5);
             put32(b, texEntry + 8, 5);
         },
         FrameError::RecordHeader},
        {"truncated payload", [](auto& b) { b.pop_back(); }, FrameError::RecordHeader},
        {"fewer vertices than indices need", [&](auto& b) { put32(b, 8, 2); }, FrameError::IndexOutOfRange},
        {"narrow index out of range", [&](auto& b) { b[indexAt + 2] = 3; }, FrameError::IndexOutOfRange},
        {"index stream of the wrong size",
         [&](auto& b) {
             // Two bytes fewer in the index stream, cut out of the record: the record
             // still adds up, the indices no longer fill three corners.
             const size_t indexEntry = kRecordHeaderSize + 3 * kStreamEntrySize;
             uint32_t n;
             std::memcpy(&n, &b[indexEntry + 4], 4);
             put32(b, indexEntry + 4, n - 2);
             put32(b, indexEntry + 8, n - 2);
             b.erase(b.begin() + long(indexAt), b.begin() + long(indexAt) + 2);
         },
         FrameError::IndexSize},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        c.change(bad);
        EXPECT_FALSE(decoder.Decode(bad, &out, nullptr, &error)) << c.name;
        EXPECT_EQ(out.vertexCount, 0u) << c.name;
        EXPECT_EQ(decoder.LastError(), c.error) << c.name << ": " << error;
        if (c.error != FrameError::RecordHeader) {
            EXPECT_EQ(error, FrameErrorText(c.error)) << c.name;
        }
    }
    ASSERT_TRUE(decoder.Decode(good, &out, nullptr, &error)) << error;
    EXPECT_EQ(decoder.LastError(), FrameError::None);

    // Indices through the index codec are range-checked as well as narrow ones.
    EncodeOptions compact;
    compact.compactIndices = true;
    std::vector<uint8_t> coded;
    ASSERT_TRUE(EncodeFrame(m, 0, Encoding::Etc1, 16, compact, &coded, nullptr, &error)) << error;
    ASSERT_EQ(coded[kRecordHeaderSize + 3 * kStreamEntrySize + 1], uint8_t(StreamMethod::MeshoptIndex));
    h.maxRecordSize = std::max(h.maxRecordSize, uint32_t(coded.size()));
    FrameDecoder codedDecoder(h);
    ASSERT_TRUE(codedDecoder.Decode(coded, &out, nullptr, &error)) << error;
    put32(coded, 8, 2);  // two vertices, and an index 2 among the corners
    EXPECT_FALSE(codedDecoder.Decode(coded, &out, nullptr, &error));
    EXPECT_EQ(codedDecoder.LastError(), FrameError::IndexOutOfRange) << error;

    // An empty slot grows to the frame it receives.
    Model empty;
    ASSERT_TRUE(decoder.Decode(good, &empty, nullptr, &error)) << error;
    EXPECT_EQ(empty.vertexCount, 3u);
    EXPECT_EQ(empty.positions, m.positions);
    EXPECT_EQ(empty.texture, m.texture);
}

}  // namespace
}  // namespace zyd::test

namespace zyd::test {
namespace {

TEST(ZydFormat, ChecksumIsCrc32c) {
    EXPECT_EQ(Crc32("123456789", 9), 0xE3069283u);
    EXPECT_EQ(Crc32("", 0), 0u);
    std::vector<uint8_t> odd(1001);  // lengths that are not multiples of 8
    for (size_t i = 0; i < odd.size(); ++i) odd[i] = uint8_t(i * 7);
    EXPECT_NE(Crc32(odd.data(), 1000), Crc32(odd.data(), 1001));
}

// The processor's CRC instruction (x86-64, arm64) gives the table's checksum for every
// length around its 8-byte steps and from every alignment.
TEST(ZydFormat, ChecksumInstructionAgreesWithTheTable) {
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + 17);
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t n = 0; offset + n <= bytes.size(); ++n)
            ASSERT_EQ(Crc32c(bytes.data() + offset, n), Crc32cTable(bytes.data() + offset, n)) << offset << " " << n;
}

}  // namespace
}  // namespace zyd::test

namespace zyd::test {
namespace {

// The fuzzer's seed corpus, replayed on every test run: its records are the
// golden files' frames and must keep decoding.
TEST(ZydFormat, FuzzCorpusReplays) {
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZYD_FUZZ_CORPUS_DIR)) {
        const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        if (bytes.size() >= 8 && std::memcmp(bytes.data(), kMagic, 8) == 0) {
            EXPECT_TRUE(CheckSequenceBytes(bytes, 64).opened);
        } else {
            EXPECT_TRUE(CheckRecordBytes(bytes.data(), bytes.size()));
            ++records;
        }
    }
    EXPECT_GT(records, 0);
}

}  // namespace
}  // namespace zyd::test
