// Registers every state action of subsystem 4 (with its parameters) in the world's
// action registry, and its components (with their designer fields and public
// operations) in the world's type registry, so that scene files and state-machine
// descriptions can create them by name.
#pragma once

namespace engine {
class World;
}

namespace ardeno::statemachine {

// Safe to call more than once.
void RegisterTypes(engine::World& world);

}  // namespace ardeno::statemachine
