// The type registry: each component type (and each state action) registers its
// type name, a factory, its designer fields and its public operations, so that
// scene files can create it and set its values, and state machines can call its
// operations by name with JSON arguments.
//
//   types.Register<Spinner>("Spinner")
//       .Field("speed", &Spinner::speed)
//       .Field("target", &Spinner::target)          // Ref<...>: set by object path
//       .Operation("SetSpeed", &Spinner::SetSpeed);
//
// Values read from JSON go through FieldReader<T>; a record or value type declares
// its specialisation beside itself (see field_reader_fwd.h).
#pragma once

#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/field_error.h"
#include "platform/engine/reflect/field_reader_fwd.h"
#include "platform/engine/reflect/named_index.h"
#include "platform/engine/reflect/value_readers.h"
#include "platform/engine/core/type_name.h"

namespace engine {

class World;

// What a field reader may need beyond the JSON value: the world, the object that
// holds the component, and how object paths in the file map to objects.
struct FieldContext {
    World& world;
    GameObject* self = nullptr;
    // Resolves an object path ("Root/Child") to an object; defaults to World::Find
    // including inactive objects.
    std::function<GameObject*(const std::string&)> resolve;
    GameObject* Resolve(const std::string& path) const;
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, const FieldContext&)> set;
};

struct OperationInfo {
    std::string name;
    int arity = 0;
    std::function<Json(Component&, const Json& args, const FieldContext&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<Component>()> factory;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    const FieldInfo* FindField(const std::string& field) const;
    const OperationInfo* FindOperation(const std::string& op) const;
};

template <class T> class TypeBuilder;

class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> Register(const std::string& name);

    const TypeInfo* Find(const std::string& name) const { return index_.Find(name); }
    const TypeInfo* Find(std::type_index type) const { return index_.Find(type); }
    // The registration of c's dynamic type, or of its nearest registered base... only
    // the exact type is looked up, as scene files name exact types.
    const TypeInfo* FindFor(const Component& c) const { return Find(std::type_index(typeid(c))); }
    std::vector<std::string> Names() const { return index_.Names(); }

    // Adds a new component of a registered type to go; fields (a JSON object of
    // field name to value) are set, in the order the type registered them, before
    // its creation hooks. Throws FieldError for an unknown type or field. "Transform" sets the fields of go's own transform.
    Component* Create(const std::string& typeName, GameObject& go, const Json& fields, const FieldContext& ctx);
    // Sets one field; on a live component OnValidate follows. Throws FieldError.
    void SetField(Component& c, const std::string& field, const Json& value, const FieldContext& ctx);
    // Calls a public operation with a JSON array of arguments. Throws FieldError for
    // an unknown type or operation, a wrong argument count or an unreadable argument.
    Json Invoke(Component& c, const std::string& operation, const Json& args, const FieldContext& ctx);

    // The names of an enumeration's values in order from 0 (Enum<SOURCE_TYPE>({"Local",
    // "Network"})), so scene files may give a value by name as well as by number.
    template <class T>
    void Enum(std::vector<std::string> names) {
        static_assert(std::is_enum_v<T>);
        enumNames_[std::type_index(typeid(T))] = std::move(names);
    }
    const std::vector<std::string>* EnumNames(std::type_index type) const {
        auto it = enumNames_.find(type);
        return it == enumNames_.end() ? nullptr : &it->second;
    }

    // Raw access for non-component types (state actions) sharing this mechanism.
    // A name registered again is replaced (see NamedIndex).
    TypeInfo& Add(TypeInfo info) { return index_.Add(std::move(info)); }

private:
    NamedIndex<TypeInfo> index_{"component type"};
    std::map<std::type_index, std::vector<std::string>> enumNames_;
};

namespace detail {
template <class R> struct ToJson {
    template <class F> static Json Call(F&& f) { return Json(f()); }
};
template <> struct ToJson<void> {
    template <class F> static Json Call(F&& f) { f(); return Json(); }
};
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    // A data member of T or of one of its bases.
    template <class M, class B>
    TypeBuilder& Field(const std::string& name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        info_.fields.push_back({name, [member, name](Component& c, const Json& v, const FieldContext& ctx) {
            Guarded(name, [&] { static_cast<T&>(c).*member = FieldReader<M>::Read(v, ctx); });
        }});
        return *this;
    }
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
    template <class R, class B, class... A>
    TypeBuilder& Operation(const std::string& name, R (B::*fn)(A...) const) {
        static_assert(std::is_base_of_v<B, T>);
        return AddOperation<R, A...>(name, [fn](T& obj, auto&&... a) -> R { return (obj.*fn)(a...); });
    }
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
                if (!args.is_array() && !(args.is_null() && sizeof...(A) == 0))
                    throw FieldError("operation " + name + ": arguments must be an array");
                const size_t count = args.is_array() ? args.size() : 0;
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
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>) {
        info.factory = [] { return std::static_pointer_cast<Component>(GameObject::NewComponent<T>()); };
    }
    TypeInfo& stored = Add(std::move(info));
    return TypeBuilder<T>(*this, stored);
}

