// Calls a scene binds to a UI event: a list of operations of components, each named
// by object path, component type and operation, with its arguments, called through
// the type registry (the way state machines call operations).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>  // a call holds its arguments

#include "platform/engine/core/object.h"
#include "platform/engine/reflect/type_registry.h"

namespace engine {

class World;

// One bound call. In a scene:
//   {"target": "Bar", "component": "LoadingBarZyd", "operation": "onClick", "args": []}
// "args" may be left out for an operation without arguments. When read, the target
// object must exist and the component type must be registered with that operation
// and number of arguments, so a misspelt binding fails with the scene, not on the
// first press. The arguments are read when the call is made.
struct UiCall {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Json args = Json::array();
};

// Calls its list in order. A call whose target object has gone, whose object has no
// component of the type, or whose operation fails, logs one error line naming the
// event (what) and the call, and the list goes on with the next call.
class UiEvent {
public:
    std::vector<UiCall> calls;

    void Invoke(World& world, const std::string& what) const;
};

template <> struct FieldReader<UiCall> {
    static UiCall Read(const Json& v, const FieldContext& ctx);
};
template <> struct FieldReader<UiEvent> {
    static UiEvent Read(const Json& v, const FieldContext& ctx);
};

}  // namespace engine
