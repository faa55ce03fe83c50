// The field readers of the value types below the type registry: vectors, rotations,
// colours and rectangles (math/) and transform spaces (core/). Their own folders
// sit under reflect/ and know nothing of JSON, so their readers live here.
#pragma once

#include "platform/engine/core/space.h"
#include "platform/engine/math/math.h"
#include "platform/engine/reflect/field_reader_fwd.h"

namespace engine {

// Scene files and state machines give vectors as [x, y(, z(, w))] (2- and
// 3-vectors also as {"x", "y"(, "z")}), a rotation as Euler degrees [x, y, z] or
// {"x","y","z","w"} components, a colour as [r, g, b(, a)] or {"r","g","b"(,"a")},
// a rectangle as [x, y, width, height] or {"x","y","width","height"}.
template <> struct FieldReader<Vector2> {
    static Vector2 Read(const Json& v, const FieldContext&);
};
template <> struct FieldReader<Vector3> {
    static Vector3 Read(const Json& v, const FieldContext&);
};
template <> struct FieldReader<Vector4> {
    static Vector4 Read(const Json& v, const FieldContext&);
};
template <> struct FieldReader<Quaternion> {
    static Quaternion Read(const Json& v, const FieldContext&);
};
template <> struct FieldReader<Color> {
    static Color Read(const Json& v, const FieldContext&);
};
template <> struct FieldReader<Rect> {
    static Rect Read(const Json& v, const FieldContext&);
};

// "World" or "Self", or the numbers 0 and 1.
template <> struct FieldReader<Space> {
    static Space Read(const Json& v, const FieldContext& ctx);
};

}  // namespace engine
