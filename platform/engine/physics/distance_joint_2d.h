// A 2D joint that keeps two anchor points at a set distance (a rod, or a rope with
// maxDistanceOnly). A joint whose connected body was destroyed holds nothing.
#pragma once

#include "platform/engine/physics/joint_2d.h"

namespace engine {

// The reaction force is the pull or push along the line between the anchors that
// kept them at `distance` during the last step: a body of mass m hanging at rest
// from a fixed point under gravity g pulls with m * |g|.
class DistanceJoint2D : public Joint2D {
public:
    Vector2 anchor{0, 0};           // on the own body, in its object's local space
    Vector2 connectedAnchor{0, 0};  // on connectedBody, local to it; a world point without one
    // With it set, `distance` is taken from the anchors' separation at the first
    // step the joint holds its bodies.
    bool autoConfigureDistance = true;
    float distance = 1;
    // A rope: it pulls when stretched beyond distance, never pushes.
    bool maxDistanceOnly = false;

    bool PrepareStep(float dt) override;
    void SolveVelocity() override;

private:
    Vector2 OwnAnchorWorld() const;
    Vector2 ConnectedAnchorWorld() const;

    bool configured_ = false;
    Rigidbody2D* a_ = nullptr;
    Rigidbody2D* b_ = nullptr;
    float invMassA_ = 0, invMassB_ = 0;
    Vector2 normal_{0, 0};  // from the own anchor towards the connected one
    float bias_ = 0;        // relative speed along normal_ that removes the error in one step
    float lambda_ = 0;      // impulse along normal_ so far this step
};

}  // namespace engine
