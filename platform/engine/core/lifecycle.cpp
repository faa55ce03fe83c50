// The life-cycle events of components, each built from the propagation steps.
#include "platform/engine/core/lifecycle.h"

#include "platform/engine/core/world.h"

namespace engine {

// ---------------------------------------------------------------- steps

void Lifecycle::Wake(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    world_.CallHook(c, Hook::Awake);
}

void Lifecycle::Enable(Component& c) {
    if (!c.IsAlive() || !c.awoken_ || c.enableFired_ || !c.enabled_ || !c.HasEnabledFlag()) return;
    if (!c.GetGameObject() || !c.GetGameObject()->ActiveInHierarchy()) return;
    c.enableFired_ = true;
    c.LiveChanged(true);
    world_.CallHook(c, Hook::OnEnable);
}

void Lifecycle::Disable(Component& c) {
    if (!c.IsAlive() || !c.enableFired_) return;
    c.enableFired_ = false;
    c.LiveChanged(false);
    world_.CallHook(c, Hook::OnDisable);
}

void Lifecycle::Halt(Component& c) { world_.routines_.StopAllOf(&c); }

void Lifecycle::Finish(Component& c) {
    if (c.IsAlive() && c.awoken_) world_.CallHook(c, Hook::OnDestroy);
}

bool Lifecycle::DeferredByLoad(const Component& c) { return c.queuedByLoad_; }

void Lifecycle::Queue(Component& c) {
    c.queuedByLoad_ = true;
    loadPending_.push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
}

void Lifecycle::Activate(GameObject& go) {
    auto comps = go.components_;  // hooks may add components
    for (auto& c : comps) {
        if (!c->IsAlive() || DeferredByLoad(*c)) continue;
        if (!go.ActiveInHierarchy()) return;  // a hook switched it off again
        Wake(*c);
        Enable(*c);
    }
}

void Lifecycle::Deactivate(GameObject& go) {
    auto comps = go.components_;
    for (auto& c : comps) {
        if (!c->IsAlive()) continue;
        Halt(*c);
        Disable(*c);
    }
}

void Lifecycle::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* t : go.GetTransform().Children()) CollectSubtree(*t->GetGameObject(), out);
}

// ---------------------------------------------------------------- events

void Lifecycle::ComponentAdded(Component& c) {
    if (Loading()) {
        Queue(c);
        return;
    }
    if (!c.GetGameObject()->ActiveInHierarchy()) return;  // Awake waits for activation
    Wake(c);
    Enable(c);
}

void Lifecycle::EndLoad() {
    if (loadDepth_ == 0 || --loadDepth_ > 0) return;
    auto pending = std::move(loadPending_);
    loadPending_.clear();
    for (auto& weak : pending)
        if (auto c = weak.lock()) c->queuedByLoad_ = false;
    // Every creation hook of the set before any enable hook.
    for (auto& weak : pending) {
        auto c = weak.lock();
        if (c && c->IsAlive() && c->GetGameObject()->ActiveInHierarchy()) Wake(*c);
    }
    for (auto& weak : pending)
        if (auto c = weak.lock()) Enable(*c);
}

void Lifecycle::ObjectActiveSet(GameObject& go, bool active) {
    if (go.activeSelf_ == active) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    std::vector<bool> before;
    for (GameObject* g : subtree) before.push_back(g->ActiveInHierarchy());
    go.activeSelf_ = active;
    for (size_t i = 0; i < subtree.size(); ++i) {
        const bool after = subtree[i]->ActiveInHierarchy();
        if (after == before[i]) continue;
        if (after) Activate(*subtree[i]);
        else Deactivate(*subtree[i]);
    }
}

void Lifecycle::ObjectReparented(GameObject& go, bool wasActive) {
    if (!go.IsInScene()) return;
    const bool now = go.ActiveInHierarchy();
    if (now == wasActive) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    for (GameObject* g : subtree) {
        if (g != &go && !g->activeSelf_) continue;
        if (now) Activate(*g);
        else Deactivate(*g);
    }
}

void Lifecycle::ComponentEnabledSet(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    if (!c.HasEnabledFlag() || !c.GetGameObject()->IsInScene() || DeferredByLoad(c) || !c.awoken_) return;
    if (!c.GetGameObject()->ActiveInHierarchy()) return;
    if (enabled) Enable(c);
    else Disable(c);
}

void Lifecycle::ObjectsCopied(const std::vector<GameObject*>& made) {
    if (Loading()) {
        for (GameObject* g : made)
            for (auto& c : g->components_)
                if (c.get() != g->transform_) Queue(*c);
        return;
    }
    for (GameObject* g : made)
        if (g->IsAlive() && g->ActiveInHierarchy()) Activate(*g);
}

void Lifecycle::ComponentDestroyed(Component& c) {
    auto keep = std::static_pointer_cast<Component>(c.shared_from_this());
    Halt(c);
    Disable(c);
    Finish(c);
}

void Lifecycle::ObjectsDestroyed(const std::vector<GameObject*>& subtree) {
    for (GameObject* g : subtree) {
        for (auto& c : std::vector<std::shared_ptr<Component>>(g->components_)) {
            Halt(*c);
            Disable(*c);
        }
    }
    for (GameObject* g : subtree)
        for (auto& c : std::vector<std::shared_ptr<Component>>(g->components_)) Finish(*c);
}

void Lifecycle::StartIfDue(Component& c) {
    if (!c.IsAlive() || !c.awoken_ || c.started_ || !c.IsActiveAndEnabled()) return;
    c.started_ = true;
    world_.CallHook(c, Hook::Start);
}

}  // namespace engine
