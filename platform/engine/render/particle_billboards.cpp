// Particle motion on game time and their billboards.
#include "platform/engine/render/particle_billboards.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/world.h"
#include "platform/engine/media/render_list.h"
#include "platform/engine/render/quad_batch.h"

namespace engine {

namespace {

// A fixed spread of directions: the golden angle around the axis, the radius
// through the cone by the square root (even over the cone's disc).
Vector3 ConeDirection(int index, float coneDegrees) {
    const float golden = 2.39996323f;
    const float turn = golden * static_cast<float>(index);
    const float spread = std::sqrt(static_cast<float>(index % 64 + 0.5f) / 64.0f);
    const float angle = glm::radians(coneDegrees) * spread;
    return {std::sin(angle) * std::cos(turn), std::sin(angle) * std::sin(turn), std::cos(angle)};
}

}  // namespace

void ParticleBillboards::Update(World& world) {
    const float dt = world.GetTime().deltaTime;
    for (auto& [key, s] : states_) s.seen = false;
    // A hidden system's particles go; a disabled one's fly on (render_list.h).
    if (RenderList* list = world.FindSystem<RenderList>())
        list->ForEachParticleSystem([&](ParticleSystem& ps) {
            if (ps.GetGameObject()->ActiveInHierarchy()) Advance(ps, dt);
        });
    std::erase_if(states_, [](const auto& kv) { return !kv.second.seen; });
}

void ParticleBillboards::Advance(ParticleSystem& ps, float dt) {
    State& s = states_[&ps];
    if (s.system.Get() != &ps) {
        s = State{};
        s.system = Ref<ParticleSystem>(&ps);
    }
    s.seen = true;
    for (Particle& p : s.particles) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(s.particles, [&](const Particle& p) { return p.age >= look.lifetime; });
    // A new Play starts the count again.
    if (ps.EmittedCount() < s.emitted) s.emitted = 0;
    const Transform* t = ps.GetTransform();
    const int fresh = std::min(ps.EmittedCount() - s.emitted, 1000);
    for (int i = 0; i < fresh; ++i) {
        const Vector3 dir = t->TransformDirection(ConeDirection(s.emitted + i, look.coneDegrees));
        s.particles.push_back({t->Position(), dir * look.speed, 0});
    }
    s.emitted = ps.EmittedCount();
}

std::size_t ParticleBillboards::Count(const ParticleSystem& system) const {
    auto it = states_.find(&system);
    return it == states_.end() ? 0 : it->second.particles.size();
}

void ParticleBillboards::AddQuads(const ParticleSystem& system, const glm::mat4& view, Vector2 whiteUv,
                                  QuadBatch& batch) const {
    auto it = states_.find(&system);
    if (it == states_.end()) return;
    // The camera's right and up in world space: rows of the view rotation.
    const Vector3 right(view[0][0], view[1][0], view[2][0]);
    const Vector3 up(view[0][1], view[1][1], view[2][1]);
    const float h = look.size * 0.5f;
    for (const Particle& p : it->second.particles) {
        const float fade = look.lifetime > 0 ? 1.0f - p.age / look.lifetime : 1.0f;
        const QuadCorner c[4] = {{p.position - right * h - up * h, whiteUv},
                                 {p.position + right * h - up * h, whiteUv},
                                 {p.position + right * h + up * h, whiteUv},
                                 {p.position - right * h + up * h, whiteUv}};
        batch.Add(c, Color(1, 1, 1, fade));
    }
}

}  // namespace engine