// ---------------------------------------------------------------- readers

// Plain values are read strictly: a value of another JSON kind is refused with
// "expected <kind>, got <kind>" (a number given for a text, a text for a number)
// rather than converted, and a whole number must fit its type.
// The kind of a JSON value as messages name it: "text", "number", "true or false"...
const char* JsonKindName(const Json& v);
[[noreturn]] void ThrowExpected(const char* expected, const Json& got);
double ReadNumber(const Json& v);
long long ReadWholeNumber(const Json& v, long double lowest, long double highest);

template <class T>
struct FieldReader<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_same_v<T, std::string>>> {
    static T Read(const Json& v, const FieldContext&) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) ThrowExpected("text", v);
            return v.get<std::string>();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) ThrowExpected("true or false", v);
            return v.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_same_v<T, unsigned long long> || std::is_same_v<T, unsigned long>) {
                if (v.is_number_unsigned()) return static_cast<T>(v.get<std::uint64_t>());
            }
            return static_cast<T>(ReadWholeNumber(v, static_cast<long double>(std::numeric_limits<T>::lowest()),
                                                  static_cast<long double>(std::numeric_limits<T>::max())));
        } else {
            return static_cast<T>(ReadNumber(v));
        }
    }
};

// Enumerations by name or by number. The names come from the registration
// (TypeRegistry::Enum<T>); an enumeration registered without names takes numbers
// only.
const std::vector<std::string>* FindEnumNames(const FieldContext& ctx, std::type_index type);
long long ReadEnumValue(const Json& v, const FieldContext& ctx, std::type_index type, const std::string& typeName);
template <class T>
struct FieldReader<T, std::enable_if_t<std::is_enum_v<T>>> {
    static T Read(const Json& v, const FieldContext& ctx) {
        return static_cast<T>(ReadEnumValue(v, ctx, std::type_index(typeid(T)), ShortTypeName(typeid(T))));
    }
};
template <> struct FieldReader<Json> {
    static Json Read(const Json& v, const FieldContext&) { return v; }
};

// For readers of records ({"key": value, ...}): CheckKeys throws FieldError when v
// is no object or has a key outside known, as a misspelt key would otherwise keep
// its default without a word (what names the record in the message); ReadKey reads
// key into out when present and leaves out alone otherwise.
void CheckKeys(const Json& v, std::initializer_list<const char*> known, const char* what);
template <class M>
void ReadKey(const Json& v, const char* key, M& out, const FieldContext& ctx) {
    if (v.contains(key)) out = FieldReader<M>::Read(v.at(key), ctx);
}

GameObject* ReadObjectPath(const Json& v, const FieldContext& ctx);

// References: an object path (null for none); a component reference takes the
// first component of that type on the object at the path.
template <class T>
struct FieldReader<Ref<T>> {
    static Ref<T> Read(const Json& v, const FieldContext& ctx) {
        if (v.is_null()) return {};
        GameObject* go = ReadObjectPath(v, ctx);
        if constexpr (std::is_same_v<T, GameObject>) {
            return Ref<T>(go);
        } else {
            T* c = go->GetComponent<T>();
            if (!c) throw FieldError("object '" + go->Name() + "' has no " + std::string(typeid(T).name()));
            return Ref<T>(c);
        }
    }
};
// Assets (meshes, materials, textures, clips, sprites, timelines...): a resource
// name, loaded through the world's resources; null for none. Scene objects and
// components are not assets: they go by object path through Ref.
std::shared_ptr<Object> ReadResource(const Json& v, const FieldContext& ctx);
template <class T>
struct FieldReader<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Object, T> &&
                                                        !std::is_base_of_v<Component, T> &&
                                                        !std::is_base_of_v<GameObject, T>>> {
    static std::shared_ptr<T> Read(const Json& v, const FieldContext& ctx) {
        if (v.is_null()) return nullptr;
        std::shared_ptr<Object> asset = ReadResource(v, ctx);
        auto typed = std::dynamic_pointer_cast<T>(asset);
        const Object& found = *asset;
        if (!typed)
            throw FieldError("resource '" + v.get<std::string>() + "' is a " + ShortTypeName(typeid(found)) +
                             ", not a " + ShortTypeName(typeid(T)));
        return typed;
    }
};
template <class T>
struct FieldReader<std::vector<T>> {
    static std::vector<T> Read(const Json& v, const FieldContext& ctx) {
        if (!v.is_array()) throw FieldError("expected an array");
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(FieldReader<T>::Read(e, ctx));
        return out;
    }
};

}  // namespace engine
