// The recent-index coding of lossless indices: exact round trips of index lists and of
// small meshes through the frame coder, the vector decoder against the plain one, damaged
// streams refused, and the version a file with them is written as.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/format/frame_decoder.h"
#include "codec/format/job_thread.h"
#include "codec/format/self_contained_encoder.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/format/stream_coding.h"
#include "codec/testing/mesh_compare.h"
#include "codec/testing/test_sequences.h"

namespace zyd::test {
namespace {

// Vertices with distinct values (so SameMesh can tell them apart), no texture to speak of.
Model MeshOf(uint32_t vertexCount, std::vector<uint32_t> indices) {
    Model m;
    m.vertexCount = vertexCount;
    m.triangleCount = uint32_t(indices.size() / 3);
    m.indices = std::move(indices);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        m.positions.insert(m.positions.end(), {float(v % 977), float(v / 977), float(v) * 0.5f});
        m.uvs.insert(m.uvs.end(), {float(v) * 1e-5f, 1.0f - float(v) * 1e-5f});
        m.normals.insert(m.normals.end(), {0.0f, float(v & 1), 1.0f});
    }
    m.texture.assign(TextureBytes(Encoding::Etc1, 16), 0x33);
    return m;
}

// A side x side grid of quads, two triangles each.
std::vector<uint32_t> Grid(uint32_t side) {
    std::vector<uint32_t> idx;
    for (uint32_t y = 0; y + 1 < side; ++y)
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    return idx;
}

// A fan of `n` triangles around vertex `hub` over the ring first .. first + n.
void Fan(uint32_t hub, uint32_t first, uint32_t n, std::vector<uint32_t>* idx) {
    for (uint32_t i = 0; i < n; ++i) idx->insert(idx->end(), {hub, first + i, first + i + 1});
}

struct MeshCase {
    const char* name;
    uint32_t vertices;
    std::vector<uint32_t> indices;
};

std::vector<MeshCase> MeshCases() {
    std::vector<MeshCase> cases;
    cases.push_back({"one triangle", 3, {0, 1, 2}});
    // Vertices 1, 4 and 7 and the last two belong to no triangle.
    cases.push_back({"isolated vertices", 10, {0, 2, 3, 3, 2, 5, 5, 6, 8, 8, 0, 3}});
    // Vertex 6 is used by one triangle only, after the others.
    cases.push_back({"a vertex used once", 7, {0, 1, 2, 2, 1, 3, 3, 1, 4, 4, 5, 3, 5, 4, 6}});
    cases.push_back({"more than 65,536 vertices", 265 * 265, Grid(265)});
    // The hub is used again hundreds of vertices back (one-byte escapes); then two hubs
    // alternate, far apart, so each escape moves several hundred (u32 escapes).
    std::vector<uint32_t> fans;
    Fan(0, 1, 600, &fans);
    for (uint32_t i = 0; i < 300; ++i) {
        Fan(i % 2 ? 0 : 300, 602 + i * 2, 1, &fans);
    }
    cases.push_back({"escapes", 602 + 601, fans});
    cases.push_back({"vertices without triangles", 5, {}});
    return cases;
}

// The coder on its own keeps the exact order it is given, whatever the order of first use.
TEST(RecentIndices, IndexListsRoundTripExactly) {
    std::vector<std::pair<std::string, std::vector<uint32_t>>> lists;
    for (const MeshCase& c : MeshCases()) lists.emplace_back(c.name, c.indices);
    lists.emplace_back("ahead of the next vertex", std::vector<uint32_t>{5, 0, 9, 1, 2, 3, 9, 4, 0});
    const std::vector<uint32_t> grid = Grid(40);
    lists.emplace_back("the grid reversed", std::vector<uint32_t>(grid.rbegin(), grid.rend()));
    for (const auto& [name, idx] : lists) {
        SCOPED_TRACE(name);
        uint32_t nv = 0;
        for (uint32_t i : idx) nv = std::max(nv, i + 1);
        const std::vector<uint8_t> bytes = EncodeRecentIndices(idx.data(), idx.size());
        std::vector<uint32_t> fast(idx.size()), plain(idx.size());
        ASSERT_TRUE(DecodeRecentIndices(bytes.data(), bytes.size(), fast.data(), idx.size(), nv));
        ASSERT_TRUE(DecodeRecentIndicesScalar(bytes.data(), bytes.size(), plain.data(), idx.size(), nv));
        EXPECT_EQ(fast, idx);
        EXPECT_EQ(plain, idx);
    }
}

// The header of a one-frame lossless file holding `record`, the frame of `m`.
SequenceHeader OneFrameHeader(const Model& m, const std::vector<uint8_t>& record) {
    SequenceHeader h;
    h.frameCount = 1;
    h.textureSize = 16;
    h.maxVertices = m.vertexCount;
    h.maxTriangles = m.triangleCount;
    h.maxRecordSize = uint32_t(record.size());
    return h;
}

// Through the frame coder: the default lossless frame stores recent indices and reads
// back as the same mesh, on one thread and on two.
TEST(RecentIndices, SmallMeshesRoundTripThroughTheFrameCoder) {
    for (const MeshCase& c : MeshCases()) {
        SCOPED_TRACE(c.name);
        const Model m = MeshOf(c.vertices, c.indices);
        std::vector<uint8_t> record;
        std::string error;
        ASSERT_TRUE(EncodeFrame(m, 0, Encoding::Etc1, 16, {}, &record, nullptr, &error)) << error;
        const SequenceHeader h = OneFrameHeader(m, record);
        RecordHeader rh;
        ASSERT_TRUE(ParseRecordHeader(record, h, &rh, &error)) << error;
        EXPECT_EQ(rh.streams[3].method, StreamMethod::RecentIndex);
        FrameDecoder decoder(h);
        JobThread helper;
        for (JobThread* two : {static_cast<JobThread*>(nullptr), &helper}) {
            Model got;
            ASSERT_TRUE(decoder.Decode(record, &got, two, &error)) << error;
            EXPECT_TRUE(SameMesh(got, m));
        }
    }
}

// Whatever the bytes, the vector decoder says what the plain one says and, when both
// take them, gives the same indices, each below the vertex count. Lengths around the
// vector's block of 16 catch a block or tail fault.
TEST(RecentIndices, TheVectorDecoderAgreesWithThePlainOne) {
    std::mt19937 rng(11);
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        const size_t count = round % 50 + (round % 7 == 0 ? 200 : 0);
        const uint32_t nv = 1 + uint32_t(rng() % 300);
        std::vector<uint8_t> bytes;
        if (round % 2) {  // a real stream over random indices, some of them then changed
            std::vector<uint32_t> idx(count);
            for (auto& i : idx) i = rng() % 4 ? uint32_t(rng() % nv) : 0;
            bytes = EncodeRecentIndices(idx.data(), idx.size());
            if (!bytes.empty() && round % 3 == 0) bytes[rng() % bytes.size()] = uint8_t(rng());
        } else {  // steps that are mostly small, as a real stream's
            bytes.resize(count + rng() % 8);
            for (auto& b : bytes) b = uint8_t(rng() % 3 ? rng() % 4 : rng());
        }
        std::vector<uint32_t> fast(count, 7), plain(count, 7);
        const bool a = DecodeRecentIndices(bytes.data(), bytes.size(), fast.data(), count, nv);
        const bool b = DecodeRecentIndicesScalar(bytes.data(), bytes.size(), plain.data(), count, nv);
        ASSERT_EQ(a, b) << "round " << round;
        if (!a) continue;
        ++taken;
        ASSERT_EQ(fast, plain) << "round " << round;
        for (uint32_t i : fast) ASSERT_LT(i, nv) << "round " << round;
    }
    EXPECT_GT(taken, 500);
}

