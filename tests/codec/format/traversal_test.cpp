// Triangles stored as a walk: the same triangles come back over meshes with holes, several
// parts and shuffled input; meshes the walk cannot store are refused at encode; damaged or
// crafted walks are refused without reading or writing out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "codec/format/traversal.h"

namespace zyd::test {
namespace {

struct Mesh {
    std::string name;
    uint32_t vertices = 0;
    std::vector<uint32_t> indices;
};

// A sphere from an octahedron split `levels` times (closed, 4^levels * 8 triangles).
Mesh Sphere(int levels) {
    Mesh m{"sphere", 6, {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5}};
    for (int l = 0; l < levels; ++l) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middle;
        auto mid = [&](uint32_t a, uint32_t b) {
            const auto key = std::minmax(a, b);
            auto [it, added] = middle.try_emplace({key.first, key.second}, m.vertices);
            if (added) ++m.vertices;
            return it->second;
        };
        std::vector<uint32_t> finer;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            const uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            finer.insert(finer.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        m.indices = std::move(finer);
    }
    return m;
}

// A w x h grid of quads, each split in two; `skip` leaves quads out (holes).
Mesh Grid(uint32_t w, uint32_t h, const std::set<uint32_t>& skip = {}) {
    Mesh m{"grid", (w + 1) * (h + 1), {}};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (skip.count(y * w + x)) continue;
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

// A torus of n x n quads: one handle.
Mesh Torus(uint32_t n) {
    Mesh m{"torus", n * n, {}};
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            const uint32_t a = y * n + x, b = y * n + (x + 1) % n, c = ((y + 1) % n) * n + x,
                           d = ((y + 1) % n) * n + (x + 1) % n;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    return m;
}

Mesh Join(const Mesh& a, const Mesh& b) {
    Mesh m{a.name + " + " + b.name, a.vertices + b.vertices, a.indices};
    for (uint32_t i : b.indices) m.indices.push_back(i + a.vertices);
    return m;
}

// The same mesh with its vertices renumbered, triangles shuffled and each turned to start
// at another corner, and `unused` vertices no triangle uses mixed in.
Mesh Shuffled(const Mesh& in, uint32_t seed, uint32_t unused) {
    std::mt19937 rng(seed);
    Mesh m{in.name + " shuffled", in.vertices + unused, {}};
    std::vector<uint32_t> place(m.vertices);
    for (uint32_t i = 0; i < m.vertices; ++i) place[i] = i;
    std::shuffle(place.begin(), place.end(), rng);
    std::vector<uint32_t> order(in.indices.size() / 3);
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (uint32_t t : order) {
        const uint32_t turn = rng() % 3;
        for (uint32_t k = 0; k < 3; ++k) m.indices.push_back(place[in.indices[t * 3 + (k + turn) % 3]]);
    }
    return m;
}

// Each triangle as its corners started at the lowest (winding kept), in a sorted list.
std::vector<std::array<uint32_t, 3>> Triangles(const std::vector<uint32_t>& idx,
                                               const std::vector<uint32_t>* remap = nullptr) {
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i < idx.size(); i += 3) {
        std::array<uint32_t, 3> t{idx[i], idx[i + 1], idx[i + 2]};
        if (remap)
            for (auto& x : t) x = (*remap)[x];
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Traversal, GivesBackTheSameTrianglesInFirstUseOrder) {
    std::vector<Mesh> meshes = {Sphere(0), Sphere(3), Grid(1, 1), Grid(7, 5), Grid(6, 6, {7, 8, 14, 27}),
                                Join(Sphere(2), Grid(4, 3, {5}))};
    meshes.push_back(Shuffled(Sphere(4), 1, 0));
    meshes.push_back(Shuffled(Grid(9, 7, {10, 11, 30, 44}), 2, 3));
    meshes.push_back(Shuffled(Join(Grid(3, 3), Sphere(2)), 3, 2));
    meshes.push_back({"one triangle", 3, {0, 1, 2}});
    TraversalDecoder decoder;  // one decoder for all: nothing carried between meshes
    for (const Mesh& m : meshes) {
        SCOPED_TRACE(m.name + ", " + std::to_string(m.indices.size() / 3) + " triangles");
        const uint32_t nt = uint32_t(m.indices.size() / 3);
        std::vector<uint32_t> remap, ordered;
        std::vector<uint8_t> stream;
        ASSERT_TRUE(EncodeTraversal(m.indices.data(), nt, m.vertices, &remap, &ordered, &stream));
        // A permutation of the vertices, the same triangles and windings through it.
        std::vector<uint32_t> sorted = remap;
        std::sort(sorted.begin(), sorted.end());
        for (uint32_t i = 0; i < m.vertices; ++i) ASSERT_EQ(sorted[i], i);
        EXPECT_EQ(Triangles(ordered), Triangles(m.indices, &remap));
        // Vertices in first use: each triangle's new corners are exactly the next numbers.
        uint32_t next = 0;
        for (size_t i = 0; i < ordered.size(); i += 3) {
            std::array<uint32_t, 3> t{ordered[i], ordered[i + 1], ordered[i + 2]};
            std::sort(t.begin(), t.end());
            for (uint32_t x : t) {
                ASSERT_LE(x, next);
                if (x == next) ++next;
            }
        }
        std::vector<uint32_t> back(ordered.size());
        ASSERT_TRUE(decoder.Decode(stream.data(), stream.size(), nt, m.vertices, back.data()));
        EXPECT_EQ(back, ordered);
        // A byte a triangle before the wrap (one symbol each), holes aside.
        EXPECT_LE(stream.size(), size_t(nt) * 2 + 64);
    }
}

// Pinches: vertices where two border edges start, as UV seams leave them. Holes that touch
// at a corner, a notch in the outer border touching a hole, a chain of holes touching
// corner to corner, the border touching itself; in input order and shuffled. The walk
// takes each and gives back the same triangles.
TEST(Traversal, TakesMeshesWhoseBordersTouchAtAVertex) {
    std::vector<Mesh> meshes = {Grid(4, 4, {5, 10}), Grid(4, 4, {1, 6}), Grid(5, 5, {6, 12, 18}),
                                Grid(7, 4, {8, 16, 10, 18}), Join(Grid(4, 4, {5, 10}), Sphere(1))};
    meshes.push_back(Shuffled(Grid(6, 6, {7, 14, 21, 9}), 4, 2));
    meshes.push_back(Shuffled(Grid(4, 4, {1, 6}), 5, 0));
    TraversalDecoder decoder;
    for (const Mesh& m : meshes) {
        SCOPED_TRACE(m.name + ", " + std::to_string(m.indices.size() / 3) + " triangles");
        const uint32_t nt = uint32_t(m.indices.size() / 3);
        std::vector<uint32_t> remap, ordered;
        std::vector<uint8_t> stream;
        ASSERT_TRUE(EncodeTraversal(m.indices.data(), nt, m.vertices, &remap, &ordered, &stream));
        EXPECT_EQ(Triangles(ordered), Triangles(m.indices, &remap));
        std::vector<uint32_t> back(ordered.size());
        ASSERT_TRUE(decoder.Decode(stream.data(), stream.size(), nt, m.vertices, back.data()));
        EXPECT_EQ(back, ordered);
    }
    // Two or three lone triangles meeting at one vertex (fans with no inner edge between
    // them), and a chessboard of holes: taken or refused, never stored wrong.
    const std::vector<Mesh> odd = {{"two fans", 5, {0, 1, 2, 0, 3, 4}},
                                   {"three fans", 7, {0, 1, 2, 0, 3, 4, 0, 5, 6}},
                                   Grid(4, 4, {0, 5, 10, 15, 3, 6, 9, 12})};
    for (const Mesh& m : odd) {
        SCOPED_TRACE(m.name);
        const uint32_t nt = uint32_t(m.indices.size() / 3);
        std::vector<uint32_t> remap, ordered;
        std::vector<uint8_t> stream;
        if (!EncodeTraversal(m.indices.data(), nt, m.vertices, &remap, &ordered, &stream)) continue;
        EXPECT_EQ(Triangles(ordered), Triangles(m.indices, &remap));
        std::vector<uint32_t> back(ordered.size());
        ASSERT_TRUE(decoder.Decode(stream.data(), stream.size(), nt, m.vertices, back.data()));
        EXPECT_EQ(back, ordered);
    }
}

TEST(Traversal, RefusesMeshesItCannotWalk) {
    const Mesh grid = Grid(3, 3);
    Mesh nonManifold = grid;
    nonManifold.vertices += 1;
    nonManifold.indices.insert(nonManifold.indices.end(), {0, 1, 16});  // a third triangle on edge 0-1
    Mesh flipped = grid;
    std::swap(flipped.indices[4], flipped.indices[5]);  // one winding against its neighbours
    Mesh degenerate = grid;
    degenerate.indices.insert(degenerate.indices.end(), {5, 5, 6});
    // Two fans that meet at one vertex (5) only.
    Mesh bowtie{"bowtie", 7, {5, 0, 1, 5, 1, 2, 5, 2, 0, 5, 3, 4, 5, 4, 6, 5, 6, 3}};
    Mesh outOfRange = grid;
    outOfRange.indices[0] = grid.vertices;
    for (const Mesh* m : {&nonManifold, &flipped, &degenerate, &bowtie, &outOfRange}) {
        std::vector<uint32_t> remap, ordered;
        std::vector<uint8_t> stream;
        EXPECT_FALSE(EncodeTraversal(m->indices.data(), uint32_t(m->indices.size() / 3), m->vertices, &remap,
                                     &ordered, &stream))
            << m->name;
    }
    // A handle: the walk meets itself; refused rather than stored wrong.
    const Mesh torus = Torus(6);
    std::vector<uint32_t> remap, ordered;
    std::vector<uint8_t> stream;
    EXPECT_FALSE(EncodeTraversal(torus.indices.data(), uint32_t(torus.indices.size() / 3), torus.vertices, &remap,
                                 &ordered, &stream));
}

TEST(Traversal, RefusesDamagedWalksWithinItsBuffers) {
    const Mesh m = Grid(6, 5, {9});
    const uint32_t nt = uint32_t(m.indices.size() / 3);
    std::vector<uint32_t> remap, ordered;
    std::vector<uint8_t> stream;
    ASSERT_TRUE(EncodeTraversal(m.indices.data(), nt, m.vertices, &remap, &ordered, &stream));
    TraversalDecoder decoder;
    std::vector<uint32_t> out(ordered.size() + 3);
    // Cut short, one byte more, no bytes, the wrong triangle or vertex count.
    EXPECT_FALSE(decoder.Decode(stream.data(), stream.size() - 1, nt, m.vertices, out.data()));
    std::vector<uint8_t> longer = stream;
    longer.push_back(uint8_t(WalkSymbol::E));
    EXPECT_FALSE(decoder.Decode(longer.data(), longer.size(), nt, m.vertices, out.data()));
    EXPECT_FALSE(decoder.Decode(stream.data(), 0, nt, m.vertices, out.data()));
    EXPECT_FALSE(decoder.Decode(stream.data(), stream.size(), nt - 1, m.vertices, out.data()));
    EXPECT_FALSE(decoder.Decode(stream.data(), stream.size(), nt, m.vertices - 1, out.data()));
    EXPECT_TRUE(decoder.Decode(nullptr, 0, 0, 5, out.data()));  // no triangles
    // Any bytes: a refusal, or triangles over the vertices that fit the buffer (a canary
    // after it stays).
    std::mt19937 rng(7);
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<uint8_t> bytes = stream;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % bytes.size();
            bytes[at] = trial % 3 ? uint8_t(rng() % 5) : uint8_t(rng());
        }
        if (trial % 5 == 0) bytes.resize(rng() % bytes.size());
        std::fill(out.begin(), out.end(), 0xABABABABu);
        if (decoder.Decode(bytes.data(), bytes.size(), nt, m.vertices, out.data())) {
            for (size_t i = 0; i < ordered.size(); ++i) ASSERT_LT(out[i], m.vertices);
        }
        for (size_t i = ordered.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xABABABABu);
    }
    // Pure symbol soup of every length up to a few hundred, no holes.
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<uint8_t> bytes(4 + rng() % 300, 0);
        for (size_t i = 4; i < bytes.size(); ++i) bytes[i] = uint8_t(rng() % 5);
        std::vector<uint32_t> any(size_t(bytes.size()) * 6 + 12);
        const uint32_t count = uint32_t(bytes.size());  // an upper bound of what a walk could make
        for (uint32_t t = 1; t < 4; ++t)
            if (decoder.Decode(bytes.data(), bytes.size(), count - t, count, any.data())) {
                for (size_t i = 0; i < size_t(count - t) * 3; ++i) ASSERT_LT(any[i], count);
            }
    }
}

}  // namespace
}  // namespace zyd::test
