// The JSON forms of the math types and of transform spaces.
#include "platform/engine/reflect/value_readers.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/reflect/field_error.h"

namespace engine {

namespace {
// at throws when the index is missing and get throws on a value such as a string; both are the
// JSON library's exceptions, not FieldError. Callers run NeedArray first, so only an element's
// type can still fail here.
float Num(const Json& v, size_t i) { return v.at(i).get<float>(); }
// Both bounds are inclusive, and equal bounds demand an exact length.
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

// Has no object form: {"x": ...} fails the array check.
Vector4 FieldReader<Vector4>::Read(const Json& v, const FieldContext&) {
    NeedArray(v, 4, 4, "[x, y, z, w]");
    return {Num(v, 0), Num(v, 1), Num(v, 2), Num(v, 3)};
}

// The constructor takes w first, whatever the order of the JSON keys. Components are normalised,
// so they need not have unit length. Four numbers in an array are refused, not taken as
// components.
Quaternion FieldReader<Quaternion>::Read(const Json& v, const FieldContext&) {
    if (v.is_object())
        return glm::normalize(Quaternion(v.at("w").get<float>(), v.at("x").get<float>(), v.at("y").get<float>(),
                                         v.at("z").get<float>()));
    NeedArray(v, 3, 3, "Euler angles [x, y, z]");
    return math::Euler(Num(v, 0), Num(v, 1), Num(v, 2));
}

// Alpha may be left out in both forms and is then 1: [1, 0, 0] reads as {1, 0, 0, 1}.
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

// Names are case-sensitive. A number must be stored as an integer, so 1.0 is refused like any
// other value, and the error quotes what was given.
Space FieldReader<Space>::Read(const Json& v, const FieldContext&) {
    if (v.is_string()) {
        if (v == "World") return Space::World;
        if (v == "Self") return Space::Self;
    } else if (v.is_number_integer()) {
        if (v == 0) return Space::World;
        if (v == 1) return Space::Self;
    }
    throw FieldError("expected a space, \"World\" or \"Self\", got " + v.dump());
}

}  // namespace engine
