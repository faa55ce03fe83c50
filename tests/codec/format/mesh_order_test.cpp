// The encoder's choice of vertex and triangle order: the same mesh comes out, coherent
// for the codecs, and the index codec's corner rotation is taken in every profile.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "codec/format/frame_decoder.h"
#include "codec/format/job_thread.h"
#include "codec/format/mesh_order.h"
#include "codec/format/self_contained_encoder.h"
#include "codec/testing/mesh_compare.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"

namespace zyd::test {
namespace {

// A side x side grid whose vertices and triangles are stored shuffled, with `unused`
// vertices no triangle refers to scattered among them.
Model ShuffledGrid(uint32_t side, uint32_t unused) {
    const uint32_t used = side * side, nv = used + unused;
    std::mt19937 rng(7);
    std::vector<uint32_t> place(nv);
    std::iota(place.begin(), place.end(), 0u);
    std::shuffle(place.begin(), place.end(), rng);
    Model m;
    m.vertexCount = nv;
    m.positions.resize(nv * 3);
    m.uvs.resize(nv * 2);
    m.normals.resize(nv * 3);
    for (uint32_t v = 0; v < nv; ++v) {
        const uint32_t p = place[v];
        m.positions[p * 3] = float(v % side);
        m.positions[p * 3 + 1] = float(v / side);
        m.positions[p * 3 + 2] = v >= used ? 100.0f + float(v) : 0.0f;
        m.uvs[p * 2] = float(v) * 0.001f;
        m.uvs[p * 2 + 1] = 1.0f - float(v) * 0.001f;
        m.normals[p * 3 + 2] = 1.0f;
        m.normals[p * 3] = float(v) * 1e-4f;
    }
    std::vector<std::array<uint32_t, 3>> tris;
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            tris.push_back({place[a], place[b], place[d]});
            tris.push_back({place[a], place[d], place[c]});
        }
    std::shuffle(tris.begin(), tris.end(), rng);
    for (const auto& t : tris) m.indices.insert(m.indices.end(), t.begin(), t.end());
    m.triangleCount = uint32_t(tris.size());
    return m;
}

TEST(MeshOrder, KeepsTheMeshAndPutsItInUseOrder) {
    const Model original = ShuffledGrid(40, 5);
    Model ordered = original;
    OrderForCoding(&ordered);
    EXPECT_TRUE(SameMesh(ordered, original));
    // Vertices come in the order the triangles first use them; the unused ones last.
    uint32_t next = 0;
    for (uint32_t i = 0; i < ordered.triangleCount * 3; ++i) {
        ASSERT_LE(ordered.indices[i], next) << i;
        next = std::max(next, ordered.indices[i] + 1);
    }
    EXPECT_EQ(next, 40u * 40u);
    for (uint32_t v = next; v < ordered.vertexCount; ++v) EXPECT_GE(ordered.positions[v * 3 + 2], 100.0f);
    // And the triangles are ordered for the vertex cache.
    const auto before = meshopt_analyzeVertexCache(original.indices.data(), original.indices.size(),
                                                   original.vertexCount, 16, 0, 0);
    const auto after = meshopt_analyzeVertexCache(ordered.indices.data(), ordered.indices.size(),
                                                  ordered.vertexCount, 16, 0, 0);
    EXPECT_LT(after.acmr, before.acmr * 0.6f);
}

TEST(MeshOrder, TrianglesMatchUpToRotationOnly) {
    const uint32_t want[] = {0, 1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        std::array<uint32_t, 6> got;
        bool same;
    } cases[] = {
        {"identical", {0, 1, 2, 3, 4, 5}, true},
        {"rotated corners", {1, 2, 0, 5, 3, 4}, true},
        {"winding reversed", {0, 2, 1, 3, 4, 5}, false},
        {"triangles swapped", {3, 4, 5, 0, 1, 2}, false},
        {"another vertex", {0, 1, 2, 3, 4, 6}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SameTrianglesUpToRotation(c.got.data(), want, 2), c.same) << c.name;
}

// A grid stored in scanline order: the order a parametric surface already codes well in.
Model ScanlineGrid(uint32_t side) {
    Model m = ShuffledGrid(side, 0);
    OrderForCoding(&m);  // then rebuilt in scanline order below
    m.vertexCount = side * side;
    m.indices.clear();
    for (uint32_t v = 0; v < side * side; ++v) {
        m.positions[v * 3] = float(v % side);
        m.positions[v * 3 + 1] = float(v / side);
        m.positions[v * 3 + 2] = 0.0f;
        m.uvs[v * 2] = float(v) * 0.001f;
        m.uvs[v * 2 + 1] = 1.0f - float(v) * 0.001f;
        m.normals[v * 3] = float(v) * 1e-4f;
        m.normals[v * 3 + 1] = 0.0f;
        m.normals[v * 3 + 2] = 1.0f;
    }
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

size_t RecordBytes(Model m, GeometryProfile profile, bool chooseOrder = true) {
    m.texture.assign(TextureBytes(Encoding::Etc1, 16), 0);
    EncodeOptions options;
    options.profile = profile;
    options.chooseOrder = chooseOrder;
    std::vector<uint8_t> record;
    std::string error;
    EXPECT_TRUE(EncodeFrame(m, 0, Encoding::Etc1, 16, options, &record, nullptr, &error)) << error;
    return record.size();
}

// The encoder picks the order: a shuffled mesh (as scans and remeshers store them) is
// reordered and codes far smaller than in its own order, and a mesh already in a
// better order (a scanline grid) keeps it.
TEST(MeshOrder, TheEncoderChoosesTheOrderThatCodesSmaller) {
    for (GeometryProfile profile : {GeometryProfile::Lossless, GeometryProfile::Quantised}) {
        SCOPED_TRACE(int(profile));
        const Model shuffled = ShuffledGrid(60, 0), scanline = ScanlineGrid(60);
        EXPECT_LT(RecordBytes(shuffled, profile), RecordBytes(shuffled, profile, false) * 8 / 10);
        EXPECT_EQ(RecordBytes(scanline, profile), RecordBytes(scanline, profile, false));
    }
}

// Which index method a frame is stored with, and that it reads back as the same mesh
// (lossless) or the same triangles (quantised).
TEST(MeshOrder, RealMeshesTakeTheIndexCodecInEveryProfile) {
    struct Case {
        GeometryProfile profile;
        uint32_t vertices;
        bool compactIndices;
        StreamMethod method;
        bool narrowIndices = false;
    } cases[] = {
        {GeometryProfile::Lossless, 3000, false, StreamMethod::RecentIndex},
        {GeometryProfile::Lossless, 3000, true, StreamMethod::MeshoptIndex},
        {GeometryProfile::Lossless, 3000, false, StreamMethod::NarrowIndex, true},
        {GeometryProfile::Lossless, 70000, false, StreamMethod::RecentIndex},
        {GeometryProfile::Lossless, 70000, false, StreamMethod::MeshoptIndex, true},  // too many for 16 bits
        {GeometryProfile::Quantised, 3000, false, StreamMethod::MeshoptIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.profile)) + " " + std::to_string(c.vertices) +
                     (c.compactIndices ? " compact" : "") + (c.narrowIndices ? " narrow" : ""));
        SynthPerformer performer(c.vertices, 16);
        Model frame;
        std::vector<uint8_t> rgba;
        performer.Frame(2, &frame, &rgba);
        frame.texture.assign(TextureBytes(Encoding::Etc1, 16), 0x5A);
        EncodeOptions options;
        options.profile = c.profile;
        options.compactIndices = c.compactIndices;
        options.narrowIndices = c.narrowIndices;
        std::vector<uint8_t> record;
        std::string error;
        ASSERT_TRUE(EncodeFrame(frame, 0, Encoding::Etc1, 16, options, &record, nullptr, &error)) << error;
        SequenceHeader h;
        h.frameCount = 1;
        h.textureSize = 16;
        h.maxVertices = frame.vertexCount;
        h.maxTriangles = frame.triangleCount;
        h.maxRecordSize = uint32_t(record.size());
        h.profile = c.profile;
        RecordHeader rh;
        ASSERT_TRUE(ParseRecordHeader(record, h, &rh, &error)) << error;
        EXPECT_EQ(rh.streams[3].method, c.method);
        FrameDecoder decoder(h);
        Model got;
        ASSERT_TRUE(decoder.Decode({record.data(), record.size()}, &got, nullptr, &error)) << error;
        // On two threads (the streams split by index method) the same model.
        JobThread helper;
        Model twoThreads;
        ASSERT_TRUE(decoder.Decode({record.data(), record.size()}, &twoThreads, &helper, &error)) << error;
        EXPECT_EQ(twoThreads.positions, got.positions);
        EXPECT_EQ(twoThreads.uvs, got.uvs);
        EXPECT_EQ(twoThreads.normals, got.normals);
        EXPECT_EQ(twoThreads.indices, got.indices);
        EXPECT_EQ(twoThreads.texture, got.texture);
        if (c.profile == GeometryProfile::Lossless) {
            EXPECT_TRUE(SameMesh(got, frame));
        } else {
            // In the performer's own order or the coding order, whichever coded smaller.
            Model ordered = frame;
            OrderForCoding(&ordered);
            EXPECT_TRUE(SameTrianglesUpToRotation(got.indices.data(), frame.indices.data(), got.triangleCount) ||
                        SameTrianglesUpToRotation(got.indices.data(), ordered.indices.data(), got.triangleCount));
        }
    }
}

}  // namespace
}  // namespace zyd::test
