// Fixture: the codec reaching into the engine.
#include "platform/engine/media/mesh.h"
