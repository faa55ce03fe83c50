// Renderers: per-renderer material instances made on first access.
#include "platform/engine/media/renderer.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/log.h"

namespace engine {

Renderer::Renderer(const Renderer& other) : Component(other), materials_(other.materials_) {
    // The copy shares the original's materials, its instance included, and makes
    // its own instance on first access.
    instances_.resize(materials_.size());
}

std::shared_ptr<Material> Renderer::SharedMaterial() const {
    if (materials_.empty() || !engine::IsAlive(materials_[0])) return nullptr;
    return materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.resize(1);
        instances_.resize(1);
    }
    materials_[0] = std::move(material);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    instances_.assign(materials_.size(), {});
}

std::shared_ptr<Material> Renderer::GetMaterial(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= materials_.size()) {
        const std::string owner = GetGameObject() ? " on '" + GetGameObject()->Name() + "'" : std::string();
        LogError(TypeName() + owner + ": material slot " + std::to_string(slot) + " out of range of " +
                 std::to_string(materials_.size()) + " materials");
        return nullptr;
    }
    std::shared_ptr<Material>& shared = materials_[slot];
    if (!engine::IsAlive(shared)) return nullptr;
    if (instances_[slot].lock() == shared) return shared;
    auto instance = std::make_shared<Material>(*shared);
    instance->SetName(shared->Name() + " (Instance)");
    shared = instance;
    instances_[slot] = instance;
    return instance;
}

std::vector<std::shared_ptr<Material>> Renderer::GetMaterials() {
    std::vector<std::shared_ptr<Material>> out;
    for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(GetMaterial(static_cast<int>(i)));
    return out;
}

}  // namespace engine
