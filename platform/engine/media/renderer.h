// Renderers: the component base that draws with materials, and the mesh renderer
// that draws its object's mesh filter.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/media/material.h"

namespace engine {

// A renderer draws with one material per slot. The shared materials may be used by
// many renderers; GetMaterial makes, on its first call for a slot, this renderer's
// own copy of the shared material (named "<name> (Instance)"), puts it in the slot
// and returns it from then on, so changing it leaves every other user of the shared
// material alone. Putting another shared material in the slot ends that: the next
// GetMaterial copies the new one. A slot without a material gives none and makes no
// copy. A copied renderer shares its original's materials and makes its own
// instances. Enabled is the component's enabled flag.
class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    // Slot 0; none when there is no slot or its material was destroyed.
    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own material of slot 0 (made on first access); none, without
    // an error, when the renderer has no material.
    std::shared_ptr<Material> GetMaterial() { return materials_.empty() ? nullptr : GetMaterial(0); }
    // Of slot i; an index outside the slots logs an error and gives none.
    std::shared_ptr<Material> GetMaterial(int slot);
    // Every slot's own material, made where missing.
    std::vector<std::shared_ptr<Material>> GetMaterials();

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<std::weak_ptr<Material>> instances_;  // per slot: the copy this renderer made
};

// Draws the mesh of the mesh filter on its object with its materials.
class MeshRenderer : public Renderer {
private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
};

}  // namespace engine
