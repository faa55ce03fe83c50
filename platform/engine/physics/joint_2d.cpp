// The 2D joint base.
#include "platform/engine/physics/joint_2d.h"

#include "platform/engine/physics/physics_2d.h"
#include "platform/engine/core/world.h"

namespace engine {

void Joint2D::Awake() {
    if (World* w = GetWorld()) w->GetSystem<Physics2D>();
}

Rigidbody2D* Joint2D::AttachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

void Joint2D::FinishStep(float dt) {
    reactionForce_ = dt > 0 ? glm::length(stepImpulse_) / dt : 0;
}

}  // namespace engine
