// The GL copies of meshes: one vertex buffer (positions, then UVs, then normals) and
// one index buffer per mesh, updated in place when the mesh's data changed.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {

class Mesh;

struct GpuMeshStats {
    std::uint64_t uploads = 0;  // meshes whose data was handed to the GL
    std::uint64_t bytesUploaded = 0;
    std::uint64_t objectsCreated = 0;  // vertex arrays and buffers made
    std::uint64_t levelsMade = 0;      // coarser index lists made
};

// A drawable: bind vao, draw count 32-bit indices from byte offset in its index
// buffer (a coarser level of the mesh lies after the whole list).
struct GpuMeshDraw {
    GLuint vao = 0;
    GLsizei count = 0;
    GLintptr offset = 0;
};

// Buffers grow (in the same GL objects) when a mesh outgrows them and are otherwise
// written with sub-data calls, so a mesh reloaded every frame makes no new GL
// object. A mesh's entry is keyed by the mesh; a skinned renderer's blended copy is
// keyed by its renderer (see Blended). The GL context must be current.
class GpuMeshes {
public:
    GpuMeshes() = default;
    ~GpuMeshes();
    GpuMeshes(const GpuMeshes&) = delete;
    GpuMeshes& operator=(const GpuMeshes&) = delete;

    // The drawable of a mesh, uploaded when its Version moved since the last draw;
    // `level` steps coarser (see mesh_levels.h), or as coarse as the mesh goes. A
    // level is made from the mesh's data the first time a draw asks for it after
    // the data changed.
    GpuMeshDraw Draw(const std::shared_ptr<Mesh>& mesh, int level = 0);
    // The drawable of mesh with positions replaced by `positions` (a blended copy
    // owned by `owner`); re-uploaded when changed is true or the mesh moved.
    GpuMeshDraw Blended(const void* owner, const std::shared_ptr<Mesh>& mesh, std::span<const Vector3> positions,
                        bool changed, int level = 0);
    // Drops entries whose mesh is gone, and the blended copies not drawn since the
    // last Sweep.
    void Sweep();
    const GpuMeshStats& Stats() const { return stats_; }

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        GLuint vao = 0, vertices = 0, indices = 0;
        std::size_t vertexCapacity = 0, indexCapacity = 0;  // in vertices and indices
        std::uint64_t version = 0;
        bool uploaded = false;
        bool usedSinceSweep = true;
        GLsizei count = 0;
        // Index ranges of the levels made since the upload (the whole list first);
        // complete once a halving gave nothing more.
        std::vector<std::pair<GLintptr, GLsizei>> levels;
        bool levelsComplete = false;
        std::vector<std::uint32_t> coarser;  // the levels after the whole list, one after another
    };
    void Upload(Entry& e, const Mesh& mesh, std::span<const Vector3> positions);
    GpuMeshDraw Level(Entry& e, const Mesh& mesh, std::span<const Vector3> positions, int level);
    void Release(Entry& e);
    Entry& Prepare(Entry& e, const std::shared_ptr<Mesh>& mesh);

    std::unordered_map<const void*, Entry> meshes_;
    std::unordered_map<const void*, Entry> blended_;
    GpuMeshStats stats_;
};

}  // namespace engine
