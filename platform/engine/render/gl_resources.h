// The renderer's GL resources in one place: the context, the two programs, the
// texture and mesh caches, the glyph atlas, the quad batch and the screen's
// framebuffer. Made once per render system; nothing here is made per frame.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/render/gl_context.h"
#include "platform/engine/render/gl_program.h"
#include "platform/engine/render/glyph_atlas.h"
#include "platform/engine/render/gpu_meshes.h"
#include "platform/engine/render/gpu_textures.h"
#include "platform/engine/render/quad_batch.h"

namespace engine {

// Where a pass draws. flipY is -1 for the screen, whose image is read back rows top
// first, and 1 for render textures, whose row 0 is the bottom (texture v = 0).
struct DrawTarget {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    float flipY = 1;
};

class GlResources {
public:
    // Null with the reason in *error when there is no usable GL (no EGL display, no
    // GL ES 3, a shader that does not build, no font).
    static std::unique_ptr<GlResources> Create(std::string* error);
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    bool MakeCurrent() { return context_->MakeCurrent(); }
    // The screen's framebuffer at this size (its storage is resized in place).
    DrawTarget Screen(int width, int height);
    // Reads the screen's pixels, rows top first, into out (width * height * 4 bytes).
    void ReadScreen(std::uint8_t* out);

    const GlContext& Context() const { return *context_; }
    MeshProgram& Mesh() { return programs_.mesh; }
    MeshProgram& ProjectorMesh() { return programs_.projector; }
    QuadProgram& Quad() { return programs_.quad; }
    GpuTextures& Textures() { return *textures_; }
    GpuMeshes& Meshes() { return meshes_; }
    GlyphAtlas& Atlas() { return atlas_; }
    QuadBatch& Batch() { return batch_; }
    // Every GL object made so far (programs excepted): steady frames add none.
    std::uint64_t ObjectsCreated() const;

private:
    GlResources() = default;
    // Declared first so that it is destroyed last, after every GL object.
    std::unique_ptr<GlContext> context_;
    Programs programs_;
    std::unique_ptr<GpuTextures> textures_;
    GpuMeshes meshes_;
    GlyphAtlas atlas_;
    QuadBatch batch_;
    GLuint screenFramebuffer_ = 0, screenColor_ = 0, screenDepth_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::uint64_t screenObjects_ = 0;
};

}  // namespace engine
