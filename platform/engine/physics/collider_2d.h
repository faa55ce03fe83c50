// 2D colliders: box and circle shapes that 2D ray queries and pointer picking hit.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"

namespace engine {

class Rigidbody2D;

// A 2D collider lies in the plane z = its transform's world z. Its world shape is
// its local shape moved by `offset`, then by the transform's world position, its
// rotation about z and its lossy scale (x and y); rotations about x and y are not
// seen. The enabled flag is the component's: a disabled collider is hit by
// nothing. Its layer is its object's layer.
class Collider2D : public Component {
public:
    Vector2 offset{0, 0};

    void Awake() override;

    // Whether the world point (x, y) in the collider's plane lies inside the world
    // shape (edges included).
    virtual bool OverlapPoint(Vector2 point) const = 0;
    float PlaneZ() const;
    // The body on the collider's object, else on its nearest ancestor; null when
    // none.
    Rigidbody2D* AttachedRigidbody() const;

protected:
    Vector2 WorldCentre() const;
    Vector2 Scale2D() const;  // lossy x/y scale
    float AngleZ() const;     // radians
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    bool OverlapPoint(Vector2 point) const override;
};

// The radius scales by the larger of the absolute x and y scales, so a circle stays
// a circle.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPoint(Vector2 point) const override;
};

}  // namespace engine
