// Type registration, creation from JSON fields and calls of operations by name.
#include "platform/engine/core/type_registry.h"

#include <algorithm>

#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"

namespace engine {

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

namespace {
float Num(const Json& v, size_t i) { return v.at(i).get<float>(); }
void NeedArray(const Json& v, size_t minSize, size_t maxSize, const char* what) {
    if (!v.is_array() || v.size() < minSize || v.size() > maxSize)
        throw FieldError(std::string("expected ") + what);
}
}  // namespace

Vector2 FieldReader<Vector2>::Read(const Json& v, const FieldContext&) {
    if (v.is_object()) return {v.at("x").get<float>(), v.at("y").get<float>()};
    NeedArray(v, 2, 2, "[x, y]");
    return {Num(v, 0), Num(v, 1)};
}

Vector3 FieldReader<Vector3>::Read(const Json& v, const FieldContext&) {
    if (v.is_object()) return {v.at("x").get<float>(), v.at("y").get<float>(), v.at("z").get<float>()};
    NeedArray(v, 3, 3, "[x, y, z]");
    return {Num(v, 0), Num(v, 1), Num(v, 2)};
}

Vector4 FieldReader<Vector4>::Read(const Json& v, const FieldContext&) {
    NeedArray(v, 4, 4, "[x, y, z, w]");
    return {Num(v, 0), Num(v, 1), Num(v, 2), Num(v, 3)};
}

Quaternion FieldReader<Quaternion>::Read(const Json& v, const FieldContext&) {
    if (v.is_object())
        return glm::normalize(Quaternion(v.at("w").get<float>(), v.at("x").get<float>(), v.at("y").get<float>(),
                                         v.at("z").get<float>()));
    NeedArray(v, 3, 3, "Euler angles [x, y, z]");
    return math::Euler(Num(v, 0), Num(v, 1), Num(v, 2));
}

Color FieldReader<Color>::Read(const Json& v, const FieldContext&) {
    if (v.is_object())
        return {v.at("r").get<float>(), v.at("g").get<float>(), v.at("b").get<float>(), v.value("a", 1.0f)};
    NeedArray(v, 3, 4, "[r, g, b] or [r, g, b, a]");
    return {Num(v, 0), Num(v, 1), Num(v, 2), v.size() == 4 ? Num(v, 3) : 1.0f};
}

Rect FieldReader<Rect>::Read(const Json& v, const FieldContext&) {
    if (v.is_object())
        return {v.at("x").get<float>(), v.at("y").get<float>(), v.at("width").get<float>(),
                v.at("height").get<float>()};
    NeedArray(v, 4, 4, "[x, y, width, height]");
    return {Num(v, 0), Num(v, 1), Num(v, 2), Num(v, 3)};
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
