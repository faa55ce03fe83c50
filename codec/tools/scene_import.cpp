// Node animation and skinning evaluated here rather than by assimp's post-processing, which
// would bake the bind pose and drop the animation.
#include "codec/tools/scene_import.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "codec/format/zyd_format.h"

namespace zyd {

namespace {

constexpr double kDefaultTicksPerSecond = 25;  // what assimp's own viewer takes when a file says none

struct Node {
    const aiNode* node;
    int parent;  // -1 for the root; parents come before their children
};

struct Bone {
    int node;
    aiMatrix4x4 offset;  // from the mesh's space into the bone's, in the bind pose
};

// One use of a mesh by a node; a mesh that several nodes share gets one instance, with its own
// vertices, for each use. Without bones the mesh follows its node rigidly, and `first` and
// `influences` stay empty.
struct Instance {
    int node;
    const aiMesh* mesh;
    uint32_t base;  // the first vertex in the combined mesh
    std::vector<Bone> bones;
    // Per vertex its influences: first[v] .. first[v + 1] in `influences`.
    std::vector<uint32_t> first;
    std::vector<std::pair<uint32_t, float>> influences;  // (bone, weight)
};

aiMatrix3x3 Cofactor(const aiMatrix4x4& m) {
    // The cofactors of the upper 3x3: det(A) times A's inverse transpose, which carries
    // normals without an inversion (a zero scale gives zero, not infinities).
    aiMatrix3x3 c;
    c.a1 = m.b2 * m.c3 - m.b3 * m.c2;
    c.a2 = m.b3 * m.c1 - m.b1 * m.c3;
    c.a3 = m.b1 * m.c2 - m.b2 * m.c1;
    c.b1 = m.a3 * m.c2 - m.a2 * m.c3;
    c.b2 = m.a1 * m.c3 - m.a3 * m.c1;
    c.b3 = m.a2 * m.c1 - m.a1 * m.c2;
    c.c1 = m.a2 * m.b3 - m.a3 * m.b2;
    c.c2 = m.a3 * m.b1 - m.a1 * m.b3;
    c.c3 = m.a1 * m.b2 - m.a2 * m.b1;
    const float det = m.a1 * c.a1 + m.a2 * c.a2 + m.a3 * c.a3;
    // A mirroring matrix has a negative determinant, which would turn the normals inward. For
    // diag(-1, 1, 1) the cofactors are diag(1, -1, -1); negated they are diag(-1, 1, 1), so a
    // normal along x flips together with its surface. The length is left scaled, and Evaluate
    // normalises it.
    if (det < 0)
        for (int e = 0; e < 9; ++e) c[e / 3][e % 3] = -c[e / 3][e % 3];
    return c;
}

template <class Key>
size_t KeyAfter(const Key* keys, unsigned n, double t) {
    return size_t(std::upper_bound(keys, keys + n, t, [](double time, const Key& k) { return time < k.mTime; }) - keys);
}

// The track's value at t, in ticks, linear between two keys and held before the first and after
// the last. A track without keys gives `fallback`, the node's own value.
aiVector3D Sample(const aiVectorKey* keys, unsigned n, double t, const aiVector3D& fallback) {
    if (n == 0) return fallback;
    const size_t k = KeyAfter(keys, n, t);
    if (k == 0) return keys[0].mValue;
    if (k >= n) return keys[n - 1].mValue;
    const aiVectorKey &a = keys[k - 1], &b = keys[k];
    const double span = b.mTime - a.mTime;
    const float f = span > 0 ? float((t - a.mTime) / span) : 0.0f;
    return a.mValue + (b.mValue - a.mValue) * f;
}

// As for vectors, but with spherical interpolation, which keeps the turning speed even between two
// keys. The result is normalised because the matrix built from it expects a unit quaternion.
aiQuaternion Sample(const aiQuatKey* keys, unsigned n, double t, const aiQuaternion& fallback) {
    if (n == 0) return fallback;
    const size_t k = KeyAfter(keys, n, t);
    if (k == 0) return keys[0].mValue;
    if (k >= n) return keys[n - 1].mValue;
    const aiQuatKey &a = keys[k - 1], &b = keys[k];
    const double span = b.mTime - a.mTime;
    const float f = span > 0 ? float((t - a.mTime) / span) : 0.0f;
    aiQuaternion q;
    aiQuaternion::Interpolate(q, a.mValue, b.mValue, f);
    return q.Normalize();
}

// Each row gives one output axis: for "z" the rows are x' = x, y' = z, z' = -y. All have
// determinant +1, so handedness is decided only by the separate mirror in Load. An unknown name
// returns false and leaves the identity.
bool ParseUp(const std::string& up, aiMatrix4x4* turn) {
    // Rotations (no mirror) that take the named axis to +y.
    *turn = aiMatrix4x4();
    auto rows = [&](float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3) {
        *turn = aiMatrix4x4(a1, a2, a3, 0, b1, b2, b3, 0, c1, c2, c3, 0, 0, 0, 0, 1);
    };
    if (up == "y" || up == "+y")
        return true;
    else if (up == "-y")
        rows(1, 0, 0, 0, -1, 0, 0, 0, -1);
    else if (up == "z" || up == "+z")
        rows(1, 0, 0, 0, 0, 1, 0, -1, 0);
    else if (up == "-z")
        rows(1, 0, 0, 0, 0, -1, 0, 1, 0);
    else if (up == "x" || up == "+x")
        rows(0, -1, 0, 1, 0, 0, 0, 0, 1);
    else if (up == "-x")
        rows(0, 1, 0, -1, 0, 0, 0, 0, 1);
    else
        return false;
    return true;
}

}  // namespace

// The importers own the scenes, and the nodes, instances and channels hold plain pointers into
// them, so these last only as long as the importer keeps its scene. `nodes` has to be filled
// before MapChannels, and `channels` has to be mapped again whenever `animations` changes.
struct ImportedScene::Impl {
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    // Where the animations come from: the file itself, or another file of its skeleton.
    Assimp::Importer animationImporter;
    const aiScene* animations = nullptr;
    std::filesystem::path folder;
    std::vector<Node> nodes;
    std::vector<std::vector<const aiNodeAnim*>> channels;  // [animation][node]
    std::vector<Instance> instances;
    std::vector<float> pictureUvs;         // each vertex's UV in its own picture (v down)
    std::vector<uint32_t> vertexMaterial;  // each vertex's material slot
    aiMatrix4x4 place;                     // the placement, after the file's own transforms

