// Calls bound to UI events.
#include "platform/engine/ui/ui_event.h"

#include <exception>

#include "platform/engine/core/world.h"
#include "platform/engine/reflect/field_readers.h"

namespace engine {

namespace {

std::string Describe(const UiCall& call) { return call.component + "." + call.operation; }

// The first component of the registered type on the object, or null.
Component* FindComponent(World& world, GameObject& go, const std::string& typeName) {
    const TypeInfo* info = world.Types().Find(typeName);
    if (!info) return nullptr;
    for (const auto& c : go.Components()) {
        const Component& component = *c;
        if (c->IsAlive() && std::type_index(typeid(component)) == info->type) return c.get();
    }
    return nullptr;
}

}  // namespace

void UiEvent::Invoke(World& world, const std::string& what) const {
    const std::vector<UiCall> list = calls;  // a call may rebind the list
    for (const UiCall& call : list) {
        GameObject* go = call.target.Get();
        if (!go) {
            world.GetLog().Error(what + ": the target of " + Describe(call) + " is gone");
            continue;
        }
        Component* c = FindComponent(world, *go, call.component);
        if (!c) {
            world.GetLog().Error(what + ": object '" + go->Name() + "' has no " + call.component);
            continue;
        }
        try {
            world.Types().Invoke(*c, call.operation, call.args, FieldContext{world, go, {}});
        } catch (const std::exception& e) {
            world.GetLog().Error(what + ": " + Describe(call) + " on '" + go->Name() + "' failed: " + e.what());
        }
    }
}

UiCall FieldReader<UiCall>::Read(const Json& v, const FieldContext& ctx) {
    CheckKeys(v, {"target", "component", "operation", "args"}, "a bound call");
    for (const char* key : {"target", "component", "operation"})
        if (!v.contains(key)) throw FieldError(std::string("a bound call needs ") + key);
    UiCall call;
    call.target = ReadObjectPath(v.at("target"), ctx);
    call.component = v.at("component").get<std::string>();
    call.operation = v.at("operation").get<std::string>();
    if (v.contains("args")) call.args = v.at("args");
    if (!call.args.is_array()) throw FieldError("args of " + Describe(call) + " must be an array");

    const TypeInfo* info = ctx.world.Types().Find(call.component);
    if (!info) throw FieldError("no component type " + call.component);
    const OperationInfo* op = info->FindOperation(call.operation);
    if (!op) throw FieldError(call.component + " has no operation " + call.operation);
    if (op->arity != static_cast<int>(call.args.size()))
        throw FieldError(Describe(call) + " takes " + std::to_string(op->arity) + " arguments, got " +
                         std::to_string(call.args.size()));
    return call;
}

UiEvent FieldReader<UiEvent>::Read(const Json& v, const FieldContext& ctx) {
    if (!v.is_array()) throw FieldError("expected an array of bound calls");
    UiEvent event;
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            event.calls.push_back(FieldReader<UiCall>::Read(v[i], ctx));
        } catch (const nlohmann::json::exception& e) {
            throw FieldError("call " + std::to_string(i) + ": " + e.what());
        } catch (const FieldError& e) {
            throw FieldError("call " + std::to_string(i) + ": " + e.what());
        }
    }
    return event;
}

}  // namespace engine
