// Fixture: the bottom of the engine reaching up into the renderer.
#include "platform/engine/render/renderer_system.h"
