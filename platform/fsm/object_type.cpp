// Object type names and exact class tests.
#include "platform/fsm/object_type.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/engine/core/object.h"

namespace fsm {

std::string DemangledName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return out;
}

std::string ObjectType::Name() const { return IsNone() ? "none" : DemangledName(type_); }

bool ObjectType::IsTypeOf(const engine::Object* o) const {
    return o != nullptr && !IsNone() && std::type_index(typeid(*o)) == type_;
}

}  // namespace fsm
