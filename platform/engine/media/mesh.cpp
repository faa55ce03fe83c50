// Meshes: the checks that keep index buffers and vertex attributes consistent.
#include "platform/engine/media/mesh.h"


#include <algorithm>
#include <limits>
#include <type_traits>

#include "platform/engine/core/log.h"

namespace engine {

namespace {

constexpr std::uint64_t kMaxUInt16Index = 65535;

std::string MeshLabel(const Mesh& mesh) {
    return mesh.Name().empty() ? std::string("Mesh") : "Mesh '" + mesh.Name() + "'";
}

}  // namespace

void Mesh::SetIndexFormat(IndexFormat format) {
    if (!CheckWritable("index format")) return;
    if (format == IndexFormat::UInt16 && MaxIndexPlusOne() > kMaxUInt16Index + 1) {
        LogError(MeshLabel(*this) + ": cannot switch to 16-bit indices while an index above 65535 is held");
        return;
    }
    if (format != indexFormat_) Changed();
    indexFormat_ = format;
}

bool Mesh::CheckWritable(const char* what) const {
    if (readable_) return true;
    LogError(MeshLabel(*this) + ": " + what + " not set, the mesh data is no longer readable");
    return false;
}

template <class T>
bool Mesh::CheckCount(std::span<const T> data, std::size_t count, const char* what) const {
    if (count <= data.size()) return true;
    LogError(MeshLabel(*this) + ": " + what + " count " + std::to_string(count) + " exceeds the " +
             std::to_string(data.size()) + " elements given");
    return false;
}

bool Mesh::CheckAttributeCount(std::size_t count, const char* what) const {
    if (count == 0 || count == vertices_.size()) return true;
    LogError(MeshLabel(*this) + ": " + std::to_string(count) + " " + what + " given for " +
             std::to_string(vertices_.size()) + " vertices; the counts must match");
    return false;
}

std::uint64_t Mesh::MaxIndexPlusOne() const { return triangles_.empty() ? 0 : std::uint64_t{maxIndex_} + 1; }

// ---- vertices ----

void Mesh::SetVertices(std::span<const Vector3> vertices) { SetVertices(vertices, vertices.size()); }

void Mesh::SetVertices(std::span<const Vector3> vertices, std::size_t count) {
    if (!CheckWritable("vertices") || !CheckCount(vertices, count, "vertex")) return;
    if (MaxIndexPlusOne() > count) {
        LogError(MeshLabel(*this) + ": " + std::to_string(count) +
                 " vertices are fewer than the triangles reference");
        return;
    }
    vertices_.assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(count));
    // Attributes of another vertex count no longer describe these vertices.
    if (uvs_.size() != count) uvs_.clear();
    if (normals_.size() != count) normals_.clear();
    Changed();
}

void Mesh::SetVertices(std::span<const float> xyz, std::size_t count) {
    if (count > xyz.size() / 3) {
        LogError(MeshLabel(*this) + ": vertex count " + std::to_string(count) + " exceeds the " +
                 std::to_string(xyz.size() / 3) + " vertices given");
        return;
    }
    if (!CheckWritable("vertices")) return;
    if (MaxIndexPlusOne() > count) {
        LogError(MeshLabel(*this) + ": " + std::to_string(count) +
                 " vertices are fewer than the triangles reference");
        return;
    }
    vertices_.resize(count);
    for (std::size_t i = 0; i < count; ++i) vertices_[i] = Vector3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    if (uvs_.size() != count) uvs_.clear();
    if (normals_.size() != count) normals_.clear();
    Changed();
}

// ---- UVs ----

void Mesh::SetUVs(std::span<const Vector2> uvs) { SetUVs(uvs, uvs.size()); }

void Mesh::SetUVs(std::span<const Vector2> uvs, std::size_t count) {
    if (!CheckWritable("UVs") || !CheckCount(uvs, count, "UV") || !CheckAttributeCount(count, "UVs")) return;
    uvs_.assign(uvs.begin(), uvs.begin() + static_cast<std::ptrdiff_t>(count));
    Changed();
}

