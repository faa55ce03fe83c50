// Area-weighted vertex normals.
#include "codec/format/normal_rebuild.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace zyd {

// Zeroes the sums, adds each triangle's raw cross product to its three corners, then scales each
// vertex's sum to unit length in place, so `n` needs no scratch beside it.
void RebuildNormals(const float* p, size_t nv, const uint32_t* idx, size_t nt, float* n) {
    if (nv) std::memset(n, 0, nv * 3 * sizeof(float));
    for (size_t t = 0; t < nt; ++t) {
        const uint32_t a = idx[t * 3], b = idx[t * 3 + 1], c = idx[t * 3 + 2];
        const float ux = p[b * 3] - p[a * 3], uy = p[b * 3 + 1] - p[a * 3 + 1], uz = p[b * 3 + 2] - p[a * 3 + 2];
        const float vx = p[c * 3] - p[a * 3], vy = p[c * 3 + 1] - p[a * 3 + 1], vz = p[c * 3 + 2] - p[a * 3 + 2];
        // Edges (2, 0, 0) and (0, 2, 0) give (0, 0, 4), twice the area; the common factor goes
        // when scaling.
        const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        for (const uint32_t v : {a, b, c}) {
            n[v * 3] += cx;
            n[v * 3 + 1] += cy;
            n[v * 3 + 2] += cz;
        }
    }
    for (size_t i = 0; i < nv; ++i) {
        float* v = n + i * 3;
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Zero and NaN fail the first test; an overflowed, infinite length needs the second.
        if (len > 0 && std::isfinite(len)) {
            v[0] /= len;
            v[1] /= len;
            v[2] /= len;
        } else {
            v[0] = 0;
            v[1] = 0;
            v[2] = 1;
        }
    }
}

}  // namespace zyd
