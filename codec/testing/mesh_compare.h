// Compares two meshes as meshes, whatever order their vertices and triangles are
// stored in: what the encoder's reordering must keep.
#pragma once

#include <gtest/gtest.h>

#include "codec/format/model.h"

namespace zyd::test {

// Success when `got` and `want` hold the same vertex values (position, UV and normal
// bit for bit, as a multiset) and the same triangles over those values, each with
// its winding (a triangle may start at another corner), in any order.
::testing::AssertionResult SameMesh(const Model& got, const Model& want);

}  // namespace zyd::test
