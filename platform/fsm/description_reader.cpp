// Reading parameter values and whole state machines from JSON descriptions.
#include "platform/fsm/description_reader.h"

#include <initializer_list>


#include "platform/engine/reflect/field_readers.h"
#include "platform/fsm/action_registry.h"
#include "platform/fsm/state_machine.h"

namespace fsm {

using engine::FieldError;
using engine::Json;

// ---------------------------------------------------------------- parameters

namespace {

ObjectType NeedObjectType(const Json& v, const ParamContext& ctx) {
    if (!v.is_string()) throw FieldError("objectType must be a text");
    auto found = ctx.registry.FindObjectType(v.get<std::string>());
    if (!found) throw FieldError("unknown object type " + v.get<std::string>());
    return *found;
}

VariableType NeedType(const Json& v, bool allowArray) {
    if (!v.is_string()) throw FieldError("a type must be a text");
    auto t = ParseVariableType(v.get<std::string>());
    if (!t || (!allowArray && *t == VariableType::Array)) throw FieldError("unknown type " + v.get<std::string>());
    return *t;
}

// A description's objects hold only the keys the reader knows: a misspelt key ("nmae")
// would otherwise be ignored and its value lost without a word.
void OnlyKeys(const Json& obj, std::initializer_list<const char*> known, const std::string& what) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (found) continue;
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        throw FieldError(what + ": unknown key '" + it.key() + "' (known: " + list + ")");
    }
}

void ReadArrayLiteral(Variable& target, const Json& items, const ParamContext& ctx) {
    if (!items.is_array()) throw FieldError("expected an array of elements");
    if (target.ElementType() == VariableType::None) throw FieldError("the array has no element type");
    target.Resize(static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        target.SetAt(static_cast<int>(i), DataFromJson(target.ElementType(), items[i], ctx.field));
}

}  // namespace

void ReadParameter(Parameter& p, const Json& v, const ParamContext& ctx) {
    if (v.is_null()) {
        p.Clear();
        return;
    }
    auto* any = dynamic_cast<AnyParam*>(&p);
    auto* array = dynamic_cast<ArrayParam*>(&p);
    auto* object = dynamic_cast<ObjectParam*>(&p);
    if (v.is_object() && (any || v.contains("variable") || (array && v.contains("elementType")) ||
                          (object && v.contains("objectType")))) {
        OnlyKeys(v, {"type", "value", "variable", "elementType", "objectType"}, "a parameter");
        if (any) {
            if (!v.contains("type")) throw FieldError("an any-type value needs a \"type\"");
            any->SetType(NeedType(v.at("type"), false),
                         v.contains("objectType") ? NeedObjectType(v.at("objectType"), ctx) : ObjectType());
        }
        if (array && v.contains("elementType"))
            array->SetElementType(NeedType(v.at("elementType"), false),
                                  v.contains("objectType") ? NeedObjectType(v.at("objectType"), ctx) : ObjectType());
        if (object && v.contains("objectType")) object->SetObjectType(NeedObjectType(v.at("objectType"), ctx));
        if (v.contains("variable")) {
            if (!v.at("variable").is_string()) throw FieldError("\"variable\" must be a text");
            p.UseVariable(v.at("variable").get<std::string>());
            return;
        }
        if (!v.contains("value")) return;
        if (array) {
            Variable literal(std::string(), VariableType::Array, p.GetObjectType(), p.ElementType());
            ReadArrayLiteral(literal, v.at("value"), ctx);
            array->SetElementType(p.ElementType(), p.GetObjectType());
            array->MutableArray()->CopyArrayFrom(literal);
            return;
        }
        p.SetLiteral(DataFromJson(p.Type(), v.at("value"), ctx.field));
        return;
    }
    if (array) {
        array->SetElementType(p.ElementType(), p.GetObjectType());
        ReadArrayLiteral(*array->MutableArray(), v, ctx);
        return;
    }
    if (any) throw FieldError("an any-type value needs {\"type\": ..., \"value\": ...}");
    p.SetLiteral(DataFromJson(p.Type(), v, ctx.field));
}

void ReadOwnerDefault(OwnerDefault& p, const Json& v, const ParamContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>() == "owner")) {
        p.Clear();
        return;
    }
    p.ownerOption = OwnerDefault::Option::SpecifyGameObject;
    ReadParameter(p.gameObject, v, ctx);
}

void ReadEvent(EventParam& p, const Json& v) {
    if (v.is_null()) {
        p.Clear();
        return;
    }
    if (!v.is_string()) throw FieldError("an event must be a name");
    p.name = v.get<std::string>();
}

// ---------------------------------------------------------------- machines

