// A model file read through assimp (glTF 2.0 and GLB, FBX, COLLADA, OBJ, PLY and the
// other formats it reads) as one mesh for the sequence: every mesh of every node, its
// node animation and skin evaluated at any time on the CPU, placed in the sequence's
// coordinates, its materials' pictures gathered for one atlas.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/format/model.h"
#include "codec/tools/image_files.h"
#include "codec/tools/texture_atlas.h"

namespace zyd {

// Where the file's coordinates go: scaled, turned so that its up axis is +y, and (unless
// keepHandedness) from the right-handed coordinates model files use into the sequence's
// left-handed ones (x mirrored, triangle windings turned, so that the figure keeps its
// left and right and shows its outside).
struct Placement {
    // Multiplies the file's coordinates, after they are turned into metres where the file
    // says its units (FBX; COLLADA's assimp applies; glTF is in metres).
    float scale = 1;
    // "x", "y", "z", "-x", "-y" or "-z": the file's up axis; empty: the file's own
    // statement (FBX), else y.
    std::string up;
    bool keepHandedness = false;
};

// What a material shows: its picture (a file beside the model, or bytes in it) or, with
// none, its colour.
struct MaterialPicture {
    std::string file;                // the picture's path, resolved against the model's folder
    const void* embedded = nullptr;  // else the embedded picture (an aiTexture), or none
    std::string what;                // how to name it in an error
    uint8_t colour[4] = {255, 255, 255, 255};
    bool HasPicture() const { return !file.empty() || embedded; }
};

class ImportedScene {
public:
    ImportedScene();
    ~ImportedScene();
    ImportedScene(const ImportedScene&) = delete;
    ImportedScene& operator=(const ImportedScene&) = delete;

    // Reads `path`. False with `error` naming the file: missing or not a regular file, a
    // format assimp does not know, a file it cannot read, no mesh with triangles, a skin
    // naming a bone no node has, more vertices or triangles than a sequence frame holds.
    bool Load(const std::string& path, const Placement& placement, std::string* error);

    // Takes the animations of another file instead of this one's: a skeleton's animations
    // kept apart from its mesh, their channels naming this file's nodes. False with
    // `error`: a missing or unreadable file, no animation in it, or none of its channels
    // naming a node here (the file's own animations are kept then).
    bool UseAnimationsFrom(const std::string& path, std::string* error);

    // The file's animations: name (may be empty) and length in seconds.
    size_t AnimationCount() const;
    std::string AnimationName(size_t a) const;
    double AnimationSeconds(size_t a) const;
    // The animation named `name`, or the index written as a number; -1 when none matches.
    int FindAnimation(const std::string& name) const;

    // The materials the meshes use, in the order of the cells SetAtlas takes.
    const std::vector<MaterialPicture>& Materials() const { return materials; }
    // Decodes material m's picture (embedded or from its file), or makes a small picture of
    // its colour. False with `error` naming the material's picture.
    bool LoadPicture(size_t m, Image* out, std::string* error) const;

    // The UVs of every vertex in the atlas whose cells (one per material, as PackAtlas
    // made them for an atlas of `side`) are given; before this every vertex's UV is its
    // own picture's.
    void SetAtlas(const std::vector<AtlasCell>& cells, uint32_t side);

    uint32_t VertexCount() const { return vertexCount; }
    uint32_t TriangleCount() const { return uint32_t(indices.size() / 3); }

    // The mesh at `seconds` into animation `animation` (-1: as the file poses it, without
    // animation): positions and normals of every vertex (skinned, placed), the UVs as
    // SetAtlas made them and the triangles. The texture is not touched. Safe to call from
    // several threads at once.
    void Evaluate(int animation, double seconds, Model* out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::vector<MaterialPicture> materials;
    std::vector<float> uvs;  // as SetAtlas made them
    std::vector<uint32_t> indices;
    uint32_t vertexCount = 0;
};

}  // namespace zyd
