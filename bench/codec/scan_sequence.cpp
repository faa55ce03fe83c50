/*
 * Builds a moving, textured test sequence from one static mesh and one photograph. LoadScanSource
 * fills a ScanSource once; ScanFrame then computes a deformed mesh and its RGBA atlas from that
 * source and a frame number, and RemeshFrame can rework the result into a mesh with new
 * connectivity and order. No state is kept between calls, so frames may be made in any order or on
 * several threads, provided the calls write to separate outputs.
 */
#include "bench/codec/scan_sequence.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <unordered_map>
#include <sstream>

namespace zyd::bench {
namespace {

// Expects a fresh `out`: positions are resized, but triangles are appended to whatever indices it
// already holds. On failure `out` keeps what was read so far.
bool LoadOff(const std::string& path, ScanSource* out, std::string* error) {
    std::ifstream in(path);
    std::string magic;
    size_t nv = 0, nf = 0, ne = 0;
    if (!(in >> magic >> nv >> nf >> ne) || magic != "OFF") {
        *error = path + ": not an OFF mesh";
        return false;
    }
    out->positions.resize(nv * 3);
    for (auto& p : out->positions)
        if (!(in >> p)) {
            *error = path + ": short vertex list";
            return false;
        }
    for (size_t f = 0; f < nf; ++f) {
        size_t k = 0;
        uint32_t a = 0, b = 0, c = 0;
        if (!(in >> k >> a >> b) || k < 3) {
            *error = path + ": bad face";
            return false;
        }
        // Corner a stays fixed while b and c step along the outline, so a face 0 1 2 3 4 gives
        // (0,1,2), (0,2,3), (0,3,4). The range check comes before the insert because ScanFrame
        // indexes positions with these values unchecked.
        for (size_t i = 2; i < k; ++i) {  // fans for polygons
            if (!(in >> c) || a >= nv || b >= nv || c >= nv) {
                *error = path + ": bad face";
                return false;
            }
            out->indices.insert(out->indices.end(), {a, b, c});
            b = c;
        }
    }
    return true;
}

bool LoadJpeg(const std::string& path, ScanSource* out, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot open";
        return false;
    }
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The standard handler exits the process on a fatal libjpeg error, so the false return covers
    // a file that cannot be opened.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Output settings belong between jpeg_read_header, which fills in defaults, and
    // jpeg_start_decompress, which fixes the output size read below.
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_denom = 2;  // the photograph is several times the atlas; half is plenty
    jpeg_start_decompress(&cinfo);
    out->photoWidth = int(cinfo.output_width);
    out->photoHeight = int(cinfo.output_height);
    out->photo.resize(size_t(out->photoWidth) * size_t(out->photoHeight) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The library advances output_scanline as it delivers rows, so it serves both as loop
        // counter and as the row's place in the tightly packed buffer.
        JSAMPROW row = out->photo.data() + size_t(cinfo.output_scanline) * size_t(out->photoWidth) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return true;
}

// Cross product of two edges, left unnormalised: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
// Reversing the winding reverses the sign, which MayFlip relies on.
void Normal(const float* a, const float* b, const float* c, float* n) {
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
}

// Cosine of the angle between two vectors; -1 when either is zero (a degenerate triangle
// is never good enough).
float Cosine(const float* x, const float* y) {
    const float l = std::sqrt((x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) * (y[0] * y[0] + y[1] * y[1] + y[2] * y[2]));
    return l > 0 ? (x[0] * y[0] + x[1] * y[1] + x[2] * y[2]) / l : -1.0f;
}

// Whether the diagonal of triangles (a, b, c) and (b, a, d) may be flipped to (a, d, c)
// and (b, c, d) as a remesher would: the shared edge is no feature (the pair within 30
// degrees of flat), and neither new triangle faces backwards against the pair. Without
// the second rule a quad that is not convex on the surface folds: one new triangle lies
// over the other, facing away, and the normals made from the mesh turn by up to 180
// degrees there.
bool MayFlip(const float* a, const float* b, const float* c, const float* d) {
    float t[3], u[3], n0[3], n1[3];
    Normal(a, b, c, t);
    Normal(b, a, d, u);
    Normal(a, d, c, n0);
    Normal(b, c, d, n1);
    // 0.866 is the cosine of 30 degrees. In the plane, a (0,0), b (4,0), c (1,2), d (6,-1) passes
    // the flatness test, but (b, c, d) has a normal of z = -1 against +8 and +4 for the old pair,
    // so the flip is refused.
    return Cosine(t, u) > 0.866f && Cosine(n0, t) > 0 && Cosine(n0, u) > 0 && Cosine(n1, t) > 0 &&
           Cosine(n1, u) > 0;
}

}  // namespace

bool LoadScanSource(const std::string& offPath, const std::string& jpegPath, ScanSource* out, std::string* error) {
    return LoadOff(offPath, out, error) && LoadJpeg(jpegPath, out, error);
}

// Fills the mesh in `out` and the atlas in `rgba`, leaving out->texture to the caller. The scan
// needs a non-zero extent in y and the photograph at least one pixel.
void ScanFrame(const ScanSource& s, uint32_t frame, uint32_t atlasSize, Model* out, std::vector<uint8_t>* rgba) {
    const size_t nv = s.positions.size() / 3;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < nv; ++i)
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::min(lo[d], s.positions[i * 3 + d]);
            hi[d] = std::max(hi[d], s.positions[i * 3 + d]);
        }
    // The middle of the bounding box in x and z is the axis for the twist, the swell and the UV
    // chart.
    const float height = hi[1] - lo[1], cx = (lo[0] + hi[0]) / 2, cz = (lo[2] + hi[2]) / 2;
    const float t = float(frame) / 30.0f;
    out->vertexCount = uint32_t(nv);
    out->triangleCount = uint32_t(s.indices.size() / 3);
    out->positions.resize(nv * 3);
    out->uvs.resize(nv * 2);
    out->normals.assign(nv * 3, 0.0f);
    out->indices = s.indices;
    for (size_t i = 0; i < nv; ++i) {
        const float x = s.positions[i * 3], y = s.positions[i * 3 + 1], z = s.positions[i * 3 + 2];
        const float h = (y - lo[1]) / height;  // 0 at the feet, 1 at the top
        // A sway growing with height, a twist, and a breathing swell.
        const float sway = 0.08f * height * h * h * std::sin(2.0f * t);
        // The factor h keeps the feet from turning; the top turns by at most 0.25 radians, about
        // 14 degrees, either way.
        const float twist = 0.25f * h * std::sin(1.3f * t);
        // The 6h term shifts the phase with height, so the 2 % swell travels along the body
        // instead of pulsing everywhere at once.
        const float swell = 1.0f + 0.02f * std::sin(3.0f * t + 6.0f * h);
        const float dx = (x - cx) * swell, dz = (z - cz) * swell;
        out->positions[i * 3] = cx + dx * std::cos(twist) - dz * std::sin(twist) + sway;
        out->positions[i * 3 + 1] = y;
        out->positions[i * 3 + 2] = cz + dx * std::sin(twist) + dz * std::cos(twist);
        // Taken from the undeformed x and z, so a vertex keeps its UV in all frames. The angle
        // -pi..pi maps to 0..1; a point straight along +x from the axis gets 0.5.
        out->uvs[i * 2] = (std::atan2(z - cz, x - cx) + 3.14159265f) / 6.2831853f;
        out->uvs[i * 2 + 1] = h;
    }
    // Runs after the deformation, so the normals match the moved surface. The cross products are
    // summed without normalising, which weights a triangle by its area.
    for (size_t f = 0; f < s.indices.size(); f += 3) {
        const float* a = &out->positions[size_t(s.indices[f]) * 3];
        const float* b = &out->positions[size_t(s.indices[f + 1]) * 3];
        const float* c = &out->positions[size_t(s.indices[f + 2]) * 3];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 3; ++d) out->normals[size_t(s.indices[f + k]) * 3 + d] += n[d];
    }
    for (size_t i = 0; i < nv; ++i) {
        float* n = &out->normals[i * 3];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0) {
            n[0] /= len;
            n[1] /= len;
            n[2] /= len;
        } else {
            // A vertex that no triangle uses, or whose contributions cancel, gets (0,0,1) to keep
            // its normal at unit length.
            n[2] = 1.0f;
        }
    }
    // The bake: the atlas samples the photograph through a slowly drifting window.
    rgba->resize(size_t(atlasSize) * atlasSize * 4);
    const float drift = 0.02f * std::sin(0.7f * t), gain = 1.0f + 0.03f * std::sin(1.1f * t);
    // Photograph pixels per texel: the window covers 90 % of the shorter side and starts 5 % in. A
    // 2000 x 1500 photograph and a 1024 atlas give about 1.318, so row 1023 reads photograph row
    // 1423.
    const float scale = 0.9f * float(std::min(s.photoWidth, s.photoHeight)) / float(atlasSize);
    for (uint32_t y = 0; y < atlasSize; ++y)
        for (uint32_t x = 0; x < atlasSize; ++x) {
            const float px = (float(x) + drift * float(atlasSize)) * scale + 0.05f * float(s.photoWidth);
            const float py = float(y) * scale + 0.05f * float(s.photoHeight);
            const int ix = std::clamp(int(px), 0, s.photoWidth - 1), iy = std::clamp(int(py), 0, s.photoHeight - 1);
            const uint8_t* p = &s.photo[(size_t(iy) * size_t(s.photoWidth) + size_t(ix)) * 3];
            uint8_t* q = &(*rgba)[(size_t(y) * atlasSize + x) * 4];
            // The gain can reach 1.03, taking 255 to about 262; the clamp keeps the value within
            // what a uint8_t conversion can represent.
            for (int c = 0; c < 3; ++c) q[c] = uint8_t(std::clamp(float(p[c]) * gain, 0.0f, 255.0f));
            q[3] = 255;
        }
}

