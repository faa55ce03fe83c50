// The world: scene objects, the frame loop and the engine services.
//
// One frame, World::Step(dt), in named phases (FramePhase, see CurrentPhase()):
//   FrameBegin    time advances; the frame's input takes effect; systems: OnFrameBegin
//                 (pointer presses, the audio clock, the tracking session show and
//                 hide objects here, so every hook of the frame sees the result)
//   Start         Start of every component that has not had it (enabled, active, awoken)
//   BeforeUpdate  systems: OnBeforeUpdate (physics)
//   Update        Update of every started, enabled component on an active object, in
//                 creation order
//   Routines      routines whose wait has ended, in start order
//   AfterUpdate   systems: OnAfterUpdate (animators, then the director)
//   LateUpdate    LateUpdate in creation order
//   Gui           OnGUI in creation order
//   Render        systems: OnRender (cameras in depth order, then the UI and the GUI)
//   FrameEnd      systems: OnFrameEnd (screen capture of the rendered frame)
//   Destroy       objects marked for destruction are destroyed (delayed ones when due)
// Within a phase, systems run by their order key (engine_system.h), not by the order
// in which they were first asked for. The component hooks' rules live in
// lifecycle.h, routines in routine_scheduler.h.
// A hook that throws is caught and logged at error level naming component and hook;
// the frame goes on.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/frame_phase.h"
#include "platform/engine/core/game_object.h"
#include "platform/engine/core/input.h"
#include "platform/engine/core/lifecycle.h"
#include "platform/engine/core/log.h"
#include "platform/engine/core/routine_scheduler.h"
#include "platform/engine/core/settings.h"
#include "platform/engine/core/time.h"
#include "platform/engine/core/transform.h"

namespace engine {

class Resources;
class TypeRegistry;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- frame loop ----
    void Step(float dt);
    const Time& GetTime() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    void SetFixedDeltaTime(float dt) { if (dt > 0) time_.fixedDeltaTime = dt; }
    Input& GetInput() { return input_; }
    Settings& GetSettings() { return settings_; }
    const Settings& GetSettings() const { return settings_; }
    Log& GetLog() { return log_; }
    // The newest live world, for plain classes that need the platform's settings
    // (as application-wide values are on a device); null when there is none.
    // Worlds may go in any order: when the newest goes, the one made before it that
    // is still alive is current again.
    static World* Current();
    // Local wall-clock time; tests may replace the clock.
    using WallClock = std::chrono::system_clock;
    WallClock::time_point Now() const { return clock_ ? clock_() : WallClock::now(); }
    void SetClock(std::function<WallClock::time_point()> clock) { clock_ = std::move(clock); }
    // Whether parts with a play clock of their own (a sequence's codec) run it on this
    // world's game time instead of the wall clock: set by a host that steps the world at
    // a fixed rate, faster or slower than real time (a headless run), so that what they
    // deliver depends on the frames alone. Off by default: real time.
    void SetClocksFollowGameTime(bool on) { clocksFollowGameTime_ = on; }
    bool ClocksFollowGameTime() const { return clocksFollowGameTime_; }
    Resources& GetResources();
    // The types scene files may create. Made on first use by reflect/, which sits
    // above the world and defines this.
    TypeRegistry& Types();

    // ---- objects ----
    // A new active scene object, under parent when given (local pose at identity).
    GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
    // A template kept outside the scene: its components get no hooks until copied.
    std::shared_ptr<GameObject> CreateTemplate(const std::string& name);
    // Copies an object (template or live) with its children and components; the
    // copies' references into the copied tree point at the copies. The copies'
    // Awake/OnEnable run during this call, their Start on the next frame.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    // Marks for destruction at the end of this frame (or once delay seconds of game
    // time have passed).
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    // Destroys at once, hooks included; for assets it frees their data.
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Object* asset);
    // Destroys a set of objects at once (a scene taken back): the world's lists are
    // compacted once for all of them, not once an object.
    void DestroyImmediate(const std::vector<GameObject*>& objects);

    // Creates objects as one set: AddComponent inside the scope runs no hooks;
    // when the last scope ends, every Awake/OnEnable runs in creation order, before
    // any Start. Objects already in the scene keep their hooks during a load: showing,
    // hiding, moving or enabling them runs their hooks at once (lifecycle.h).
    class LoadScope {
    public:
        explicit LoadScope(World& w);
        ~LoadScope();
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
    private:
        World& world_;
    };

    // Scene objects in creation order (alive ones; destroyed ones vanish at frame end).
    std::vector<GameObject*> Objects() const;
    std::vector<GameObject*> RootObjects() const;
    // Calls f(GameObject&) for each live scene object in creation order, active or
    // not, without building a list (for per-frame scans). Objects created by f are
    // not visited in the same pass.
    template <class F> void ForEachObject(F&& f);
    // By name, or by path from a root ("Root/Child"); active objects unless asked.
    GameObject* Find(const std::string& nameOrPath, bool includeInactive = false) const;
    GameObject* FindWithTag(const std::string& tag) const;  // active objects only
    template <class T> T* FindObjectOfType() const;
    template <class T> std::vector<T*> FindObjectsOfType() const;

    // The phase of the frame running now; Idle outside Step.
    FramePhase CurrentPhase() const { return phase_; }

    // ---- systems ----
    // The system of type T, made on first use and placed by its order key.
    template <class T> T& GetSystem();
    template <class T> T* FindSystem() const;
    // Every system, in the order they run within a phase.
    const std::vector<EngineSystem*>& SystemsInOrder() const { return systemOrder_; }
    // Whether some system needs the frames to keep to the wall clock now
    // (EngineSystem::NeedsWallClock): a run that steps faster than real time waits
    // out each frame's game time while this holds.
    bool NeedsWallClock() const;

