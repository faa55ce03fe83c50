// The skinned mesh renderer: draws a mesh deformed by blend-shape weights.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/media/mesh.h"
#include "platform/engine/media/renderer.h"

namespace engine {

// The blend shapes are those of the shared mesh; the weights are this renderer's,
// one per blend shape, 0 at first, and are not clamped (200 is twice the full
// shape, negative values push the other way). An index outside the mesh's blend
// shapes logs an error and is ignored (its weight reads 0). A new shared mesh
// starts with all weights at 0. A destroyed mesh reads as none.
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> SharedMesh() const { return engine::IsAlive(mesh_) ? mesh_ : nullptr; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    int BlendShapeCount() const;
    std::string GetBlendShapeName(int index) const;
    int GetBlendShapeIndex(const std::string& name) const;
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);

private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
    bool CheckIndex(int index) const;

    std::shared_ptr<Mesh> mesh_;
    std::vector<float> weights_;  // grows with the mesh's blend shapes
};

}  // namespace engine
