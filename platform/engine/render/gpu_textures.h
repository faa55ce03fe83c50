// The GL copies of the engine's textures: 2D textures uploaded in their block form
// where the GL takes it (else decoded to RGBA by the engine's decoders), planar video
// pictures as three one-channel textures the shaders convert, and render textures as
// colour texture + depth buffer + framebuffer.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/render/gl_context.h"
#include "platform/engine/render/gl_program.h"

namespace engine {

class RenderTexture;
class Texture;
class Texture2D;

struct GpuRenderTarget {
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};

// Counts of what the cache did, for tests and the benchmark.
struct GpuTextureStats {
    std::uint64_t uploads = 0;          // images handed to the GL
    std::uint64_t compressedUploads = 0;  // of which in their block form
    std::uint64_t planeUploads = 0;       // of which as a video picture's planes
    std::uint64_t objectsCreated = 0;   // GL textures, framebuffers and renderbuffers made
};

// A 2D texture is uploaded when first drawn and again only when its AppliedVersion
// moved, into the same GL texture. Entries of textures that were freed go at the next
// Sweep. The GL context must be current for every call.
class GpuTextures {
public:
    explicit GpuTextures(const GlFormatSupport& formats) : formats_(formats) {}
    ~GpuTextures();
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    // How to sample t (id 0 for none or an empty texture).
    GpuTextureView View(const std::shared_ptr<engine::Texture>& t);
    // The framebuffer a camera draws into for a render texture (sized to it).
    GpuRenderTarget Target(const std::shared_ptr<RenderTexture>& rt);
    // A camera's pass into rt begins or ends. A render texture holds a picture only
    // once a pass into it has ended (made anew, or resized, it holds none again).
    void BeginDrawing(const std::shared_ptr<RenderTexture>& rt);
    void EndDrawing(const std::shared_ptr<RenderTexture>& rt);
    // Whether sampling t shows a picture: true for every texture but a render texture
    // that no pass has drawn yet, or that the running pass draws into (a read of its
    // own target, which the GL leaves undefined and which feeds a picture back into
    // itself frame after frame).
    bool Readable(const std::shared_ptr<engine::Texture>& t) const;
    // Drops the GL objects of textures that no longer exist.
    void Sweep();
    const GpuTextureStats& Stats() const { return stats_; }

private:
    struct Entry {
        std::weak_ptr<engine::Texture> owner;
        GLuint texture = 0;  // a planar picture's luma
        GLuint chroma[2] = {0, 0};  // a planar picture's U and V
        GLuint depth = 0;
        GLuint framebuffer = 0;
        int width = 0;
        int height = 0;
        int depthBits = -1;
        bool etcBlocks = false;
        bool planes = false;
        bool mipmapped = false;  // a full chain of mip levels was made from level 0
        std::uint64_t version = 0;
        bool uploaded = false;
        bool drawn = false;    // a render texture: a pass into it has ended
        bool drawing = false;  // a render texture: a pass into it runs
    };
    Entry& EntryFor(const std::shared_ptr<engine::Texture>& t);
    // Levels 1 on of the bound texture from its RGBA8 level 0.
    static void UploadMipLevels(const std::uint8_t* level0, int width, int height);
    void Upload(Entry& e, const Texture2D& t);
    // YUV420: each plane into its texture, in place once the sizes are set.
    void UploadPlanes(Entry& e, const Texture2D& t);
    void Release(Entry& e);
    // Point for blocks the shaders decode; trilinear only over a texture with mip levels.
    void SetSampling(const engine::Texture& t, bool nearest = false, bool mipmapped = false);
    static GpuTextureView ViewOf(const Entry& e, const engine::Texture& t);

    GlFormatSupport formats_;
    std::unordered_map<const engine::Texture*, Entry> entries_;
    std::vector<std::uint8_t> scratch_;  // decoded RGBA of a format the GL lacks
    GpuTextureStats stats_;
};

}  // namespace engine
