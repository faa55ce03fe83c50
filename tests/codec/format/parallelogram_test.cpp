// Key-frame positions and UVs predicted across triangles: exact round trips over awkward
// meshes, a key frame within the bound through the stream encoder and decoder, and the
// damage a reader must refuse.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "codec/format/frame_decoder.h"
#include "codec/format/mesh_order.h"
#include "codec/format/parallelogram.h"
#include "codec/format/stream_encoder.h"

namespace zyd::test {
namespace {

struct Mesh {
    const char* name;
    uint32_t vertices;
    std::vector<uint32_t> indices;
};

// A grid of 4 x 3 quads over 5 x 4 vertices (boundary all round), then: an edge shared by three triangles,
// two vertices no triangle uses (one between used ones, one last), a triangle with a
// repeated corner, a triangle whose corners are all new to the walk, and an empty mesh.
std::vector<Mesh> Meshes() {
    std::vector<uint32_t> grid;
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t a = y * 5 + x, b = a + 1, c = a + 5, d = c + 1;
            grid.insert(grid.end(), {a, b, d, a, d, c});
        }
    std::vector<uint32_t> awkward = grid;
    awkward.insert(awkward.end(), {0, 1, 20, 1, 0, 21, 0, 1, 23});  // non-manifold edge 0-1
    awkward.insert(awkward.end(), {2, 2, 7});                       // a repeated corner
    awkward.insert(awkward.end(), {24, 25, 26});                    // three new corners at once
    return {
        {"grid with a boundary", 20, grid},
        {"non-manifold, isolated, degenerate", 28, awkward},  // 22 and 27 unused
        {"isolated vertices only", 6, {}},
        {"no vertices", 0, {}},
    };
}

std::vector<uint16_t> Values(uint32_t nv, size_t stride, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> any(0, 65535);
    std::vector<uint16_t> v(size_t(nv) * stride);
    for (auto& x : v) x = uint16_t(any(rng));  // the whole range: predictions wrap
    return v;
}

// The meshes' triangles in the stored order: vertex cache, then first use.
std::vector<uint32_t> StoredOrder(const Mesh& m) {
    Model shape;
    shape.vertexCount = m.vertices;
    shape.triangleCount = uint32_t(m.indices.size() / 3);
    shape.indices = m.indices;
    std::vector<uint32_t> remap, ordered;
    CodingOrder(shape, &remap, &ordered);
    return ordered;
}

TEST(Parallelogram, RoundTripsExactlyOverAwkwardMeshes) {
    ParallelogramCoder encoder, decoder;  // separate coders: nothing carried between them
    for (const Mesh& m : Meshes())
        for (const auto& [dims, stride] : {std::pair{3, size_t(4)}, std::pair{2, size_t(2)}}) {
            SCOPED_TRACE(std::string(m.name) + ", dims " + std::to_string(dims));
            const uint32_t nt = uint32_t(m.indices.size() / 3);
            const std::vector<uint32_t> idx = StoredOrder(m);
            const std::vector<uint16_t> want = Values(m.vertices, stride, m.vertices * 7u + uint32_t(dims));
            ASSERT_TRUE(encoder.Plan(m.vertices, idx.data(), nt));
            std::vector<uint8_t> bytes;
            encoder.Encode(want.data(), stride, dims, &bytes);
            ASSERT_EQ(bytes.size(), size_t(m.vertices) * size_t(dims) * 2);
            // The decoder sees the triangles as the index codec gives them back: each may
            // start at another corner.
            std::vector<uint32_t> rotated = idx;
            for (size_t t = 0; t < nt; ++t) std::rotate(&rotated[t * 3], &rotated[t * 3 + t % 3], &rotated[t * 3 + 3]);
            std::vector<uint16_t> got(want.size(), 0xBEEF);
            ASSERT_TRUE(decoder.Plan(m.vertices, rotated.data(), nt));
            ASSERT_TRUE(decoder.Decode(bytes.data(), bytes.size(), dims, got.data(), stride));
            for (size_t v = 0; v < m.vertices; ++v)
                for (int d = 0; d < dims; ++d) ASSERT_EQ(got[v * stride + size_t(d)], want[v * stride + size_t(d)]);
        }
}

// The walk needs the triangles to meet the vertices in number order, every index in range.
TEST(Parallelogram, RefusesTrianglesOutOfFirstUseOrder) {
    const struct {
        const char* name;
        uint32_t vertices;
        std::vector<uint32_t> indices;
        bool ok;
    } cases[] = {
        {"first use", 4, {0, 1, 2, 2, 1, 3}, true},
        {"a vertex skipped", 4, {0, 1, 3, 3, 1, 2}, false},
        {"an index out of range", 3, {0, 1, 2, 2, 1, 3}, false},
        {"new corners in any corner order", 4, {1, 2, 0, 3, 2, 1}, true},
        {"triangles out of order", 4, {2, 1, 3, 0, 1, 2}, false},
    };
    ParallelogramCoder coder;
    for (const auto& c : cases) {
        EXPECT_EQ(coder.Plan(c.vertices, c.indices.data(), uint32_t(c.indices.size() / 3)), c.ok) << c.name;
        EXPECT_EQ(coder.Planned(c.vertices), c.ok) << c.name;
    }
}

// On a plane every vertex with a triangle across its edge is predicted exactly: only
// those at the walk's fronts (the first triangles, the grid's edges) leave a residual.
TEST(Parallelogram, PredictsAPlaneExactly) {
    Mesh grid{"plane", 100, {}};
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 9; ++x) {
            const uint32_t a = y * 10 + x;
            grid.indices.insert(grid.indices.end(), {a, a + 1, a + 11, a, a + 11, a + 10});
        }
    Model shape;
    shape.vertexCount = 100;
    shape.triangleCount = uint32_t(grid.indices.size() / 3);
    shape.indices = grid.indices;
    std::vector<uint32_t> remap, idx;
    CodingOrder(shape, &remap, &idx);
    std::vector<uint16_t> plane(100 * 4, 0);
    for (uint32_t v = 0; v < 100; ++v) {
        uint16_t* p = &plane[remap[v] * 4];
        p[0] = uint16_t(1000 + 37 * (v % 10));
        p[1] = uint16_t(5000 + 11 * (v / 10));
        p[2] = uint16_t(300 + 3 * (v % 10) + 5 * (v / 10));
    }
    ParallelogramCoder coder;
    ASSERT_TRUE(coder.Plan(100, idx.data(), shape.triangleCount));
    std::vector<uint8_t> bytes;
    coder.Encode(plane.data(), 4, 3, &bytes);
    size_t exact = 0;
    for (size_t k = 0; k < 100; ++k) {
        bool zero = true;
        for (size_t d = 0; d < 3; ++d) zero = zero && bytes[k * 3 + d] == 0 && bytes[300 + k * 3 + d] == 0;
        exact += zero;
    }
    EXPECT_GE(exact, 64u);  // the 8 x 8 inner vertices' worth
}

