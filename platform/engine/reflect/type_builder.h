// Registering a type: TypeRegistry::Register<T> hands out a TypeBuilder<T> that
// adds its designer fields, setters and operations (see type_registry.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/engine/core/component.h"
#include "platform/engine/core/game_object.h"
#include "platform/engine/reflect/field_error.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/reflect/type_registry.h"

namespace engine {

namespace detail {
// Wraps member pointers of a C++ type in callables that take a Component, JSON and a FieldContext,
// and appends them to the type's TypeInfo. Register stores that record in the registry first and
// hands out a builder that refers to it, so chained calls extend the stored record directly. JSON
// is converted only when a callable runs: Create and SetField run the field callables, Invoke the
// operation ones. An operation's result goes back as JSON.
template <class R> struct ToJson {
    template <class F> static Json Call(F&& f) { return Json(f()); }
};
// Json(f()) cannot be formed from void, so the call is made for its effect and null JSON stands
// for the result.
template <> struct ToJson<void> {
    template <class F> static Json Call(F&& f) { f(); return Json(); }
};
}  // namespace detail

// Holds references only, so the registry must outlive it. The casts from Component to T are
// unchecked; they hold because the registry finds a record by a component's exact type.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    // A data member of T or of one of its bases.
    template <class M, class B>
    TypeBuilder& Field(const std::string& name, M B::*member) {
        // B is deduced apart from T because a pointer to an inherited member has the base class in
        // its type, even when written &T::member.
        static_assert(std::is_base_of_v<B, T>);
        // The order of these entries is the order Create applies values in, and FindField returns
        // the first match, so a name added twice still reaches the earlier entry. If the read
        // throws, the member keeps its old value.
        info_.fields.push_back({name, [member, name](Component& c, const Json& v, const FieldContext& ctx) {
            Guarded(name, [&] { static_cast<T&>(c).*member = FieldReader<M>::Read(v, ctx); });
        }});
        return *this;
    }
    // For values that need their own reading code. Errors from set pass through as thrown, without
    // the field name added.
    TypeBuilder& Field(const std::string& name, std::function<void(T&, const Json&, const FieldContext&)> set) {
        info_.fields.push_back({name, [set](Component& c, const Json& v, const FieldContext& ctx) {
            set(static_cast<T&>(c), v, ctx);
        }});
        return *this;
    }
    // A value a designer sets through a setter (SetAspect for "aspect").
    template <class A, class B>
    TypeBuilder& Setter(const std::string& name, void (B::*set)(A)) {
        static_assert(std::is_base_of_v<B, T>);
        info_.fields.push_back({name, [set, name](Component& c, const Json& v, const FieldContext& ctx) {
            // A setter taking const std::string& needs a reader for std::string, hence the decay;
            // the value read lives until the setter returns.
            Guarded(name, [&] { (static_cast<T&>(c).*set)(FieldReader<std::decay_t<A>>::Read(v, ctx)); });
        }});
        return *this;
    }

    // A public member function of T or of one of its bases.
    template <class R, class B, class... A>
    TypeBuilder& Operation(const std::string& name, R (B::*fn)(A...)) {
        static_assert(std::is_base_of_v<B, T>);
        return AddOperation<R, A...>(name, [fn](T& obj, auto&&... a) -> R { return (obj.*fn)(a...); });
    }
    // Const member functions have a different pointer type, which the overload above cannot match.
    template <class R, class B, class... A>
    TypeBuilder& Operation(const std::string& name, R (B::*fn)(A...) const) {
        static_assert(std::is_base_of_v<B, T>);
        return AddOperation<R, A...>(name, [fn](T& obj, auto&&... a) -> R { return (obj.*fn)(a...); });
    }
    // call gets the JSON arguments exactly as Invoke received them; arity is kept in the record
    // and plays no part in the call.
    TypeBuilder& Operation(const std::string& name, int arity,
                           std::function<Json(T&, const Json&, const FieldContext&)> call) {
        info_.operations.push_back({name, arity, [call](Component& c, const Json& a, const FieldContext& ctx) {
            return call(static_cast<T&>(c), a, ctx);
        }});
        return *this;
    }

private:
    // Field errors name the field they came from.
    template <class F>
    static void Guarded(const std::string& name, F&& set) {
        // The two exception types are unrelated, so each needs its own catch. A bad number for
        // "speed" comes out as "field speed: expected number, got text".
        try {
            set();
        } catch (const nlohmann::json::exception& e) {
            throw FieldError("field " + name + ": " + e.what());
        } catch (const FieldError& e) {
            throw FieldError("field " + name + ": " + e.what());
        }
    }
    template <class R, class... A, class F>
    TypeBuilder& AddOperation(const std::string& name, F call) {
        info_.operations.push_back({name, static_cast<int>(sizeof...(A)),
            [call, name](Component& c, const Json& args, const FieldContext& ctx) -> Json {
                // An operation without parameters may be called with null or []. With one or more,
                // even a single argument must come in an array.
                if (!args.is_array() && !(args.is_null() && sizeof...(A) == 0))
                    throw FieldError("operation " + name + ": arguments must be an array");
                const size_t count = args.is_array() ? args.size() : 0;
                // The count must match exactly, as a member pointer carries no default arguments.
                // This also keeps args[I] in range in CallWith.
                if (count != sizeof...(A))
                    throw FieldError("operation " + name + " takes " + std::to_string(sizeof...(A)) +
                                     " arguments, got " + std::to_string(count));
                return CallWith<R, A...>(static_cast<T&>(c), call, args, ctx, std::index_sequence_for<A...>{});
            }});
        return *this;
    }
    template <class R, class... A, class F, size_t... I>
    static Json CallWith(T& obj, const F& call, const Json& args, const FieldContext& ctx, std::index_sequence<I...>) {
        try {
            // All arguments are read before the call, so a bad one means the operation does not
            // run. The tuple owns the values, which lets reference parameters bind to them until
            // the call ends.
            auto values = std::make_tuple(FieldReader<std::decay_t<A>>::Read(args[I], ctx)...);
            return detail::ToJson<R>::Call([&]() -> R { return call(obj, std::get<I>(values)...); });
        } catch (const nlohmann::json::exception& e) {
            throw FieldError(std::string("argument: ") + e.what());
        }
    }
    TypeRegistry& registry_;
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Register(const std::string& name) {
    TypeInfo info;
    info.name = name;
    info.type = std::type_index(typeid(T));
    // A type that fails this test gets no factory: Create refuses it as unknown, while SetField
    // and Invoke still work on existing components of it.
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>) {
        info.factory = [] { return std::static_pointer_cast<Component>(GameObject::NewComponent<T>()); };
    }
    // The builder must refer to the stored entry, as info ends with this function. Registering a
    // name again starts from empty lists, dropping the earlier fields and operations.
    TypeInfo& stored = Add(std::move(info));
    return TypeBuilder<T>(*this, stored);
}

}  // namespace engine
