// The peers the codec benchmarks measure zyd against, coded the same way in every
// benchmark: Draco at its command-line tool's defaults, and meshoptimizer's codecs over
// the reordered float streams, each stream then lz4 (HC). Plus the timing helpers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "codec/format/model.h"

namespace zyd::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The median (0 for none); takes its copy, as it reorders it.
double Median(std::vector<double> v);

// fn(0) .. fn(count - 1) on up to six threads (making the benchmarks' frames).
void ParallelFor(size_t count, const std::function<void(size_t)>& fn);

// lz4 HC at its default level.
std::vector<uint8_t> Lz4(const std::vector<uint8_t>& raw);

// One mesh (positions, UVs, normals, triangles) as Draco stores it; empty on failure.
std::vector<uint8_t> DracoEncode(const Model& m);
// Decodes it as a player would (the mesh is dropped: only the work counts).
bool DracoDecode(const std::vector<uint8_t>& bytes);

struct MeshoptFrame {
    std::vector<std::vector<uint8_t>> streams;  // positions, UVs, normals, indices
    std::vector<uint32_t> rawSizes;
    size_t Bytes() const {
        size_t n = 0;
        for (const auto& s : streams) n += s.size();
        return n;
    }
};

MeshoptFrame MeshoptEncode(Model m);
// Into `out`, whose counts the caller sets and whose arrays are large enough.
bool MeshoptDecode(const MeshoptFrame& f, Model* out, std::vector<uint8_t>* scratch);

}  // namespace zyd::bench
