// Particle motion and billboards: each particle a system emits starts at the
// system's position and flies out in a cone around its +z, fading as it ages.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"
#include "platform/engine/media/particle_system.h"

namespace engine {

class QuadBatch;
class World;

// The look of every particle: the systems carry only their emission.
struct ParticleLook {
    float lifetime = 5;      // seconds of game time
    float speed = 1;         // world units per second
    float size = 0.2f;       // billboard side in world units
    float coneDegrees = 25;  // half-angle of the emission cone
};

class ParticleBillboards {
public:
    // Advances every system of the world's render list on an active object by the
    // frame's game time: new particles for what each emitted since the last frame,
    // old ones aged and dropped at their lifetime.
    // Deterministic: a particle's direction follows from its number since Play.
    void Update(World& world);
    // Camera-facing quads of the system's particles, in world space.
    void AddQuads(const ParticleSystem& system, const glm::mat4& view, Vector2 whiteUv, QuadBatch& batch) const;
    std::size_t Count(const ParticleSystem& system) const;

    ParticleLook look;

private:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
    };
    struct State {
        Ref<ParticleSystem> system;
        int emitted = 0;
        std::vector<Particle> particles;
        bool seen = false;
    };
    void Advance(ParticleSystem& system, float dt);

    std::unordered_map<const ParticleSystem*, State> states_;
};

}  // namespace engine
