// Registers the engine's own components, so scene files can create them and set
// their designer values, and state machines can call their operations by name.
#pragma once

namespace engine {

class World;

// Into world's type registry; safe to call more than once.
void RegisterTypes(World& world);

}  // namespace engine
