// Batched textured quads (GUI boxes, glyphs, sprites, particles, 3D text): filled on
// the CPU, drawn in one call per texture and matrix from one reused GL buffer.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/render/gl_program.h"

namespace engine {

struct QuadCorner {
    Vector3 position;
    Vector2 uv;
};

class QuadBatch {
public:
    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    void Init();
    // Corners in order around the quad (two triangles 0-1-2 and 0-2-3).
    void Add(const QuadCorner (&corners)[4], const Color& color);
    // An axis-aligned rectangle in the x-y plane at depth z, uv (u0, v0) at (x, y).
    void AddRect(const Rect& r, float z, float u0, float v0, float u1, float v1, const Color& color);
    bool Empty() const { return vertices_.empty(); }
    // Draws what was added with the quad program and empties the batch.
    void Draw(const QuadProgram& program, const glm::mat4& mvp, float flipY, QuadShading kind,
              const GpuTextureView& texture);
    std::uint64_t ObjectsCreated() const { return objectsCreated_; }

private:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
    };
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    std::uint64_t objectsCreated_ = 0;
};

}  // namespace engine
