// The field readers: how a designer value of each kind is read from JSON. Plain
// values, enumerations, references, assets and arrays here; the math types and
// spaces in value_readers.h; records beside their own types.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/object.h"
#include "platform/engine/core/type_name.h"
#include "platform/engine/reflect/field_error.h"
#include "platform/engine/reflect/type_registry.h"
#include "platform/engine/reflect/value_readers.h"

namespace engine {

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
// A component type as a scene file names it (its registered name), else its class
// name without namespace: what a designer reads in "object 'X' has no Camera".
std::string ComponentTypeName(const FieldContext& ctx, const std::type_info& type);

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
            if (!c) throw FieldError("object '" + go->Name() + "' has no " + ComponentTypeName(ctx, typeid(T)));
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
