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
    const ParticleSystem::MainModule& look = ps.main;
    for (Particle& p : s.particles) {
        p.age += dt;
        p.velocity.y -= look.gravity * p.scale * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(s.particles, [&](const Particle& p) { return p.age >= look.lifetime; });
    // A new Play starts the count again.
    if (ps.Plays() != s.plays) {
        s.plays = ps.Plays();
        s.emitted = 0;
    }
    const Transform* t = ps.GetTransform();
    // The system's units: one of its x axis in the world (content scaled to a card
    // scales its sparks with it).
    const Vector3 lossy = t->LossyScale();
    const float unit = std::isfinite(lossy.x) ? std::abs(lossy.x) : 1.0f;
    // A frame emits at most a burst's worth; more would be a stalled frame's backlog.
    const int fresh = std::min(ps.EmittedCount() - s.emitted, 10000);
    for (int i = 0; i < fresh; ++i) {
        const Vector3 dir = t->TransformDirection(ConeDirection(s.emitted + i, look.coneDegrees));
        s.particles.push_back({t->Position(), glm::normalize(dir) * look.speed * unit, 0, unit});
    }
    s.emitted = ps.EmittedCount();
}

std::size_t ParticleBillboards::Count(const ParticleSystem& system) const {
    auto it = states_.find(&system);
    return it == states_.end() ? 0 : it->second.particles.size();
}

void ParticleBillboards::AddQuads(const ParticleSystem& system, const glm::mat4& view, const Rect& uv,
                                  QuadBatch& batch) const {
    auto it = states_.find(&system);
    if (it == states_.end()) return;
    // The camera's right and up in world space: rows of the view rotation.
    const Vector3 right(view[0][0], view[1][0], view[2][0]);
    const Vector3 up(view[0][1], view[1][1], view[2][1]);
    const ParticleSystem::MainModule& look = system.main;
    const Vector2 uv00(uv.x, uv.y), uv10(uv.x + uv.width, uv.y), uv11(uv.x + uv.width, uv.y + uv.height),
        uv01(uv.x, uv.y + uv.height);
    for (const Particle& p : it->second.particles) {
        const float life = look.lifetime > 0 ? std::clamp(p.age / look.lifetime, 0.0f, 1.0f) : 0.0f;
        const float h = look.startSize * p.scale * (1 + (look.endSizeScale - 1) * life) * 0.5f;
        const QuadCorner c[4] = {{p.position - right * h - up * h, uv00},
                                 {p.position + right * h - up * h, uv10},
                                 {p.position + right * h + up * h, uv11},
                                 {p.position - right * h + up * h, uv01}};
        Color color = look.color;
        color.a *= 1.0f - life;
        batch.Add(c, color);
    }
}

}  // namespace engine
