// The registrations of every folder, lowest layer first.
#include "app/register_all.h"

#include "platform/ar/register_types.h"
#include "platform/engine/core/world.h"
#include "platform/engine/register_types.h"
#include "platform/fsm/register_types.h"
#include "playback/register_types.h"
#include "tracking/register_types.h"
#if __has_include("game/register_types.h")
#include "game/register_types.h"
// Set only when the header is found at compile time, so a build without that folder leaves out the
// call below.
#define ARDENO_HAS_GAME 1
#endif
#if __has_include("statemachine/register_types.h")
#include "statemachine/register_types.h"
#define ARDENO_HAS_STATEMACHINE 1
#endif

namespace ardeno::app {

// Makes one world know the types of the engine, the layers above it and the app, by calling each
// folder's own registration. It is called on a fresh world, before a scene is loaded into it.
void RegisterAll(engine::World& world) {
    engine::RegisterTypes(world);
    fsm::RegisterTypes(world);
    ar::RegisterTypes(world);
    ardeno::tracking::RegisterTypes(world);
    ardeno::playback::RegisterTypes(world);
#ifdef ARDENO_HAS_GAME
    ardeno::game::RegisterTypes(world);
#endif
#ifdef ARDENO_HAS_STATEMACHINE
    ardeno::statemachine::RegisterTypes(world);
#endif
}

}  // namespace ardeno::app
