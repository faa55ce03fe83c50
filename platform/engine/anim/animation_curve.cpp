// Keyed Hermite curves and their scene-file reader.
#include "platform/engine/anim/animation_curve.h"
#include "platform/engine/reflect/field_readers.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1 || !(time > keys_.front().time)) return keys_.front().value;  // NaN holds the first
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment [k0, k1) that holds time; duplicate times give a zero-width
    // segment that upper_bound never lands in.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    const float dt = k1.time - k0.time;
    if (!(dt > 0)) return k1.value;
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0, 0}});
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, 0, slope}, Keyframe{t1, v1, slope, 0}});
}

AnimationCurve FieldReader<AnimationCurve>::Read(const Json& v, const FieldContext&) {
    const Json& keys = v.is_object() ? v.at("keys") : v;
    if (!keys.is_array()) throw FieldError("expected an array of curve keys");
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (const Json& k : keys) {
        Keyframe key;
        if (k.is_array()) {
            if (k.size() != 2 && k.size() != 4)
                throw FieldError("a curve key is [time, value] or [time, value, inTangent, outTangent]");
            key.time = k[0].get<float>();
            key.value = k[1].get<float>();
            if (k.size() == 4) {
                key.inTangent = k[2].get<float>();
                key.outTangent = k[3].get<float>();
            }
        } else if (k.is_object()) {
            key.time = k.at("time").get<float>();
            key.value = k.at("value").get<float>();
            key.inTangent = k.value("inTangent", 0.0f);
            key.outTangent = k.value("outTangent", 0.0f);
        } else {
            throw FieldError("a curve key is an array or an object");
        }
        out.push_back(key);
    }
    return AnimationCurve(std::move(out));
}

}  // namespace engine
