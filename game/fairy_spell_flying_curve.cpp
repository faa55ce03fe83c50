// The spell's watch and flight.
#include "game/fairy_spell_flying_curve.h"

#include <algorithm>

#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"

namespace ardeno::game {

namespace {
constexpr float kWatchDelay = 0.6f;
}  // namespace

void FairySpellFlyingCurve::ReportMissing(const char* what) const {
    engine::LogError("FairySpellFlyingCurve on " + GetGameObject()->Name() + ": no " + what);
}

void FairySpellFlyingCurve::PlayState(const char* state) {
    if (auto* animator = GetComponent<engine::Animator>()) animator->Play(state);
}

void FairySpellFlyingCurve::OnEnable() {
    StopRoutine(watch_);
    StopRoutine(flight_);
    engine::Transform& self = GetGameObject()->GetTransform();
    particleObj = engine::Ref<engine::Transform>(self.ChildCount() > 0 ? self.GetChild(0) : nullptr);
    if (engine::Transform* particle = particleObj.Get())
        particle->GetGameObject()->SetActive(false);
    else
        ReportMissing("child holding the particle effect");
    if (engine::Transform* to = toTransform.Get()) to->GetGameObject()->SetActive(false);
    canFire = true;
    if (engine::Transform* from = fromTransform.Get()) self.SetPosition(from->Position());
    watch_ = StartRoutine(CheckIsFire());
}

engine::Routine FairySpellFlyingCurve::CheckIsFire() {
    co_await engine::Seconds(kWatchDelay);
    for (;;) {
        engine::Transform* monitor = fireMonitor.Get();
        if (!monitor) {
            ReportMissing("fire monitor to watch");
            co_return;
        }
        if (canFire && monitor->GetGameObject()->ActiveInHierarchy()) {
            canFire = false;
            StartFlying();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void FairySpellFlyingCurve::StartFlying() {
    auto showParticle = [this] {
        if (engine::Transform* particle = particleObj.Get()) particle->GetGameObject()->SetActive(true);
        PlayState("particle-on");
    };
    if (flyTime > 0) {
        // The flight's first pass places the spell at t = 0 before the effect shows.
        flight_ = StartRoutine(FlyToLocation());
        showParticle();
    } else {
        // A flight of no length arrives within its first pass; the effect is
        // switched on before it, so the arrival's "particle-off" is the last word.
        showParticle();
        flight_ = StartRoutine(FlyToLocation());
    }
}

engine::Routine FairySpellFlyingCurve::FlyToLocation() {
    engine::Transform& self = GetGameObject()->GetTransform();
    float timePassed = -GetWorld()->GetTime().deltaTime;
    for (;;) {
        timePassed += GetWorld()->GetTime().deltaTime;
        engine::Transform* from = fromTransform.Get();
        engine::Transform* to = toTransform.Get();
        if (!from || !to) {
            ReportMissing(!from ? "start transform to fly from" : "target transform to fly to");
            co_return;
        }
        // A flight of no length has arrived at once (and t would be undefined).
        const float t = flyTime > 0 ? timePassed / flyTime : 2.0f;
        if (t > 1) {
            self.SetPosition(to->Position());
            Arrived();
            co_return;
        }
        const float along = std::clamp(flyXZCurve.Evaluate(t), 0.0f, 1.0f);
        engine::Vector3 p = from->Position() + (to->Position() - from->Position()) * along;
        p.y += flyYCurve.Evaluate(t) * flyHeightAddValue;
        self.SetPosition(p);
        co_await engine::NextFrame();
    }
}

void FairySpellFlyingCurve::Arrived() {
    if (engine::Transform* to = toTransform.Get()) to->GetGameObject()->SetActive(true);
    PlayState("particle-off");
}

}  // namespace ardeno::game
