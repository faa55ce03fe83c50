// Transform tree: world values through the parent chain, and re-parenting.
#include "platform/engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"

namespace engine {

Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

Quaternion Transform::Rotation() const {
    return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : glm::normalize(q);
}

Vector3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const {
    return parent_ ? Vector3(parent_->LocalToWorldMatrix() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? Vector3(parent_->WorldToLocalMatrix() * glm::vec4(p, 1.0f)) : p;
}

void Transform::SetPositionIn(const Vector3& p, Space space) {
    if (space == Space::Self) SetLocalPosition(p);
    else SetPosition(p);
}

void Transform::SetRotationIn(const Quaternion& q, Space space) {
    if (space == Space::Self) SetLocalRotation(q);
    else SetRotation(q);
}

void Transform::Translate(const Vector3& v, Space space) {
    SetPosition(Position() + (space == Space::Self ? Rotation() * v : v));
}

void Transform::Rotate(const Vector3& e, Space space) {
    const Quaternion turn = math::Euler(e);
    if (space == Space::Self) SetLocalRotation(localRotation_ * turn);
    else SetRotation(turn * Rotation());
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(LocalToWorldMatrix() * glm::vec4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= ChildCount()) {
        LogError("Transform child out of bounds: index " + std::to_string(i) + " of " +
                 std::to_string(ChildCount()) + " children");
        return nullptr;
    }
    return children_[static_cast<size_t>(i)];
}

Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->GetGameObject()->Name() != head) continue;
        if (slash == std::string::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    GameObject* go = GetGameObject();
    if (parent && parent->IsChildOf(this)) {
        LogError("SetParent: '" + go->Name() + "' cannot become a child of its own descendant");
        return;
    }
    if (parent && parent->GetGameObject()->IsInScene() != go->IsInScene()) {
        LogError("SetParent: '" + go->Name() + "' and its new parent are not both in the scene");
        return;
    }
    const bool wasActive = go->ActiveInHierarchy();
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 ps = parent_ ? parent_->LossyScale() : Vector3(1);
        localScale_ = Vector3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                              ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                              ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    }
    if (go->GetWorld()) go->GetWorld()->lifecycle_.ObjectReparented(*go, wasActive);
}

}  // namespace engine
