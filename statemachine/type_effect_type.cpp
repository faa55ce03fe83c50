// Type-effect kinds and their names in descriptions.
#include "platform/engine/reflect/field_readers.h"
#include "statemachine/type_effect_type.h"


namespace ardeno::statemachine {

const char* TypeEffectTypeName(TypeEffectType type) { return type == TypeEffectType::TypeOut ? "TypeOut" : "TypeIn"; }

}  // namespace ardeno::statemachine

namespace engine {

ardeno::statemachine::TypeEffectType FieldReader<ardeno::statemachine::TypeEffectType>::Read(const Json& v,
                                                                                            const FieldContext&) {
    using ardeno::statemachine::TypeEffectType;
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        if (name == "TypeIn") return TypeEffectType::TypeIn;
        if (name == "TypeOut") return TypeEffectType::TypeOut;
        throw FieldError("unknown type effect '" + name + "' (TypeIn or TypeOut)");
    }
    if (v.is_number_integer()) {
        const int n = v.get<int>();
        if (n == 0 || n == 1) return static_cast<TypeEffectType>(n);
    }
    throw FieldError("a type effect is \"TypeIn\", \"TypeOut\", 0 or 1");
}

}  // namespace engine
