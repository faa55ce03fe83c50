// Registers the image-tracking layer's components, so scene files can create them.
#pragma once

namespace engine {
class World;
}

namespace ar {

// Into world's type registry; safe to call more than once.
void RegisterTypes(engine::World& world);

}  // namespace ar
