// SynthPerformer: a swaying, breathing body of revolution on a latitude-longitude
// grid, and its texture: moving colour bands below, the frame's bar code above.
#include "codec/tools/synth_performer.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>

namespace zyd {
namespace {

// Makes a test figure and its picture from formulas of the frame number alone. The constructor
// fixes the vertex grid and the triangle list once; Frame then fills positions, normals, uvs and
// pixels without changing the object, so frames can be made in any order and on several threads at
// once. ReadFrameCode is the counterpart of the upper quarter of the picture: its cell layout, bit
// order and grey levels must stay in step with what Frame draws.
constexpr float kPi = 3.14159265358979f;
constexpr int kCodeBits = 16;  // two rows of eight cells

}  // namespace

SynthPerformer::SynthPerformer(uint32_t vertices, uint32_t texture, uint32_t maxTriangles) : textureSize(texture) {
    vertices = std::max(vertices, 16u);
    // Aims at four columns to three rows: 30000 vertices give sqrt(40000) = 200 columns and 150
    // rows. Rows round down, so 16 vertices give 5 by 3 with one spare, kept in extra so that
    // VertexCount matches the request.
    cols = std::max(4u, uint32_t(std::lround(std::sqrt(double(vertices) * 4.0 / 3.0))));
    rows = std::max(2u, vertices / cols);
    extra = vertices - rows * cols;
    std::vector<uint32_t> tri;
    tri.reserve(size_t(rows - 1) * (cols - 1) * 6);
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t c = 0; c + 1 < cols; ++c) {
            // The two triangles of a cell share the edge b-d and wind the way the normals in Frame
            // point, outwards. The last column repeats the first at u = 1, so no cell wraps
            // around.
            const uint32_t a = r * cols + c, b = a + 1, d = a + cols, e = d + 1;
            tri.insert(tri.end(), {a, d, b, b, d, e});
        }
    std::vector<uint32_t> optimised(tri.size());
    meshopt_optimizeVertexCache(optimised.data(), tri.data(), tri.size(), VertexCount());
    // Cutting at a multiple of three keeps whole triangles. It follows the cache optimisation, so
    // the triangles dropped are the last in that order.
    if (maxTriangles > 0 && optimised.size() > size_t(maxTriangles) * 3) optimised.resize(size_t(maxTriangles) * 3);
    // Keep the corner order the index codec gives back, so a frame stored in the
    // performer's own order reads back index for index.
    std::vector<uint8_t> enc(meshopt_encodeIndexBufferBound(optimised.size(), VertexCount()));
    enc.resize(meshopt_encodeIndexBuffer(enc.data(), enc.size(), optimised.data(), optimised.size()));
    indices.resize(optimised.size());
    if (meshopt_decodeIndexBuffer(indices.data(), indices.size(), 4, enc.data(), enc.size()) != 0) indices = optimised;
}