    // Each animation's channel for each node (by the node's name), none where it has none.
    // Returns how many channels found their node.
    size_t MapChannels() {
        size_t found = 0;
        channels.assign(animations->mNumAnimations, std::vector<const aiNodeAnim*>(nodes.size(), nullptr));
        for (unsigned a = 0; a < animations->mNumAnimations; ++a)
            for (unsigned c = 0; c < animations->mAnimations[a]->mNumChannels; ++c) {
                const aiNodeAnim* ch = animations->mAnimations[a]->mChannels[c];
                // The search goes on after a match: every node of that name gets the channel, and
                // each one counts towards `found`. Where two channels name the same node, the
                // later one stays.
                for (size_t n = 0; n < nodes.size(); ++n)
                    if (nodes[n].node->mName == ch->mNodeName) {
                        channels[a][n] = ch;
                        ++found;
                    }
            }
        return found;
    }

    // Each node's transform into the scene's space at the given time; a negative `animation` gives
    // the file's rest pose. One pass is enough because a parent's matrix is finished before its
    // children read it.
    void Globals(int animation, double seconds, std::vector<aiMatrix4x4>* out) const {
        out->resize(nodes.size());
        const aiAnimation* anim = animation >= 0 ? animations->mAnimations[animation] : nullptr;
        const double tps = anim && anim->mTicksPerSecond > 0 ? anim->mTicksPerSecond : kDefaultTicksPerSecond;
        // Keys are timed in ticks: 2 s at 24 ticks per second is tick 48, and at the default rate
        // tick 50.
        const double t = seconds * tps;
        for (size_t n = 0; n < nodes.size(); ++n) {
            aiMatrix4x4 local = nodes[n].node->mTransformation;
            if (const aiNodeAnim* c = anim ? channels[size_t(animation)][n] : nullptr) {
                aiVector3D s, p;
                aiQuaternion r;
                // The rest transform is taken apart so that a channel with, say, rotation keys
                // only keeps the node's own scale and position.
                local.Decompose(s, r, p);
                local = aiMatrix4x4(Sample(c->mScalingKeys, c->mNumScalingKeys, t, s),
                                    Sample(c->mRotationKeys, c->mNumRotationKeys, t, r),
                                    Sample(c->mPositionKeys, c->mNumPositionKeys, t, p));
            }
            (*out)[n] = nodes[n].parent >= 0 ? (*out)[size_t(nodes[n].parent)] * local : local;
        }
    }
};

ImportedScene::ImportedScene() : impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type and can be deleted.
ImportedScene::~ImportedScene() = default;

// Reads the model once and flattens it into one vertex list: node by node, mesh by mesh. Indices,
// UVs, material slots and each instance's `base` share that numbering, and SetAtlas and Evaluate
// rely on it. A failure can leave the scene partly filled.
bool ImportedScene::Load(const std::string& path, const Placement& placement, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = std::filesystem::exists(path, ec) ? path + ": not a regular file" : "no such file: " + path;
        return false;
    }
    Impl& s = *impl;
    s.folder = std::filesystem::path(path).parent_path();
    // Points and lines are dropped; only triangles make a surface.
    s.importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // FlipUVs makes v count down from the picture's top row, GenSmoothNormals supplies normals a
    // mesh lacks, and SortByPType splits mixed meshes so that their point and line parts can be
    // dropped. Nothing here flattens the node tree, which Globals needs for animation.
    s.scene = s.importer.ReadFile(
        path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_FlipUVs |
                  aiProcess_LimitBoneWeights | aiProcess_SortByPType | aiProcess_ValidateDataStructure);
    if (!s.scene) {
        const std::string ext = std::filesystem::path(path).extension().string();
        // An extension assimp does not know is reported as a wrong format; a known one means that
        // the file itself could not be read.
        if (ext.empty() || !s.importer.IsExtensionSupported(ext))
            *error = path + ": not a model format this tool reads" + (ext.empty() ? "" : " (" + ext + ")") + ": " +
                     s.importer.GetErrorString();
        else
            *error = "cannot read " + path + ": " + s.importer.GetErrorString();
        return false;
    }
    const aiScene* scene = s.scene;
    if (!scene->mRootNode) {
        *error = path + ": no meshes with triangles";
        return false;
    }

