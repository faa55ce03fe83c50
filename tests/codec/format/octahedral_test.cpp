// The octahedral normal decoder gives the same bytes in its vector path (SSE2 or NEON)
// as in plain C++, for every possible vertex, and the same bytes on every processor; and
// never more than a level from meshoptimizer's own filter, which decoded every file
// before (with a reciprocal square-root estimate whose bits depend on the processor).
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/format/crc32c.h"
#include "codec/format/octahedral.h"

namespace zyd {
namespace {

// Every (x, y, z) of signed bytes once, each with a w that varies, in an order that puts
// each kind of lane (first to fourth of a vector) on every value; plus a tail of 3 that
// the plain path takes.
std::vector<int8_t> EveryVertex() {
    std::vector<int8_t> v;
    v.reserve((size_t(1) << 24) * 4 + 12);
    for (uint32_t i = 0; i < (1u << 24); ++i) {
        const uint32_t x = i & 0xFF, y = (i >> 8) & 0xFF, z = i >> 16;
        v.insert(v.end(), {int8_t(uint8_t(x)), int8_t(uint8_t(y)), int8_t(uint8_t(z)), int8_t(uint8_t(i * 7))});
    }
    v.insert(v.end(), {30, -40, 127, 5, -127, 0, 0, 6, 0, 0, 0, 7});
    return v;
}

TEST(Octahedral, VectorPathEqualsThePlainOneForEveryVertex) {
    const std::vector<int8_t> input = EveryVertex();
    std::vector<int8_t> vector = input, plain = input;
    const size_t count = input.size() / 4;
    DecodeOctahedral(vector.data(), count);
    DecodeOctahedralScalar(plain.data(), count);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < count; ++i)
        if (std::memcmp(&vector[i * 4], &plain[i * 4], 4) != 0 && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at vertex " << first << " (" << int(input[first * 4]) << ", "
                             << int(input[first * 4 + 1]) << ", " << int(input[first * 4 + 2]) << ")";
    // The same bytes on every processor: this sum was taken on x86-64, where the bytes
    // are meshoptimizer's (the test below).
    EXPECT_EQ(Crc32c(vector.data(), vector.size()), 0x7EBD448Bu);
}

TEST(Octahedral, CasesAsWritten) {
    struct Case {
        int8_t in[4], out[4];
    };
    const Case cases[] = {
        {{0, 0, 127, 9}, {0, 0, 127, 9}},        // straight up; w kept
        {{127, 0, 127, -3}, {127, 0, 0, -3}},    // on the equator
        {{127, 127, 127, 0}, {0, 0, -127, 0}},   // folded over: straight down
        {{64, 63, 127, 1}, {91, 89, 0, 1}},      // the equator between x and y
        {{0, 0, 0, 4}, {0, 0, 0, 4}},            // the zero vector of a damaged file
        {{-40, 30, 127, 0}, {-67, 50, 95, 0}},   // (-40, 30, 57) made unit: -66.999, 50.249, 95.47
        {{0, 0, -127, 2}, {-73, -73, -73, 2}},   // not written by the encoder: folded to a corner
    };
    for (const Case& c : cases) {
        int8_t v[4];
        std::memcpy(v, c.in, 4);
        DecodeOctahedralScalar(v, 1);
        EXPECT_EQ(std::vector<int8_t>(v, v + 4), std::vector<int8_t>(c.out, c.out + 4))
            << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]);
    }
}

TEST(Octahedral, WithinOneLevelOfTheLibrarysFilter) {
    const std::vector<int8_t> input = EveryVertex();
    std::vector<int8_t> ours = input, library = input;
    const size_t count = input.size() / 4;
    DecodeOctahedral(ours.data(), count);
    meshopt_decodeFilterOct(library.data(), count, 4);
    size_t apart = 0, differing = 0;
    for (size_t i = 0; i < count * 4; ++i) {
        apart += std::abs(int(ours[i]) - int(library[i])) > 1;
        differing += ours[i] != library[i];
    }
    EXPECT_EQ(apart, 0u) << "of " << count << " vertices";
    RecordProperty("components_differing_from_the_library", int(differing));
}

}  // namespace
}  // namespace zyd
