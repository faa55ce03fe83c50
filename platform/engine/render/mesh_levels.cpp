// Coarser index lists through meshoptimizer's clustering simplifier.
#include "platform/engine/render/mesh_levels.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

int LevelFor(std::size_t triangles, double pixels, double bias) {
    if (!std::isfinite(pixels) || !(bias > 0)) return 0;
    const double keep =
        std::max(std::max(pixels, 0.0) * bias / kPixelsPerTriangle, static_cast<double>(kSmallestLevel));
    int level = 0;
    // Each step halves; take one only while the halved count still keeps enough.
    for (double t = static_cast<double>(triangles); t / 2 >= keep && level < 30; t /= 2) ++level;
    return level;
}

void HalveTriangles(std::span<const std::uint32_t> indices, std::span<const Vector3> positions,
                    std::vector<std::uint32_t>& out) {
    out.clear();
    const std::size_t triangles = indices.size() / 3;
    if (triangles < kSmallestLevel || positions.empty()) return;
    for (const std::uint32_t i : indices)
        if (i >= positions.size()) return;
    out.resize(indices.size() - indices.size() % 3);
    const std::size_t target = (triangles / 2) * 3;
    const std::size_t made =
        meshopt_simplifySloppy(out.data(), indices.data(), out.size(), &positions[0].x, positions.size(),
                               sizeof(Vector3), target, std::numeric_limits<float>::max(), nullptr);
    // A list that kept more than three quarters saves too little to be a level
    // (and so the levels of a mesh together hold at most three times its list).
    if (made == 0 || made * 4 > out.size() * 3) {
        out.clear();
        return;
    }
    out.resize(made);
}

double CoveredPixels(const glm::mat4& modelViewProj, const Vector3& center, const Vector3& extents, int targetWidth,
                     int targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) return 0;
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 offset((corner & 1) ? extents.x : -extents.x, (corner & 2) ? extents.y : -extents.y,
                             (corner & 4) ? extents.z : -extents.z);
        const glm::vec4 clip = modelViewProj * glm::vec4(center + offset, 1.0f);
        if (!(clip.w > 1e-6f)) return std::numeric_limits<double>::infinity();
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    const double w = std::clamp(x1, -1.0f, 1.0f) - std::clamp(x0, -1.0f, 1.0f);
    const double h = std::clamp(y1, -1.0f, 1.0f) - std::clamp(y0, -1.0f, 1.0f);
    if (!(w > 0) || !(h > 0)) return 0;
    return w / 2 * targetWidth * (h / 2 * targetHeight);
}

}  // namespace engine