// Flips, splits and shuffles draw from one generator in turn, so adding, removing or reordering a
// draw changes everything after it. The standard leaves the algorithms of the distributions and of
// std::shuffle open, so another standard library may give a different mesh for the same frame.
void RemeshFrame(const Model& in, uint32_t frame, Model* out) {
    std::mt19937 rng(0x5EED0000u + frame);
    const size_t nt = in.triangleCount, nv0 = in.vertexCount;
    std::vector<uint32_t> idx(in.indices.begin(), in.indices.begin() + long(nt * 3));
    // Directed edge a -> b to its triangle; the opposite triangle holds b -> a.
    auto key = [](uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; };
    // The first vertex fills the high half of the key, so the two directions of an edge are
    // separate entries. If two triangles hold the same directed edge, the later one stays.
    std::unordered_map<uint64_t, uint32_t> edgeOf;
    edgeOf.reserve(nt * 3);
    for (uint32_t t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k) edgeOf[key(idx[t * 3 + k], idx[t * 3 + (k + 1) % 3])] = t;
    auto pos3 = [&](uint32_t v) { return &in.positions[size_t(v) * 3]; };
    // Marks both triangles of a flip, so a triangle takes part in at most one.
    std::vector<uint8_t> flipped(nt, 0);
    std::bernoulli_distribution flip(0.10);
    for (uint32_t t = 0; t < nt; ++t)
        for (int k = 0; k < 3 && !flipped[t]; ++k) {
            const uint32_t a = idx[t * 3 + k], b = idx[t * 3 + (k + 1) % 3], c = idx[t * 3 + (k + 2) % 3];
            const auto other = edgeOf.find(key(b, a));
            // Skips border edges, triangles that meet themselves and pairs already used. The draw
            // stands last so that ineligible edges consume no random number.
            if (other == edgeOf.end() || other->second == t || flipped[other->second] || !flip(rng)) continue;
            const uint32_t u = other->second;
            // Starting d at c doubles as "not found": the test below then rejects a neighbour with
            // no third vertex as well as one that has the same three corners.
            uint32_t d = c;
            for (int j = 0; j < 3; ++j)
                if (idx[u * 3 + j] != a && idx[u * 3 + j] != b) d = idx[u * 3 + j];
            // Flipping onto an edge that exists already would fold the surface.
            if (d == c || edgeOf.count(key(c, d)) || edgeOf.count(key(d, c))) continue;
            if (!MayFlip(pos3(a), pos3(b), pos3(c), pos3(d))) continue;
            // (a, b, c) and (b, a, d) become (a, d, c) and (b, c, d): the same winding.
            const uint32_t tNew[3] = {a, d, c}, uNew[3] = {b, c, d};
            std::copy(tNew, tNew + 3, &idx[t * 3]);
            std::copy(uNew, uNew + 3, &idx[u * 3]);
            // The old diagonal goes and the new one enters in both directions. Edges a -> d and b
            // -> c also change owner, and without that later lookups would pick the wrong
            // neighbour.
            edgeOf.erase(key(a, b));
            edgeOf.erase(key(b, a));
            edgeOf[key(a, d)] = t;
            edgeOf[key(d, c)] = t;
            edgeOf[key(c, a)] = t;
            edgeOf[key(b, c)] = u;
            edgeOf[key(c, d)] = u;
            edgeOf[key(d, b)] = u;
            flipped[t] = flipped[u] = 1;
        }
    // Splits at the centroid: one new vertex and two more triangles each.
    const double share = 0.04 + 0.06 * double((frame * 7919u) % 100u) / 100.0;
    // The share depends on the frame: frame 1 gives 19 of 100 and so 5.14 %, frame 2 gives 38 and
    // so 6.28 %.
    std::bernoulli_distribution split(share);
    std::vector<float> pos(in.positions.begin(), in.positions.begin() + long(nv0 * 3));
    std::vector<float> uv(in.uvs.begin(), in.uvs.begin() + long(nv0 * 2));
    std::vector<float> nrm(in.normals.begin(), in.normals.begin() + long(nv0 * 3));
    std::vector<uint32_t> tri;
    tri.reserve(idx.size() * 2);
    for (size_t t = 0; t < nt; ++t) {
        const uint32_t a = idx[t * 3], b = idx[t * 3 + 1], c = idx[t * 3 + 2];
        if (!split(rng)) {
            tri.insert(tri.end(), {a, b, c});
            continue;
        }
        // The new vertex's index must be read before its position is pushed.
        const auto v = uint32_t(pos.size() / 3);
        for (int d = 0; d < 3; ++d) pos.push_back((pos[a * 3 + d] + pos[b * 3 + d] + pos[c * 3 + d]) / 3.0f);
        for (int d = 0; d < 2; ++d) uv.push_back((uv[a * 2 + d] + uv[b * 2 + d] + uv[c * 2 + d]) / 3.0f);
        float n[3], len = 0;
        for (int d = 0; d < 3; ++d) {
            n[d] = nrm[a * 3 + d] + nrm[b * 3 + d] + nrm[c * 3 + d];
            len += n[d] * n[d];
        }
        // If the three normals cancel, dividing by 1 stores a zero normal instead of NaNs.
        len = len > 0 ? std::sqrt(len) : 1.0f;
        for (float x : n) nrm.push_back(x / len);
        // The three triangles keep the outer edges a -> b, b -> c and c -> a in their old
        // direction, so the winding holds and neighbours still match.
        tri.insert(tri.end(), {a, b, v, b, c, v, c, a, v});
    }
    // The shuffle: a new place for every vertex and triangle, a random first corner.
    const size_t nv = pos.size() / 3, ntOut = tri.size() / 3;
    // The two tables run in opposite directions: place maps an old vertex to its new index, order
    // maps a new triangle slot to the old triangle.
    std::vector<uint32_t> place(nv), order(ntOut);
    std::iota(place.begin(), place.end(), 0u);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(place.begin(), place.end(), rng);
    std::shuffle(order.begin(), order.end(), rng);
    out->vertexCount = uint32_t(nv);
    out->triangleCount = uint32_t(ntOut);
    out->positions.resize(nv * 3);
    out->uvs.resize(nv * 2);
    out->normals.resize(nv * 3);
    for (size_t i = 0; i < nv; ++i) {
        std::copy_n(&pos[i * 3], 3, &out->positions[size_t(place[i]) * 3]);
        std::copy_n(&uv[i * 2], 2, &out->uvs[size_t(place[i]) * 2]);
        std::copy_n(&nrm[i * 3], 3, &out->normals[size_t(place[i]) * 3]);
    }
    out->indices.resize(ntOut * 3);
    std::uniform_int_distribution<int> corner(0, 2);
    for (size_t t = 0; t < ntOut; ++t) {
        // A cyclic rotation keeps the winding: r = 1 turns (a, b, c) into (b, c, a).
        const int r = corner(rng);
        for (int k = 0; k < 3; ++k)
            out->indices[t * 3 + size_t(k)] = place[tri[size_t(order[t]) * 3 + size_t((k + r) % 3)]];
    }
    out->texture = in.texture;
}

}  // namespace zyd::bench
