// Coordinate spaces.
#include "platform/engine/core/space.h"

namespace engine {

const char* SpaceName(Space space) { return space == Space::Self ? "Self" : "World"; }

}  // namespace engine