    // The nodes, parents first, and each name's first node (bones and channels name nodes).
    std::unordered_map<std::string, int> byName;
    s.nodes.clear();
    std::vector<Node> stack{{scene->mRootNode, -1}};
    while (!stack.empty()) {
        const Node n = stack.back();
        stack.pop_back();
        const int index = int(s.nodes.size());
        s.nodes.push_back(n);
        byName.emplace(n.node->mName.C_Str(), index);
        // Pushed last to first so that children come off the stack in the file's order. The parent
        // already has its index, so a parent's number is smaller than its children's.
        for (unsigned c = n.node->mNumChildren; c-- > 0;) stack.push_back({n.node->mChildren[c], index});
    }
    s.animations = scene;
    s.MapChannels();

    // The placement: the file's up axis to +y, its scale, and the mirror into left-handed
    // coordinates.
    std::string up = placement.up;
    if (up.empty()) {
        int32_t axis = 1, sign = 1;
        // An axis given by the caller wins over the file's. In the metadata 0, 1 and 2 stand for
        // x, y and z: axis 2 with sign -1 becomes "-z". Without an axis, y is taken as up.
        if (scene->mMetaData && scene->mMetaData->Get("UpAxis", axis)) {
            scene->mMetaData->Get("UpAxisSign", sign);
            up = std::string(sign < 0 ? "-" : "") + "xyz"[std::clamp(axis, 0, 2)];
        } else {
            up = "y";
        }
    }
    aiMatrix4x4 turn;
    if (!ParseUp(up, &turn)) {
        *error = "the up axis is x, y, z, -x, -y or -z, not '" + up + "'";
        return false;
    }
    // The file's units into metres where it states them and assimp leaves them: FBX's
    // centimetres a unit (glTF is in metres; COLLADA's unit assimp applies itself).
    double unitMetres = 1;
    if (scene->mMetaData) {
        double centimetres = 0;
        float asFloat = 0;
        // A metadata read fails when the stored type differs, so the factor is tried as a double
        // and then as a float.
        if (!scene->mMetaData->Get("UnitScaleFactor", centimetres) && scene->mMetaData->Get("UnitScaleFactor", asFloat))
            centimetres = asFloat;
        // A factor of 2.54 centimetres gives 0.0254; zero, negative or non-finite factors leave
        // the unit at one metre.
        if (std::isfinite(centimetres) && centimetres > 0) unitMetres = centimetres / 100.0;
    }
    aiMatrix4x4 scale;
    aiMatrix4x4::Scaling(aiVector3D(float(double(placement.scale) * unitMetres)), scale);
    aiMatrix4x4 mirror;
    if (!placement.keepHandedness) mirror.a1 = -1;
    // Matrices act on column vectors, so the rightmost comes first: the turn, then the scale, then
    // the mirror. The mirror negates x after the turn and so leaves the up axis alone.
    s.place = mirror * scale * turn;

