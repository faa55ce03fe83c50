// The transform tree: local position, rotation and scale relative to a parent.
// World values are computed through the parent chain on each read.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"
#include "platform/engine/core/space.h"

namespace engine {

class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);  // a copy starts without parent or children
    bool HasEnabledFlag() const override { return false; }

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) { localPosition_ = p; }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) { localRotation_ = glm::normalize(q); }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) { localScale_ = s; }
    Vector3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { localRotation_ = math::Euler(e); }

    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }

    // The same values chosen by space: World as Position() and Rotation(), Self as
    // the local values (relative to the parent). Named apart from the plain forms so
    // that those keep one address each.
    Vector3 PositionIn(Space space) const { return space == Space::Self ? LocalPosition() : Position(); }
    void SetPositionIn(const Vector3& p, Space space);
    Quaternion RotationIn(Space space) const { return space == Space::Self ? LocalRotation() : Rotation(); }
    void SetRotationIn(const Quaternion& q, Space space);
    Vector3 EulerAnglesIn(Space space) const { return math::EulerAngles(RotationIn(space)); }
    void SetEulerAnglesIn(const Vector3& e, Space space) { SetRotationIn(math::Euler(e), space); }

    // Moves by v: along the object's own axes (Self: v is turned by the world
    // rotation, unscaled) or the world's axes (World).
    void Translate(const Vector3& v, Space space = Space::Self);
    // Turns by the Euler angles e (degrees): about the object's own axes (Self, the
    // turn applied after its rotation) or the world's axes (World, before it).
    void Rotate(const Vector3& e, Space space = Space::Self);

    // The product of the scales up the chain (exact when no rotation skews it).
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * math::Forward(); }
    Vector3 Up() const { return Rotation() * math::Up(); }
    Vector3 Right() const { return Rotation() * math::Right(); }

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }

    Transform* Parent() const { return parent_; }
    // Re-parents (null: to the root). With worldPositionStays the world position,
    // rotation and scale are kept; otherwise the local values are. Activity changes
    // that follow fire the enable and disable hooks.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // The i-th child, or null (with an error line) when i is out of range.
    Transform* GetChild(int i) const;
    // A descendant by slash-separated names ("Arm/Hand"); null when absent.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* Root();

private:
    friend class World;
    friend class GameObject;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