TEST(RecentIndices, DamagedStreamsAreRefused) {
    // 600 new vertices, then steps back of 20 and 10 around a one-byte escape (vertex 0,
    // no move from the escape before) and two u32 escapes (moves of +300 and -295).
    std::vector<uint32_t> idx;
    for (uint32_t v = 0; v < 600; ++v) idx.push_back(v);
    idx.insert(idx.end(), {580, 0, 590, 300, 5});
    const uint32_t nv = 600;
    const std::vector<uint8_t> good = EncodeRecentIndices(idx.data(), idx.size());
    const size_t count = idx.size();
    ASSERT_EQ(good.size(), count + 1 + 5 + 5);
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        uint32_t vertexCount;
    } cases[] = {
        {"fewer bytes than steps", [&](auto& b) { b.resize(count - 1); }, nv},
        {"escapes missing", [&](auto& b) { b.resize(count); }, nv},
        {"u32 escape cut short", [](auto& b) { b.pop_back(); }, nv},
        {"a byte left over", [](auto& b) { b.push_back(0); }, nv},
        {"first step before vertex 0", [](auto& b) { b[0] = 1; }, nv},
        {"step before vertex 0 inside a block", [](auto& b) { b[19] = 30; }, nv},
        {"a new vertex past the count", [](auto&) {}, nv - 1},
        {"escape past the vertex count",
         [&](auto& b) {
             const uint8_t far[4] = {0xF0, 0xFF, 0xFF, 0x0F};
             std::memcpy(&b[count + 2], far, 4);
         },
         nv},
        {"an escape too many", [&](auto& b) { b[count - 3] = 255; }, nv},
        {"a step where an escape was", [&](auto& b) { b[count - 1] = 3; }, nv},
    };
    std::vector<uint32_t> out(count);
    ASSERT_TRUE(DecodeRecentIndices(good.data(), good.size(), out.data(), count, nv));
    ASSERT_EQ(out, idx);
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        c.change(bad);
        EXPECT_FALSE(DecodeRecentIndices(bad.data(), bad.size(), out.data(), count, c.vertexCount)) << c.name;
        EXPECT_FALSE(DecodeRecentIndicesScalar(bad.data(), bad.size(), out.data(), count, c.vertexCount)) << c.name;
    }
}

