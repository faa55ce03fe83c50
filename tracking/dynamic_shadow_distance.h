// Sets the shadow distance from the distance between its object and a target.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/game_object.h"

namespace ardeno::tracking {

class DynamicShadowDistance : public engine::Component {
public:
    engine::Ref<engine::Transform> targetObj;
    float camToObjDist = 0;  // the distance measured in the latest frame

    void Update() override;
};

}  // namespace ardeno::tracking
