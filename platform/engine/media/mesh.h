// Meshes: vertex positions, texture coordinates, normals and triangle indices in
// 16- or 32-bit index buffers, with a bounding box and a dynamic flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"

namespace engine {

// An axis-aligned box by its centre and full size.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 size{0, 0, 0};

    Bounds() = default;
    Bounds(const Vector3& centre, const Vector3& fullSize) : center(centre), size(fullSize) {}
    Vector3 Extents() const { return size * 0.5f; }
    Vector3 Min() const { return center - Extents(); }
    Vector3 Max() const { return center + Extents(); }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The width of a mesh's index buffer. UInt16 holds vertex indices up to 65535.
enum class IndexFormat { UInt16, UInt32 };

// A mesh asset. Every setter copies what it is given: the caller keeps its buffers
// and may overwrite them at once. The span overloads with a count take the first
// `count` elements of a larger buffer (for pinned staging arrays) without a
// temporary copy; a count beyond the buffer is an error.
//
// A setter that refuses its input logs an error and leaves the mesh as it was. It
// refuses: triangle indices that are negative, beyond the vertex count, or above
// 65535 on a 16-bit mesh (they are never wrapped); a triangle list whose length is
// not a multiple of 3; UVs or normals whose count is neither 0 nor the vertex count;
// fewer vertices than the triangles reference; any change to a mesh whose data was
// uploaded as no longer readable. New vertices of another count drop the UVs and
// normals, which no longer describe them.
//
// Bounds change only through SetBounds and RecalculateBounds: loading new vertices
// keeps the box that was set, so a box chosen to cover a whole animated sequence
// stays in place.
class Mesh : public Object {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : Object(std::move(name)) {}

    // New meshes use 16-bit indices. Switching to 16 bits while an index above
    // 65535 is held is refused.
    IndexFormat GetIndexFormat() const { return indexFormat_; }
    void SetIndexFormat(IndexFormat format);

    // Marks the mesh as updated often (a hint for the device upload).
    void MarkDynamic() { dynamic_ = true; }
    // Makes room for this many vertices and indices up front, so that later setters
    // of at most these sizes never allocate (a dynamic mesh reloaded every frame).
    void Reserve(std::size_t vertexCount, std::size_t indexCount);
    bool IsDynamic() const { return dynamic_; }

    void SetVertices(std::span<const Vector3> vertices);
    void SetVertices(std::span<const Vector3> vertices, std::size_t count);
    // Packed x, y, z floats; count is in vertices (3 floats each).
    void SetVertices(std::span<const float> xyz, std::size_t count);

    void SetUVs(std::span<const Vector2> uvs);
    void SetUVs(std::span<const Vector2> uvs, std::size_t count);
    // Packed u, v floats; count is in vertices (2 floats each).
    void SetUVs(std::span<const float> uv, std::size_t count);

    void SetNormals(std::span<const Vector3> normals);
    void SetNormals(std::span<const Vector3> normals, std::size_t count);
    // Packed x, y, z floats; count is in vertices (3 floats each).
    void SetNormals(std::span<const float> xyz, std::size_t count);

    // Vertex indices, three per triangle; count is in indices.
    void SetTriangles(std::span<const std::int32_t> indices);
    void SetTriangles(std::span<const std::int32_t> indices, std::size_t count);
    void SetTriangles(std::span<const std::uint32_t> indices);
    void SetTriangles(std::span<const std::uint32_t> indices, std::size_t count);
    void SetTriangles(std::span<const std::uint16_t> indices);
    void SetTriangles(std::span<const std::uint16_t> indices, std::size_t count);

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<Vector2>& UVs() const { return uvs_; }
    const std::vector<Vector3>& Normals() const { return normals_; }
    const std::vector<std::uint32_t>& Triangles() const { return triangles_; }
    std::size_t VertexCount() const { return vertices_.size(); }

    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
    // The smallest box around the vertices; an empty box at the origin without any.
    void RecalculateBounds();

    // Hands the current data to the graphics device. The data stays readable and
    // settable unless markNoLongerReadable is true, after which every setter and
    // Clear are refused. UploadCount counts the uploads; HasPendingChanges tells
    // whether the data changed since the last one.
    void UploadMeshData(bool markNoLongerReadable = false);
    bool IsReadable() const { return readable_; }
    int UploadCount() const { return uploadCount_; }
    bool HasPendingChanges() const { return dirty_; }
    // Counts every change of the data (vertices, UVs, normals, triangles, index
    // format, blend shapes), so a renderer updates its copy only when it moved.
    std::uint64_t Version() const { return version_; }

    // Blend shapes by name, in the order added (their index). AddBlendShape gives
    // the new index, or -1 with an error for an empty or already used name. A
    // shape's deltas move each vertex at full weight (weight 100 on a renderer);
    // they are refused with an error (and -1) unless there is one per vertex. A
    // shape added without deltas moves nothing, and so does one whose deltas no
    // longer match the vertex count.
    int AddBlendShape(std::string name);
    int AddBlendShape(std::string name, std::span<const Vector3> deltaVertices);
    // The deltas of a shape; empty for an index out of range or a shape without any.
    std::span<const Vector3> GetBlendShapeDeltas(int index) const;
    int BlendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    // The name at index; an index out of range logs an error and gives "".
    std::string GetBlendShapeName(int index) const;
    // The index of a name, or -1.
    int GetBlendShapeIndex(const std::string& name) const;
    void ClearBlendShapes() {
        blendShapes_.clear();
        Changed();
    }

    // Empties vertices, UVs, normals, triangles and blend shapes and resets the
    // bounds; the index format and the dynamic flag stay.
    void Clear();

protected:
    void OnDestroyed() override;

private:
    bool CheckWritable(const char* what) const;
    template <class T> bool CheckCount(std::span<const T> data, std::size_t count, const char* what) const;
    bool CheckAttributeCount(std::size_t count, const char* what) const;
    template <class I> void AssignTriangles(std::span<const I> indices, std::size_t count);
    std::uint64_t MaxIndexPlusOne() const;
    void Changed() {
        dirty_ = true;
        ++version_;
    }

    IndexFormat indexFormat_ = IndexFormat::UInt16;
    bool dynamic_ = false;
    bool readable_ = true;
    bool dirty_ = false;
    int uploadCount_ = 0;
    std::uint64_t version_ = 0;
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_;
    std::vector<Vector3> normals_;
    std::vector<std::uint32_t> triangles_;
    std::vector<std::uint32_t> spare_;  // the next index list is checked here, then swapped in
    std::uint32_t maxIndex_ = 0;  // largest index in triangles_, when not empty
    Bounds bounds_;
    struct BlendShape {
        std::string name;
        std::vector<Vector3> deltas;
    };
    std::vector<BlendShape> blendShapes_;
};

}  // namespace engine
