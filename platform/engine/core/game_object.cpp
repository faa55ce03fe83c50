// Scene objects: activity and component attachment.
#include "platform/engine/core/game_object.h"

#include "platform/engine/core/world.h"

namespace engine {

GameObject::GameObject(World* world, std::string name, bool inScene)
    : Object(std::move(name)), world_(world), inScene_(inScene) {
    auto t = std::make_shared<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    t->cloneFn_ = &CloneAs<Transform>;
    t->awoken_ = true;
    t->started_ = true;
    components_.push_back(t);
}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    if (!activeSelf_ || !IsAlive()) return false;
    const Transform* p = transform_->Parent();
    return p == nullptr || p->GetGameObject()->ActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (world_ && inScene_) {
        world_->lifecycle_.ObjectActiveSet(*this, active);
    } else {
        activeSelf_ = active;
    }
}

std::vector<GameObject*> GameObject::ChildObjects() const {
    std::vector<GameObject*> out;
    out.reserve(transform_->Children().size());
    for (Transform* t : transform_->Children()) out.push_back(t->GetGameObject());
    return out;
}

Component* GameObject::AddComponentInstance(std::shared_ptr<Component> component,
                                            const std::function<void(Component&)>& init) {
    Component* raw = component.get();
    AttachComponent(component, component->cloneFn_, init);
    return raw;
}

void GameObject::AttachComponent(const std::shared_ptr<Component>& c, Component::CloneFn fn,
                                 const std::function<void(Component&)>& init) {
    c->owner_ = this;
    c->cloneFn_ = fn;
    components_.push_back(c);
    if (init) init(*c);
    if (world_ && inScene_) world_->OnComponentAdded(*c);
}

bool GameObject::AwaitsFirstFrame() const {
    for (const Transform* t = transform_; t; t = t->Parent())
        for (const auto& c : t->GetGameObject()->components_)
            if (c->IsActiveAndEnabled() && !c->Started()) return true;
    return false;
}

}  // namespace engine
