// A component pass: an engine system that runs one step of every component of one
// type that joined it, at one phase of the frame (the animators after the Updates,
// the directors after them, the renderers in the render phase).
//
//   class AnimatorPass : public ComponentPass<Animator, FramePhase::AfterUpdate, SystemOrder::Animators> {
//       using ComponentPass::ComponentPass;
//       void RunOne(Animator& a, World& w) override { ... }
//   };
//   // in Animator::Awake: GetWorld()->GetSystem<AnimatorPass>().Join(*this);
//
// Members run in the order they joined, only while alive, enabled and on an active
// object. The pass walks a snapshot, so a step may add or destroy components (a
// member added during the pass runs from the next frame), and each member is held
// for its call, so a step may destroy its own object at once. Destroyed members
// leave the pass by themselves.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/frame_phase.h"
#include "platform/engine/core/object.h"

namespace engine {

template <class T, FramePhase Phase, SystemOrder Key>
class ComponentPass : public EngineSystem {
    static_assert(Phase == FramePhase::FrameBegin || Phase == FramePhase::BeforeUpdate ||
                      Phase == FramePhase::AfterUpdate || Phase == FramePhase::Render ||
                      Phase == FramePhase::FrameEnd,
                  "a component pass runs in a phase that has a system hook");

public:
    explicit ComponentPass(World&) {}

    SystemOrder Order() const override { return Key; }
    // Adds c, once; joining again does nothing.
    void Join(T& c) {
        for (const auto& r : members_)
            if (r.Get() == &c) return;
        members_.emplace_back(&c);
    }
    // The live members, joined or not active.
    size_t Count() const {
        size_t n = 0;
        for (const auto& r : members_)
            if (r) ++n;
        return n;
    }

    void OnFrameBegin(World& w) override { RunIn(FramePhase::FrameBegin, w); }
    void OnBeforeUpdate(World& w) override { RunIn(FramePhase::BeforeUpdate, w); }
    void OnAfterUpdate(World& w) override { RunIn(FramePhase::AfterUpdate, w); }
    void OnRender(World& w) override { RunIn(FramePhase::Render, w); }
    void OnFrameEnd(World& w) override { RunIn(FramePhase::FrameEnd, w); }

protected:
    // The pass's work on one member.
    virtual void RunOne(T& member, World& world) = 0;

private:
    void RunIn(FramePhase phase, World& world) {
        if (phase != Phase) return;
        std::erase_if(members_, [](const Ref<T>& r) { return !r; });
        const auto snapshot = members_;
        for (const auto& r : snapshot) {
            std::shared_ptr<T> member = r.Lock();
            if (member && member->IsActiveAndEnabled()) RunOne(*member, world);
        }
    }

    std::vector<Ref<T>> members_;
};

}  // namespace engine
