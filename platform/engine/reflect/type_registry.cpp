// Type registration, creation from JSON fields and calls of operations by name.
#include "platform/engine/reflect/type_registry.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"

namespace engine {

// The world below the registry holds it without its full type; it is made here, on
// the first registration or look-up.
TypeRegistry& World::Types() {
    if (!types_) types_ = std::make_shared<TypeRegistry>();
    return *types_;
}

GameObject* FieldContext::Resolve(const std::string& path) const {
    if (resolve) return resolve(path);
    return world.Find(path, true);
}

const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(const std::string& op) const {
    for (const auto& o : operations)
        if (o.name == op) return &o;
    return nullptr;
}

Component* TypeRegistry::Create(const std::string& typeName, GameObject& go, const Json& fields,
                                const FieldContext& ctx) {
    const TypeInfo* info = &index_.Need(typeName);
    if (!info->factory) throw FieldError(index_.Unknown(typeName));
    if (!fields.is_null() && !fields.is_object()) throw FieldError(typeName + ": fields must be an object");
    std::vector<std::pair<const FieldInfo*, const Json*>> todo;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const FieldInfo* f = info->FindField(it.key());
            if (!f) throw FieldError(typeName + " has no field " + it.key());
            todo.push_back({f, &it.value()});
        }
    }
    // In the order the type registered its fields, not the file's key order, so a
    // value that depends on another (a timeline's bindings on the timeline) comes
    // after it.
    std::stable_sort(todo.begin(), todo.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (info->type == std::type_index(typeid(Transform))) {
        // An object has exactly one transform, made with it: a scene's Transform
        // entry sets that one.
        Transform& t = go.GetTransform();
        for (auto& [f, v] : todo) f->set(t, *v, ctx);
        return &t;
    }
    std::shared_ptr<Component> c = info->factory();
    // Values go in before the component joins the object, so a bad one adds nothing.
    for (auto& [f, v] : todo) f->set(*c, *v, ctx);
    return go.AddComponentInstance(c);
}

void TypeRegistry::SetField(Component& c, const std::string& field, const Json& value, const FieldContext& ctx) {
    const TypeInfo* info = FindFor(c);
    if (!info) throw FieldError("type " + c.TypeName() + " is not registered");
    const FieldInfo* f = info->FindField(field);
    if (!f) throw FieldError(info->name + " has no field " + field);
    f->set(c, value, ctx);
    if (c.Awoken() && c.GetWorld()) c.GetWorld()->CallHook(c, Hook::OnValidate);
}

Json TypeRegistry::Invoke(Component& c, const std::string& operation, const Json& args, const FieldContext& ctx) {
    const TypeInfo* info = FindFor(c);
    if (!info) throw FieldError("type " + c.TypeName() + " is not registered");
    const OperationInfo* op = info->FindOperation(operation);
    if (!op) throw FieldError(info->name + " has no operation " + operation);
    return op->call(c, args, ctx);
}

// ---------------------------------------------------------------- readers

const char* JsonKindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::string: return "text";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        default: return "something else";
    }
}

void ThrowExpected(const char* expected, const Json& got) {
    throw FieldError(std::string("expected ") + expected + ", got " + JsonKindName(got));
}

double ReadNumber(const Json& v) {
    if (!v.is_number()) ThrowExpected("number", v);
    return v.get<double>();
}

long long ReadWholeNumber(const Json& v, long double lowest, long double highest) {
    if (!v.is_number()) ThrowExpected("whole number", v);
    long double value = 0;
    if (v.is_number_unsigned()) value = static_cast<long double>(v.get<std::uint64_t>());
    else if (v.is_number_integer()) value = static_cast<long double>(v.get<std::int64_t>());
    else value = static_cast<long double>(v.get<double>());
    if (std::floor(value) != value) throw FieldError("expected a whole number, got " + v.dump());
    if (value < lowest || value > highest) throw FieldError("number " + v.dump() + " is out of range");
    return static_cast<long long>(value);
}

const std::vector<std::string>* FindEnumNames(const FieldContext& ctx, std::type_index type) {
    return ctx.world.Types().EnumNames(type);
}

long long ReadEnumValue(const Json& v, const FieldContext& ctx, std::type_index type, const std::string& typeName) {
    const std::vector<std::string>* names = FindEnumNames(ctx, type);
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        if (names)
            for (size_t i = 0; i < names->size(); ++i)
                if ((*names)[i] == name) return static_cast<long long>(i);
        std::string known;
        if (names)
            for (const auto& n : *names) known += (known.empty() ? "" : ", ") + n;
        throw FieldError("unknown " + typeName + " value '" + name + "'" +
                         (known.empty() ? std::string(" (give its number)") : " (one of " + known + ")"));
    }
    if (!v.is_number()) ThrowExpected(names ? "a name or a number" : "number", v);
    const long long highest = names && !names->empty() ? static_cast<long long>(names->size()) - 1 : INT32_MAX;
    return ReadWholeNumber(v, names ? 0.0L : static_cast<long double>(INT32_MIN), static_cast<long double>(highest));
}

void CheckKeys(const Json& v, std::initializer_list<const char*> known, const char* what) {
    if (!v.is_object()) throw FieldError(std::string(what) + " must be an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) throw FieldError(std::string(what) + " has no key " + it.key());
    }
}

GameObject* ReadObjectPath(const Json& v, const FieldContext& ctx) {
    if (!v.is_string()) throw FieldError("expected an object path");
    const std::string path = v.get<std::string>();
    GameObject* go = ctx.Resolve(path);
    if (!go) throw FieldError("no object at path '" + path + "'");
    return go;
}

std::shared_ptr<Object> ReadResource(const Json& v, const FieldContext& ctx) {
    if (!v.is_string()) throw FieldError("expected a resource name");
    const std::string name = v.get<std::string>();
    if (!ctx.world.GetResources().Has(name)) throw FieldError("no resource named '" + name + "'");
    std::shared_ptr<Object> asset = ctx.world.GetResources().Load(name);
    // A registered factory may still come back empty (a file that failed to read).
    if (!asset) throw FieldError("resource '" + name + "' could not be loaded");
    return asset;
}

}  // namespace engine
