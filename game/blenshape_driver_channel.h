// Which axis of a driver transform's local position drives a blend shape.
#pragma once

#include <cstdint>

#include "platform/engine/reflect/field_reader_fwd.h"

namespace ardeno::game {

enum class BlenshapeDriverChannel : std::int32_t { x = 0, y = 1, z = 2 };

}  // namespace ardeno::game

namespace engine {
// Scene files give the channel as "x", "y" or "z", or as its number 0 to 2;
// anything else is a FieldError.
template <> struct FieldReader<ardeno::game::BlenshapeDriverChannel> {
    static ardeno::game::BlenshapeDriverChannel Read(const Json& v, const FieldContext& ctx);
};
}  // namespace engine
