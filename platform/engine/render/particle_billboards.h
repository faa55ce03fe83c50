// Particle motion and billboards: each particle a system emits starts at the
// system's position and flies out in a cone around its +z, fading as it ages
// (the system's main module: media/particle_system.h).
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"
#include "platform/engine/media/particle_system.h"

namespace engine {

class QuadBatch;
class World;

class ParticleBillboards {
public:
    // Advances every system of the world's render list on an active object by the
    // frame's game time: new particles for what each emitted since the last frame,
    // old ones aged and dropped at their lifetime.
    // Deterministic: a particle's direction follows from its number since Play.
    void Update(World& world);
    // Camera-facing quads of the system's particles, in world space, over the uv
    // rectangle (u0, v0) - (u1, v1) of their picture.
    void AddQuads(const ParticleSystem& system, const glm::mat4& view, const Rect& uv, QuadBatch& batch) const;
    std::size_t Count(const ParticleSystem& system) const;

private:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float scale = 1;  // the system's lossy scale as it left: its size's unit
    };
    struct State {
        Ref<ParticleSystem> system;
        int emitted = 0;
        int plays = 0;  // the system's Plays when emitted was counted
        std::vector<Particle> particles;
        bool seen = false;
    };
    void Advance(ParticleSystem& system, float dt);

    std::unordered_map<const ParticleSystem*, State> states_;
};

}  // namespace engine
