// Registers the playback components with their saved fields and public operations.
#pragma once

namespace engine {
class World;
}

namespace ardeno::playback {

// Into world's type registry; safe to call more than once.
void RegisterTypes(engine::World& world);

}  // namespace ardeno::playback