private:
    // The engine's own parts reach the life-cycle, the routines and the hook calls;
    // app code goes through GameObject and Component.
    friend class Component;
    friend class GameObject;
    friend class Transform;
    friend class TypeRegistry;
    friend class EngineSystem;
    friend class Lifecycle;
    friend class RoutineScheduler;

    struct PendingDestroy {
        Ref<Object> target;
        double dueTime;
    };

    // Runs a hook with the engine's catch-and-log.
    void CallHook(Component& c, Hook hook);
    template <class F> void Guard(Component& c, Hook hook, F&& f);
    void LogHookException(Component& c, Hook hook, const char* what);
    void OnComponentAdded(Component& c);
    void FlushDestroys();
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    // Enters the phase and runs that hook of every system, in order (a system may
    // create another).
    void RunSystems(FramePhase phase, void (EngineSystem::*hook)(World&));
    void PlaceSystem(EngineSystem& system);
    // Update, LateUpdate or OnGUI of every started, enabled component on an active object.
    void RunPerFrameHook(Hook hook);
    void Compact();
    std::shared_ptr<GameObject> CopyTree(const GameObject& original, detail::CloneContext& ctx,
                                         std::vector<GameObject*>& made);

    Time time_;
    bool clocksFollowGameTime_ = false;
    Input input_;
    Settings settings_;
    Log log_;
    std::function<WallClock::time_point()> clock_;
    std::shared_ptr<TypeRegistry> types_;  // shared: its deleter lets the world go without the full type
    double exactTime_ = 0;  // game time summed in double, for routine waits
    bool inStep_ = false;
    RoutineScheduler routines_;
    Lifecycle lifecycle_;

    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<std::shared_ptr<Component>> components_;  // creation order
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<EngineSystem*> systemOrder_;  // by order key, then creation; owned by systems_
    static constexpr size_t kNoSystemRunning = static_cast<size_t>(-1);
    size_t systemCursor_ = kNoSystemRunning;  // the system running now, in systemOrder_
    FramePhase phase_ = FramePhase::Idle;
    std::map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    bool destroying_ = false;
};

template <class F>
void World::Guard(Component& c, Hook hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogHookException(c, hook, e.what());
    } catch (...) {
        LogHookException(c, hook, "unknown exception");
    }
}

inline void EngineSystem::CallHook(World& world, Component& c, Hook hook) { world.CallHook(c, hook); }

template <class F>
void EngineSystem::Guard(World& world, Component& c, Hook hook, F&& f) {
    world.Guard(c, hook, std::forward<F>(f));
}

template <class T>
T& World::GetSystem() {
    static_assert(std::is_base_of_v<EngineSystem, T>);
    const std::type_index key(typeid(T));
    auto it = systems_.find(key);
    if (it == systems_.end()) {
        it = systems_.emplace(key, std::make_unique<T>(*this)).first;
        PlaceSystem(*it->second);
    }
    return static_cast<T&>(*it->second);
}

template <class T>
T* World::FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class F>
void World::ForEachObject(F&& f) {
    const size_t n = objects_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<GameObject> go = objects_[i];
        if (go->IsAlive()) f(*go);
    }
}

template <class T>
T* World::FindObjectOfType() const {
    for (const auto& c : components_)
        if (c->IsAlive() && c->GetGameObject()->ActiveInHierarchy())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (c->IsAlive() && c->GetGameObject()->ActiveInHierarchy())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

}  // namespace engine
