// Registers every tracking component with its designer fields and public operations.
#pragma once

namespace engine {
class World;
}

namespace ardeno::tracking {

// Into world's type registry; safe to call more than once.
void RegisterTypes(engine::World& world);

}  // namespace ardeno::tracking
