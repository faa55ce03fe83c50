// Subdivision, remeshing and the PLY of a figure (figure_mesh.h).
#include "scenes/generators/figure_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <unordered_map>

namespace figures {
namespace {

using V3 = std::array<float, 3>;

V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Mul(const V3& a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
float Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Length(const V3& a) { return std::sqrt(Dot(a, a)); }
// A zero vector comes back as zero instead of being divided by its length, so a triangle without
// area gives no NaN.
V3 Unit(const V3& a) {
    const float n = Length(a);
    return n > 0 ? Mul(a, 1.0f / n) : V3{0, 0, 0};
}

// Area-weighted normals, shared by the corners at one place (a corner split at a UV
// border has one normal on both sides).
std::vector<V3> PlaceNormals(const FigureMesh& m) {
    // The key is the position itself, compared exactly: two corners share a normal only when all
    // three coordinates are equal, not merely close.
    std::map<V3, V3> byPlace;
    for (const auto& t : m.triangles) {
        // Left unnormalised on purpose: its length is twice the triangle's area, which is the
        // weight. A right triangle with legs 2 and 3 adds a vector of length 6.
        const V3 n = Cross(Sub(m.positions[t[1]], m.positions[t[0]]), Sub(m.positions[t[2]], m.positions[t[0]]));
        for (uint32_t c : t) {
            V3& acc = byPlace[m.positions[c]];
            acc = Add(acc, n);
        }
    }
    std::vector<V3> normals(m.positions.size());
    for (size_t v = 0; v < normals.size(); ++v) {
        const auto it = byPlace.find(m.positions[v]);
        // A place no triangle touches gets an upward normal. Where the sum cancels out, Unit
        // leaves zero, and that corner then adds nothing to a bulge.
        normals[v] = it == byPlace.end() ? V3{0, 1, 0} : Unit(it->second);
    }
    return normals;
}

// Old corners keep their indices and new ones are appended, so the input's triangles can still
// name their corners in the output. Positions and uvs must grow together, one entry each per
// corner.
FigureMesh SubdivideOnce(const FigureMesh& m) {
    const std::vector<V3> n = PlaceNormals(m);
    FigureMesh out;
    out.positions = m.positions;
    out.uvs = m.uvs;
    std::unordered_map<uint64_t, uint32_t> middle;
    auto mid = [&](uint32_t a, uint32_t b) {
        // The smaller index fills the upper half, so edges 3-7 and 7-3 find the same entry and the
        // edge is split once.
        const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
        const auto it = middle.find(key);
        if (it != middle.end()) return it->second;
        // The edge's order must not matter, or the two triangles on it would disagree.
        const uint32_t lo = std::min(a, b), hi = std::max(a, b);
        // These refer to the input mesh, not to out.positions, whose push_back below may move its
        // storage.
        const V3 &p0 = m.positions[lo], &p1 = m.positions[hi];
        const V3 d = Sub(p1, p0);
        // With ends (0,0,0) and (2,0,0) and normals (-0.6,0.8,0) and (0.6,0.8,0), the sum is
        // (0,-1.92,0) and the midpoint rises by 0.24. Normals square to the edge give no bulge, so
        // flat areas stay flat. Swapping the ends gives the same result, which keeps both sides of
        // a UV border together.
        V3 bulge = Mul(Add(Mul(n[lo], Dot(d, n[lo])), Mul(n[hi], -Dot(d, n[hi]))), -0.125f);
        // A crease (corners' normals far apart) would bulge out of all proportion.
        const float limit = 0.2f * Length(d), size = Length(bulge);
        if (size > limit && size > 0) bulge = Mul(bulge, limit / size);
        out.positions.push_back(Add(Mul(Add(p0, p1), 0.5f), bulge));
        out.uvs.push_back({(m.uvs[lo][0] + m.uvs[hi][0]) * 0.5f, (m.uvs[lo][1] + m.uvs[hi][1]) * 0.5f});
        const uint32_t index = uint32_t(out.positions.size() - 1);
        middle.emplace(key, index);
        return index;
    };
    out.triangles.reserve(m.triangles.size() * 4);
    for (const auto& t : m.triangles) {
        const uint32_t ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
        // Three triangles at the corners and one in the middle, all wound like the original, so
        // the facing is kept.
        out.triangles.push_back({t[0], ab, ca});
        out.triangles.push_back({ab, t[1], bc});
        out.triangles.push_back({ca, bc, t[2]});
        out.triangles.push_back({ab, bc, ca});
    }
    return out;
}

}  // namespace

FigureMesh Subdivide(const FigureMesh& mesh, int levels) {
    FigureMesh out = mesh;
    // Normals are computed afresh from each level's result. Two levels make 16 triangles of one;
    // zero or fewer return a plain copy.
    for (int i = 0; i < levels; ++i) out = SubdivideOnce(out);
    return out;
}

FigureMesh Remesh(const FigureMesh& mesh, uint32_t seed) {
    // One generator feeds every choice below in turn, so a draw added or removed anywhere changes
    // all that follows it.
    std::mt19937 random(seed);
    FigureMesh m = mesh;
    // Diagonals first: an edge two triangles share by index (so inside one UV island) is
    // turned when the two new triangles face the way the old ones did.
    std::unordered_map<uint64_t, std::pair<size_t, int>> edges;  // edge -> triangle, corner
    // Unlike the key in SubdivideOnce, this one keeps the direction: a neighbour with the same
    // winding runs along the shared edge the other way, so it is found under (b, a).
    auto key = [](uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; };
    for (size_t t = 0; t < m.triangles.size(); ++t)
        for (int c = 0; c < 3; ++c) edges[key(m.triangles[t][size_t(c)], m.triangles[t][size_t((c + 1) % 3)])] = {t, c};
    // A triangle takes part in one turn at most. The map's entries for its old edges are not all
    // renewed, and this flag keeps them from being followed.
    std::vector<bool> touched(m.triangles.size(), false);
    std::bernoulli_distribution turn(0.35);
    auto normal = [&](uint32_t a, uint32_t b, uint32_t c) {
        return Unit(Cross(Sub(m.positions[b], m.positions[a]), Sub(m.positions[c], m.positions[a])));
    };
    for (size_t t = 0; t < m.triangles.size(); ++t) {
        if (touched[t] || !turn(random)) continue;
        const auto tri = m.triangles[t];
        const int c = int(random() % 3);
        const uint32_t a = tri[size_t(c)], b = tri[size_t((c + 1) % 3)], apex = tri[size_t((c + 2) % 3)];
        const auto other = edges.find(key(b, a));
        if (other == edges.end() || touched[other->second.first] || other->second.first == t) continue;
        const auto& o = m.triangles[other->second.first];
        // The entry's corner starts the shared edge, so two corners further on is the one opposite
        // it.
        const uint32_t far = o[size_t((other->second.second + 2) % 3)];
        // If apex and far are already joined, a second edge between them would put more than two
        // triangles on it.
        if (far == apex || edges.count(key(apex, far)) || edges.count(key(far, apex))) continue;
        const V3 before = Add(normal(a, b, apex), normal(b, a, far));
        const V3 n1 = normal(a, far, apex), n2 = normal(far, b, apex);
        // 0.9 allows about 26 degrees from the mean of the old normals. This also refuses a quad
        // with a dent, where one new triangle would face backwards, and a new triangle without
        // area, whose normal is zero.
        if (Dot(n1, Unit(before)) < 0.9f || Dot(n2, Unit(before)) < 0.9f) continue;
        m.triangles[t] = {a, far, apex};
        m.triangles[other->second.first] = {far, b, apex};
        touched[t] = touched[other->second.first] = true;
        // Record the new diagonal in both directions, so that later turns see apex and far as
        // joined.
        edges[key(far, apex)] = {t, 1};
        edges[key(apex, far)] = {other->second.first, 2};
    }
    // Then every corner and triangle in an order of this frame's own.
    std::vector<uint32_t> order(m.positions.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<uint32_t> newIndex(order.size());
    FigureMesh out;
    out.positions.resize(order.size());
    out.uvs.resize(order.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        // order maps new to old and newIndex is its inverse: order {2, 0, 1} gives newIndex {1, 2,
        // 0}. Triangles need the inverse, since they hold old indices.
        newIndex[order[i]] = i;
        out.positions[i] = m.positions[order[i]];
        out.uvs[i] = m.uvs[order[i]];
    }
    out.triangles = m.triangles;
    std::shuffle(out.triangles.begin(), out.triangles.end(), random);
    for (auto& t : out.triangles) {
        // Starting at another corner only rotates the triangle, so its winding survives.
        const int r = int(random() % 3);
        t = {newIndex[t[size_t(r)]], newIndex[t[size_t((r + 1) % 3)]], newIndex[t[size_t((r + 2) % 3)]]};
    }
    return out;
}

// Returns false with the reason in error, which must not be null. The body is gathered in memory
// and written in one go after the text header.
bool WritePly(const std::string& path, const FigureMesh& mesh, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot be written";
        return false;
    }
    std::fprintf(f,
                 "ply\nformat binary_little_endian 1.0\nelement vertex %zu\nproperty float x\nproperty float y\n"
                 "property float z\nproperty float s\nproperty float t\nelement face %zu\n"
                 "property list uchar int vertex_indices\nend_header\n",
                 mesh.positions.size(), mesh.triangles.size());
    // The model library's reader skips white space after the header, bytes of the first
    // vertex included: that vertex must not start with one, so a vertex that does not
    // changes places with the first.
    auto white = [&](uint32_t v) {
        uint8_t first = 0;
        std::memcpy(&first, mesh.positions[v].data(), 1);
        return first == ' ' || (first >= '\t' && first <= '\r');
    };
    uint32_t lead = 0;
    while (lead < mesh.positions.size() && white(lead)) ++lead;
    // No vertex qualifies, or there is none: with lead 0, slot changes nothing.
    if (lead == mesh.positions.size()) lead = 0;
    // The swap is its own inverse, so the same function picks the vertex for a place in the file
    // and renumbers the faces. With lead 3, 0 becomes 3 and 3 becomes 0.
    auto slot = [&](uint32_t v) { return v == lead ? 0 : v == 0 ? lead : v; };
    std::vector<uint8_t> bytes;
    // A vertex is five floats, 20 bytes; a face is a count byte and three 4-byte indices, 13
    // bytes.
    bytes.reserve(mesh.positions.size() * 20 + mesh.triangles.size() * 13);
    // Bytes are copied in the machine's own order, which has to be little-endian to match the
    // header.
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    for (uint32_t i = 0; i < mesh.positions.size(); ++i) {
        const uint32_t v = slot(i);
        put(mesh.positions[v].data(), 12);
        // The mesh counts v from the top and the file t from the bottom: v 0.25 is written as
        // 0.75.
        const float st[2] = {mesh.uvs[v][0], 1.0f - mesh.uvs[v][1]};
        put(st, 8);
    }
    for (const auto& t : mesh.triangles) {
        const uint8_t three = 3;
        put(&three, 1);
        const int32_t i[3] = {int32_t(slot(t[0])), int32_t(slot(t[1])), int32_t(slot(t[2]))};
        put(i, 12);
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. It also
    // flushes what is still buffered, so a full disk may show only here.
    if (std::fclose(f) != 0 || !ok) {
        *error = path + ": the disk refused the write";
        return false;
    }
    return true;
}

}  // namespace figures
