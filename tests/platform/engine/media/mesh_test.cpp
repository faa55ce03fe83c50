// Meshes: index formats and their limits, copying setters, bounds, upload, clear.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/media/mesh.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

class MeshTest : public testing::WorldFixture {
protected:
    // A mesh with n vertices at x = 0, 1, 2, ...
    std::shared_ptr<Mesh> MakeMesh(std::size_t n, IndexFormat format = IndexFormat::UInt16) {
        auto mesh = std::make_shared<Mesh>("m");
        mesh->SetIndexFormat(format);
        std::vector<Vector3> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = Vector3(float(i), 0, 0);
        mesh->SetVertices(v);
        return mesh;
    }
};

TEST_F(MeshTest, SixteenBitMeshRefusesIndicesAboveItsRangeAndKeepsItsTriangles) {
    struct Case {
        IndexFormat format;
        std::int32_t index;
        bool accepted;
    };
    const Case cases[] = {
        {IndexFormat::UInt16, 65535, true},
        {IndexFormat::UInt16, 65536, false},
        {IndexFormat::UInt16, 69999, false},
        {IndexFormat::UInt32, 65536, true},
        {IndexFormat::UInt32, 69999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        log->Clear();
        auto mesh = MakeMesh(70000, c.format);
        const std::vector<std::int32_t> before{0, 1, 2};
        mesh->SetTriangles(before);
        mesh->SetTriangles(std::vector<std::int32_t>{0, 1, c.index});
        if (c.accepted) {
            EXPECT_EQ(mesh->Triangles(), (std::vector<std::uint32_t>{0, 1, std::uint32_t(c.index)}));
            EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
        } else {
            // Never wrapped to index % 65536: the old triangles stay.
            EXPECT_EQ(mesh->Triangles(), (std::vector<std::uint32_t>{0, 1, 2}));
            EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
        }
    }
}

TEST_F(MeshTest, MalformedTrianglesAreRefusedWithAnError) {
    const std::vector<std::vector<std::int32_t>> bad{
        {0, 1, -1},    // negative
        {0, 1, 4},     // beyond the 4 vertices
        {0, 1, 2, 3},  // not whole triangles
    };
    for (const auto& indices : bad) {
        log->Clear();
        auto mesh = MakeMesh(4);
        mesh->SetTriangles(std::vector<std::int32_t>{1, 2, 3});
        mesh->SetTriangles(indices);
        EXPECT_EQ(mesh->Triangles(), (std::vector<std::uint32_t>{1, 2, 3}));
        EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    }
}

TEST_F(MeshTest, SwitchingToSixteenBitsWithALargeIndexIsRefused) {
    auto mesh = MakeMesh(70000, IndexFormat::UInt32);
    mesh->SetTriangles(std::vector<std::uint32_t>{0, 1, 66000});
    mesh->SetIndexFormat(IndexFormat::UInt16);
    EXPECT_EQ(mesh->GetIndexFormat(), IndexFormat::UInt32);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);

    mesh->SetTriangles(std::vector<std::uint32_t>{0, 1, 2});
    mesh->SetIndexFormat(IndexFormat::UInt16);
    EXPECT_EQ(mesh->GetIndexFormat(), IndexFormat::UInt16);
}

