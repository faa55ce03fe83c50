// Registers the engine's own components, so scene files can create them and set
// their designer values, and state machines can call their operations by name.
#pragma once

#include "platform/engine/core/type_registry.h"

namespace engine {

void RegisterTypes(TypeRegistry& types);

}  // namespace engine
