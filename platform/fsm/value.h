// Values of the state-machine layer: what one variable, array element or parameter
// holds, its text form, and its JSON form in descriptions and operation calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"
#include "platform/engine/reflect/type_registry.h"
#include "platform/fsm/variable_type.h"

namespace fsm {

// A reference to an engine object. Scene objects and components are held weakly (the
// world owns them, and a destroyed one reads empty); assets (materials, textures,
// clips) are kept alive, as a designer-set field keeps its asset.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(engine::Object* object);
    ObjectRef(const std::shared_ptr<engine::Object>& object);

    // Null when never set or when the object was destroyed.
    engine::Object* Get() const;
    template <class T>
    T* As() const { return dynamic_cast<T*>(Get()); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.Get() == b.Get(); }

private:
    engine::Ref<engine::Object> ref_;
    std::shared_ptr<engine::Object> keep_;  // assets only
};

// One value. The alternative in use follows the variable type: Float float; Int and
// Enum int; Bool bool; String string; Vector2, Vector3, Color, Rect, Quaternion their
// engine types; GameObject, Material, Texture and Object an ObjectRef. Arrays hold a
// list of these (see Variable); monostate is "no value".
using Data = std::variant<std::monostate, float, int, bool, std::string, engine::Vector2, engine::Vector3,
                          engine::Color, engine::Rect, engine::Quaternion, ObjectRef>;

// The value a new variable of that type starts with (identity for rotations, an
// opaque black for colours, empty references); monostate for None and Array.
Data DefaultData(VariableType type);
// Whether data holds the alternative of that type.
bool Fits(VariableType type, const Data& data);

// Text forms: floats in the engine's shortest form ("0.5"), ints in decimal, bools
// "True" / "False", vectors "(x, y)" / "(x, y, z)", rotations "(x, y, z, w)", colours
// "RGBA(r, g, b, a)", rectangles "(x:0, y:0, width:1, height:1)", objects their name
// or "null", no value the empty text.
std::string DataToText(const Data& data);

// JSON form for operation arguments, in the shapes engine::FieldReader reads: numbers,
// bools and strings as they are, vectors as arrays, colours [r, g, b, a], rectangles
// [x, y, width, height], rotations {"x","y","z","w"}. objectToken names an object
// (a scene object, or a component's scene object); empty references are null.
engine::Json DataToJson(const Data& data, const std::function<std::string(engine::Object&)>& objectToken);

// Reads a literal of the given type from a description or an operation's result.
// Scene objects are object paths; components are {"path": p, "component": "Type"}
// (a type of the world's type registry, matched exactly); other objects (materials,
// textures, any asset) are resource names loaded through the world's resources.
// null gives the type's default. Throws engine::FieldError when the value does not fit.
Data DataFromJson(VariableType type, const engine::Json& value, const engine::FieldContext& ctx);

}  // namespace fsm
