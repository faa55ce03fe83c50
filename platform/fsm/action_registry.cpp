// The action registry: registration, creation from JSON, parameter readers and the
// object-type names of descriptions.
#include "platform/fsm/action_registry.h"

#include "platform/engine/media/camera.h"
#include "platform/engine/core/game_object.h"
#include "platform/engine/ui/text_mesh.h"
#include "platform/engine/media/texture.h"
#include "platform/engine/core/world.h"
#include "platform/fsm/actions/activate_game_object.h"
#include "platform/fsm/actions/call_operation.h"
#include "platform/fsm/actions/send_event.h"
#include "platform/fsm/actions/set_variable.h"
#include "platform/fsm/state_machine.h"
#include "platform/fsm/actions/wait.h"

namespace fsm {

using engine::FieldError;
using engine::Json;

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

// ---------------------------------------------------------------- registry

const ActionParamInfo* ActionTypeInfo::FindParam(const std::string& param) const {
    for (const auto& p : params)
        if (p.name == param) return &p;
    return nullptr;
}

ActionRegistry::ActionRegistry(engine::World& world) : world_(world) {
    AddObjectType<engine::Object>();
    AddObjectType<engine::GameObject>();
    AddObjectType<engine::Component>();
    AddObjectType<engine::Transform>();
    AddObjectType<engine::Camera>();
    AddObjectType<engine::Texture>();
    AddObjectType<engine::TextMesh>();
    Wait::Register(*this);
    SendEvent::Register(*this);
    ActivateGameObject::Register(*this);
    SetVariable::Register(*this);
    CallOperation::Register(*this);
    RegisterStateMachineType(world.Types());
}

std::unique_ptr<StateAction> ActionRegistry::Create(const std::string& typeName, const Json& params,
                                                    const engine::FieldContext& ctx) const {
    const ActionTypeInfo* info = &index_.Need(typeName);
    if (!params.is_null() && !params.is_object()) throw FieldError(typeName + ": params must be an object");
    std::unique_ptr<StateAction> action = info->factory();
    action->Reset();
    const ParamContext pctx{ctx, *this};
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            const ActionParamInfo* p = info->FindParam(it.key());
            if (!p) throw FieldError(typeName + " has no parameter " + it.key());
            try {
                p->read(*action, it.value(), pctx);
            } catch (const Json::exception& e) {
                throw FieldError(typeName + " parameter " + it.key() + ": " + e.what());
            } catch (const FieldError& e) {
                throw FieldError(typeName + " parameter " + it.key() + ": " + e.what());
            }
        }
    }
    return action;
}

void ActionRegistry::VisitParameters(StateAction& action, const ParamVisitor& f) const {
    const ActionTypeInfo* info = Find(std::type_index(typeid(action)));
    if (!info) return;
    for (const auto& p : info->params) p.visit(action, f);
}

void ActionRegistry::AddObjectType(ObjectType type) {
    for (const auto& t : objectTypes_)
        if (t == type) return;
    objectTypes_.push_back(type);
}

std::optional<ObjectType> ActionRegistry::FindObjectType(const std::string& name) const {
    for (const auto& t : objectTypes_) {
        const std::string full = t.Name();
        const size_t cut = full.rfind("::");
        if (full == name || (cut != std::string::npos && full.substr(cut + 2) == name)) return t;
    }
    if (const engine::TypeInfo* info = world_.Types().Find(name)) return ObjectType(info->type);
    return std::nullopt;
}

}  // namespace fsm
