// Shadows reach one and a half times as far as the target is.
#include "tracking/dynamic_shadow_distance.h"

#include "platform/engine/services/quality_settings.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"

namespace ardeno::tracking {

void DynamicShadowDistance::Update() {
    const engine::Transform& target = engine::Require(targetObj.Get(), "targetObj");
    camToObjDist = glm::distance(GetTransform()->Position(), target.Position());
    GetWorld()->GetSystem<engine::QualitySettings>().shadowDistance = camToObjDist * 1.5f;
}

}  // namespace ardeno::tracking
