// The fairy's spell: waits for a cue, then flies from a start point to a target
// along two designer curves and shows the target's effect on arrival.
#pragma once

#include <tuple>

#include "platform/engine/anim/animation_curve.h"
#include "platform/engine/anim/animator.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// On each enabling: the first child (the particle effect) and the target's object
// are hidden, the spell moves to fromTransform, and the watch starts. The watch
// waits 0.6 s, then looks each frame whether fireMonitor's object is active in
// the hierarchy; the first time it is, the flight starts (once per enabling): the
// particle child is shown, "particle-on" played, and each frame the spell sits at
// lerp(from, to, clamp(flyXZCurve(t), 0, 1)) raised by flyYCurve(t) ×
// flyHeightAddValue, t = time since the flight began / flyTime, the end points
// read anew every frame. The first frame with t > 1 puts it on the target, shows
// the target's object and plays "particle-off". A flyTime of 0 or less arrives at
// once. Enabling again starts over (any earlier watch or flight is stopped).
// Missing references are one error line each, and the step that needs one ends.
class FairySpellFlyingCurve : public engine::Component {
public:
    engine::Ref<engine::Transform> fireMonitor;
    engine::Ref<engine::Transform> fromTransform;
    engine::Ref<engine::Transform> toTransform;
    engine::AnimationCurve flyYCurve;
    engine::AnimationCurve flyXZCurve;
    float flyTime = 2;
    float flyHeightAddValue = 1;

    static constexpr auto SavedFields() {
        using F = FairySpellFlyingCurve;
        return std::tuple{engine::Saved("fireMonitor", &F::fireMonitor),
                          engine::Saved("fromTransform", &F::fromTransform),
                          engine::Saved("toTransform", &F::toTransform),
                          engine::Saved("flyYCurve", &F::flyYCurve),
                          engine::Saved("flyXZCurve", &F::flyXZCurve),
                          engine::Saved("flyTime", &F::flyTime),
                          engine::Saved("flyHeightAddValue", &F::flyHeightAddValue)};
    }
    FairySpellFlyingCurve() = default;
    FairySpellFlyingCurve(const FairySpellFlyingCurve& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    // Whether the spell may still fire in this enabling.
    bool CanFire() const { return canFire; }

    void OnEnable() override;

private:
    engine::Routine CheckIsFire();
    engine::Routine FlyToLocation();
    void StartFlying();
    void Arrived();
    void PlayState(const char* state);
    void ReportMissing(const char* what) const;

    engine::Ref<engine::Transform> particleObj;
    bool canFire = false;
    engine::RoutineHandle watch_;
    engine::RoutineHandle flight_;
};

}  // namespace ardeno::game
