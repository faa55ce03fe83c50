// Scene objects: a name, tag, layer, own active flag, a transform and components.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/core/component.h"

namespace engine {

class World;

class GameObject : public Object {
public:
    GameObject(World* world, std::string name, bool inScene);
    ~GameObject() override;

    World* GetWorld() const { return world_; }
    // False for templates, which are kept outside the scene and get no hooks.
    bool IsInScene() const { return inScene_; }

    std::string tag = "Untagged";
    int layer = 0;
    bool CompareTag(const std::string& t) const { return tag == t; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    // Fires OnEnable/OnDisable (and a first Awake) on every component whose
    // object's activity in the hierarchy changes; deactivation stops routines.
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }

    // Adds a component. With init, init(component) runs before Awake, the way a
    // scene sets designer values before creation hooks.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* AddComponentWith(const std::function<void(T&)>& init);
    // A new component not yet on any object that copies like one made by
    // AddComponent, so objects copied by Instantiate keep it (the type registry's
    // factories make components this way).
    template <class T>
    static std::shared_ptr<T> NewComponent();
    // Adds an already built component (the type registry's factories use this).
    Component* AddComponentInstance(std::shared_ptr<Component> component,
                                    const std::function<void(Component&)>& init = {});

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // Depth first, this object first; inactive objects only with includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }
    // Whether an enabled component of this object, or of an object above it, has not
    // had its before-first-frame hook yet: content made or switched on during a
    // frame, whose state (a state machine's first state, a component's Start) is
    // not set until the next frame's start. The renderer draws none of it until then.
    bool AwaitsFirstFrame() const;
    // The objects of the transform's children, in sibling order.
    std::vector<GameObject*> ChildObjects() const;

    std::shared_ptr<GameObject> SharedFromThis() {
        return std::static_pointer_cast<GameObject>(shared_from_this());
    }

private:
    friend class Lifecycle;
    friend class World;
    friend class Transform;
    template <class T> static std::shared_ptr<Component> CloneAs(const Component& c);
    void AttachComponent(const std::shared_ptr<Component>& c, Component::CloneFn fn,
                         const std::function<void(Component&)>& init);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World* world_;
    bool inScene_;
    bool activeSelf_ = true;
    Transform* transform_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
    // Templates own their children; scene objects are owned by the world.
    std::vector<std::shared_ptr<GameObject>> ownedChildren_;
};

}  // namespace engine

#include "platform/engine/core/transform.h"

namespace engine {

template <class T>
std::shared_ptr<Component> GameObject::CloneAs(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_shared<T>(static_cast<const T&>(c));
    } else {
        return nullptr;
    }
}

template <class T>
std::shared_ptr<T> GameObject::NewComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_shared<T>();
    c->cloneFn_ = &CloneAs<T>;
    return c;
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    AttachComponent(c, &CloneAs<T>, {});
    return c.get();
}

template <class T>
T* GameObject::AddComponentWith(const std::function<void(T&)>& init) {
    auto c = std::make_shared<T>();
    AttachComponent(c, &CloneAs<T>, [&](Component& comp) { if (init) init(static_cast<T&>(comp)); });
    return c.get();
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_) {
        if (!c->IsAlive()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (GameObject* child : ChildObjects()) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace engine
