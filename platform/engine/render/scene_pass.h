// One camera's view of the scene: meshes, skinned meshes, sprites, 3D text and
// particles, opaque first, then projectors over the opaque meshes, then the
// transparent ones back to front.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/render/gl_resources.h"

namespace engine {

class Camera;
class Component;
class GameObject;
class Material;
class Mesh;
class ParticleBillboards;
class Projector;
class SkinnedMeshRenderer;
class World;

// How a material draws, read from its properties: the main texture ("_MainTex",
// else "_BaseMap", "_BaseColorMap" or "_UnlitColorMap"), the colour ("_Color", else
// "_BaseColor", else white), the screen image ("_ScreenTex": the texture sampled at
// each pixel's screen position), unlit when the shader's name says "Unlit" or the
// mesh has no normals, transparent when the colour's alpha is below 1 or the
// shader's name says "Transparent", "Fade" or "Sprite"; faces culled by "_Cull"
// (0 none, 1 front, 2 back; front faces turn clockwise on screen), none without it.
struct MaterialLook {
    std::shared_ptr<Texture> texture;
    Color color = Color::White();
    MeshShading shading = MeshShading::Lit;
    bool transparent = false;
    int cull = 0;
    float refraction = 0;  // "_Refraction": how far (in metres of the normal) glass bends the screen image
};
MaterialLook LookOf(const Material* material, bool meshHasNormals);

// The part of a picture that covers a target of another shape: the picture scaled
// to fill the target, centred, its overflow on two sides cut off. Texture
// coordinates of the part shown; the whole picture (0, 0, 1, 1) for sides that are
// not positive.
struct CoverCrop {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
CoverCrop CoverCropOf(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight);

class ScenePass {
public:
    ScenePass(GlResources& device, const ParticleBillboards& particles) : device_(device), particles_(particles) {}
    // Takes the frame's drawables from the world's render list (media/render_list.h),
    // in scene order, with their world matrices and looks: once a frame, before the
    // cameras draw. Objects with a RectTransform, and texts under a canvas, are UI
    // and left to the overlay; objects (and projectors) that await their first frame
    // (GameObject::AwaitsFirstFrame) are left out.
    void BeginFrame(World& world);
    // Draws camera into target: clears it, then the frame's drawables on the layers
    // of its culling mask. A background (a camera's picture) is drawn after a colour
    // clear, covering the target (see CoverCropOf), behind everything.
    void Draw(const Camera& camera, const DrawTarget& target, const std::shared_ptr<Texture>& background = nullptr);
    // The objects of what the last Draw drew (in draw order, an object once per
    // thing of it drawn), appended to out.
    void AppendDrawn(std::vector<const GameObject*>& out) const;
    // Whether anything this frame may draw samples t: a mesh's material, a sprite
    // (in the scene or the UI), a particle system's sprite or a projector, as
    // taken by the last BeginFrame.
    bool Sampled(const Texture* t) const { return sampled_.contains(t); }
    // Forgets the blended copies of skinned renderers that are gone.
    void Sweep();
    std::uint64_t DrawCalls() const { return drawCalls_; }
    // Draws left out because they sample a render texture that holds no picture yet
    // or that the pass itself draws into (see GpuTextures::Readable).
    std::uint64_t UnreadableSkipped() const { return unreadableSkipped_; }

private:
    enum class Kind { Mesh, Sprite, Text, Particles };
    // A drawable of this frame, whatever camera sees it.
    struct Candidate {
        Kind kind;
        const Component* component;
        const GameObject* object;
        glm::mat4 model;
        std::shared_ptr<Mesh> mesh;                    // for meshes and skinned meshes
        const SkinnedMeshRenderer* skinned = nullptr;  // its blend shapes deform mesh
        MaterialLook look;
    };
    struct Item {
        Kind kind;
        const Component* component;
        GpuMeshDraw mesh;
        glm::mat4 model;
        MaterialLook look;
        float depth;  // along the camera's view axis, for back-to-front order
    };
    struct BlendState {
        std::vector<float> weights;
        std::uint64_t version = ~std::uint64_t{0};
        std::vector<Vector3> positions;
        bool seen = true;
    };
    void Collect(const Camera& camera, const glm::mat4& view, const glm::mat4& viewProj, const DrawTarget& target);
    GpuMeshDraw Blend(const SkinnedMeshRenderer& renderer, const std::shared_ptr<Mesh>& mesh, int level);
    void DrawMesh(const Item& item, const glm::mat4& viewProj, const DrawTarget& target);
    void DrawProjectors(const glm::mat4& viewProj, const DrawTarget& target);
    void DrawBackground(const std::shared_ptr<Texture>& background, const DrawTarget& target);
    void DrawQuads(const Item& item, const glm::mat4& viewProj, const glm::mat4& view, const DrawTarget& target);

    GlResources& device_;
    const ParticleBillboards& particles_;
    std::vector<Candidate> frame_;
    std::vector<const Projector*> projectors_;
    std::unordered_set<const Texture*> sampled_;
    std::vector<Item> opaque_, transparent_;
    std::unordered_map<const SkinnedMeshRenderer*, BlendState> blends_;
    std::uint64_t drawCalls_ = 0;
    std::uint64_t unreadableSkipped_ = 0;
    float lodBias_ = 1;
};

}  // namespace engine
