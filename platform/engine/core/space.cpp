// Coordinate spaces.
#include "platform/engine/core/space.h"

#include <nlohmann/json.hpp>

#include "platform/engine/reflect/field_error.h"

namespace engine {

const char* SpaceName(Space space) { return space == Space::Self ? "Self" : "World"; }

Space FieldReader<Space>::Read(const Json& v, const FieldContext&) {
    if (v.is_string()) {
        if (v == "World") return Space::World;
        if (v == "Self") return Space::Self;
    } else if (v.is_number_integer()) {
        if (v == 0) return Space::World;
        if (v == 1) return Space::Self;
    }
    throw FieldError("expected a space, \"World\" or \"Self\", got " + v.dump());
}

}  // namespace engine
