// Mesh buffers in the GL, written in place.
#include "platform/engine/render/gpu_meshes.h"

#include <algorithm>

#include "platform/engine/media/mesh.h"
#include "platform/engine/render/gl_program.h"
#include "platform/engine/render/mesh_levels.h"

namespace engine {

GpuMeshes::~GpuMeshes() {
    for (auto& [k, e] : meshes_) Release(e);
    for (auto& [k, e] : blended_) Release(e);
}

void GpuMeshes::Release(Entry& e) {
    if (e.vao) glDeleteVertexArrays(1, &e.vao);
    if (e.vertices) glDeleteBuffers(1, &e.vertices);
    if (e.indices) glDeleteBuffers(1, &e.indices);
    e.vao = e.vertices = e.indices = 0;
}

GpuMeshes::Entry& GpuMeshes::Prepare(Entry& e, const std::shared_ptr<Mesh>& mesh) {
    if (e.mesh.lock() != mesh) {
        Release(e);
        e = Entry{};
        e.mesh = mesh;
    }
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vertices);
        glGenBuffers(1, &e.indices);
        stats_.objectsCreated += 3;
    }
    e.usedSinceSweep = true;
    return e;
}

void GpuMeshes::Upload(Entry& e, const Mesh& mesh, std::span<const Vector3> positions) {
    const std::size_t n = positions.size();
    const auto& uvs = mesh.UVs();
    const auto& normals = mesh.Normals();
    const auto& triangles = mesh.Triangles();
    glBindVertexArray(e.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vertices);
    const bool grow = n > e.vertexCapacity;
    if (grow) {
        e.vertexCapacity = n;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * (sizeof(Vector3) * 2 + sizeof(Vector2))), nullptr,
                     mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    // Blocks at fixed offsets of the capacity: positions, UVs, normals. Each is one
    // straight copy from the mesh's own arrays.
    const std::size_t cap = e.vertexCapacity;
    const GLintptr uvOffset = static_cast<GLintptr>(cap * sizeof(Vector3));
    const GLintptr normalOffset = static_cast<GLintptr>(cap * (sizeof(Vector3) + sizeof(Vector2)));
    if (n) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vector3)), positions.data());
    const bool hasUvs = uvs.size() == n && n > 0;
    const bool hasNormals = normals.size() == n && n > 0;
    if (hasUvs) glBufferSubData(GL_ARRAY_BUFFER, uvOffset, static_cast<GLsizeiptr>(n * sizeof(Vector2)), uvs.data());
    if (hasNormals)
        glBufferSubData(GL_ARRAY_BUFFER, normalOffset, static_cast<GLsizeiptr>(n * sizeof(Vector3)), normals.data());
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (hasUvs) {
        glEnableVertexAttribArray(kAttribUv);
        glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(uvOffset));
    } else {
        glDisableVertexAttribArray(kAttribUv);
        glVertexAttrib2f(kAttribUv, 0, 0);
    }
    if (hasNormals) {
        glEnableVertexAttribArray(kAttribNormal);
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(normalOffset));
    } else {
        glDisableVertexAttribArray(kAttribNormal);
        glVertexAttrib3f(kAttribNormal, 0, 0, -1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.indices);
    if (triangles.size() > e.indexCapacity) {
        e.indexCapacity = triangles.size();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint32_t)),
                     nullptr, mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    if (!triangles.empty())
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint32_t)),
                        triangles.data());
    glBindVertexArray(0);
    e.count = static_cast<GLsizei>(triangles.size());
    e.levels.assign(1, {0, e.count});
    e.levelsComplete = false;
    e.coarser.clear();
    e.version = mesh.Version();
    e.uploaded = true;
    ++stats_.uploads;
    stats_.bytesUploaded += n * sizeof(Vector3) + (hasUvs ? n * sizeof(Vector2) : 0) +
                            (hasNormals ? n * sizeof(Vector3) : 0) + triangles.size() * sizeof(std::uint32_t);
}

GpuMeshDraw GpuMeshes::Level(Entry& e, const Mesh& mesh, std::span<const Vector3> positions, int level) {
    const auto& triangles = mesh.Triangles();
    std::vector<std::uint32_t> next;
    while (level >= static_cast<int>(e.levels.size()) && !e.levelsComplete) {
        // Each level is halved from the one before.
        const std::size_t lastCount = static_cast<std::size_t>(e.levels.back().second);
        const std::span<const std::uint32_t> from = e.levels.size() == 1
                                                        ? std::span<const std::uint32_t>(triangles)
                                                        : std::span<const std::uint32_t>(e.coarser).last(lastCount);
        HalveTriangles(from, positions, next);
        if (next.empty()) {
            e.levelsComplete = true;
            break;
        }
        // The levels follow the whole list in its buffer, in the same vertices; a
        // buffer that must grow is written anew from the copies kept here.
        const std::size_t end = triangles.size() + e.coarser.size();
        e.coarser.insert(e.coarser.end(), next.begin(), next.end());
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.indices);
        if (end + next.size() > e.indexCapacity) {
            e.indexCapacity = std::max(end + next.size(), 2 * triangles.size());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(e.indexCapacity * sizeof(std::uint32_t)),
                         nullptr, mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(triangles.size() * sizeof(std::uint32_t)), triangles.data());
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(triangles.size() * sizeof(std::uint32_t)),
                            static_cast<GLsizeiptr>(e.coarser.size() * sizeof(std::uint32_t)), e.coarser.data());
        } else {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(end * sizeof(std::uint32_t)),
                            static_cast<GLsizeiptr>(next.size() * sizeof(std::uint32_t)), next.data());
        }
        glBindVertexArray(0);
        e.levels.emplace_back(static_cast<GLintptr>(end * sizeof(std::uint32_t)), static_cast<GLsizei>(next.size()));
        ++stats_.levelsMade;
    }
    const int last = static_cast<int>(e.levels.size()) - 1;
    const auto& [offset, count] = e.levels[static_cast<std::size_t>(std::clamp(level, 0, last))];
    return {e.vao, count, offset};
}

GpuMeshDraw GpuMeshes::Draw(const std::shared_ptr<Mesh>& mesh, int level) {
    if (!IsAlive(mesh)) return {};
    Entry& e = Prepare(meshes_[mesh.get()], mesh);
    if (!e.uploaded || e.version != mesh->Version()) Upload(e, *mesh, mesh->Vertices());
    return Level(e, *mesh, mesh->Vertices(), level);
}

GpuMeshDraw GpuMeshes::Blended(const void* owner, const std::shared_ptr<Mesh>& mesh, std::span<const Vector3> positions,
                               bool changed, int level) {
    if (!IsAlive(mesh)) return {};
    Entry& e = Prepare(blended_[owner], mesh);
    if (!e.uploaded || changed || e.version != mesh->Version()) Upload(e, *mesh, positions);
    return Level(e, *mesh, positions, level);
}

void GpuMeshes::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        auto m = it->second.mesh.lock();
        if (!m || !m->IsAlive()) {
            Release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = blended_.begin(); it != blended_.end();) {
        auto m = it->second.mesh.lock();
        if (!m || !m->IsAlive() || !it->second.usedSinceSweep) {
            Release(it->second);
            it = blended_.erase(it);
        } else {
            it->second.usedSinceSweep = false;
            ++it;
        }
    }
}

}  // namespace engine
