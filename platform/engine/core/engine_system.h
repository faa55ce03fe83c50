// Engine systems: parts of the engine (audio clocks, animators, physics, pointer
// picking, timelines, resource loads, the screen) that run at fixed phases of the
// frame. A system is created on first use with World::GetSystem<T>() and lives as
// long as the world; systems run in the order they were first created.
#pragma once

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
};

}  // namespace engine
