// Engine systems: parts of the engine (input, audio clocks, tracking, physics,
// animators, timelines, the GUI, the renderer, the screen) that run at fixed phases
// of the frame. A system is created on first use with World::GetSystem<T>() and
// lives as long as the world.
//
// Within each phase the systems run by their order key (SystemOrder), never by the
// order in which a scene happened to ask for them; systems with the same key run in
// creation order. A system created during a phase runs in that phase if its place
// is still ahead, otherwise from the next frame.
#pragma once

#include "platform/engine/core/component.h"

namespace engine {

class World;

// The written order of the engine's systems within every phase.
enum class SystemOrder : int {
    Resources = 100,    // finished asynchronous loads are handed over first
    Application = 200,  // finished open-URL and permission requests
    UiLayout = 250,     // UI rectangles follow the screen before presses look for them
    PointerInput = 300, // presses and releases on UI elements and colliders
    AudioClock = 400,   // the play clocks of audio sources
    Tracking = 500,     // the image-tracking session shows and hides targets
    Physics = 600,
    Animators = 700,
    Director = 800,
    Gui = 900,
    Renderer = 1000,
    Screen = 1100,      // the screen's image, of the frame as rendered
    Capture = 1200,     // screenshots of that image
    Passive = 10000,    // registries and settings without per-frame work
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Where this system runs within each phase.
    virtual SystemOrder Order() const { return SystemOrder::Passive; }
    // After the frame's input is in place, before any component hook.
    virtual void OnFrameBegin(World&) {}
    // After the before-first-frame hooks, before the per-frame hooks.
    virtual void OnBeforeUpdate(World&) {}
    // After the per-frame hooks and the routines, before the after-update hooks.
    virtual void OnAfterUpdate(World&) {}
    // After the GUI pass: drawing the frame.
    virtual void OnRender(World&) {}
    // After rendering, before the end-of-frame destruction.
    virtual void OnFrameEnd(World&) {}
    // Whether the world's frames must keep to the wall clock for now: true while
    // this system follows real time (a codec that delivers on its own clock falls
    // behind a world stepped faster). Asked through World::NeedsWallClock.
    virtual bool NeedsWallClock() const { return false; }

protected:
    // A component hook called by a system (pointer presses, joint breaks), with the
    // engine's catch-and-log: a hook that throws is logged and the system goes on.
    static void CallHook(World& world, Component& c, Hook hook);
    // The same for a hook with arguments: f calls it.
    template <class F> static void Guard(World& world, Component& c, Hook hook, F&& f);
};

}  // namespace engine