TEST(Parallelogram, RefusesAStreamOfTheWrongSize) {
    const Mesh m = Meshes()[0];
    const std::vector<uint32_t> idx = StoredOrder(m);
    ParallelogramCoder coder;
    ASSERT_TRUE(coder.Plan(m.vertices, idx.data(), uint32_t(idx.size() / 3)));
    const std::vector<uint16_t> want = Values(m.vertices, 4, 1);
    std::vector<uint8_t> bytes;
    coder.Encode(want.data(), 4, 3, &bytes);
    std::vector<uint16_t> got(want.size());
    for (const size_t size : {bytes.size() - 1, bytes.size() + 1, size_t(0)}) {
        std::vector<uint8_t> resized = bytes;
        resized.resize(size);
        EXPECT_FALSE(coder.Decode(resized.data(), resized.size(), 3, got.data(), 4)) << size;
    }
    coder.Forget();
    EXPECT_FALSE(coder.Decode(bytes.data(), bytes.size(), 3, got.data(), 4)) << "without a plan";
}

// One small mesh with boundaries, non-manifold edges and isolated vertices as a stream
// key frame: encoded, decoded, compared through the coding order.
Model AwkwardModel() {
    const Mesh mesh = Meshes()[1];
    Model m;
    m.vertexCount = mesh.vertices;
    m.triangleCount = uint32_t(mesh.indices.size() / 3);
    m.indices = mesh.indices;
    for (uint32_t v = 0; v < m.vertexCount; ++v) {
        const float x = float(v % 5), y = float(v / 5);
        m.positions.insert(m.positions.end(), {x * 0.1f, y * 0.1f, 0.02f * std::sin(x + y)});
        m.uvs.insert(m.uvs.end(), {x / 5.0f, y / 6.0f});
        m.normals.insert(m.normals.end(), {0.0f, 0.0f, 1.0f});
    }
    m.texture.assign(TextureBytes(Encoding::Etc1, 16), 0x55);
    return m;
}

