// Registers every game component with its designer fields and public operations.
#pragma once

namespace engine {
class World;
}

namespace ardeno::game {

// Into world's type registry; safe to call more than once.
void RegisterTypes(engine::World& world);

}  // namespace ardeno::game
