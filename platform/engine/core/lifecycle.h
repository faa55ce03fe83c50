// The life-cycle of components: which creation, enable, start, disable and
// destruction hooks run when something happens to an object or a component.
//
// The rules, written once here and nowhere else:
//   - Awake runs once, the first time the component's object is active in the
//     hierarchy (at once when added to an active object, else on activation).
//   - OnEnable runs when an awoken component that takes part in enabling is enabled
//     on an object active in the hierarchy and has not had it since its last
//     OnDisable; OnDisable runs exactly when that OnEnable ran and the component is
//     disabled, its object leaves the active hierarchy, or it is destroyed.
//   - Leaving the active hierarchy or being destroyed stops the component's routines
//     (before OnDisable).
//   - Start runs once, in the frame loop, before the first Update of an awoken
//     component that is enabled on an active object.
//   - OnDestroy runs on destruction, only after Awake. Destroying an object sends
//     OnDisable to its whole subtree, then OnDestroy to its whole subtree.
//   - While a set of objects loads (World::LoadScope), adding a component only queues
//     it; when the outermost scope ends, every queued component on an object then
//     active in the hierarchy gets Awake (creation order), then every one gets
//     OnEnable. Until then the queued components get no hook whatever happens to
//     them (shown, hidden, moved, enabled): the state at the end of the scope counts.
//     Components that were not queued (objects outside the set, already in the
//     scene) get their hooks at once during a load, as at any other time: hiding
//     one sends OnDisable and stops its routines, showing an inactive one wakes it.
//
// Each event below is built from the same few propagation steps (Wake, Enable,
// Disable, Halt, Finish). Hooks run through the world's catch-and-log.
#pragma once

#include <memory>
#include <vector>

namespace engine {

class Component;
class GameObject;
class World;

class Lifecycle {
public:
    explicit Lifecycle(World& world) : world_(world) {}

    // ---- events ----
    void ComponentAdded(Component& c);
    void ComponentEnabledSet(Component& c, bool enabled);
    void ObjectActiveSet(GameObject& go, bool active);
    // go moved in the tree; wasActive: whether it was active in the hierarchy before.
    void ObjectReparented(GameObject& go, bool wasActive);
    // Objects made by copying: their components are new and have had no hook yet.
    void ObjectsCopied(const std::vector<GameObject*>& made);
    // The hooks of destroying one component, or an object with its subtree; the
    // world then marks them destroyed.
    void ComponentDestroyed(Component& c);
    void ObjectsDestroyed(const std::vector<GameObject*>& subtree);
    // Start of one component, if it is due (the frame loop calls this for each).
    void StartIfDue(Component& c);

    // ---- loading a set ----
    void BeginLoad() { ++loadDepth_; }
    void EndLoad();
    bool Loading() const { return loadDepth_ > 0; }

    static void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);

private:
    // ---- propagation steps ----
    // Awake, if it has not run.
    void Wake(Component& c);
    // OnEnable, if the component is now live, awoken, enabled on an active object
    // and has not had it.
    void Enable(Component& c);
    // OnDisable, if OnEnable ran.
    void Disable(Component& c);
    // Stops the component's routines.
    void Halt(Component& c);
    // OnDestroy, if Awake ran.
    void Finish(Component& c);
    // One object's components after its activity in the hierarchy changed.
    void Activate(GameObject& go);
    void Deactivate(GameObject& go);

    // Whether c's hooks wait for the end of the load: it is part of the set being
    // loaded. Every other component's transitions run their hooks at once.
    static bool DeferredByLoad(const Component& c);
    void Queue(Component& c);

    World& world_;
    int loadDepth_ = 0;
    std::vector<std::weak_ptr<Component>> loadPending_;
};

}  // namespace engine
