// Particle systems: emission counted on game time, and the emission module's JSON form.
#include "platform/engine/media/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/core/world.h"
#include "platform/engine/reflect/field_readers.h"

namespace engine {

namespace {

// Beyond this a burst is a mistake in the scene, not an effect.
constexpr int kMaxBurst = 10000;

}  // namespace

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    ++plays_;
    emitted_ = emission.enabled ? std::clamp(emission.burstCount, 0, kMaxBurst) : 0;
    pending_ = 0;
}

void ParticleSystem::Update() {
    if (!playing_ || !emission.enabled || emission.rateOverTime <= 0) return;
    pending_ += static_cast<double>(emission.rateOverTime) * GetWorld()->GetTime().deltaTime;
    const double whole = std::floor(pending_);
    pending_ -= whole;
    const double total = static_cast<double>(emitted_) + whole;
    emitted_ = total >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(total);
}

ParticleSystem::EmissionModule FieldReader<ParticleSystem::EmissionModule>::Read(const Json& v,
                                                                                 const FieldContext& ctx) {
    CheckKeys(v, {"enabled", "rateOverTime", "burstCount"}, "an emission module");
    ParticleSystem::EmissionModule m;
    ReadKey(v, "enabled", m.enabled, ctx);
    ReadKey(v, "rateOverTime", m.rateOverTime, ctx);
    ReadKey(v, "burstCount", m.burstCount, ctx);
    if (m.burstCount < 0 || m.burstCount > kMaxBurst)
        throw FieldError("burstCount must be 0 to " + std::to_string(kMaxBurst));
    return m;
}

ParticleSystem::MainModule FieldReader<ParticleSystem::MainModule>::Read(const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"lifetime", "speed", "startSize", "endSizeScale", "coneDegrees", "gravity", "color", "additive"},
              "a main module");
    ParticleSystem::MainModule m;
    ReadKey(v, "lifetime", m.lifetime, ctx);
    ReadKey(v, "speed", m.speed, ctx);
    ReadKey(v, "startSize", m.startSize, ctx);
    ReadKey(v, "endSizeScale", m.endSizeScale, ctx);
    ReadKey(v, "coneDegrees", m.coneDegrees, ctx);
    ReadKey(v, "gravity", m.gravity, ctx);
    ReadKey(v, "color", m.color, ctx);
    ReadKey(v, "additive", m.additive, ctx);
    if (!(m.lifetime > 0)) throw FieldError("lifetime must be above 0");
    if (!(m.startSize >= 0) || !(m.endSizeScale >= 0)) throw FieldError("sizes must be 0 or more");
    if (!(m.coneDegrees >= 0 && m.coneDegrees <= 180)) throw FieldError("coneDegrees must be 0 to 180");
    return m;
}

}  // namespace engine
