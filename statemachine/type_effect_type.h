// Whether a type effect types its text in or erases it.
#pragma once

#include "platform/engine/reflect/field_reader_fwd.h"

namespace ardeno::statemachine {

enum class TypeEffectType { TypeIn = 0, TypeOut = 1 };

const char* TypeEffectTypeName(TypeEffectType type);

}  // namespace ardeno::statemachine

namespace engine {
// "TypeIn" or "TypeOut", or the numbers 0 and 1.
template <> struct FieldReader<ardeno::statemachine::TypeEffectType> {
    static ardeno::statemachine::TypeEffectType Read(const Json& v, const FieldContext& ctx);
};
}  // namespace engine
