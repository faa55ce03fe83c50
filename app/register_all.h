// Every folder's registrations, so a scene file can name any component, action or
// asset kind of the app and the layers under it.
#pragma once

namespace engine {
class World;
}

namespace ardeno::app {

void RegisterAll(engine::World& world);

}  // namespace ardeno::app
