// Animation curves: float values keyed in time, evaluated by cubic Hermite
// interpolation between neighbouring keys.
#pragma once

#include <vector>

#include "platform/engine/reflect/type_registry.h"

namespace engine {

// One key: the curve passes through value at time; inTangent is the slope arriving
// at the key, outTangent the slope leaving it (value units per second). An
// infinite tangent makes the segment it touches a step that holds the left value.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time (equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The value at time: 0 for a curve without keys, the only value for one key;
    // before the first key the first value and after the last key the last value
    // (clamped); between two keys the cubic Hermite spline through both values
    // with the left key's outTangent and the right key's inTangent.
    float Evaluate(float time) const;

    // Inserts a key at its place in time; returns its index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    const std::vector<Keyframe>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }

    // A straight line from (t0, v0) to (t1, v1); a single key when both times match.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

private:
    std::vector<Keyframe> keys_;
};

// Scene files give a curve as an array of keys, each [time, value] or
// [time, value, inTangent, outTangent] or {"time", "value", "inTangent",
// "outTangent"} (missing tangents are 0), or as {"keys": [...]}.
template <> struct FieldReader<AnimationCurve> {
    static AnimationCurve Read(const Json& v, const FieldContext& ctx);
};

}  // namespace engine
