// Shared helpers of the engine's texture tests: readable colour output, and the
// byte builders of the texture codec's tests.
#pragma once

#include <ostream>

#include "platform/engine/math/color32.h"
#include "platform/texture/testing/texture_test_support.h"

namespace engine {

inline void PrintTo(const Color32& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace texture_test {
using texture::test::PutBe32;
using texture::test::PutLe16;
using texture::test::PutLe32;
}  // namespace texture_test

}  // namespace engine
