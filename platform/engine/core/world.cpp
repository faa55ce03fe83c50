// The frame loop, object life cycle, copying and destruction.
#include "platform/engine/core/world.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/core/lifecycle.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/core/routine_scheduler.h"

namespace engine {

namespace {
// Live worlds, oldest first; the newest is current. Guarded like the log registry,
// as a plain class may ask from another thread.
std::mutex worldsMutex;
// Does not lock: a caller must hold worldsMutex for as long as it uses the returned reference.
std::vector<World*>& LiveWorlds() {
    static auto* worlds = new std::vector<World*>;  // outlives every static world
    return *worlds;
}
}  // namespace

// With worlds A and then B alive this gives B, and A again once B is gone. The lock covers only
// the lookup; it does not keep the returned world alive.
World* World::Current() {
    std::lock_guard lock(worldsMutex);
    return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World::World() : routines_(*this), lifecycle_(*this) {
    {
        std::lock_guard lock(worldsMutex);
        // Listed before the log and Resources are set up, so code they run already finds this
        // world through World::Current.
        LiveWorlds().push_back(this);
    }
    log_.AddSink(std::make_shared<StderrSink>());
    Log::Register(log_);
    GetSystem<Resources>();
}

World::~World() {
    // Tear the scene down with its hooks, as closing the app does.
    inStep_ = true;
    // With inStep_ set, a hook that calls DestroyImmediate does not compact the lists in the
    // middle of the teardown.
    phase_ = FramePhase::Destroy;
    // Walks a copy, because hooks may add to objects_. Only roots are destroyed directly, each
    // taking its subtree along; the alive check skips a root that an earlier hook already
    // destroyed.
    for (auto& go : std::vector<std::shared_ptr<GameObject>>(objects_))
        if (go->IsAlive() && go->GetTransform().Parent() == nullptr) DestroyNow(*go);
    // Coroutine frames go before the objects, since locals in them may still refer to components.
    routines_.Clear();
    objects_.clear();
    components_.clear();
    // Holds plain pointers to the systems, so it is emptied before systems_.
    systemOrder_.clear();
    systems_.clear();
    Log::Unregister(log_);
    std::lock_guard lock(worldsMutex);
    // The world leaves the list last, so hooks run during teardown can still reach it through
    // World::Current.
    auto& worlds = LiveWorlds();
    worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
}

Resources& World::GetResources() { return GetSystem<Resources>(); }

// ---------------------------------------------------------------- frame loop

void World::Step(float dt) {
    // A negative step counts as zero; the frame still runs in full, with game time standing still.
    if (dt < 0) dt = 0;
    inStep_ = true;
    phase_ = FramePhase::FrameBegin;
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    // Summed in double and rounded to float afresh each frame, so rounding errors do not pile up.
    // Near 100000 s a float moves in steps of about 0.008 s, too coarse to add 0.016 s frames to.
    // Delayed destruction compares against this sum as well.
    exactTime_ += static_cast<double>(time_.deltaTime);
    time_.time = static_cast<float>(exactTime_);
    time_.unscaledTime += dt;
    // The first frame has no past and takes deltaTime as it is; later ones move a fifth of the
    // way. From 0.010, a frame of 0.020 gives 0.012.
    time_.smoothDeltaTime = time_.frameCount == 1
                                ? time_.deltaTime
                                : time_.smoothDeltaTime + (time_.deltaTime - time_.smoothDeltaTime) * 0.2f;
    input_.BeginFrame();
    RunSystems(FramePhase::FrameBegin, &EngineSystem::OnFrameBegin);
    // Components are only appended during a frame (removal waits for its end), so
    // index loops over the count at the start of a phase are safe.
    phase_ = FramePhase::Start;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied rather than referenced: a Start hook may add components, and the growing vector
        // could move its elements.
        std::shared_ptr<Component> c = components_[i];
        lifecycle_.StartIfDue(*c);
    }
    RunSystems(FramePhase::BeforeUpdate, &EngineSystem::OnBeforeUpdate);
    phase_ = FramePhase::Update;
    RunPerFrameHook(Hook::Update);
    phase_ = FramePhase::Routines;
    // Routines resume after every Update and before LateUpdate, so LateUpdate sees what they
    // changed this frame.
    routines_.RunDue();
    RunSystems(FramePhase::AfterUpdate, &EngineSystem::OnAfterUpdate);
    phase_ = FramePhase::LateUpdate;
    RunPerFrameHook(Hook::LateUpdate);
    phase_ = FramePhase::Gui;
    RunPerFrameHook(Hook::OnGUI);
    RunSystems(FramePhase::Render, &EngineSystem::OnRender);
    RunSystems(FramePhase::FrameEnd, &EngineSystem::OnFrameEnd);
    phase_ = FramePhase::Destroy;
    // Runs after rendering and the end-of-frame hooks, so an object passed to Destroy during
    // Update still takes part in the rest of its frame. Compact follows while inStep_ is still
    // set, when no phase is walking the lists any more.
    FlushDestroys();
    Compact();
    phase_ = FramePhase::Idle;
    inStep_ = false;
}

// The cursor is a member so that PlaceSystem can correct it when a hook creates a system mid-pass.
// The size is read again each time round, so a system placed after the running one still runs in
// this pass.
void World::RunSystems(FramePhase phase, void (EngineSystem::*hook)(World&)) {
    phase_ = phase;
    for (systemCursor_ = 0; systemCursor_ < systemOrder_.size(); ++systemCursor_)
        (systemOrder_[systemCursor_]->*hook)(*this);
    systemCursor_ = kNoSystemRunning;
}

// Keeps systemOrder_ sorted by Order(), with equal orders in the sequence they were placed. The
// binary search needs that sorting, so a system's Order() must not change once it is placed.
void World::PlaceSystem(EngineSystem& system) {
    const int key = static_cast<int>(system.Order());
    const auto pos = std::upper_bound(systemOrder_.begin(), systemOrder_.end(), key,
                                      [](int k, const EngineSystem* s) { return k < static_cast<int>(s->Order()); });
    // Taken before the insertion, which invalidates pos. Example: with the cursor at 1, a system
    // inserted at 0 moves the running one to 2; the cursor follows, and the loop goes on at 3.
    const auto index = static_cast<size_t>(pos - systemOrder_.begin());
    systemOrder_.insert(pos, &system);
    // Placed at or before the running one: the cursor moves with it, so the running
    // system is not run twice and the new one waits for the next frame.
    if (systemCursor_ != kNoSystemRunning && index <= systemCursor_) ++systemCursor_;
}

bool World::NeedsWallClock() const {
    return std::any_of(systemOrder_.begin(), systemOrder_.end(),
                       [](const EngineSystem* s) { return s->NeedsWallClock(); });
}

void World::RunPerFrameHook(Hook hook) {
    // Components added by a hook lie beyond n and wait for a later phase. The conditions are
    // tested right before each call, so one that an earlier hook disabled or destroyed is skipped.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        // Held for the call: a hook may destroy its own component at once.
        std::shared_ptr<Component> c = components_[i];
        if (c->IsAlive() && c->started_ && c->HasEnabledFlag() && c->IsActiveAndEnabled()) CallHook(*c, hook);
    }
}

