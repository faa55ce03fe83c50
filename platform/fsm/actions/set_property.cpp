// SetProperty: the value becomes the JSON that TypeRegistry::SetField reads; object
// values travel as tokens that this call's field context resolves to the very object.
#include "platform/fsm/actions/set_property.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/world.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/fsm/action_builder.h"
#include "platform/fsm/actions/call_operation.h"

namespace fsm {

void SetProperty::OnEnter() {
    engine::World* world = GetWorld();
    engine::GameObject* go = gameObject.Resolve(*this);
    if (!world || !go) {
        ReportError("no object to set " + property.Value() + " on");
    } else if (value.IsNone()) {
        ReportError("no value for " + property.Value());
    } else {
        std::string missing;
        engine::Component* target = FindRegisteredComponent(*go, behaviour.Value(), &missing);
        if (!target) {
            ReportError(missing);
        } else {
            ObjectTokens tokens;
            const engine::Json json = DataToJson(value.GetData(), [&](engine::Object& o) { return tokens.Token(o); });
            const engine::FieldContext ctx = tokens.Context(*world, go);
            try {
                world->Types().SetField(*target, property.Value(), json, ctx);
            } catch (const std::exception& e) {
                ReportError(e.what());
            }
        }
    }
    Finish();
}

void SetProperty::Register(ActionRegistry& registry) {
    registry.Register<SetProperty>("SetProperty")
        .Param("gameObject", &SetProperty::gameObject)
        .Param("behaviour", &SetProperty::behaviour)
        .Param("property", &SetProperty::property)
        .Param("value", &SetProperty::value);
}

}  // namespace fsm