void SynthPerformer::Frame(uint32_t frame, Model* out, std::vector<uint8_t>* rgba) const {
    const float t = float(frame) / 30.0f;
    const uint32_t n = VertexCount();
    out->vertexCount = n;
    out->triangleCount = TriangleCount();
    // The zeros matter for the spare vertices, for which the last vertex loop sets a normal and
    // nothing else.
    out->positions.assign(size_t(n) * 3, 0.0f);
    out->uvs.assign(size_t(n) * 2, 0.0f);
    out->normals.assign(size_t(n) * 3, 0.0f);
    out->indices = indices;
    auto point = [&](float u, float v, float* p) {
        // u around (0..1), v from foot (0) to head (1).
        const float phi = u * 2 * kPi, theta = v * kPi;
        // Stays within 0.13 to 0.37, so the radius never turns inside out; sin(theta) closes the
        // body at both ends.
        const float body = 0.25f + 0.08f * std::sin(theta * 3 + t * 2) + 0.04f * std::sin(phi * 3 + t * 3);
        const float radius = std::sin(theta) * body * (1.0f + 0.1f * std::sin(t * 4));
        const float sway = 0.15f * std::sin(t * 1.5f) * v * v;
        p[0] = radius * std::cos(phi) + sway;
        p[1] = 1.8f * v;
        p[2] = radius * std::sin(phi) + 0.05f * std::sin(t + v * 4);
    };
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c) {
            const uint32_t i = r * cols + c;
            const float u = float(c) / float(cols - 1), v = float(r) / float(rows - 1);
            float p[3], pu[3], pv[3];
            point(u, v, p);
            const float du = 1e-3f, dv = 1e-3f;
            point(u + du, v, pu);
            // Forward differences, backward at the head.
            const float sign = v + dv <= 1.0f ? 1.0f : -1.0f;
            point(u, v + sign * dv, pv);
            const float a[3] = {pu[0] - p[0], pu[1] - p[1], pu[2] - p[2]};
            // Multiplying by sign turns the backward step round again, so b points towards the
            // head in both cases.
            const float b[3] = {sign * (pv[0] - p[0]), sign * (pv[1] - p[1]), sign * (pv[2] - p[2])};
            float nx = a[2] * b[1] - a[1] * b[2], ny = a[0] * b[2] - a[2] * b[0], nz = a[1] * b[0] - a[0] * b[1];
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            // At the foot the ring is a single point, so the step around it is zero and the cross
            // product has no length to divide by.
            if (len > 0) {
                nx /= len;
                ny /= len;
                nz /= len;
            } else {
                nx = 0;
                ny = v < 0.5f ? -1.0f : 1.0f;
                nz = 0;
            }
            std::copy(p, p + 3, &out->positions[i * 3]);
            out->normals[i * 3] = nx;
            out->normals[i * 3 + 1] = ny;
            out->normals[i * 3 + 2] = nz;
            out->uvs[i * 2] = u;
            out->uvs[i * 2 + 1] = 0.25f + 0.75f * (1.0f - v);  // the body maps below the bar code
        }
    for (uint32_t i = rows * cols; i < n; ++i) {  // spare vertices rest at the foot
        out->normals[i * 3 + 1] = -1.0f;
    }
    const uint32_t s = textureSize;
    rgba->assign(size_t(s) * s * 4, 255);
    const uint32_t codeRows = s / 4;
    for (uint32_t y = 0; y < s; ++y)
        for (uint32_t x = 0; x < s; ++x) {
            uint8_t* p = &(*rgba)[(size_t(y) * s + x) * 4];
            if (y < codeRows) {
                // The top left cell is the highest bit. With s = 1024, pixel (300, 200) is in row
                // 1, column 2: bit 10, tested by shifting the frame right by 5. Frames from 65536
                // on repeat the codes.
                const uint32_t bit = (y * 2 / codeRows) * 8 + x * 8 / s;
                const bool on = (frame >> (kCodeBits - 1 - bit)) & 1;
                const uint8_t v = on ? 240 : 16;
                p[0] = p[1] = p[2] = v;
            } else {
                const float fx = float(x) / float(s), fy = float(y) / float(s);
                const float band = std::sin((fy * 12 + t * 2) * kPi);
                p[0] = uint8_t(128 + 100 * band);
                p[1] = uint8_t(128 + 100 * std::sin((fx * 6 + t) * kPi));
                p[2] = uint8_t(128 - 90 * band);
            }
        }
}

int ReadFrameCode(const uint8_t* rgba, uint32_t size) {
    if (size < 16) return -1;
    const uint32_t codeRows = size / 4;
    int value = 0;
    for (int bit = 0; bit < kCodeBits; ++bit) {
        const uint32_t row = uint32_t(bit / 8), col = uint32_t(bit % 8);
        // Samples the middle of the cell, away from edges that block compression may smear: for
        // size 1024, bit 10 is read at x = 320, y = 192.
        const uint32_t y = row * codeRows / 2 + codeRows / 4, x = col * size / 8 + size / 16;
        const uint8_t* p = rgba + (size_t(y) * size + x) * 4;
        const int lum = (p[0] + p[1] + p[2]) / 3;
        if (lum > 96 && lum < 160) return -1;  // neither black nor white
        value = (value << 1) | (lum >= 160 ? 1 : 0);
    }
    return value;
}

}  // namespace zyd