struct KeyFrame {
    SequenceHeader header;
    std::vector<uint8_t> record;
};

KeyFrame EncodeKeyFrame(const Model& m, bool predictAcrossTriangles) {
    EncodeOptions options;
    options.profile = GeometryProfile::Stream;
    options.maxPositionError = 0.001f;
    options.predictAcrossTriangles = predictAcrossTriangles;
    bool seen = false;
    GrowStreamBox(m, &options, &seen);
    KeyFrame k;
    k.header.profile = GeometryProfile::Stream;
    k.header.frameCount = 2;
    k.header.encoding = Encoding::Etc1;
    k.header.textureSize = 16;
    k.header.maxVertices = m.vertexCount;
    k.header.maxTriangles = m.triangleCount;
    StreamEncoder encoder;
    std::string error;
    EXPECT_TRUE(encoder.Begin(options, Encoding::Etc1, 16, 30, &k.header, &error)) << error;
    EncodeStats stats;
    EXPECT_TRUE(encoder.Encode(m, 0, &k.record, &stats, &error)) << error;
    k.header.versionMajor = std::max(kStreamVersionMajor, stats.storedMethodsMajor);
    return k;
}

TEST(Parallelogram, AKeyFrameRoundTripsWithinTheBound) {
    const Model want = AwkwardModel();
    const KeyFrame k = EncodeKeyFrame(want, true);
    RecordHeader rh;
    std::string error;
    ASSERT_TRUE(ParseRecordHeader(k.record, k.header, &rh, &error)) << error;
    ASSERT_EQ(rh.streams[0].method, StreamMethod::Parallelogram);
    EXPECT_EQ(k.header.versionMajor, kParallelogramVersionMajor);

    FrameDecoder decoder(k.header);
    Model got;
    ASSERT_TRUE(decoder.Decode(k.record, &got, nullptr, &error)) << error;
    std::vector<uint32_t> remap, ordered;
    StreamCodingOrder(want, &remap, &ordered);
    ASSERT_EQ(got.triangleCount, want.triangleCount);
    EXPECT_TRUE(SameTrianglesUpToRotation(got.indices.data(), ordered.data(), want.triangleCount));
    const float uvStep = 1.0f / 16.0f;  // a texel of the 16^2 texture: at most one step
    for (uint32_t v = 0; v < want.vertexCount; ++v) {
        for (int d = 0; d < 3; ++d)
            EXPECT_LE(std::fabs(got.positions[remap[v] * 3 + d] - want.positions[v * 3 + d]), 0.001f) << v;
        for (int d = 0; d < 2; ++d)
            EXPECT_LE(std::fabs(got.uvs[remap[v] * 2 + d] - want.uvs[v * 2 + d]), uvStep / 2 * 1.01f) << v;
    }
}

TEST(Parallelogram, DamagedKeyFramesAreRefused) {
    const KeyFrame k = EncodeKeyFrame(AwkwardModel(), true);
    RecordHeader rh;
    std::string error;
    ASSERT_TRUE(ParseRecordHeader(k.record, k.header, &rh, &error)) << error;
    const size_t nrmEntry = kRecordHeaderSize + 2 * kStreamEntrySize;
    const struct {
        const char* name;
        uint16_t version;
        std::function<void(std::vector<uint8_t>&)> change;
        FrameError error;
    } cases[] = {
        {"in a version 3 file", kStreamVersionMajor, [](auto&) {}, FrameError::RecordHeader},
        {"on the normals", kParallelogramVersionMajor,
         [&](auto& b) { b[nrmEntry + 1] = uint8_t(StreamMethod::Parallelogram); }, FrameError::UnexpectedMethod},
        {"fewer vertices than the triangles use", kParallelogramVersionMajor,
         [&](auto& b) {
             // The indices are decoded and checked before the walk reads through them.
             const uint32_t n = 25;
             std::memcpy(&b[8], &n, 4);
         },
         FrameError::IndexOutOfRange},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = k.record;
        c.change(bad);
        SequenceHeader h = k.header;
        h.versionMajor = c.version;
        FrameDecoder decoder(h);
        Model out;
        EXPECT_FALSE(decoder.Decode(bad, &out, nullptr, &error)) << c.name;
        EXPECT_EQ(decoder.LastError(), c.error) << c.name << ": " << error;
        EXPECT_EQ(out.vertexCount, 0u) << c.name;
    }
}

