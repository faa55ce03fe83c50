// The class-wide "Instance" of a component that others reach without a reference
// (the tracking manager, the resource loader, the save-data manager...).
//
//   static inline engine::InstanceSlot<ARTrackingManager> Instance;   // last wins
//   void ARTrackingManager::Awake() { Instance.Claim(this); }
//
// The slot holds a weak reference, so it reads empty as soon as its holder is
// destroyed (or its memory goes away with its world), and never falls back to an
// earlier holder. Last-wins slots go to every new claimant; first-wins slots only
// while empty, so the first holder keeps the slot until it is destroyed.
#pragma once

#include "platform/engine/core/object.h"

namespace engine {

enum class SlotRule { LastWins, FirstWins };

template <class T, SlotRule Rule = SlotRule::LastWins>
class InstanceSlot {
public:
    // Called from the holder's creation hook. True when holder now holds the slot.
    bool Claim(T* holder) {
        if (Rule == SlotRule::FirstWins && Get() && Get() != holder) return false;
        ref_ = Ref<T>(holder);
        return true;
    }

    // The live holder, or null.
    T* Get() const { return ref_.Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Holds(const T* c) const { return c != nullptr && Get() == c; }

private:
    Ref<T> ref_;
};

}  // namespace engine