    // Every mesh of every node, with its material and its bones.
    std::vector<int> materialSlot(scene->mNumMaterials, -1);
    materials.clear();
    s.instances.clear();
    s.pictureUvs.clear();
    s.vertexMaterial.clear();
    indices.clear();
    uint64_t vertices = 0, triangles = 0;
    // Going through nodes rather than the scene's mesh list places a mesh once for each node that
    // refers to it and leaves out meshes no node uses.
    for (size_t n = 0; n < s.nodes.size(); ++n) {
        const aiNode* node = s.nodes[n].node;
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            if (node->mMeshes[k] >= scene->mNumMeshes) continue;
            const aiMesh* mesh = scene->mMeshes[node->mMeshes[k]];
            if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || mesh->mNumFaces == 0) continue;
            vertices += mesh->mNumVertices;
            triangles += mesh->mNumFaces;
            // The running sums are 64-bit and are checked before anything is stored for this mesh,
            // so the narrowing to 32 bits below loses nothing.
            if (vertices > kMaxVertices || triangles > kMaxTriangles) {
                *error = path + ": more than " + std::to_string(kMaxVertices) + " vertices or " +
                         std::to_string(kMaxTriangles) + " triangles, more than a sequence frame holds";
                return false;
            }
            // The sum already includes this mesh, so its base is what came before: after a mesh of
            // 100 vertices, one of 50 makes the sum 150 and gets base 100.
            Instance in{int(n), mesh, uint32_t(vertices - mesh->mNumVertices), {}, {}, {}};
            if (mesh->mNumBones > 0) {
                // assimp lists weights by bone, while blending needs them by vertex, so they are
                // gathered per vertex first and then packed into one array.
                std::vector<std::vector<std::pair<uint32_t, float>>> per(mesh->mNumVertices);
                for (unsigned b = 0; b < mesh->mNumBones; ++b) {
                    const aiBone* bone = mesh->mBones[b];
                    const auto it = byName.find(bone->mName.C_Str());
                    if (it == byName.end()) {
                        *error = path + ": the skin of mesh '" + mesh->mName.C_Str() + "' names a bone '" +
                                 bone->mName.C_Str() + "' that no node has";
                        return false;
                    }
                    // Bones are stored in the mesh's order, so bone b of the mesh is entry b here,
                    // which is the number the influences keep. Skipping an unknown bone would
                    // shift that numbering.
                    in.bones.push_back({it->second, bone->mOffsetMatrix});
                    for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                        const aiVertexWeight& vw = bone->mWeights[w];
                        // Weights for vertices outside the mesh and weights that are not positive
                        // are dropped; a vertex left with none follows the mesh's node in
                        // Evaluate.
                        if (vw.mVertexId < mesh->mNumVertices && vw.mWeight > 0)
                            per[vw.mVertexId].emplace_back(b, vw.mWeight);
                    }
                }
                // Start offsets with one extra entry at the end: vertices with 2, 0 and 3
                // influences give 0, 2, 2, 5, and the empty range of the second needs no special
                // case.
                in.first.push_back(0);
                for (const auto& list : per) {
                    in.influences.insert(in.influences.end(), list.begin(), list.end());
                    in.first.push_back(uint32_t(in.influences.size()));
                }
            }
            const unsigned mat = mesh->mMaterialIndex;
            // A material gets its slot when the first mesh using it is met, so `materials` holds
            // only those in use, in order of first use. Later meshes find the slot already set.
            if (mat < materialSlot.size() && materialSlot[mat] < 0) {
                materialSlot[mat] = int(materials.size());
                MaterialPicture pic;
                const aiMaterial* m = scene->mMaterials[mat];
                aiString file;
                const bool hasPicture = m->GetTexture(aiTextureType_DIFFUSE, 0, &file) == AI_SUCCESS ||
                                        m->GetTexture(aiTextureType_BASE_COLOR, 0, &file) == AI_SUCCESS;
                pic.what = "the picture of material '" + std::string(m->GetName().C_Str()) + "'";
                if (hasPicture && file.length > 0) {
                    // The embedded texture belongs to the importer; only a pointer to it is kept.
                    if (const aiTexture* t = scene->GetEmbeddedTexture(file.C_Str())) {
                        pic.embedded = t;
                        pic.what += " (embedded in " + path + ")";
                    } else {
                        // Paths written on another system: its separators, and the picture
                        // moved beside the model.
                        std::string name = file.C_Str();
                        std::replace(name.begin(), name.end(), '\\', '/');
                        std::filesystem::path p = s.folder / name;
                        // For "C:\art\skin.png" the path under the model's folder does not exist,
                        // so skin.png beside the model is taken if it is there. If neither exists
                        // the first path stays, and the loading error names it.
                        if (!std::filesystem::exists(p, ec) &&
                            std::filesystem::exists(s.folder / std::filesystem::path(name).filename(), ec))
                            p = s.folder / std::filesystem::path(name).filename();
                        pic.file = p.string();
                        pic.what += " (" + pic.file + ")";
                    }
                } else {
                    aiColor4D c(1, 1, 1, 1);
                    // The base colour comes first, then the diffuse colour; if the material has
                    // neither, white remains.
                    if (m->Get(AI_MATKEY_BASE_COLOR, c) != AI_SUCCESS) m->Get(AI_MATKEY_COLOR_DIFFUSE, c);
                    const float rgba[4] = {c.r, c.g, c.b, c.a};
                    // Clamped before scaling so that values above 1 stay at 255; 0.5 becomes 127.5
                    // and rounds to 128.
                    for (int i = 0; i < 4; ++i)
                        pic.colour[i] = uint8_t(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255));
                }
                materials.push_back(pic);
            }
            // A mesh whose material index lies outside the scene's list uses slot 0.
            const uint32_t slot = mat < materialSlot.size() && materialSlot[mat] >= 0 ? uint32_t(materialSlot[mat]) : 0;
            for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
                // Without UVs every vertex points at the centre of the material's picture.
                const bool has = mesh->HasTextureCoords(0);
                s.pictureUvs.push_back(has ? mesh->mTextureCoords[0][v].x : 0.5f);
                s.pictureUvs.push_back(has ? mesh->mTextureCoords[0][v].y : 0.5f);
                s.vertexMaterial.push_back(slot);
            }
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                const aiFace& face = mesh->mFaces[f];
                // Faces that are not triangles are left out, so the sum checked above is an upper
                // bound on the triangles stored.
                if (face.mNumIndices != 3) continue;
                // The mirror turns every winding; turned back, the outside stays the front.
                static constexpr int kKept[3] = {0, 1, 2}, kTurned[3] = {0, 2, 1};
                for (int c : placement.keepHandedness ? kKept : kTurned) {
                    const unsigned i = face.mIndices[c];
                    // An index outside the mesh is replaced by the mesh's first vertex, so it
                    // cannot reach into a neighbouring instance.
                    indices.push_back(in.base + (i < mesh->mNumVertices ? i : 0));
                }
            }
            s.instances.push_back(std::move(in));
        }
    }
    if (s.instances.empty() || indices.empty()) {
        *error = path + ": no meshes with triangles";
        return false;
    }
    // Slot 0 has to exist, since meshes without a valid material refer to it.
    if (materials.empty()) materials.push_back(MaterialPicture{});
    vertexCount = uint32_t(vertices);
    // Until SetAtlas is called, each vertex is mapped as if its picture filled the whole texture.
    uvs = s.pictureUvs;
    for (size_t i = 0; i + 1 < uvs.size(); i += 2)
        CellUv(AtlasCell{0, 0, 1, 1}, 1, uvs[i], uvs[i + 1], &uvs[i], &uvs[i + 1]);
    return true;
}