// Runs the hook inside Guard, so an exception is logged against this component and the remaining
// components still get their turn.
void World::CallHook(Component& c, Hook hook) {
    Guard(c, hook, [&] {
        switch (hook) {
            case Hook::Awake: c.Awake(); break;
            case Hook::OnEnable: c.OnEnable(); break;
            case Hook::Start: c.Start(); break;
            case Hook::Update: c.Update(); break;
            case Hook::LateUpdate: c.LateUpdate(); break;
            case Hook::OnGUI: c.OnGUI(); break;
            case Hook::OnPointerDown: c.OnPointerDown(); break;
            case Hook::OnPointerUp: c.OnPointerUp(); break;
            case Hook::OnDisable: c.OnDisable(); break;
            case Hook::OnDestroy: c.OnDestroy(); break;
            case Hook::OnValidate: c.OnValidate(); break;
            // These carry arguments; physics calls them through Guard.
            case Hook::OnJointBreak:
            case Hook::OnJointBreak2D:
            case Hook::Routine: break;
        }
    });
}

void World::LogHookException(Component& c, Hook hook, const char* what) {
    const std::string objectName = c.GetGameObject() ? c.GetGameObject()->Name() : std::string("?");
    log_.Error("Exception in " + c.TypeName() + "." + HookName(hook) + " on '" + objectName + "': " + what);
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
    // The parent decides where the object belongs: under a template's transform the new object
    // becomes part of that template, not of the scene.
    const bool inScene = parent == nullptr || parent->GetGameObject()->IsInScene();
    auto go = std::make_shared<GameObject>(this, name, inScene);
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    }
    if (inScene) {
        objects_.push_back(go);
        // The front component is the transform the object was made with. It does not pass through
        // OnComponentAdded, so it is listed here.
        components_.push_back(go->components_.front());
    } else {
        // Template children are owned by their parent object; the world's lists never hold them,
        // so the frame loop and Find pass them by.
        parent->GetGameObject()->ownedChildren_.push_back(go);
    }
    return go.get();
}