TEST_F(MeshTest, SettersCopyThePrefixOfPinnedBuffersAndTheCallerKeepsThem) {
    // Staging buffers sized for a maximum model, of which the first two vertices count.
    std::vector<float> xyz{1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<float> uv{0.5f, 0.25f, 1, 0, 9, 9};
    std::vector<float> normals{0, 0, 1, 0, 1, 0, 9, 9, 9};
    std::vector<std::uint16_t> tris{0, 1, 1, 7, 7, 7};
    Mesh mesh;
    mesh.SetVertices(xyz, 2);
    mesh.SetUVs(uv, 2);
    mesh.SetNormals(normals, 2);
    mesh.SetTriangles(tris, 3);
    xyz.assign(xyz.size(), -1.0f);
    uv.assign(uv.size(), -1.0f);
    tris.assign(tris.size(), 0);

    EXPECT_EQ(mesh.Vertices(), (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(mesh.UVs(), (std::vector<Vector2>{{0.5f, 0.25f}, {1, 0}}));
    EXPECT_EQ(mesh.Normals(), (std::vector<Vector3>{{0, 0, 1}, {0, 1, 0}}));
    EXPECT_EQ(mesh.Triangles(), (std::vector<std::uint32_t>{0, 1, 1}));
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(MeshTest, CountsBeyondTheBufferOrMismatchedAttributesAreRefused) {
    auto mesh = MakeMesh(3);
    const std::vector<float> sixFloats(6, 1.0f);
    mesh->SetVertices(sixFloats, 3);              // 2 vertices given
    mesh->SetUVs(std::vector<Vector2>(2), 2);     // 2 UVs for 3 vertices
    mesh->SetNormals(std::vector<Vector3>(3), 4); // beyond the buffer
    EXPECT_EQ(mesh->VertexCount(), 3u);
    EXPECT_EQ(mesh->Vertices()[2], Vector3(2, 0, 0));
    EXPECT_TRUE(mesh->UVs().empty());
    EXPECT_TRUE(mesh->Normals().empty());
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 3u);
}

TEST_F(MeshTest, FewerVerticesThanTheTrianglesReferenceAreRefused) {
    auto mesh = MakeMesh(4);
    mesh->SetTriangles(std::vector<std::int32_t>{0, 1, 3});
    mesh->SetVertices(std::vector<Vector3>(3));
    EXPECT_EQ(mesh->VertexCount(), 4u);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    // Clearing the triangles first makes room for fewer vertices.
    mesh->SetTriangles(std::vector<std::int32_t>{});
    mesh->SetVertices(std::vector<Vector3>(3));
    EXPECT_EQ(mesh->VertexCount(), 3u);
}

TEST_F(MeshTest, BoundsStayAsSetUntilRecalculated) {
    Mesh mesh;
    mesh.SetBounds(Bounds({0, 0, 0}, {8, 8, 8}));
    mesh.SetVertices(std::vector<Vector3>{{1, 2, 3}, {-1, 0, 5}});
    EXPECT_EQ(mesh.GetBounds(), Bounds({0, 0, 0}, {8, 8, 8}));
    EXPECT_EQ(mesh.GetBounds().Min(), Vector3(-4, -4, -4));

    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds(), Bounds({0, 1, 4}, {2, 2, 2}));
    mesh.Clear();
    EXPECT_EQ(mesh.GetBounds(), Bounds());
}

TEST_F(MeshTest, UploadKeepsTheDataReadableUnlessAskedOtherwise) {
    auto mesh = MakeMesh(3);
    mesh->MarkDynamic();
    mesh->SetTriangles(std::vector<std::int32_t>{0, 1, 2});
    EXPECT_TRUE(mesh->HasPendingChanges());
    mesh->UploadMeshData();
    EXPECT_EQ(mesh->UploadCount(), 1);
    EXPECT_FALSE(mesh->HasPendingChanges());
    EXPECT_TRUE(mesh->IsReadable());
    mesh->SetVertices(std::vector<Vector3>(3, Vector3(1, 1, 1)));
    EXPECT_EQ(mesh->Vertices()[0], Vector3(1, 1, 1));
    EXPECT_TRUE(mesh->HasPendingChanges());

    mesh->UploadMeshData(true);
    EXPECT_FALSE(mesh->IsReadable());
    mesh->SetVertices(std::vector<Vector3>(3));
    mesh->Clear();
    EXPECT_EQ(mesh->Vertices()[0], Vector3(1, 1, 1));
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(mesh->IsDynamic());
}

TEST_F(MeshTest, ClearEmptiesTheDataButKeepsFormatAndDynamicFlag) {
    auto mesh = MakeMesh(70000, IndexFormat::UInt32);
    mesh->MarkDynamic();
    mesh->SetUVs(std::vector<Vector2>(70000));
    mesh->SetTriangles(std::vector<std::int32_t>{0, 1, 69999});
    mesh->Clear();
    EXPECT_TRUE(mesh->Vertices().empty());
    EXPECT_TRUE(mesh->UVs().empty());
    EXPECT_TRUE(mesh->Triangles().empty());
    EXPECT_EQ(mesh->GetIndexFormat(), IndexFormat::UInt32);
    EXPECT_TRUE(mesh->IsDynamic());
    // Nothing is referenced any more, so 16 bits are allowed again.
    mesh->SetIndexFormat(IndexFormat::UInt16);
    EXPECT_EQ(mesh->GetIndexFormat(), IndexFormat::UInt16);
}

TEST_F(MeshTest, DestroyedMeshReadsEmptyAndFreesItsData) {
    auto mesh = MakeMesh(100);
    Ref<Mesh> ref(mesh);
    world->DestroyImmediate(mesh.get());
    EXPECT_FALSE(ref);
    EXPECT_TRUE(mesh->Vertices().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(MeshReserveTest, ReloadsOfReservedSizesKeepTheirBuffers) {
    Mesh m;
    m.SetIndexFormat(IndexFormat::UInt32);
    m.Reserve(4, 6);
    const std::vector<Vector3> v(4, Vector3(1));
    std::vector<std::int32_t> t{0, 1, 2, 2, 3, 0};
    m.SetVertices(std::span<const Vector3>(v));
    m.SetTriangles(std::span<const std::int32_t>(t));
    const auto* first = m.Triangles().data();
    t[0] = 3;
    m.SetTriangles(std::span<const std::int32_t>(t));
    m.SetTriangles(std::span<const std::int32_t>(t));
    EXPECT_EQ(m.Triangles().data(), first) << "two reserved buffers take turns";
    EXPECT_EQ(m.Triangles()[0], 3u);
    t[1] = 9;  // out of range: refused, the mesh keeps the last good list
    m.SetTriangles(std::span<const std::int32_t>(t));
    EXPECT_EQ(m.Triangles()[1], 1u);
}

}  // namespace
}  // namespace engine
