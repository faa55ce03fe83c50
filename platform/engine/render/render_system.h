// The renderer: draws every frame through OpenGL ES 3 (headless on an EGL
// surfaceless display) after the GUI pass: cameras in depth order into the screen
// or their render textures, then the UI and the GUI on top; the screen image is
// read back for the Screen, its captures and the frame sinks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/object.h"
#include "platform/engine/render/frame_sink.h"
#include "platform/engine/render/particle_billboards.h"
#include "platform/engine/services/screen.h"

namespace engine {

class Camera;
class GameObject;
class Texture;
class OverlayPass;
class GlResources;
class ScenePass;
class World;

struct RenderStats {
    std::int64_t framesDrawn = 0;
    std::uint64_t drawCalls = 0;
    // Draws left out for sampling a render texture without a picture yet, or the
    // target of their own pass (see ScenePass::UnreadableSkipped).
    std::uint64_t unreadableSkipped = 0;
    std::uint64_t glObjectsCreated = 0;  // textures, buffers, framebuffers: flat in steady frames
    std::uint64_t textureUploads = 0;
    std::uint64_t compressedTextureUploads = 0;
    std::uint64_t planarTextureUploads = 0;  // YUV420 pictures as their planes, converted in the shader
    std::uint64_t meshUploads = 0;
    std::uint64_t meshBytesUploaded = 0;
    std::uint64_t meshLevelsMade = 0;  // coarser index lists (levels of detail) made
};

// An engine system: world.GetSystem<RenderSystem>() switches rendering on for that
// world and makes the world's Screen draw through it. The GL starts on the first
// frame drawn; where it cannot (no EGL display, no GL ES 3), one error line says
// why, nothing is drawn and the Screen keeps its own fill. Each frame is drawn once,
// in the render phase after the GUI pass; the Screen reads it back at the frame's
// end. A render texture holds what its camera drew this frame for the cameras after
// it in depth order, and last frame's image for those before it; until its camera
// has drawn it once, and in its own camera's view, what samples it is not drawn.
// A camera whose render texture nothing may draw this frame samples (no material of
// a mesh, no sprite, particle sprite, projector or background) and that keeps no
// pixels (not created) does not draw that frame; a texture sampled again after
// such frames first holds the last picture drawn into it.
// Objects (cameras among them) that await their first frame are not drawn either.
class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    SystemOrder Order() const override { return SystemOrder::Renderer; }
    void OnRender(World& world) override;

    // True once the GL runs; tries to start it on the first call.
    bool Ready();
    // Why the GL did not start; empty while it runs or has not been tried.
    const std::string& Failure() const { return failure_; }

    // Sinks receive the screen image of every drawn frame, in the order added.
    void AddFrameSink(std::shared_ptr<FrameSink> sink);
    void RemoveFrameSink(const std::shared_ptr<FrameSink>& sink);

    // A picture drawn behind the scene (an AR camera's picture of the world): every
    // camera drawing on the screen that clears its colour draws it after the clear,
    // scaled to cover the screen, centred, its overflow cut off (see CoverCropOf).
    // Its row 0 is its bottom, as for every texture. Null (the default): none.
    void SetBackground(std::shared_ptr<Texture> picture) { background_ = std::move(picture); }
    const std::shared_ptr<Texture>& Background() const { return background_; }

    RenderStats Stats() const;
    // The objects drawn on the screen in the last drawn frame (by the cameras that
    // draw on it and as UI; not what only went into render textures), each once, in
    // the order first drawn; objects destroyed since are left out.
    std::vector<GameObject*> ScreenObjects() const;
    ParticleBillboards& Particles() { return particles_; }

private:
    class Painter;
    // Draws this frame unless already drawn; false when the GL is not there.
    bool DrawFrame(World& world);
    bool Paint(World& world, RgbaImage& image);
    void ReadBack(const std::shared_ptr<Texture>& target);

    World& world_;
    std::shared_ptr<Painter> painter_;
    std::unique_ptr<GlResources> device_;
    std::unique_ptr<ScenePass> scene_;
    std::unique_ptr<OverlayPass> overlay_;
    ParticleBillboards particles_;
    std::vector<std::shared_ptr<FrameSink>> sinks_;
    std::shared_ptr<Texture> background_;
    std::vector<Ref<GameObject>> screenObjects_;
    std::string failure_;
    bool tried_ = false;
    std::int64_t drawnFrame_ = -1;
    std::int64_t framesDrawn_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace engine
