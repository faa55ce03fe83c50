// One blend shape driven by one transform, as designers list them on a
// BlendShapeOverrider.
#pragma once

#include <cstdint>

#include "platform/engine/reflect/field_reader_fwd.h"
#include "platform/engine/core/object.h"
#include "platform/engine/core/transform.h"

namespace ardeno::game {

struct OverrideTarget {
    std::int32_t shapeIndex = 0;                    // index of the blend shape in the mesh
    engine::Ref<engine::Transform> driverTransform;  // whose local position drives it
};

}  // namespace ardeno::game

namespace engine {
// {"shapeIndex": 3, "driverTransform": "Rig/Jaw"}; both keys optional, no others.
template <> struct FieldReader<ardeno::game::OverrideTarget> {
    static ardeno::game::OverrideTarget Read(const Json& v, const FieldContext& ctx);
};
}  // namespace engine
