// Maths conventions of the engine, on glm: x right, y up, z forward; a camera looks
// along its +z. Euler angles are degrees applied z, then x, then y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // stored w, x, y, z; glm::quat(w, x, y, z)

// RGBA float colour.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Float rectangle: position of its minimum corner, then size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

namespace math {

constexpr Vector3 Forward() { return {0, 0, 1}; }
constexpr Vector3 Up() { return {0, 1, 0}; }
constexpr Vector3 Right() { return {1, 0, 0}; }

// Rotation from Euler angles in degrees, applied z, then x, then y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// The Euler angles (degrees, each in [0, 360)) of a rotation, inverse of Euler.
Vector3 EulerAngles(const Quaternion& q);

// Linear interpolations with the factor clamped to [0, 1].
float Lerp(float a, float b, float t);
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
// Quaternion interpolation: linear on the nearer hemisphere, then normalised.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);

float Clamp01(float v);
float Clamp(float v, float lo, float hi);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
bool Approximately(float a, float b);

}  // namespace math

}  // namespace engine
