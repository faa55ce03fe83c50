// 2D rigid bodies: what Physics2D moves at each fixed step.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"

namespace engine {

// Dynamic bodies fall under gravity and are held by joints; kinematic bodies move
// only by their velocity and MovePosition; static bodies never move.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// A body moves its object's transform in the x/y plane (its z is kept). It has no
// enabled flag: `simulated` switches it in and out of the simulation, and a body
// that is not simulated neither moves nor holds its joints. Bodies do not rotate.
class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    bool simulated = true;
    Vector2 velocity{0, 0};  // units per second
    float mass = 1;          // below kMinMass counts as kMinMass
    float gravityScale = 1;

    static constexpr float kMinMass = 1e-4f;

    bool HasEnabledFlag() const override { return false; }
    void Awake() override;

    // The world x/y of the object's transform; setting it moves the body at once.
    Vector2 Position() const;
    void SetPosition(Vector2 position);
    // Moves the body to position during the next fixed step (what kinematic bodies
    // driven by code use); the last call before that step wins.
    void MovePosition(Vector2 position);

    // 1 / mass for a simulated dynamic body on an active object; 0 for everything
    // the simulation must not push (kinematic, static, not simulated).
    float InverseMass() const;
    bool IsSimulatedNow() const;

    // Engine-internal, used by Physics2D.
    bool TakePendingMove(Vector2& position);

private:
    Vector2 pendingMove_{0, 0};
    bool hasPendingMove_ = false;
};

}  // namespace engine
