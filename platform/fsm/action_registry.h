// The action registry: each state-action type registers its type name, a factory and
// its parameters, so that state-machine descriptions can create it and set its values,
// and so that state machines can bind its parameters to their variables by name.
// One registry per world (world.GetSystem<ActionRegistry>()); it starts with the
// layer's own registrations (register_types.h) in place.
//
//   registry.Register<IntMin>("IntMin")
//       .Param("intA", &IntMin::intA)          // IntParam: 3, {"variable": "a"}, null
//       .Param("everyFrame", &IntMin::everyFrame);  // plain bool: engine::FieldReader
//
// The JSON of each kind of member is in description_reader.h. The registration is also
// what resets an action (ActionRegistry::Reset): the parameters it lists are cleared and
// its plain values set back to a new action's, so that an action's own Reset only does
// what goes beyond that. This header needs only the forward-declared JSON value;
// registering an action takes action_builder.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/reflect/named_index.h"
#include "platform/engine/reflect/type_registry.h"
#include "platform/fsm/description_reader.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state.h"

namespace fsm {

using ParamVisitor = std::function<void(const std::string& name, Parameter&)>;

struct ActionParamInfo {
    std::string name;
    std::function<void(StateAction&, const engine::Json&, const ParamContext&)> read;
    std::function<void(StateAction&, const ParamVisitor&)> visit;
    std::function<void(StateAction& action, const StateAction& fresh)> reset;
};

struct ActionTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<StateAction>()> factory;
    State::CloneFn clone = nullptr;
    std::vector<ActionParamInfo> params;
    const ActionParamInfo* FindParam(const std::string& param) const;
};

template <class T> class ActionBuilder;

class ActionRegistry : public engine::EngineSystem {
public:
    explicit ActionRegistry(engine::World& world);

    // Registers (or replaces, see engine::NamedIndex) an action type under name.
    // Defined in action_builder.h, which a registering file includes.
    template <class T>
    ActionBuilder<T> Register(const std::string& name);
    ActionTypeInfo& Add(ActionTypeInfo info) { return index_.Add(std::move(info)); }

    const ActionTypeInfo* Find(const std::string& name) const { return index_.Find(name); }
    const ActionTypeInfo* Find(std::type_index type) const { return index_.Find(type); }
    std::vector<std::string> Names() const { return index_.Names(); }

    // A new action of a registered type, reset to its defaults, then given the
    // parameters of params (an object of parameter name to value). Throws
    // engine::FieldError for an unknown type or parameter or an unreadable value.
    std::unique_ptr<StateAction> Create(const std::string& typeName, const engine::Json& params,
                                        const engine::FieldContext& ctx) const;

    // Calls f for every parameter of a registered action (nothing for others).
    void VisitParameters(StateAction& action, const ParamVisitor& f) const;

    // Puts an action's designer values back to their defaults: for a registered type,
    // every parameter its registration lists is cleared (a list emptied, an owner-or-
    // object back to the owner, an event unset) and every plain value set to a new
    // action's; then, for any type, the action's own Reset() does the rest.
    void Reset(StateAction& action) const;

    // Object types by the names descriptions use: the C++ name ("engine::Texture"),
    // the name without namespaces, or the name of a component type registered in the
    // world's type registry. A few engine classes are known from the start.
    void AddObjectType(ObjectType type);
    template <class T>
    void AddObjectType() { AddObjectType(ObjectType::Of<T>()); }
    std::optional<ObjectType> FindObjectType(const std::string& name) const;

private:
    engine::World& world_;
    engine::NamedIndex<ActionTypeInfo> index_{"action type"};
    std::vector<ObjectType> objectTypes_;
};

}  // namespace fsm
