// The distance joint: one velocity constraint along the line between its anchors.
#include "platform/engine/physics/distance_joint_2d.h"

#include <algorithm>

#include "platform/engine/core/transform.h"

namespace engine {

namespace {
Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

// Whether the reference was ever pointed at an object (it keeps its owner even
// after the object has gone).
template <class T>
bool WasSet(const Ref<T>& ref) {
    const std::weak_ptr<Object> never;
    const std::weak_ptr<Object>& weak = ref.Weak();
    return weak.owner_before(never) || never.owner_before(weak);
}
}  // namespace

Vector2 DistanceJoint2D::OwnAnchorWorld() const {
    return XY(GetTransform()->TransformPoint({anchor.x, anchor.y, 0}));
}

Vector2 DistanceJoint2D::ConnectedAnchorWorld() const {
    if (Rigidbody2D* other = connectedBody.Get())
        return XY(other->GetTransform()->TransformPoint({connectedAnchor.x, connectedAnchor.y, 0}));
    return connectedAnchor;
}

bool DistanceJoint2D::PrepareStep(float dt) {
    stepImpulse_ = {0, 0};
    lambda_ = 0;
    a_ = AttachedRigidbody();
    b_ = connectedBody.Get();
    if (!a_ || !a_->IsSimulatedNow() || dt <= 0) return false;
    // A connected body that was destroyed leaves the joint holding nothing; its
    // local anchor must not turn into a point of the world.
    if (!b_ && WasSet(connectedBody)) return false;
    invMassA_ = a_->InverseMass();
    invMassB_ = b_ ? b_->InverseMass() : 0;
    if (invMassA_ + invMassB_ <= 0) return false;

    const Vector2 d = ConnectedAnchorWorld() - OwnAnchorWorld();
    const float length = glm::length(d);
    if (autoConfigureDistance && !configured_) {
        distance = length;
        configured_ = true;
    }
    // Anchors on top of each other give no direction to push along.
    if (length < 1e-6f) return false;
    normal_ = d / length;
    bias_ = (length - distance) / dt;
    return true;
}

void DistanceJoint2D::SolveVelocity() {
    const Vector2 va = a_->velocity;
    const Vector2 vb = b_ ? b_->velocity : Vector2{0, 0};
    // Speed at which the anchors separate, wanted: -bias_ (closing the error).
    const float separating = glm::dot(vb - va, normal_);
    float delta = (separating + bias_) / (invMassA_ + invMassB_);
    float total = lambda_ + delta;
    if (maxDistanceOnly) total = std::max(total, 0.0f);  // a rope only pulls
    delta = total - lambda_;
    lambda_ = total;
    // Positive lambda pulls the own body towards the connected anchor.
    a_->velocity += normal_ * (delta * invMassA_);
    if (b_) b_->velocity -= normal_ * (delta * invMassB_);
    stepImpulse_ = normal_ * lambda_;
}

}  // namespace engine
