// The routine scheduler: the world's list of running routines (see routine.h), in
// start order, resumed once per frame after the per-frame hooks.
//
// Waits are measured in game time summed in double by the world; a Seconds wait
// that ends within a few microseconds of a frame ends on that frame. A routine is
// dropped once its owner is destroyed, when it finishes, throws (logged as a
// "routine" hook error of its owner) or is stopped. Stopping a routine from inside
// itself is safe: its frame is freed once it has suspended.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/core/object.h"
#include "platform/engine/core/routine.h"

namespace engine {

class Component;
class World;

class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine's first step at once; the empty handle when the owner's
    // object is not active in the scene (logged) or the routine is empty.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component* owner);
    // Resumes every routine whose wait has ended, in start order; routines started
    // meanwhile wait for a later frame.
    void RunDue();
    // Frees every routine frame without resuming it (world teardown).
    void Clear();

private:
    struct Entry {
        std::uint64_t id;
        Ref<Component> owner;
        const Component* ownerRaw;
        Routine::Handle handle;
        std::int64_t startedFrame;
        double waitStart;
        bool running = false;
        bool stopped = false;
    };
    void Resume(Entry& e);
    static void Drop(Entry& e);

    World& world_;
    std::vector<std::unique_ptr<Entry>> routines_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