size_t ImportedScene::AnimationCount() const { return impl->animations ? impl->animations->mNumAnimations : 0; }

// Takes the animations of another file and keeps this one's meshes, nodes and skins. Channels are
// matched to nodes by name alone, so the call belongs after Load, and animation indices then refer
// to the other file.
bool ImportedScene::UseAnimationsFrom(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = std::filesystem::exists(path, ec) ? path + ": not a regular file" : "no such file: " + path;
        return false;
    }
    Impl& s = *impl;
    const aiScene* other = s.animationImporter.ReadFile(path, aiProcess_ValidateDataStructure);
    if (!other) {
        *error = "cannot read " + path + ": " + s.animationImporter.GetErrorString();
        return false;
    }
    if (other->mNumAnimations == 0) {
        *error = path + ": no animation in it";
        return false;
    }
    const aiScene* own = s.animations;
    s.animations = other;
    // `channels` points into the scene it was mapped from and is indexed by that scene's
    // animations, so it is rebuilt as soon as the source changes.
    if (s.MapChannels() == 0) {
        s.animations = own;
        s.MapChannels();
        *error = path + ": its animations move no node of the model (their channels name other nodes)";
        return false;
    }
    return true;
}

std::string ImportedScene::AnimationName(size_t a) const {
    return a < AnimationCount() ? impl->animations->mAnimations[a]->mName.C_Str() : "";
}

