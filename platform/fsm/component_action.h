// The component-action base: an action that works on one component of a target
// object and caches it, so that the per-frame work does not search the object again.
#pragma once

#include <string>

#include "platform/engine/core/game_object.h"
#include "platform/fsm/object_type.h"
#include "platform/fsm/state_action.h"

namespace fsm {

template <class T>
class ComponentAction : public StateAction {
protected:
    // Makes cachedComponent the first T of go (kept while go stays the same and the
    // component lives). False, with an action error naming the object and the missing
    // type, when go is null or carries no T; the action should then do nothing.
    bool UpdateCache(engine::GameObject* go) {
        if (!engine::IsAlive(go)) {
            cachedGameObject.Reset();
            cachedComponent.Reset();
            ReportError("no target object");
            return false;
        }
        if (cachedGameObject.Get() == go && cachedComponent) return true;
        cachedGameObject = go;
        cachedComponent = go->GetComponent<T>();
        if (!cachedComponent) {
            ReportError("missing component: " + ObjectType::Of<T>().Name() + " on " + go->Name());
            return false;
        }
        return true;
    }

    engine::Ref<engine::GameObject> cachedGameObject;
    engine::Ref<T> cachedComponent;
};

}  // namespace fsm