void Mesh::SetUVs(std::span<const float> uv, std::size_t count) {
    if (count > uv.size() / 2) {
        LogError(MeshLabel(*this) + ": UV count " + std::to_string(count) + " exceeds the " +
                 std::to_string(uv.size() / 2) + " UVs given");
        return;
    }
    if (!CheckWritable("UVs") || !CheckAttributeCount(count, "UVs")) return;
    uvs_.resize(count);
    for (std::size_t i = 0; i < count; ++i) uvs_[i] = Vector2(uv[2 * i], uv[2 * i + 1]);
    Changed();
}

// ---- normals ----

void Mesh::SetNormals(std::span<const Vector3> normals) { SetNormals(normals, normals.size()); }

void Mesh::SetNormals(std::span<const Vector3> normals, std::size_t count) {
    if (!CheckWritable("normals") || !CheckCount(normals, count, "normal") ||
        !CheckAttributeCount(count, "normals"))
        return;
    normals_.assign(normals.begin(), normals.begin() + static_cast<std::ptrdiff_t>(count));
    Changed();
}

void Mesh::SetNormals(std::span<const float> xyz, std::size_t count) {
    if (count > xyz.size() / 3) {
        LogError(MeshLabel(*this) + ": normal count " + std::to_string(count) + " exceeds the " +
                 std::to_string(xyz.size() / 3) + " normals given");
        return;
    }
    if (!CheckWritable("normals") || !CheckAttributeCount(count, "normals")) return;
    normals_.resize(count);
    for (std::size_t i = 0; i < count; ++i) normals_[i] = Vector3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    Changed();
}

// ---- triangles ----

template <class I>
void Mesh::AssignTriangles(std::span<const I> indices, std::size_t count) {
    if (!CheckWritable("triangles") || !CheckCount(indices, count, "index")) return;
    if (count % 3 != 0) {
        LogError(MeshLabel(*this) + ": " + std::to_string(count) +
                 " triangle indices are not a multiple of 3");
        return;
    }
    const std::uint64_t limit = indexFormat_ == IndexFormat::UInt16 ? kMaxUInt16Index
                                                                    : std::numeric_limits<std::uint32_t>::max();
    // One branch-free pass copies into the spare buffer while taking the extremes
    // (it vectorises); the spare becomes the index buffer only if they are valid, so
    // a refused list leaves the mesh as it was. The faulty index is looked for only
    // when the extremes show there is one.
    spare_.resize(count);
    using Wide = std::conditional_t<std::is_signed_v<I>, std::int64_t, std::uint64_t>;
    Wide lo = 0, hi = 0;
    if (count > 0) {
        I mn = indices[0], mx = indices[0];
        std::uint32_t* out = spare_.data();
        for (std::size_t i = 0; i < count; ++i) {
            const I v = indices[i];
            mn = std::min(mn, v);
            mx = std::max(mx, v);
            out[i] = static_cast<std::uint32_t>(v);
        }
        lo = static_cast<Wide>(mn);
        hi = static_cast<Wide>(mx);
    }
    const bool negative = lo < 0;
    const bool tooLarge = !negative && static_cast<std::uint64_t>(hi) > limit;
    const bool outside = !negative && !tooLarge && count > 0 && static_cast<std::uint64_t>(hi) >= vertices_.size();
    if (negative || tooLarge || outside) {
        for (std::size_t i = 0; i < count; ++i) {
            const I index = indices[i];
            if constexpr (std::is_signed_v<I>) {
                if (index < 0) {
                    LogError(MeshLabel(*this) + ": triangle index " + std::to_string(index) + " at " +
                             std::to_string(i) + " is negative");
                    return;
                }
            }
            const auto value = static_cast<std::uint64_t>(index);
            if (value > limit) {
                LogError(MeshLabel(*this) + ": triangle index " + std::to_string(value) + " at " +
                         std::to_string(i) +
                         " does not fit a 16-bit index buffer (at most 65535); switch the mesh to 32-bit indices");
                return;
            }
            if (value >= vertices_.size()) {
                LogError(MeshLabel(*this) + ": triangle index " + std::to_string(value) + " at " +
                         std::to_string(i) + " is out of bounds of the " + std::to_string(vertices_.size()) +
                         " vertices");
                return;
            }
        }
    }
    maxIndex_ = static_cast<std::uint32_t>(hi);
    triangles_.swap(spare_);
    Changed();
}

