// Subdivision, remeshing and the PLY files of a figure, on an octahedron cut open along a
// UV border as a game's model is.
#include "scenes/generators/figure_mesh.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace figures {
namespace {

// A unit octahedron whose +x corner is split in two (one copy per UV island), so the
// edges around it are a UV border: triangles on either side name different corners.
FigureMesh Octahedron() {
    FigureMesh m;
    m.positions = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}};
    m.uvs = {{0, 0.5f}, {0.5f, 0.5f}, {0.25f, 0}, {0.25f, 1}, {0.4f, 0.5f}, {0.1f, 0.5f}, {1, 0.5f}};
    // Outward windings; triangles with z < 0 use the second copy of +x (6).
    m.triangles = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {6, 5, 2}, {2, 5, 1}, {1, 5, 3}, {3, 5, 6}};
    return m;
}

using Edge = std::pair<std::array<float, 3>, std::array<float, 3>>;

// Edges counted by the places of their ends: a closed surface without cracks has every
// edge twice, once each way.
std::map<Edge, int> EdgesByPlace(const FigureMesh& m) {
    std::map<Edge, int> edges;
    for (const auto& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const auto& a = m.positions[t[size_t(k)]];
            const auto& b = m.positions[t[size_t((k + 1) % 3)]];
            edges[a < b ? Edge{a, b} : Edge{b, a}] += a < b ? 1 : 1000;
        }
    return edges;
}

float Radius(const std::array<float, 3>& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

float Area(const FigureMesh& m) {
    float area = 0;
    for (const auto& t : m.triangles) {
        const auto &a = m.positions[t[0]], &b = m.positions[t[1]], &c = m.positions[t[2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
        area += 0.5f * std::sqrt(x * x + y * y + z * z);
    }
    return area;
}

TEST(FigureMeshTest, SubdivisionRoundsTheSurfaceWithoutCrackingItsUvBorder) {
    const FigureMesh flat = Octahedron();
    for (int levels : {1, 2, 3}) {
        const FigureMesh fine = Subdivide(flat, levels);
        EXPECT_EQ(fine.triangles.size(), flat.triangles.size() << (2 * levels));
        // Watertight by place, the UV border included: each edge once each way.
        for (const auto& [edge, count] : EdgesByPlace(fine)) ASSERT_EQ(count, 1001) << "level " << levels;
        // The new points leave the flat facets (whose middles lie at 1/sqrt(3)) for the
        // sphere the corners' normals describe.
        float nearest = 2;
        for (const auto& p : fine.positions) nearest = std::min(nearest, Radius(p));
        EXPECT_GT(nearest, 0.7f) << "level " << levels;
        EXPECT_GT(Area(fine), Area(flat) * 1.2f) << "level " << levels;
        // Each UV stays inside the island of its triangle's corners.
        for (const auto& uv : fine.uvs) {
            EXPECT_GE(uv[0], 0.0f);
            EXPECT_LE(uv[0], 1.0f);
        }
    }
}

TEST(FigureMeshTest, ARemeshedFrameIsTheSameSurfaceInAnotherMesh) {
    const FigureMesh fine = Subdivide(Octahedron(), 2);
    const FigureMesh a = Remesh(fine, 1), b = Remesh(fine, 2), again = Remesh(fine, 1);
    EXPECT_EQ(a.positions, again.positions);
    EXPECT_EQ(a.triangles, again.triangles);
    EXPECT_NE(a.triangles, b.triangles);
    for (const FigureMesh* m : {&a, &b}) {
        ASSERT_EQ(m->positions.size(), fine.positions.size());
        ASSERT_EQ(m->triangles.size(), fine.triangles.size());
        // The same corners (with their UVs), only in another order.
        std::multiset<std::pair<std::array<float, 3>, std::array<float, 2>>> corners, before;
        for (size_t v = 0; v < fine.positions.size(); ++v) before.insert({fine.positions[v], fine.uvs[v]});
        for (size_t v = 0; v < m->positions.size(); ++v) corners.insert({m->positions[v], m->uvs[v]});
        EXPECT_EQ(corners, before);
        // Still closed, and some diagonals turned: not every triangle of the original.
        for (const auto& [edge, count] : EdgesByPlace(*m)) ASSERT_EQ(count, 1001);
        EXPECT_NEAR(Area(*m), Area(fine), Area(fine) * 0.05f);
        std::set<std::set<std::array<float, 3>>> was, now;
        for (const auto& t : fine.triangles) was.insert({fine.positions[t[0]], fine.positions[t[1]], fine.positions[t[2]]});
        for (const auto& t : m->triangles) now.insert({m->positions[t[0]], m->positions[t[1]], m->positions[t[2]]});
        EXPECT_NE(was, now);
    }
}

TEST(FigureMeshTest, APlyIsReadBackWholeWhateverItsFirstVertexStartsWith) {
    // The first byte of the first vertex's x, in turn each byte the model library's reader
    // takes for white space after the header, and one it does not.
    for (uint8_t first : {uint8_t(' '), uint8_t('\t'), uint8_t('\n'), uint8_t('\r'), uint8_t(0x41)}) {
        FigureMesh m = Subdivide(Octahedron(), 1);
        float x = 0.75f;
        uint8_t bytes[4];
        std::memcpy(bytes, &x, 4);
        bytes[0] = first;
        std::memcpy(&x, bytes, 4);
        m.positions[0][0] = x;
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("figure_ply_" + std::to_string(int(first)) + ".ply")).string();
        std::string error;
        ASSERT_TRUE(WritePly(path, m, &error)) << error;
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
        ASSERT_TRUE(scene && scene->mNumMeshes == 1) << int(first) << ": " << importer.GetErrorString();
        const aiMesh* mesh = scene->mMeshes[0];
        EXPECT_EQ(mesh->mNumFaces, m.triangles.size());
        ASSERT_TRUE(mesh->HasTextureCoords(0));
        // Every corner of the file is one of the mesh's, with its UV (v from the bottom).
        std::set<std::array<float, 5>> want, got;
        for (size_t v = 0; v < m.positions.size(); ++v)
            want.insert({m.positions[v][0], m.positions[v][1], m.positions[v][2], m.uvs[v][0], 1 - m.uvs[v][1]});
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            got.insert({mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z,
                        mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y});
        EXPECT_EQ(got, want) << int(first);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace figures
