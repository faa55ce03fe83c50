// Values: references, defaults, text and JSON forms.
#include "platform/fsm/value.h"

#include "platform/engine/core/game_object.h"
#include "platform/engine/core/number_format.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"
#include "platform/engine/reflect/field_readers.h"

namespace fsm {

using engine::Json;

ObjectRef::ObjectRef(engine::Object* object) {
    if (!object) return;
    auto shared = object->weak_from_this().lock();
    if (!shared) return;  // not owned by the engine; nothing can keep or watch it
    *this = ObjectRef(shared);
}

ObjectRef::ObjectRef(const std::shared_ptr<engine::Object>& object) {
    if (!object) return;
    ref_ = engine::Ref<engine::Object>(object);
    const bool inScene = dynamic_cast<engine::GameObject*>(object.get()) != nullptr ||
                         dynamic_cast<engine::Component*>(object.get()) != nullptr;
    if (!inScene) keep_ = object;
}

engine::Object* ObjectRef::Get() const { return ref_.Get(); }

Data DefaultData(VariableType type) {
    switch (type) {
        case VariableType::Float: return 0.0f;
        case VariableType::Int:
        case VariableType::Enum: return 0;
        case VariableType::Bool: return false;
        case VariableType::String: return std::string();
        case VariableType::Vector2: return engine::Vector2(0);
        case VariableType::Vector3: return engine::Vector3(0);
        case VariableType::Color: return engine::Color();
        case VariableType::Rect: return engine::Rect();
        case VariableType::Quaternion: return engine::Quaternion(1, 0, 0, 0);
        case VariableType::GameObject:
        case VariableType::Material:
        case VariableType::Texture:
        case VariableType::Object: return ObjectRef();
        case VariableType::None:
        case VariableType::Array: break;
    }
    return std::monostate();
}

bool Fits(VariableType type, const Data& data) {
    const Data d = DefaultData(type);
    return d.index() == data.index() && !std::holds_alternative<std::monostate>(d);
}

namespace {
std::string F(float v) { return engine::FloatToText(v); }

struct TextVisitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(float v) const { return F(v); }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const engine::Vector2& v) const { return "(" + F(v.x) + ", " + F(v.y) + ")"; }
    std::string operator()(const engine::Vector3& v) const {
        return "(" + F(v.x) + ", " + F(v.y) + ", " + F(v.z) + ")";
    }
    std::string operator()(const engine::Color& c) const {
        return "RGBA(" + F(c.r) + ", " + F(c.g) + ", " + F(c.b) + ", " + F(c.a) + ")";
    }
    std::string operator()(const engine::Rect& r) const {
        return "(x:" + F(r.x) + ", y:" + F(r.y) + ", width:" + F(r.width) + ", height:" + F(r.height) + ")";
    }
    std::string operator()(const engine::Quaternion& q) const {
        return "(" + F(q.x) + ", " + F(q.y) + ", " + F(q.z) + ", " + F(q.w) + ")";
    }
    std::string operator()(const ObjectRef& o) const {
        engine::Object* p = o.Get();
        return p ? p->Name() : "null";
    }
};
}  // namespace

std::string DataToText(const Data& data) { return std::visit(TextVisitor{}, data); }

Json DataToJson(const Data& data, const std::function<std::string(engine::Object&)>& objectToken) {
    struct V {
        const std::function<std::string(engine::Object&)>& token;
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(float v) const { return v; }
        Json operator()(int v) const { return v; }
        Json operator()(bool v) const { return v; }
        Json operator()(const std::string& v) const { return v; }
        Json operator()(const engine::Vector2& v) const { return Json::array({v.x, v.y}); }
        Json operator()(const engine::Vector3& v) const { return Json::array({v.x, v.y, v.z}); }
        Json operator()(const engine::Color& c) const { return Json::array({c.r, c.g, c.b, c.a}); }
        Json operator()(const engine::Rect& r) const { return Json::array({r.x, r.y, r.width, r.height}); }
        Json operator()(const engine::Quaternion& q) const {
            return Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
        }
        Json operator()(const ObjectRef& o) const {
            engine::Object* p = o.Get();
            if (!p) return nullptr;
            return token(*p);
        }
    };
    return std::visit(V{objectToken}, data);
}

namespace {
ObjectRef ReadObject(VariableType type, const Json& v, const engine::FieldContext& ctx) {
    if (v.is_null()) return {};
    if (type == VariableType::GameObject) return ObjectRef(engine::ReadObjectPath(v, ctx));
    if (v.is_object() && v.contains("path")) {
        engine::GameObject* go = engine::ReadObjectPath(v.at("path"), ctx);
        if (!v.contains("component")) return ObjectRef(go);
        const std::string typeName = v.at("component").get<std::string>();
        const engine::TypeInfo* info = ctx.world.Types().Find(typeName);
        if (!info) throw engine::FieldError("unknown component type " + typeName);
        for (const auto& c : go->Components()) {
            const engine::Component& component = *c;
            if (c->IsAlive() && std::type_index(typeid(component)) == info->type) return ObjectRef(c);
        }
        throw engine::FieldError("object '" + go->Name() + "' has no " + typeName);
    }
    if (!v.is_string()) throw engine::FieldError("expected a resource name");
    const std::string name = v.get<std::string>();
    auto asset = ctx.world.GetResources().Load(name);
    if (!asset) throw engine::FieldError("no resource named '" + name + "'");
    return ObjectRef(asset);
}
}  // namespace

Data DataFromJson(VariableType type, const Json& v, const engine::FieldContext& ctx) {
    if (v.is_null()) return DefaultData(type);
    try {
        switch (type) {
            case VariableType::Float: return v.get<float>();
            case VariableType::Int:
            case VariableType::Enum: return v.get<int>();
            case VariableType::Bool: return v.get<bool>();
            case VariableType::String: return v.get<std::string>();
            case VariableType::Vector2: return engine::FieldReader<engine::Vector2>::Read(v, ctx);
            case VariableType::Vector3: return engine::FieldReader<engine::Vector3>::Read(v, ctx);
            case VariableType::Color: return engine::FieldReader<engine::Color>::Read(v, ctx);
            case VariableType::Rect: return engine::FieldReader<engine::Rect>::Read(v, ctx);
            case VariableType::Quaternion: return engine::FieldReader<engine::Quaternion>::Read(v, ctx);
            case VariableType::GameObject:
            case VariableType::Material:
            case VariableType::Texture:
            case VariableType::Object: return ReadObject(type, v, ctx);
            case VariableType::None:
            case VariableType::Array: break;
        }
    } catch (const Json::exception& e) {
        throw engine::FieldError(std::string(VariableTypeName(type)) + " value: " + e.what());
    }
    throw engine::FieldError(std::string("no single value of type ") + VariableTypeName(type));
}

}  // namespace fsm