namespace {

std::string StringAt(const Json& obj, const char* key, const std::string& what) {
    if (!obj.contains(key) || !obj.at(key).is_string()) throw FieldError(what + ": \"" + key + "\" must be a text");
    return obj.at(key).get<std::string>();
}

void ReadVariable(StateMachine& m, const Json& v, const ActionRegistry& registry, const engine::FieldContext& ctx) {
    if (!v.is_object()) throw FieldError("a variable must be an object");
    const std::string name = StringAt(v, "name", "variable");
    const std::string what = "variable " + name;
    OnlyKeys(v, {"name", "type", "objectType", "elementType", "value"}, what);
    const auto type = ParseVariableType(StringAt(v, "type", what));
    if (!type || *type == VariableType::None) throw FieldError(what + ": unknown type " + v.at("type").dump());
    ObjectType objectType;
    if (v.contains("objectType")) {
        const std::string typeName = StringAt(v, "objectType", what);
        auto found = registry.FindObjectType(typeName);
        if (!found) throw FieldError(what + ": unknown object type " + typeName);
        objectType = *found;
    }
    VariableType elementType = VariableType::None;
    if (*type == VariableType::Array) {
        const auto e = ParseVariableType(StringAt(v, "elementType", what));
        if (!e || *e == VariableType::None || *e == VariableType::Array)
            throw FieldError(what + ": an array needs an element type other than none and array");
        elementType = *e;
    }
    Variable& var = m.AddVariable(name, *type, objectType, elementType);
    if (!v.contains("value") || v.at("value").is_null()) return;
    const Json& value = v.at("value");
    try {
        if (*type == VariableType::Array) {
            if (!value.is_array()) throw FieldError("expected an array");
            var.Resize(static_cast<int>(value.size()));
            for (size_t i = 0; i < value.size(); ++i)
                var.SetAt(static_cast<int>(i), DataFromJson(elementType, value[i], ctx));
        } else {
            var.Set(DataFromJson(*type, value, ctx));
        }
    } catch (const FieldError& e) {
        throw FieldError(what + ": " + e.what());
    }
}

void ReadState(StateMachine& m, const Json& s, const ActionRegistry& registry, const engine::FieldContext& ctx) {
    if (!s.is_object()) throw FieldError("a state must be an object");
    const std::string name = StringAt(s, "name", "state");
    OnlyKeys(s, {"name", "actions", "transitions"}, "state " + name);
    if (m.FindState(name)) throw FieldError("state " + name + " appears twice");
    State& state = m.AddState(name);
    if (s.contains("actions")) {
        const Json& actions = s.at("actions");
        if (!actions.is_array()) throw FieldError("state " + name + ": actions must be an array");
        for (const Json& a : actions) {
            if (!a.is_object()) throw FieldError("state " + name + ": an action must be an object");
            const std::string type = StringAt(a, "type", "state " + name + " action");
            OnlyKeys(a, {"type", "params"}, "state " + name + " action " + type);
            const Json params = a.contains("params") ? a.at("params") : Json::object();
            try {
                const ActionTypeInfo* info = registry.Find(type);
                state.AddActionInstance(registry.Create(type, params, ctx), info ? info->clone : nullptr);
            } catch (const FieldError& e) {
                throw FieldError("state " + name + ": " + e.what());
            }
        }
    }
    if (s.contains("transitions")) {
        const Json& t = s.at("transitions");
        if (t.is_object()) {
            for (auto it = t.begin(); it != t.end(); ++it) {
                if (!it.value().is_string()) throw FieldError("state " + name + ": a transition target must be a text");
                state.AddTransition(it.key(), it.value().get<std::string>());
            }
        } else if (t.is_array()) {
            for (const Json& e : t) {
                if (!e.is_object()) throw FieldError("state " + name + ": a transition must be an object");
                OnlyKeys(e, {"event", "to"}, "state " + name + " transition");
                state.AddTransition(StringAt(e, "event", "state " + name + " transition"),
                                    StringAt(e, "to", "state " + name + " transition"));
            }
        } else {
            throw FieldError("state " + name + ": transitions must be an object or an array");
        }
    }
}

}  // namespace

void ReadDescription(StateMachine& built, const Json& description, const ActionRegistry& registry,
                     const engine::FieldContext& ctx) {
    if (!description.is_object()) throw FieldError("a state-machine description must be an object");
    OnlyKeys(description, {"name", "startState", "variables", "states"}, "state machine");
    if (description.contains("name")) built.fsmName = StringAt(description, "name", "state machine");
    if (description.contains("startState")) built.startState = StringAt(description, "startState", "state machine");
    if (description.contains("variables")) {
        const Json& vars = description.at("variables");
        if (!vars.is_array()) throw FieldError("variables must be an array");
        for (const Json& v : vars) ReadVariable(built, v, registry, ctx);
    }
    if (description.contains("states")) {
        const Json& states = description.at("states");
        if (!states.is_array()) throw FieldError("states must be an array");
        for (const Json& s : states) ReadState(built, s, registry, ctx);
    }
    for (State* s : built.States())
        for (const auto& [event, target] : s->Transitions())
            if (!built.FindState(target))
                throw FieldError("state " + s->Name() + ": the transition on '" + event +
                                 "' leads to the unknown state '" + target + "'");
    if (!built.startState.empty() && !built.FindState(built.startState))
        throw FieldError("no start state '" + built.startState + "'");
}

}  // namespace fsm
