// 8-bit RGBA colour: the pixel type of texture read-back, RGBA32 textures and render
// texture pixel stores.
#pragma once

#include <cstdint>

namespace engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};
static_assert(sizeof(Color32) == 4, "Color32 is laid out as four bytes R, G, B, A");

}  // namespace engine
