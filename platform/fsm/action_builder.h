// Registering a state action: ActionRegistry::Register<T> hands out an
// ActionBuilder<T> that adds its parameters, each read, visited and reset by the
// ParamTraits of its kind (see action_registry.h and description_reader.h).
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/reflect/field_readers.h"
#include "platform/fsm/action_registry.h"
#include "platform/fsm/description_reader.h"
#include "platform/fsm/parameter.h"
#include "platform/fsm/state.h"

namespace fsm {

// Per kind of registered member: reading it from JSON, visiting its parameters, and
// resetting it (`fresh` is the member of a newly made action).
template <class M, class Enable = void>
struct ParamTraits {
    // Turns members of an action type into registry entries. Register stores a record with the
    // type's name, factory and clone function and returns an ActionBuilder on it; each chained
    // Param call appends three closures that read, visit and reset one member through the
    // ParamTraits its type selects. This general form serves plain values, which hold no
    // parameters to visit and are reset by copying from a new action.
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
    // Ignores the new action's member: a parameter goes back to its cleared state, not to a copied
    // value.
    static void Reset(M& m, const M&) { m.Clear(); }
};
template <>
struct ParamTraits<OwnerDefault> {
    static void Read(OwnerDefault& m, const engine::Json& v, const ParamContext& ctx) { ReadOwnerDefault(m, v, ctx); }
    // Visitors get the inner object parameter, under the name of the whole member.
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
        // Each new element starts as a copy of the old first one, or a default one if the list was
        // empty. An action's own Reset, which runs after the registered resets, can thus leave an
        // element whose state all the read ones start from.
        std::vector<P> out(v.size(), m.empty() ? P() : m.front());
        for (size_t i = 0; i < v.size(); ++i) ReadParameter(out[i], v[i], ctx);
        // Replaced only once every element has been read, so a failing element leaves the old list
        // untouched.
        m = std::move(out);
    }
    static void Visit(std::vector<P>& m, const std::string& name, const ParamVisitor& f) {
        // Elements are told apart by index: a list registered as "values" is visited as
        // "values[0]", "values[1]" and so on.
        for (size_t i = 0; i < m.size(); ++i) f(name + "[" + std::to_string(i) + "]", m[i]);
    }
    static void Reset(std::vector<P>& m, const std::vector<P>&) { m.clear(); }
};

template <class T>
class ActionBuilder {
public:
    explicit ActionBuilder(ActionTypeInfo& info) : info_(info) {}
    template <class M>
    ActionBuilder& Param(const std::string& name, M T::*member) {
        info_.params.push_back({name,
            [member](StateAction& a, const engine::Json& v, const ParamContext& ctx) {
                // The closure holds a pointer to member, not an object, so one entry serves all
                // actions of type T. The cast is unchecked: the action passed in must really be a
                // T.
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
    // Refers to the record stored in the registry, so a builder is usable only while that record
    // stays in place.
    ActionTypeInfo& info_;
};

template <class T>
ActionBuilder<T> ActionRegistry::Register(const std::string& name) {
    static_assert(std::is_base_of_v<StateAction, T> && std::is_default_constructible_v<T>);
    ActionTypeInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    info.factory = [] { return std::unique_ptr<StateAction>(std::make_unique<T>()); };
    info.clone = &State::CloneAs<T>;
    // Added before any Param call, so that the parameters go into the stored record and not into
    // this local one.
    return ActionBuilder<T>(Add(std::move(info)));
}

}  // namespace fsm