// In a record: damage is the frame's (an index error), and a reader of version 3 does not
// know the method.
TEST(RecentIndices, DamagedRecordsAreRefused) {
    const Model m = MeshOf(600, Grid(20));
    std::vector<uint8_t> record;
    std::string error;
    ASSERT_TRUE(EncodeFrame(m, 0, Encoding::Etc1, 16, {}, &record, nullptr, &error)) << error;
    const SequenceHeader h = OneFrameHeader(m, record);
    const size_t entry = kRecordHeaderSize + 3 * kStreamEntrySize;
    ASSERT_EQ(record[entry + 1], uint8_t(StreamMethod::RecentIndex));
    Model out;
    FrameDecoder decoder(h);
    ASSERT_TRUE(decoder.Decode(record, &out, nullptr, &error)) << error;

    // The index stream replaced by the recent indices as they stand (no wrap), then damaged.
    RecordHeader rh;
    ASSERT_TRUE(ParseRecordHeader(record, h, &rh, &error)) << error;
    size_t at = kRecordPrefixSize;
    for (int s = 0; s < 3; ++s) at += rh.streams[s].storedSize;
    auto withIndices = [&](const std::vector<uint8_t>& stream) {
        std::vector<uint8_t> r(record.begin(), record.begin() + long(at));
        r.insert(r.end(), stream.begin(), stream.end());
        r.insert(r.end(), record.begin() + long(at + rh.streams[3].storedSize), record.end());
        r[entry + 2] = uint8_t(StreamWrap::None);
        const auto size = uint32_t(stream.size());
        std::memcpy(&r[entry + 4], &size, 4);
        std::memcpy(&r[entry + 8], &size, 4);
        return r;
    };
    const std::vector<uint8_t> plain = EncodeRecentIndices(out.indices.data(), size_t(m.triangleCount) * 3);
    ASSERT_TRUE(decoder.Decode(withIndices(plain), &out, nullptr, &error)) << error;
    std::vector<uint8_t> bad = plain;
    bad[0] = 1;  // before the first vertex
    EXPECT_FALSE(decoder.Decode(withIndices(bad), &out, nullptr, &error));
    EXPECT_EQ(decoder.LastError(), FrameError::IndexDamaged) << error;
    bad.assign(plain.begin(), plain.begin() + long(m.triangleCount) * 3 - 1);
    EXPECT_FALSE(decoder.Decode(withIndices(bad), &out, nullptr, &error));
    EXPECT_EQ(decoder.LastError(), FrameError::IndexSize) << error;

    SequenceHeader v3 = h;
    v3.versionMajor = 3;
    FrameDecoder oldDecoder(v3);
    EXPECT_FALSE(oldDecoder.Decode(record, &out, nullptr, &error));
    EXPECT_NE(error.find("unknown stream method"), std::string::npos) << error;
}

// A file is version 4 only when it stores recent indices; what older readers read stays
// in their version.
TEST(RecentIndices, OnlyFilesThatUseThemAreVersion4) {
    TempDir dir;
    const Model m = MeshOf(600, Grid(20));
    EncodeOptions recent, narrow, compact, quantised;
    narrow.narrowIndices = true;
    compact.compactIndices = true;
    quantised.profile = GeometryProfile::Quantised;
    const struct {
        const char* name;
        EncodeOptions options;
        uint16_t version;
    } cases[] = {{"default", recent, 4}, {"narrow", narrow, 2}, {"compact", compact, 2}, {"quantised", quantised, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SequenceWriter writer;
        std::string error;
        const std::string path = dir.Path(std::string(c.name) + ".zyd");
        ASSERT_TRUE(writer.Open(path, 2, 30, Encoding::Etc1, 16, c.options, &error)) << error;
        ASSERT_TRUE(writer.Add(m, &error) && writer.Add(m, &error) && writer.Finish(&error)) << error;
        auto file = SequenceFile::Open(path, &error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->Header().versionMajor, c.version);
        FrameDecoder decoder(file->Header());
        std::vector<uint8_t> bytes;
        Model got;
        const size_t n = file->ReadRecord(1, bytes, &error);
        ASSERT_TRUE(n > 0 && decoder.Decode({bytes.data(), n}, &got, nullptr, &error)) << error;
    }
}

}  // namespace
}  // namespace zyd::test