// The caller owns the result: the world keeps no reference, and the template lives as long as
// someone holds the pointer.
std::shared_ptr<GameObject> World::CreateTemplate(const std::string& name) {
    return std::make_shared<GameObject>(this, name, false);
}

std::vector<GameObject*> World::Objects() const {
    std::vector<GameObject*> out;
    // Destroyed objects stay in objects_ until Compact, hence the alive check.
    for (const auto& go : objects_)
        if (go->IsAlive()) out.push_back(go.get());
    return out;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& go : objects_)
        if (go->IsAlive() && go->GetTransform().Parent() == nullptr) out.push_back(go.get());
    return out;
}

GameObject* World::Find(const std::string& nameOrPath, bool includeInactive) const {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string::npos) {
        // "Arm/Hand/Finger" splits into the root "Arm" and the path "Hand/Finger" below it.
        // Several roots may share a name, so a root without a match passes the search on to the
        // next.
        const std::string root = nameOrPath.substr(0, slash);
        for (GameObject* go : RootObjects()) {
            if (go->Name() != root) continue;
            if (Transform* t = go->GetTransform().Find(nameOrPath.substr(slash + 1))) {
                if (includeInactive || t->GetGameObject()->ActiveInHierarchy()) return t->GetGameObject();
            }
        }
        return nullptr;
    }
    // A plain name matches at any depth, not just at the roots, and the earliest entry in objects_
    // wins.
    for (const auto& go : objects_)
        if (go->IsAlive() && go->Name() == nameOrPath && (includeInactive || go->ActiveInHierarchy()))
            return go.get();
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    for (const auto& go : objects_)
        if (go->IsAlive() && go->tag == tag && go->ActiveInHierarchy()) return go.get();
    return nullptr;
}

void World::OnComponentAdded(Component& c) {
    // The component must already be held by a shared_ptr. It is listed before the lifecycle hears
    // of it, so hooks run from there find it in place.
    components_.push_back(std::static_pointer_cast<Component>(c.shared_from_this()));
    lifecycle_.ComponentAdded(c);
}

World::LoadScope::LoadScope(World& w) : world_(w) { world_.lifecycle_.BeginLoad(); }
// Ending the load in the destructor pairs it with BeginLoad even when loading throws.
World::LoadScope::~LoadScope() { world_.lifecycle_.EndLoad(); }

// ---------------------------------------------------------------- copying

