// Fixture: the maths at the bottom of the engine reaching up into the world.
#include "platform/engine/core/world.h"
