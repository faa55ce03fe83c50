// The octahedral normals of the quantised and stream profiles, turned back into 8-bit
// vectors with the same bits on every processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyd {

// In place over `count` vertices of 4 signed bytes (x, y, z, w) as meshoptimizer's
// octahedral encoder wrote them (z holds the encoding's 1.0): each (x, y, z) becomes the
// unit vector scaled to 127 and rounded to the nearest integer (ties to even); w is kept.
// The arithmetic is that of meshoptimizer's SSE decoder (IEEE-754 single, square root and
// division correctly rounded), on x86-64, on arm64 and in plain C++ alike: the library's own
// filter takes a reciprocal square-root estimate on arm64 and rounds otherwise in its plain
// build, so files decoded with it differ by a level between processors. A zero vector (a
// z of 0 with x and y 0: never written, possible in a damaged file) gives (0, 0, 0).
// Any input; any thread; no allocation.
void DecodeOctahedral(int8_t* data, size_t count);

// The plain C++ path alone (DecodeOctahedral takes SSE2 or NEON where there is one), for
// the tests that hold the vector paths to it.
void DecodeOctahedralScalar(int8_t* data, size_t count);

}  // namespace zyd
