// One textured mesh in the player's layouts: 3 floats per position and normal,
// 2 per UV, 3 unsigned 32-bit indices per triangle, texture bytes in block form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyd {

// Arrays may be larger than the counts (a playback slot is sized for the
// sequence's maxima); only the first vertexCount / triangleCount entries count.
struct Model {
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> texture;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;

    // Grows the arrays to hold a model of these counts (never shrinks them, so a slot
    // that has held the largest frame allocates no more); the counts are not touched.
    void Fit(uint32_t vertices, uint32_t triangles, size_t textureBytes) {
        auto grow = [](auto& v, size_t n) {
            if (v.size() < n) v.resize(n);
        };
        grow(positions, size_t(vertices) * 3);
        grow(uvs, size_t(vertices) * 2);
        grow(normals, size_t(vertices) * 3);
        grow(indices, size_t(triangles) * 3);
        grow(texture, textureBytes);
    }

    // Sizes every array for the given maxima (zero-filled) and clears the counts.
    void Reserve(uint32_t maxVertices, uint32_t maxTriangles, size_t textureBytes) {
        positions.assign(size_t(maxVertices) * 3, 0.0f);
        uvs.assign(size_t(maxVertices) * 2, 0.0f);
        normals.assign(size_t(maxVertices) * 3, 0.0f);
        indices.assign(size_t(maxTriangles) * 3, 0u);
        texture.assign(textureBytes, 0);
        vertexCount = 0;
        triangleCount = 0;
    }
};

}  // namespace zyd
