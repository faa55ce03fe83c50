// The mesh filter: its own mesh, copied from the shared one on first access.
#include "platform/engine/media/mesh_filter.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::GetMesh() {
    if (engine::IsAlive(mesh_) && own_.lock() == mesh_) return mesh_;
    std::shared_ptr<Mesh> mine;
    if (engine::IsAlive(mesh_)) {
        mine = std::make_shared<Mesh>(*mesh_);
        mine->SetName(mesh_->Name() + " Instance");
    } else {
        mine = std::make_shared<Mesh>();
    }
    SetMesh(mine);
    return mine;
}

}  // namespace engine