// The record with stream `s` replaced by `payload`, stored without a wrap.
std::vector<uint8_t> WithStream(const std::vector<uint8_t>& record, const RecordHeader& rh, int s, StreamMethod method,
                                const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out(record.begin(), record.begin() + long(kRecordPrefixSize));
    uint8_t* entry = &out[kRecordHeaderSize + size_t(s) * kStreamEntrySize];
    const uint32_t size = uint32_t(payload.size());
    entry[1] = uint8_t(method);
    entry[2] = uint8_t(StreamWrap::None);
    std::memcpy(entry + 4, &size, 4);
    std::memcpy(entry + 8, &size, 4);
    size_t at = kRecordPrefixSize;
    for (int k = 0; k < kStreamCount; ++k) {
        if (k == s)
            out.insert(out.end(), payload.begin(), payload.end());
        else
            out.insert(out.end(), record.begin() + long(at), record.begin() + long(at + rh.streams[k].storedSize));
        at += rh.streams[k].storedSize;
    }
    return out;
}

// Residual streams stored bare: the encoder's own decode to its positions, any other bytes
// of the right size decode to some positions, a stream a byte short or long is damage, and
// so are triangles that no longer meet the vertices in first-use order.
TEST(Parallelogram, DamagedResidualsAndTrianglesAreCaught) {
    const Model m = AwkwardModel();
    const KeyFrame k = EncodeKeyFrame(m, true);
    RecordHeader rh;
    std::string error;
    ASSERT_TRUE(ParseRecordHeader(k.record, k.header, &rh, &error)) << error;
    FrameDecoder reference(k.header);
    Model decoded;
    ASSERT_TRUE(reference.Decode(k.record, &decoded, nullptr, &error)) << error;
    std::vector<uint16_t> q(size_t(m.vertexCount) * 4, 0);
    for (uint32_t v = 0; v < m.vertexCount; ++v)
        for (int d = 0; d < 3; ++d)
            q[v * 4 + d] = uint16_t(std::lround((decoded.positions[v * 3 + d] - rh.quant.positionMin[d]) /
                                                rh.quant.positionScale[d]));
    ParallelogramCoder coder;
    ASSERT_TRUE(coder.Plan(m.vertexCount, decoded.indices.data(), m.triangleCount));
    std::vector<uint8_t> residuals;
    coder.Encode(q.data(), 4, 3, &residuals);
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(residuals.size());
    for (auto& b : noise) b = uint8_t(rng());
    std::vector<uint8_t> shorter(residuals.begin(), residuals.end() - 1), longer = residuals;
    longer.push_back(0);

    // Two triangles swapped: the same triangles, no longer in first-use order.
    std::vector<uint32_t> swapped(decoded.indices.begin(), decoded.indices.begin() + long(m.triangleCount) * 3);
    std::swap_ranges(swapped.begin(), swapped.begin() + 3, swapped.end() - 3);
    std::vector<uint8_t> sequence(meshopt_encodeIndexSequenceBound(swapped.size(), m.vertexCount));
    sequence.resize(meshopt_encodeIndexSequence(sequence.data(), sequence.size(), swapped.data(), swapped.size()));

    const struct {
        const char* name;
        std::vector<uint8_t> record;
        bool ok;
    } cases[] = {
        {"the encoder's residuals", WithStream(k.record, rh, 0, StreamMethod::Parallelogram, residuals), true},
        {"noise of the right size", WithStream(k.record, rh, 0, StreamMethod::Parallelogram, noise), true},
        {"a byte short", WithStream(k.record, rh, 0, StreamMethod::Parallelogram, shorter), false},
        {"a byte long", WithStream(k.record, rh, 0, StreamMethod::Parallelogram, longer), false},
        {"triangles out of first-use order", WithStream(k.record, rh, 3, StreamMethod::MeshoptSequence, sequence),
         false},
    };
    for (const auto& c : cases) {
        FrameDecoder decoder(k.header);
        Model out;
        EXPECT_EQ(decoder.Decode(c.record, &out, nullptr, &error), c.ok) << c.name << ": " << error;
        if (c.ok) continue;
        EXPECT_EQ(decoder.LastError(), FrameError::VertexDamaged) << c.name << ": " << error;
        EXPECT_EQ(out.vertexCount, 0u) << c.name;
    }
    FrameDecoder decoder(k.header);
    Model out;
    ASSERT_TRUE(decoder.Decode(cases[0].record, &out, nullptr, &error)) << error;
    for (size_t i = 0; i < size_t(m.vertexCount) * 3; ++i) EXPECT_EQ(out.positions[i], decoded.positions[i]) << i;
}

}  // namespace
}  // namespace zyd::test