double ImportedScene::AnimationSeconds(size_t a) const {
    if (a >= AnimationCount()) return 0;
    const aiAnimation* anim = impl->animations->mAnimations[a];
    // The later of the stated duration and the last key of any track, so that a duration left at 0
    // or set too short does not cut off keys. A last key at tick 48 with 24 ticks per second gives
    // 2 s.
    double last = anim->mDuration;
    for (unsigned c = 0; c < anim->mNumChannels; ++c) {
        const aiNodeAnim* ch = anim->mChannels[c];
        if (ch->mNumPositionKeys) last = std::max(last, ch->mPositionKeys[ch->mNumPositionKeys - 1].mTime);
        if (ch->mNumRotationKeys) last = std::max(last, ch->mRotationKeys[ch->mNumRotationKeys - 1].mTime);
        if (ch->mNumScalingKeys) last = std::max(last, ch->mScalingKeys[ch->mNumScalingKeys - 1].mTime);
    }
    const double tps = anim->mTicksPerSecond > 0 ? anim->mTicksPerSecond : kDefaultTicksPerSecond;
    return std::isfinite(last) && last > 0 ? last / tps : 0;
}

int ImportedScene::FindAnimation(const std::string& name) const {
    // Names are tried before numbers, so an animation called "2" wins over index 2.
    for (size_t a = 0; a < AnimationCount(); ++a)
        if (AnimationName(a) == name) return int(a);
    // Only plain digits count as an index, and at most eight of them, which keeps std::stoul from
    // overflowing. Anything unmatched gives -1, which Evaluate takes as the rest pose.
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }) &&
        name.size() < 9) {
        const size_t a = std::stoul(name);
        if (a < AnimationCount()) return int(a);
    }
    return -1;
}

