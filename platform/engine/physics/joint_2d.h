// The 2D joint base: what holds two bodies together, and when it breaks.
#pragma once

#include <limits>

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"
#include "platform/engine/physics/rigidbody_2d.h"

namespace engine {

// A joint on an object with a Rigidbody2D ties that body to connectedBody (or, with
// none, to a fixed point of the world). At each fixed step Physics2D asks the joint
// for the force it needed to hold its bodies; when that force exceeds breakForce the
// joint breaks: every enabled component on the joint's object gets
// OnJointBreak2D(joint), then the joint is destroyed at once, so every Ref to it
// reads empty from then on. A joint without a simulated body on its own object, or
// whose bodies cannot be moved at all, holds nothing and never breaks.
class Joint2D : public Component {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    float breakForce = kInfinity;
    Ref<Rigidbody2D> connectedBody;

    void Awake() override;

    // The force the joint applied during the last fixed step (0 before any).
    float ReactionForce() const { return reactionForce_; }
    // The body on the joint's own object, or null.
    Rigidbody2D* AttachedRigidbody() const;

    // ---- used by Physics2D at each fixed step ----
    // Sets the step up from the bodies' current positions and velocities (gravity
    // already applied) and clears the step's impulse; false when the joint holds
    // nothing this step.
    virtual bool PrepareStep(float dt) = 0;
    // One pass of velocity corrections; called several times per step.
    virtual void SolveVelocity() = 0;
    // Ends the step: the reaction force from the impulse applied during it.
    void FinishStep(float dt);
    bool Broken() const { return broken_; }
    void MarkBroken() { broken_ = true; }

protected:
    // The impulse applied during the current step; PrepareStep starts it at 0.
    Vector2 stepImpulse_{0, 0};

private:
    float reactionForce_ = 0;
    bool broken_ = false;
};

}  // namespace engine
