// Drives blend-shape weights of a skinned mesh from the local positions of other
// transforms, so that moving those transforms changes the mesh's shape.
#pragma once

#include <tuple>
#include <vector>

#include "game/blenshape_driver_channel.h"
#include "game/override_target.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/media/skinned_mesh_renderer.h"

namespace ardeno::game {

// Before its first frame it takes the skinned mesh renderer of its own object and,
// with debugNames, logs "[00]: <name>" for each blend shape. After all per-frame
// updates of every frame, for each entry in order: weight of shapeIndex =
// |driver's local position on driverChannel| × valueMultiplier, unclamped, so it
// overrides whatever else set it during the frame. A missing renderer or driver is
// one error line (once per component, not each frame) and that entry is skipped;
// an index outside the mesh's blend shapes is the renderer's own error line.
class BlendShapeOverrider : public engine::Component {
public:
    bool debugNames = false;
    BlenshapeDriverChannel driverChannel = BlenshapeDriverChannel::x;
    float valueMultiplier = 1000;
    std::vector<OverrideTarget> overriders;

    static constexpr auto SavedFields() {
        using B = BlendShapeOverrider;
        return std::tuple{engine::Saved("debugNames", &B::debugNames), engine::Saved("driverChannel", &B::driverChannel),
                          engine::Saved("valueMultiplier", &B::valueMultiplier),
                          engine::Saved("overriders", &B::overriders)};
    }
    BlendShapeOverrider() = default;
    BlendShapeOverrider(const BlendShapeOverrider& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    // The driver value read last.
    float ToValue() const { return toValue; }

    void Start() override;
    void LateUpdate() override { DoOverride(); }

private:
    void DoOverride();
    void ReportOnce(bool& reported, const std::string& text) const;

    engine::Ref<engine::SkinnedMeshRenderer> _skin;
    float toValue = 0;
    bool reportedSkin_ = false;
    bool reportedDriver_ = false;
};

}  // namespace ardeno::game