bool ImportedScene::LoadPicture(size_t m, Image* out, std::string* error) const {
    if (m >= materials.size()) {
        *error = "no material " + std::to_string(m);
        return false;
    }
    const MaterialPicture& pic = materials[m];
    if (!pic.HasPicture()) {
        // A material without a picture becomes a 4 x 4 image of its colour, 64 bytes, so that
        // callers handle both kinds alike.
        out->width = out->height = 4;
        out->rgba.resize(4 * 4 * 4);
        for (size_t i = 0; i < out->rgba.size(); ++i) out->rgba[i] = pic.colour[i % 4];
        return true;
    }
    if (!pic.embedded) {
        if (!LoadImageFile(pic.file, out, error)) {
            *error = pic.what + ": " + *error;
            return false;
        }
        return true;
    }
    const aiTexture* t = static_cast<const aiTexture*>(pic.embedded);
    // assimp's convention: a height of 0 means that the data is a compressed image file and the
    // width is its size in bytes. Otherwise the data is width x height raw texels.
    if (t->mHeight == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(t->pcData);
        return DecodeImage({bytes, t->mWidth}, pic.what, out, error);
    }
    if (t->mWidth > kMaxImageSide || t->mHeight > kMaxImageSide) {
        *error = pic.what + ": larger than " + std::to_string(kMaxImageSide) + " texels a side";
        return false;
    }
    out->width = t->mWidth;
    out->height = t->mHeight;
    out->rgba.resize(size_t(t->mWidth) * t->mHeight * 4);
    for (size_t i = 0; i < size_t(t->mWidth) * t->mHeight; ++i) {
        // Copied channel by channel because aiTexel stores blue first.
        const aiTexel& x = t->pcData[i];
        out->rgba[i * 4] = x.r;
        out->rgba[i * 4 + 1] = x.g;
        out->rgba[i * 4 + 2] = x.b;
        out->rgba[i * 4 + 3] = x.a;
    }
    return true;
}

// Moves every vertex's UV into its material's cell. It starts from the kept picture UVs and not
// from `uvs`, so calling it again with another layout does not add to the first. Evaluate copies
// `uvs`, so the atlas has to be set before frames are made.
void ImportedScene::SetAtlas(const std::vector<AtlasCell>& cells, uint32_t side) {
    const Impl& s = *impl;
    for (size_t v = 0; v < s.vertexMaterial.size(); ++v) {
        const uint32_t m = s.vertexMaterial[v];
        // A material without a cell is given the whole atlas.
        const AtlasCell cell = m < cells.size() ? cells[m] : AtlasCell{0, 0, side, side};
        CellUv(cell, side, s.pictureUvs[v * 2], s.pictureUvs[v * 2 + 1], &uvs[v * 2], &uvs[v * 2 + 1]);
    }
}

