// Shared helpers of the texture codec tests: a readable pixel type, decoding into it,
// and little byte builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "platform/texture/texture_decoder.h"

namespace texture::test {

// Lets tests compare decoded pictures pixel by pixel. DecodePixels passes its own pixel vector
// through Bytes as raw memory, so Decode fills it in place, and gtest compares and prints the
// pixels through operator== and PrintTo. The Put functions append integers in a fixed byte order,
// whatever the host's, to build encoded input.
struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
// Bytes counts four bytes a pixel, so padding here would shift the channels of later pixels.
static_assert(sizeof(Rgba) == 4);

inline void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

inline std::span<std::uint8_t> Bytes(std::vector<Rgba>& pixels) {
    return {reinterpret_cast<std::uint8_t*>(pixels.data()), pixels.size() * 4};
}

// Decodes and expects success; the pixels row by row.
inline std::vector<Rgba> DecodePixels(Format format, int width, int height, std::span<const std::uint8_t> data) {
    std::vector<Rgba> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const Result result = Decode(format, width, height, data, Bytes(out));
    // A failed decode is recorded but does not stop the test; the pixels still come back, zero
    // wherever Decode wrote nothing.
    EXPECT_TRUE(result.Ok()) << result.message;
    return out;
}

inline void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace texture::test
