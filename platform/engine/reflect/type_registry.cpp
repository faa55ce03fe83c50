// Type registration, creation from JSON fields and calls of operations by name.
#include "platform/engine/reflect/type_registry.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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

}  // namespace engine