std::shared_ptr<GameObject> World::CopyTree(const GameObject& original, detail::CloneContext& ctx,
                                            std::vector<GameObject*>& made) {
    // The copy is always a scene object, even when the original is a template, which is how
    // templates enter the scene.
    auto copy = std::make_shared<GameObject>(this, original.Name(), true);
    copy->tag = original.tag;
    copy->layer = original.layer;
    copy->activeSelf_ = original.activeSelf_;
    made.push_back(copy.get());
    // Pairs original and copy for ctx.Resolve, which Instantiate calls only once the whole tree
    // has been paired.
    ctx.Map(&original, copy);
    const Transform& ot = original.GetTransform();
    // The new object already has its transform, so the pose is copied into that one and the loop
    // below skips the original's.
    copy->transform_->localPosition_ = ot.localPosition_;
    copy->transform_->localRotation_ = ot.localRotation_;
    copy->transform_->localScale_ = ot.localScale_;
    ctx.Map(&ot, copy->components_.front());
    for (const auto& c : original.components_) {
        if (!c->IsAlive() || c.get() == &ot) continue;
        std::shared_ptr<Component> cc = c->Clone();
        if (!cc) {
            log_.Error("Instantiate: component " + c->TypeName() + " on '" + original.Name() +
                       "' cannot be copied; the copy goes without it");
            continue;
        }
        // Clones bypass the usual way of adding a component, so the owner is set by hand; cloneFn_
        // goes along so that the copy can itself be copied.
        cc->owner_ = copy.get();
        cc->cloneFn_ = c->cloneFn_;
        copy->components_.push_back(cc);
        ctx.Map(c.get(), cc);
    }
    objects_.push_back(copy);
    for (Transform* child : ot.children_) {
        auto childCopy = CopyTree(*child->GetGameObject(), ctx, made);
        childCopy->transform_->parent_ = copy->transform_;
        copy->transform_->children_.push_back(childCopy->transform_);
    }
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    if (!original.IsAlive()) {
        log_.Error("Instantiate: the object to copy was destroyed");
        return nullptr;
    }
    std::vector<GameObject*> made;
    std::shared_ptr<GameObject> root;
    {
        detail::CloneContext ctx;
        root = CopyTree(original, ctx, made);
        ctx.Resolve();
    }
    // Components join the frame loop only after their references have been resolved.
    for (GameObject* g : made)
        for (auto& c : g->components_) components_.push_back(c);
    if (parent) {
        Transform& t = root->GetTransform();
        const Vector3 p = t.localPosition_;
        const Quaternion r = t.localRotation_;
        // Attached only after copying, so copying an object under itself does not walk into its
        // own copy.
        t.parent_ = parent;
        parent->children_.push_back(&t);
        if (worldPositionStays) {
            // The original's local pose was its world pose at the root.
            t.SetPosition(p);
            t.SetRotation(r);
        }
    }
    // Comes last, so the lifecycle sees the finished tree: references resolved, components listed
    // and the parent set.
    lifecycle_.ObjectsCopied(made);
    return root.get();
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject* object, float delay) {
    if (!IsAlive(object)) return;
    if (!object->IsInScene()) {
        log_.Error("Destroy: '" + object->Name() + "' is a template; release it instead");
        return;
    }
    // Only queues the request: the object stays alive and findable until FlushDestroys. The delay
    // runs in game time, so a timeScale of 0 holds it back, and a negative delay counts as none.
    pendingDestroy_.push_back({Ref<Object>(object), exactTime_ + static_cast<double>(std::max(0.0f, delay))});
}

void World::Destroy(Component* component, float delay) {
    if (!IsAlive(component)) return;
    if (dynamic_cast<Transform*>(component)) {
        log_.Error("Destroy: a Transform cannot be removed from its object; destroy the object instead");
        return;
    }
    pendingDestroy_.push_back({Ref<Object>(component), exactTime_ + static_cast<double>(std::max(0.0f, delay))});
}

