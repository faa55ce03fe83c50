// The mesh filter: which mesh its object shows.
#pragma once

#include <memory>

#include "platform/engine/core/component.h"
#include "platform/engine/media/mesh.h"

namespace engine {

// SharedMesh is the mesh as given, possibly shown by other filters too; a destroyed
// mesh reads as none. GetMesh gives this filter's own mesh: a copy of the shared
// mesh made on first access (and put in its place), or a new empty mesh when the
// filter has none. A mesh given with SetMesh counts as the filter's own and is
// returned as it is. A copied filter shares its original's mesh and makes its own
// copy on first access.
class MeshFilter : public Component {
public:
    MeshFilter() = default;
    MeshFilter(const MeshFilter& other) : Component(other), mesh_(other.mesh_) {}

    std::shared_ptr<Mesh> SharedMesh() const { return engine::IsAlive(mesh_) ? mesh_ : nullptr; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    std::shared_ptr<Mesh> GetMesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) {
        mesh_ = std::move(mesh);
        own_ = mesh_;
    }

private:
    std::shared_ptr<Mesh> mesh_;
    std::weak_ptr<Mesh> own_;
};

}  // namespace engine
