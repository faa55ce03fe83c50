// The component base: hooks the world calls at fixed points of an object's life.
//
// Hook order of one component: Awake (at creation, or when its object first becomes
// active), OnEnable (whenever it becomes enabled on an active object), Start (before
// its first frame), then each frame Update, LateUpdate and OnGUI; OnPointerDown/Up on
// presses on its object's collider or UI rectangle (pointer_router.h); OnDisable;
// OnDestroy (only after Awake). OnValidate runs when a designer value is set on a
// live component; OnJointBreak and OnJointBreak2D when a joint on the object breaks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/object.h"
#include "platform/engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Joint2D;

enum class Hook { Awake, OnEnable, Start, Update, LateUpdate, OnGUI, OnPointerDown, OnPointerUp,
                  OnDisable, OnDestroy, OnValidate, OnJointBreak, OnJointBreak2D, Routine };
const char* HookName(Hook hook);

class Component : public Object {
public:
    Component() = default;
    // A copy keeps the designer values and the enabled flag, not the owner or routines.
    Component(const Component& other);
    ~Component() override = default;

    GameObject* GetGameObject() const { return owner_; }
    Transform* GetTransform() const;
    World* GetWorld() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;
    // Whether components of this type take part in enabling (Transform does not).
    virtual bool HasEnabledFlag() const { return true; }

    // The short class name (without namespaces), used in log lines.
    virtual std::string TypeName() const;

    template <class T> T* GetComponent() const;

    // Routines of this component (see routine.h). Starting one on a component whose
    // object is inactive logs an error and returns the empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Hooks, called by the world; the defaults do nothing.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnValidate() {}
    // A 3D joint on this object broke under breakForce / a 2D joint broke (it is
    // removed right after). Physics calls these through World::Guard.
    virtual void OnJointBreak(float /*breakForce*/) {}
    virtual void OnJointBreak2D(Joint2D& /*joint*/) {}

    // Makes a copy of the same dynamic type (set up by AddComponent); null when the
    // type cannot be copied.
    std::shared_ptr<Component> Clone() const;

    bool Awoken() const { return awoken_; }
    bool Started() const { return started_; }

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class World;
    // The engine's own lists of what is live (the render list, the cameras) keep
    // themselves through this, not through the designer hooks, so an override of
    // OnEnable that forgets its base cannot drop a component from them. Runs when
    // the component goes live and when it stops (destruction included), each time
    // just before OnEnable / OnDisable, so a hook that switches the component back
    // leaves the lists right; it must not throw.
    virtual void LiveChanged(bool /*live*/) {}

    using CloneFn = std::shared_ptr<Component> (*)(const Component&);

    GameObject* owner_ = nullptr;
    CloneFn cloneFn_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableFired_ = false;  // OnEnable ran and OnDisable has not
    bool queuedByLoad_ = false;  // added while a set loads; its hooks wait for the set
};

}  // namespace engine

// Component::GetComponent is defined with GameObject.
#include "platform/engine/core/game_object.h"
