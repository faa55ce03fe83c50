// The coordinate space a transform operation works in.
#pragma once

namespace engine {

// World: the scene's coordinates. Self: the object's own local values, that is
// relative to its parent (for positions and rotations read or written), or along its
// own axes (for Translate and Rotate).
enum class Space { World = 0, Self = 1 };

const char* SpaceName(Space space);

}  // namespace engine
