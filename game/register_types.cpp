// Type registrations of subsystem 3.
#include "game/register_types.h"

#include "game/destroy_over_time.h"
#include "platform/engine/core/saved_fields.h"
#include "platform/engine/core/type_registry.h"
#include "platform/engine/core/world.h"

namespace ardeno::game {

void RegisterTypes(engine::World& world) {
    engine::TypeRegistry& types = world.Types();
    engine::RegisterSavedFields(types.Register<DestroyOverTime>("DestroyOverTime"), DestroyOverTime::SavedFields())
        .Operation("StartCounting", &DestroyOverTime::StartCounting);
}

}  // namespace ardeno::game
