// The quad batch's buffer: grown in place, written once per draw.
#include "platform/engine/render/quad_batch.h"

#include <glm/gtc/type_ptr.hpp>

namespace engine {

QuadBatch::~QuadBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

void QuadBatch::Init() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    objectsCreated_ += 3;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

void QuadBatch::Add(const QuadCorner (&c)[4], const Color& color) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (const QuadCorner& q : c)
        vertices_.push_back({q.position.x, q.position.y, q.position.z, q.uv.x, q.uv.y, color.r, color.g, color.b,
                             color.a});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
}

void QuadBatch::AddRect(const Rect& r, float z, float u0, float v0, float u1, float v1, const Color& color) {
    const QuadCorner c[4] = {{{r.x, r.y, z}, {u0, v0}},
                             {{r.x + r.width, r.y, z}, {u1, v0}},
                             {{r.x + r.width, r.y + r.height, z}, {u1, v1}},
                             {{r.x, r.y + r.height, z}, {u0, v1}}};
    Add(c, color);
}

void QuadBatch::Draw(const QuadProgram& program, const glm::mat4& mvp, float flipY, QuadShading kind,
                     const GpuTextureView& texture) {
    if (vertices_.empty()) return;
    glUseProgram(program.program);
    glUniformMatrix4fv(program.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform1f(program.flipY, flipY);
    glUniform1i(program.kind, static_cast<GLint>(texture.id ? kind : QuadShading::ColorOnly));
    BindSampling(program.sampling, texture);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto vbytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
    if (vertices_.size() > vertexCapacity_) {
        vertexCapacity_ = vertices_.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, vertices_.data());
    const auto ibytes = static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t));
    if (indices_.size() > indexCapacity_) {
        indexCapacity_ = indices_.size() * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_ * sizeof(std::uint32_t)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, indices_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
