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
// what goes beyond that.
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

// Per kind of registered member: reading it from JSON, visiting its parameters, and
// resetting it (`fresh` is the member of a newly made action).
template <class M, class Enable = void>
struct ParamTraits {
    static void Read(M& m, const engine::Json& v, const ParamContext& ctx) {
        m = engine::FieldReader<M>::Read(v, ctx.field);
    }
    static void Visit(M&, const std::string&, const ParamVisitor&) {}
    static void Reset(M& m, const M& fresh) { m = fresh; }
};
template <class M>
struct ParamTraits<M, std::enable_if_t<std::is_base_of_v<Parameter, M>>> {
    static void Read(M& m, const engine::Json& v, const ParamContext& ctx) { ReadParameter(m, v, ctx); }
    static void Visit(M& m, const std::string& name, const ParamVisitor& f) { f(name, m); }
    static void Reset(M& m, const M&) { m.Clear(); }
};
template <>
struct ParamTraits<OwnerDefault> {
    static void Read(OwnerDefault& m, const engine::Json& v, const ParamContext& ctx) { ReadOwnerDefault(m, v, ctx); }
    static void Visit(OwnerDefault& m, const std::string& name, const ParamVisitor& f) { f(name, m.gameObject); }
    static void Reset(OwnerDefault& m, const OwnerDefault&) { m.Clear(); }
};
template <>
struct ParamTraits<EventParam> {
    static void Read(EventParam& m, const engine::Json& v, const ParamContext&) { ReadEvent(m, v); }
    static void Visit(EventParam&, const std::string&, const ParamVisitor&) {}
    static void Reset(EventParam& m, const EventParam&) { m.Clear(); }
};
template <class P>
struct ParamTraits<std::vector<P>, std::enable_if_t<std::is_base_of_v<Parameter, P>>> {
    static void Read(std::vector<P>& m, const engine::Json& v, const ParamContext& ctx) {
        if (v.is_null()) {
            m.clear();
            return;
        }
        if (!v.is_array()) throw engine::FieldError("expected an array of values");
        std::vector<P> out(v.size(), m.empty() ? P() : m.front());
        for (size_t i = 0; i < v.size(); ++i) ReadParameter(out[i], v[i], ctx);
        m = std::move(out);
    }
    static void Visit(std::vector<P>& m, const std::string& name, const ParamVisitor& f) {
        for (size_t i = 0; i < m.size(); ++i) f(name + "[" + std::to_string(i) + "]", m[i]);
    }
    static void Reset(std::vector<P>& m, const std::vector<P>&) { m.clear(); }
};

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

template <class T>
class ActionBuilder {
public:
    explicit ActionBuilder(ActionTypeInfo& info) : info_(info) {}
    template <class M>
    ActionBuilder& Param(const std::string& name, M T::*member) {
        info_.params.push_back({name,
            [member](StateAction& a, const engine::Json& v, const ParamContext& ctx) {
                ParamTraits<M>::Read(static_cast<T&>(a).*member, v, ctx);
            },
            [member, name](StateAction& a, const ParamVisitor& f) {
                ParamTraits<M>::Visit(static_cast<T&>(a).*member, name, f);
            },
            [member](StateAction& a, const StateAction& fresh) {
                ParamTraits<M>::Reset(static_cast<T&>(a).*member, static_cast<const T&>(fresh).*member);
            }});
        return *this;
    }

private:
    ActionTypeInfo& info_;
};

class ActionRegistry : public engine::EngineSystem {
public:
    explicit ActionRegistry(engine::World& world);

    // Registers (or replaces, see engine::NamedIndex) an action type under name.
    template <class T>
    ActionBuilder<T> Register(const std::string& name) {
        static_assert(std::is_base_of_v<StateAction, T> && std::is_default_constructible_v<T>);
        ActionTypeInfo info;
        info.name = name;
        info.type = std::type_index(typeid(T));
        info.factory = [] { return std::unique_ptr<StateAction>(std::make_unique<T>()); };
        info.clone = &State::CloneAs<T>;
        return ActionBuilder<T>(Add(std::move(info)));
    }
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
