// Blend-shape weights from driver positions, and the scene readers of their records.
#include "game/blend_shape_overrider.h"

#include <cmath>

#include "platform/engine/core/log.h"
#include "platform/engine/core/number_format.h"
#include "platform/engine/reflect/field_readers.h"

namespace engine {

ardeno::game::BlenshapeDriverChannel FieldReader<ardeno::game::BlenshapeDriverChannel>::Read(const Json& v,
                                                                                            const FieldContext&) {
    using C = ardeno::game::BlenshapeDriverChannel;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "x") return C::x;
        if (s == "y") return C::y;
        if (s == "z") return C::z;
    } else if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n >= 0 && n <= 2) return static_cast<C>(n);
    }
    throw FieldError("a driver channel is \"x\", \"y\", \"z\" or 0 to 2, not " + v.dump());
}

ardeno::game::OverrideTarget FieldReader<ardeno::game::OverrideTarget>::Read(const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"shapeIndex", "driverTransform"}, "override target");
    ardeno::game::OverrideTarget t;
    ReadKey(v, "shapeIndex", t.shapeIndex, ctx);
    ReadKey(v, "driverTransform", t.driverTransform, ctx);
    return t;
}

}  // namespace engine

namespace ardeno::game {

void BlendShapeOverrider::ReportOnce(bool& reported, const std::string& text) const {
    if (reported) return;
    reported = true;
    engine::LogError("BlendShapeOverrider on " + GetGameObject()->Name() + ": " + text);
}

void BlendShapeOverrider::Start() {
    _skin = engine::Ref<engine::SkinnedMeshRenderer>(GetComponent<engine::SkinnedMeshRenderer>());
    if (!debugNames) return;
    engine::SkinnedMeshRenderer* skin = _skin.Get();
    if (!skin) {
        ReportOnce(reportedSkin_, "no skinned mesh renderer on its object");
        return;
    }
    const int count = skin->SharedMesh() ? skin->BlendShapeCount() : 0;
    for (int b = 0; b < count; ++b)
        engine::LogInfo("[" + engine::FormatFixed(b, "00") + "]: " + skin->GetBlendShapeName(b));
}

void BlendShapeOverrider::DoOverride() {
    engine::SkinnedMeshRenderer* skin = _skin.Get();
    if (!skin) {
        if (!overriders.empty()) ReportOnce(reportedSkin_, "no skinned mesh renderer on its object");
        return;
    }
    for (size_t i = 0; i < overriders.size(); ++i) {
        const OverrideTarget& entry = overriders[i];
        engine::Transform* driver = entry.driverTransform.Get();
        if (!driver) {
            ReportOnce(reportedDriver_, "entry " + std::to_string(i) + " has no driver transform");
            continue;
        }
        const engine::Vector3 local = driver->LocalPosition();
        switch (driverChannel) {
            case BlenshapeDriverChannel::y: toValue = local.y; break;
            case BlenshapeDriverChannel::z: toValue = local.z; break;
            default: toValue = local.x; break;
        }
        skin->SetBlendShapeWeight(entry.shapeIndex, std::fabs(toValue) * valueMultiplier);
    }
}

}  // namespace ardeno::game
