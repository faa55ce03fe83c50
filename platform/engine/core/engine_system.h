// Engine systems: parts of the engine (audio clocks, animators, physics, pointer
// picking, timelines, resource loads, the screen) that run at fixed phases of the
// frame. A system is created on first use with World::GetSystem<T>() and lives as
// long as the world; systems run in the order they were first created.
#pragma once

#include "platform/engine/core/component.h"

namespace engine {

class World;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // After the frame's input is in place, before any component hook.
    virtual void OnFrameBegin(World&) {}
    // After the before-first-frame hooks, before the per-frame hooks.
    virtual void OnBeforeUpdate(World&) {}
    // After the per-frame hooks and the routines, before the after-update hooks.
    virtual void OnAfterUpdate(World&) {}
    // After the GUI pass, before the end-of-frame destruction.
    virtual void OnFrameEnd(World&) {}

protected:
    // A component hook called by a system (pointer presses, joint breaks), with the
    // engine's catch-and-log: a hook that throws is logged and the system goes on.
    static void CallHook(World& world, Component& c, Hook hook);
    // The same for a hook with arguments: f calls it.
    template <class F> static void Guard(World& world, Component& c, Hook hook, F&& f);
};

}  // namespace engine
