// The skinned mesh renderer: per-renderer blend-shape weights over the mesh's shapes.
#include "platform/engine/media/skinned_mesh_renderer.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"

namespace engine {

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    weights_.clear();
}

int SkinnedMeshRenderer::BlendShapeCount() const {
    auto mesh = SharedMesh();
    return mesh ? mesh->BlendShapeCount() : 0;
}

std::string SkinnedMeshRenderer::GetBlendShapeName(int index) const {
    if (!CheckIndex(index)) return {};
    return SharedMesh()->GetBlendShapeName(index);
}

int SkinnedMeshRenderer::GetBlendShapeIndex(const std::string& name) const {
    auto mesh = SharedMesh();
    return mesh ? mesh->GetBlendShapeIndex(name) : -1;
}

bool SkinnedMeshRenderer::CheckIndex(int index) const {
    const int count = BlendShapeCount();
    if (index >= 0 && index < count) return true;
    const std::string owner = GetGameObject() ? " on '" + GetGameObject()->Name() + "'" : std::string();
    LogError("SkinnedMeshRenderer" + owner + ": blend shape index " + std::to_string(index) +
             " out of range of " + std::to_string(count) + " blend shapes");
    return false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (!CheckIndex(index)) return 0;
    const auto i = static_cast<std::size_t>(index);
    return i < weights_.size() ? weights_[i] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!CheckIndex(index)) return;
    const auto i = static_cast<std::size_t>(index);
    if (weights_.size() <= i) weights_.resize(static_cast<std::size_t>(BlendShapeCount()), 0.0f);
    weights_[i] = weight;
}

}  // namespace engine