void Mesh::SetTriangles(std::span<const std::int32_t> indices) { AssignTriangles(indices, indices.size()); }
void Mesh::SetTriangles(std::span<const std::int32_t> indices, std::size_t count) { AssignTriangles(indices, count); }
void Mesh::SetTriangles(std::span<const std::uint32_t> indices) { AssignTriangles(indices, indices.size()); }
void Mesh::SetTriangles(std::span<const std::uint32_t> indices, std::size_t count) { AssignTriangles(indices, count); }
void Mesh::SetTriangles(std::span<const std::uint16_t> indices) { AssignTriangles(indices, indices.size()); }
void Mesh::SetTriangles(std::span<const std::uint16_t> indices, std::size_t count) { AssignTriangles(indices, count); }

// ---- bounds, upload, clear ----

void Mesh::Reserve(std::size_t vertexCount, std::size_t indexCount) {
    vertices_.reserve(vertexCount);
    uvs_.reserve(vertexCount);
    normals_.reserve(vertexCount);
    triangles_.reserve(indexCount);
    spare_.reserve(indexCount);
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 lo = vertices_.front();
    Vector3 hi = lo;
    for (const Vector3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds((lo + hi) * 0.5f, hi - lo);
}

void Mesh::UploadMeshData(bool markNoLongerReadable) {
    if (!readable_) {
        LogError(MeshLabel(*this) + ": cannot upload, the mesh data is no longer readable");
        return;
    }
    ++uploadCount_;
    dirty_ = false;
    if (markNoLongerReadable) readable_ = false;
}

void Mesh::Clear() {
    if (!CheckWritable("clear")) return;
    vertices_.clear();
    uvs_.clear();
    normals_.clear();
    triangles_.clear();
    maxIndex_ = 0;
    blendShapes_.clear();
    bounds_ = Bounds();
    Changed();
}

// ---- blend shapes ----

int Mesh::AddBlendShape(std::string name) { return AddBlendShape(std::move(name), {}); }

int Mesh::AddBlendShape(std::string name, std::span<const Vector3> deltaVertices) {
    if (name.empty() || GetBlendShapeIndex(name) >= 0) {
        LogError(MeshLabel(*this) + ": blend shape name '" + name + "' is empty or already used");
        return -1;
    }
    if (!deltaVertices.empty() && deltaVertices.size() != vertices_.size()) {
        LogError(MeshLabel(*this) + ": blend shape '" + name + "' has " + std::to_string(deltaVertices.size()) +
                 " deltas for " + std::to_string(vertices_.size()) + " vertices; the counts must match");
        return -1;
    }
    blendShapes_.push_back({std::move(name), std::vector<Vector3>(deltaVertices.begin(), deltaVertices.end())});
    Changed();
    return BlendShapeCount() - 1;
}

std::span<const Vector3> Mesh::GetBlendShapeDeltas(int index) const {
    if (index < 0 || index >= BlendShapeCount()) return {};
    return blendShapes_[static_cast<std::size_t>(index)].deltas;
}

std::string Mesh::GetBlendShapeName(int index) const {
    if (index < 0 || index >= BlendShapeCount()) {
        LogError(MeshLabel(*this) + ": blend shape index " + std::to_string(index) + " out of range of " +
                 std::to_string(BlendShapeCount()) + " blend shapes");
        return {};
    }
    return blendShapes_[static_cast<std::size_t>(index)].name;
}

int Mesh::GetBlendShapeIndex(const std::string& name) const {
    for (std::size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Mesh::OnDestroyed() {
    // Destroying a mesh frees its data at once, even while references remain.
    std::vector<Vector3>().swap(vertices_);
    std::vector<Vector2>().swap(uvs_);
    std::vector<Vector3>().swap(normals_);
    std::vector<std::uint32_t>().swap(triangles_);
    std::vector<std::uint32_t>().swap(spare_);
    std::vector<BlendShape>().swap(blendShapes_);
}

}  // namespace engine
