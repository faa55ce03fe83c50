// Levels of detail: coarser index lists of a mesh for draws that cover few pixels,
// and the choice of one from a draw's size in its target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {

// A draw keeps one triangle for this many pixels of its bounds' box on the target
// (times the quality settings' lodBias): the rasteriser shades a triangle by blocks
// of 4 x 4 pixels, so a smaller one costs it a block while adding less than a block
// to the picture.
inline constexpr double kPixelsPerTriangle = 16;
// Meshes of fewer triangles are always drawn whole: their setup costs next to nothing.
inline constexpr std::size_t kSmallestLevel = 1024;

// The number of level steps (each about half the triangles of the one before) a
// draw of a mesh of `triangles` can take when its bounds cover `pixels` of the
// target under a level-of-detail bias (QualitySettings::lodBias): 0 draws it
// whole. Never leaves fewer than pixels × bias / kPixelsPerTriangle or
// kSmallestLevel triangles; a bias of 0 or less (or NaN) gives 0. A draw outside the target (0 pixels) takes the
// coarsest level; a pixel count that is not finite (bounds round the eye) or NaN gives 0.
int LevelFor(std::size_t triangles, double pixels, double bias);

// About half of `indices` (triangles of positions) into out: vertices that lie close
// together are merged by their positions alone, so the triangles keep the shape but
// not the texture seams, which are too small to see at the sizes a level is drawn.
// Deterministic: the same input gives the same list. out is empty when no coarser
// list is to be had (fewer than kSmallestLevel triangles in, or the merge would not
// take off a quarter of them). An index outside positions leaves out empty.
void HalveTriangles(std::span<const std::uint32_t> indices, std::span<const Vector3> positions,
                    std::vector<std::uint32_t>& out);

// The pixels of a target covered by the box round a mesh's bounds (centre, extents)
// under a model-view-projection, clipped to the target; 0 when the box lies
// outside it, infinity when a corner of the box lies behind the eye (a draw that
// close is drawn whole).
double CoveredPixels(const glm::mat4& modelViewProj, const Vector3& center, const Vector3& extents, int targetWidth,
                     int targetHeight);

}  // namespace engine
