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
// Values read from JSON go through FieldReader<T> (field_readers.h); a record or
// value type declares its specialisation beside itself (see field_reader_fwd.h).
// This header needs only the forward-declared JSON value: registering a type takes
// type_builder.h, reading values field_readers.h; both bring the JSON library.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/field_error.h"
#include "platform/engine/reflect/field_reader_fwd.h"
#include "platform/engine/reflect/named_index.h"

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
    // Defined in type_builder.h, which a registering file includes.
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

}  // namespace engine