// Builds one frame: node transforms first, then each instance's vertices, rigid or skinned, then
// the placement. UVs and indices are the same at every time; only positions and normals change. It
// writes nothing but `out`, and an animation index past the end gives the rest pose.
void ImportedScene::Evaluate(int animation, double seconds, Model* out) const {
    const Impl& s = *impl;
    if (animation >= int(AnimationCount())) animation = -1;
    std::vector<aiMatrix4x4> globals;
    s.Globals(animation, seconds, &globals);
    out->vertexCount = vertexCount;
    out->triangleCount = TriangleCount();
    out->positions.resize(size_t(vertexCount) * 3);
    out->normals.resize(size_t(vertexCount) * 3);
    out->uvs = uvs;
    out->indices = indices;
    std::vector<aiMatrix4x4> bones;
    auto put = [&](uint32_t v, const aiMatrix4x4& m, const aiMatrix3x3& carry, const aiMesh* mesh, unsigned i) {
        const aiVector3D p = m * mesh->mVertices[i];
        float* dst = &out->positions[size_t(v) * 3];
        dst[0] = p.x;
        dst[1] = p.y;
        dst[2] = p.z;
        aiVector3D n = mesh->HasNormals() ? carry * mesh->mNormals[i] : aiVector3D(0, 1, 0);
        const float length = n.Length();
        // A normal that a zero scale has reduced to nothing, or that is not finite, becomes +y, so
        // each stored normal has a usable direction.
        n = length > 0 && std::isfinite(length) ? n / length : aiVector3D(0, 1, 0);
        float* nd = &out->normals[size_t(v) * 3];
        nd[0] = n.x;
        nd[1] = n.y;
        nd[2] = n.z;
    };
    for (const Instance& in : s.instances) {
        const aiMesh* mesh = in.mesh;
        // The placement is leftmost and so acts last, after the whole node chain.
        const aiMatrix4x4 rigid = s.place * globals[size_t(in.node)];
        if (in.bones.empty()) {
            const aiMatrix3x3 carry = Cofactor(rigid);
            for (unsigned i = 0; i < mesh->mNumVertices; ++i) put(in.base + i, rigid, carry, mesh, i);
            continue;
        }
        bones.resize(in.bones.size());
        // The offset takes a vertex from the mesh's space into the bone's, and the bone's node
        // carries it on to the scene. The mesh's own node has no part in a skinned vertex.
        for (size_t b = 0; b < in.bones.size(); ++b) bones[b] = globals[size_t(in.bones[b].node)] * in.bones[b].offset;
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            float total = 0;
            aiMatrix4x4 blend;
            // A new aiMatrix4x4 is the identity, which would otherwise be added to the weighted
            // sum.
            for (int k = 0; k < 16; ++k) blend[k / 4][k % 4] = 0;
            for (uint32_t k = in.first[i]; k < in.first[i + 1]; ++k) {
                const auto [b, w] = in.influences[k];
                const aiMatrix4x4& m = bones[b];
                for (int e = 0; e < 16; ++e) blend[e / 4][e % 4] += m[e / 4][e % 4] * w;
                total += w;
            }
            // A vertex no bone moves stays with its mesh's node; weights that do not add
            // up to one are shares of their sum.
            aiMatrix4x4 m;
            if (total > 0) {
                // Weights of 0.5 and 0.3 add up to 0.8 and count as 0.625 and 0.375. Dividing the
                // whole matrix also brings its bottom right element back to 1.
                for (int e = 0; e < 16; ++e) blend[e / 4][e % 4] /= total;
                m = s.place * blend;
            } else {
                m = rigid;
            }
            // The cofactors are worked out per vertex here, since each vertex may have its own
            // blend; the rigid branch above needs them only once.
            put(in.base + i, m, Cofactor(m), mesh, i);
        }
    }
}

}  // namespace zyd
