// CallOperation: arguments become the JSON array that TypeRegistry::Invoke reads.
// Object arguments travel as tokens that this call's field context resolves to the
// very object, so two objects of the same name cannot be confused.
#include "platform/fsm/actions/call_operation.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/world.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/fsm/action_builder.h"

namespace fsm {

engine::Component* FindRegisteredComponent(engine::GameObject& go, const std::string& typeName, std::string* error) {
    const engine::TypeInfo* info = go.GetWorld() ? go.GetWorld()->Types().Find(typeName) : nullptr;
    if (!info) {
        if (error) *error = "unknown component type " + typeName;
        return nullptr;
    }
    for (const auto& c : go.Components()) {
        const engine::Component& component = *c;
        if (c->IsAlive() && std::type_index(typeid(component)) == info->type) return c.get();
    }
    if (error) *error = "object " + go.Name() + " has no " + typeName;
    return nullptr;
}

std::string ObjectTokens::Token(engine::Object& o) {
    engine::GameObject* holder = dynamic_cast<engine::GameObject*>(&o);
    if (auto* c = dynamic_cast<engine::Component*>(&o)) holder = c->GetGameObject();
    if (!holder) return o.Name();
    const std::string key = "#fsm-object:" + std::to_string(holder->InstanceId());
    tokens_[key] = holder;
    return key;
}

engine::FieldContext ObjectTokens::Context(engine::World& world, engine::GameObject* self) {
    return engine::FieldContext{world, self, [this, &world](const std::string& path) -> engine::GameObject* {
                                    auto it = tokens_.find(path);
                                    return it != tokens_.end() ? it->second : world.Find(path, true);
                                }};
}

void CallOperation::OnEnter() {
    Call();
    Finish();
}

void CallOperation::Call() {
    engine::World* world = GetWorld();
    engine::GameObject* go = gameObject.Resolve(*this);
    if (!world || !go) {
        ReportError("no object to call " + methodName.Value() + " on");
        return;
    }
    std::string missing;
    engine::Component* target = FindRegisteredComponent(*go, behaviour.Value(), &missing);
    if (!target) {
        ReportError(missing);
        return;
    }

    ObjectTokens tokens;
    auto token = [&](engine::Object& o) { return tokens.Token(o); };
    engine::Json args = engine::Json::array();
    for (const AnyParam& p : parameters) args.push_back(p.IsNone() ? engine::Json() : DataToJson(p.GetData(), token));
    const engine::FieldContext ctx = tokens.Context(*world, go);
    engine::Json result;
    try {
        result = world->Types().Invoke(*target, methodName.Value(), args, ctx);
    } catch (const std::exception& e) {
        ReportError(e.what());
        return;
    }
    // An operation without a result leaves the variable as it was.
    if (!storeResult.BoundVariable() || result.is_null()) return;
    try {
        if (!storeResult.SetData(DataFromJson(storeResult.Type(), result, ctx)))
            ReportError("cannot store the result of " + methodName.Value());
    } catch (const std::exception& e) {
        ReportError("cannot store the result of " + methodName.Value() + ": " + e.what());
    }
}

void CallOperation::Register(ActionRegistry& registry) {
    registry.Register<CallOperation>("CallOperation")
        .Param("gameObject", &CallOperation::gameObject)
        .Param("behaviour", &CallOperation::behaviour)
        .Param("methodName", &CallOperation::methodName)
        .Param("parameters", &CallOperation::parameters)
        .Param("storeResult", &CallOperation::storeResult);
}

}  // namespace fsm