void World::DestroyImmediate(GameObject* object) {
    if (!IsAlive(object)) return;
    DestroyNow(*object);
    // During a step the frame loop may be walking the lists by index, so removal is left to the
    // end of the frame.
    if (!inStep_) Compact();
}

void World::DestroyImmediate(const std::vector<GameObject*>& objects) {
    // Destroying one entry may take a later one with it, as a parent does its child. Compacting
    // only after the loop keeps those scene objects in memory for the alive check.
    for (GameObject* go : objects)
        if (IsAlive(go)) DestroyNow(*go);
    if (!inStep_) Compact();
}

void World::DestroyImmediate(Object* asset) {
    if (auto* go = dynamic_cast<GameObject*>(asset)) return DestroyImmediate(go);
    if (auto* c = dynamic_cast<Component*>(asset)) {
        if (IsAlive(c)) DestroyComponentNow(*c);
        return;
    }
    if (asset) asset->MarkDestroyed();
}

void World::FlushDestroys() {
    // Hooks of destroyed objects may destroy more; those go in the same frame.
    for (int round = 0; round < 16 && !pendingDestroy_.empty(); ++round) {
        std::vector<PendingDestroy> due, later;
        for (auto& p : pendingDestroy_) {
            // The tolerance absorbs float rounding: a delay of 0.3f is about 0.300000012, while
            // three frames of 0.1f sum to about 0.300000004. Without it the object would last a
            // fourth frame.
            if (p.dueTime <= exactTime_ + 1e-5) due.push_back(p);
            else later.push_back(p);
        }
        // Replaced before any hook runs, so requests made by hooks land in the fresh list and the
        // next round finds them. What is left after 16 rounds waits for the next frame.
        pendingDestroy_ = std::move(later);
        if (due.empty()) break;
        for (auto& p : due) {
            Object* o = p.target.Get();
            // The target may already be gone, for instance destroyed along with its parent earlier
            // in this batch.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
        }
    }
}

void World::DestroyComponentNow(Component& c) {
    // Holds the component through its own hooks. It is marked only afterwards, so they still see
    // it alive; Compact later drops it from the lists.
    auto keep = std::static_pointer_cast<Component>(c.shared_from_this());
    lifecycle_.ComponentDestroyed(c);
    c.MarkDestroyed();
}

void World::DestroyNow(GameObject& go) {
    if (!go.IsAlive()) return;
    auto keep = go.SharedFromThis();
    std::vector<GameObject*> subtree;
    Lifecycle::CollectSubtree(go, subtree);
    // The whole subtree is held until the end, so hooks that let go of references cannot free an
    // object still to be marked.
    std::vector<std::shared_ptr<GameObject>> keepAll;
    for (GameObject* g : subtree) keepAll.push_back(g->SharedFromThis());
    lifecycle_.ObjectsDestroyed(subtree);
    Transform& t = go.GetTransform();
    // Only the top of the subtree is unlinked from a surviving parent; links inside the subtree
    // stay as they are.
    if (t.parent_) {
        auto& siblings = t.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        t.parent_ = nullptr;
    }
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) c->MarkDestroyed();
        g->MarkDestroyed();
    }
}

// Shifts the indices of what remains, so it must not run while a phase walks the lists. remove_if
// keeps the order, and with it the order of hooks and of Find.
void World::Compact() {
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](const std::shared_ptr<Component>& c) { return !c->IsAlive(); }),
                      components_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::shared_ptr<GameObject>& g) { return !g->IsAlive(); }),
                   objects_.end());
    // A component destroyed alone is also held by its surviving object, and would stay in memory
    // if only the world's list let go of it.
    for (auto& go : objects_) {
        auto& cs = go->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::shared_ptr<Component>& c) { return !c->IsAlive(); }),
                 cs.end());
    }
}

}  // namespace engine
