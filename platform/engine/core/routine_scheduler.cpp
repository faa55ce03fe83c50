// Starting, resuming and stopping routines.
#include "platform/engine/core/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/core/world.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    routines_.clear();
}

void RoutineScheduler::Drop(Entry& e) {
    e.stopped = true;
    e.handle.destroy();
    e.handle = nullptr;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    GameObject* go = owner.GetGameObject();
    if (!owner.IsAlive() || !go->IsInScene() || !go->ActiveInHierarchy()) {
        world_.GetLog().Error("Routine of " + owner.TypeName() + " not started: object '" + go->Name() +
                              "' is inactive");
        return {};
    }
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = Ref<Component>(&owner);
    entry->ownerRaw = &owner;
    entry->handle = h;
    entry->startedFrame = world_.GetTime().frameCount;
    entry->waitStart = world_.exactTime_;
    Entry* raw = entry.get();
    routines_.push_back(std::move(entry));
    const RoutineHandle handle{raw->id};
    Resume(*raw);
    return handle;
}

void RoutineScheduler::Resume(Entry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    auto& promise = e.handle.promise();
    if (promise.error) {
        std::exception_ptr err = promise.error;
        promise.error = nullptr;
        Component* owner = e.owner.Get();
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& ex) {
            if (owner) world_.LogHookException(*owner, Hook::Routine, ex.what());
            else world_.GetLog().Error(std::string("Exception in routine: ") + ex.what());
        } catch (...) {
            if (owner) world_.LogHookException(*owner, Hook::Routine, "unknown exception");
            else world_.GetLog().Error("Exception in routine: unknown exception");
        }
        e.stopped = true;
    }
    if (e.handle.done()) e.stopped = true;
    if (e.stopped) {
        e.handle.destroy();
        e.handle = nullptr;
        return;
    }
    e.startedFrame = world_.GetTime().frameCount;
    e.waitStart = world_.exactTime_;
}

void RoutineScheduler::RunDue() {
    const std::int64_t frame = world_.GetTime().frameCount;
    const double now = world_.exactTime_;
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *routines_[i];
        if (e.stopped || !e.handle) continue;
        if (!e.owner) {
            Drop(e);
            continue;
        }
        if (frame <= e.startedFrame) continue;
        const RoutineWait& w = e.handle.promise().wait;
        bool due = true;
        if (w.kind == WaitKind::Seconds) {
            // Frame times are floats; a wait that ends within a few microseconds of a
            // frame ends on that frame rather than one frame late.
            due = now + 1e-5 >= e.waitStart + static_cast<double>(w.seconds);
        } else if (w.kind == WaitKind::Until) {
            try {
                due = !w.until || w.until();
            } catch (const std::exception& ex) {
                world_.LogHookException(*e.owner.Get(), Hook::Routine, ex.what());
                Drop(e);
                continue;
            } catch (...) {
                world_.LogHookException(*e.owner.Get(), Hook::Routine, "unknown exception");
                Drop(e);
                continue;
            }
        }
        if (due) Resume(e);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<Entry>& e) { return e->stopped && !e->running; }),
                    routines_.end());
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!h) return;
    for (auto& e : routines_) {
        if (e->id != h.id || e->stopped) continue;
        e->stopped = true;
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = nullptr;
        }
    }
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    for (auto& e : routines_) {
        if (e->ownerRaw != owner || e->stopped) continue;
        e->stopped = true;
        if (!e->running && e->handle) {
            e->handle.destroy();
            e->handle = nullptr;
        }
    }
}

}  // namespace engine
