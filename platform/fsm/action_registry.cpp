// The action registry: registration, creation from JSON and the object-type names of
// descriptions.
#include "platform/fsm/action_registry.h"

#include "platform/engine/core/world.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/fsm/register_types.h"

namespace fsm {

using engine::FieldError;
using engine::Json;

const ActionParamInfo* ActionTypeInfo::FindParam(const std::string& param) const {
    for (const auto& p : params)
        if (p.name == param) return &p;
    return nullptr;
}

ActionRegistry::ActionRegistry(engine::World& world) : world_(world) {
    // Every world's machines know the layer's own actions and can be built from
    // scene files, whether or not fsm::RegisterTypes ran first.
    RegisterActions(*this);
    RegisterStateMachineType(world.Types());
}

std::unique_ptr<StateAction> ActionRegistry::Create(const std::string& typeName, const Json& params,
                                                    const engine::FieldContext& ctx) const {
    const ActionTypeInfo* info = &index_.Need(typeName);
    if (!params.is_null() && !params.is_object()) throw FieldError(typeName + ": params must be an object");
    std::unique_ptr<StateAction> action = info->factory();
    Reset(*action);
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

void ActionRegistry::Reset(StateAction& action) const {
    if (const ActionTypeInfo* info = Find(std::type_index(typeid(action)))) {
        const std::unique_ptr<StateAction> fresh = info->factory();
        for (const auto& p : info->params) p.reset(action, *fresh);
    }
    action.Reset();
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
