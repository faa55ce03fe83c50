// Following a target transform.
#include "tracking/follow_target.h"

#include "platform/engine/core/require.h"

namespace ardeno::tracking {

void FollowTarget::Update() {
    const engine::Transform& t = engine::Require(target.Get(), "target");
    GetTransform()->SetPosition(t.Position());
    // The target's local rotation, as designed: content follows the tracked pose
    // relative to the target's own parent.
    GetTransform()->SetLocalRotation(t.LocalRotation());
}

}  // namespace ardeno::tracking
