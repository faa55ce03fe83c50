// Particle systems: emission counted on game time, and the emission module's JSON form.
#include "platform/engine/media/particle_system.h"

#include <cmath>
#include <limits>

#include "platform/engine/core/world.h"
#include "platform/engine/reflect/field_readers.h"

namespace engine {

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    emitted_ = 0;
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
    CheckKeys(v, {"enabled", "rateOverTime"}, "an emission module");
    ParticleSystem::EmissionModule m;
    ReadKey(v, "enabled", m.enabled, ctx);
    ReadKey(v, "rateOverTime", m.rateOverTime, ctx);
    return m;
}

}  // namespace engine
