// The frame's drawing: GL start-up, cameras in depth order, the overlay, read-back.
#include "platform/engine/render/render_system.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/render_list.h"
#include "platform/engine/media/render_texture.h"
#include "platform/engine/media/texture_format.h"
#include "platform/engine/render/overlay_pass.h"
#include "platform/engine/render/gl_resources.h"
#include "platform/engine/render/scene_pass.h"

namespace engine {

// The Screen holds its painter weakly: a render system that goes away leaves the
// Screen to its own fill.
class RenderSystem::Painter : public ScreenPainter {
public:
    // Holds a plain reference to its owner, so it must not outlive the render system; painter_ is
    // the lasting hold on it.
    explicit Painter(RenderSystem& owner) : owner_(owner) {}
    bool PaintScreen(World& world, RgbaImage& image) override { return owner_.Paint(world, image); }

private:
    RenderSystem& owner_;
};

// Only hands the painter to the Screen; GL is not touched until the first DrawFrame calls Ready.
RenderSystem::RenderSystem(World& world) : world_(world), painter_(std::make_shared<Painter>(*this)) {
    world.GetSystem<Screen>().SetPainter(painter_);
}

RenderSystem::~RenderSystem() {
    // The passes hold GL objects through the device: they go while it is current.
    if (device_) device_->MakeCurrent();
    // device_ goes last because the overlay pass keeps a plain reference to it.
    scene_.reset();
    overlay_.reset();
    device_.reset();
}

// Creates the device and both passes on the first call. tried_ is set before the attempt, so a
// failure is logged once and every later call returns false without trying again.
bool RenderSystem::Ready() {
    if (device_) return true;
    if (tried_) return false;
    tried_ = true;
    std::string error;
    device_ = GlResources::Create(&error);
    if (!device_) {
        failure_ = error.empty() ? "unknown reason" : error;
        world_.GetLog().Error("Renderer: cannot draw: " + failure_ + ". Frames show only the clear colour and GUI boxes.");
        return false;
    }
    scene_ = std::make_unique<ScenePass>(*device_, particles_);
    overlay_ = std::make_unique<OverlayPass>(*device_);
    world_.GetLog().Info("Renderer: " + device_->Context().Description());
    return true;
}

void RenderSystem::AddFrameSink(std::shared_ptr<FrameSink> sink) {
    // A null sink is dropped; one added twice is called twice per picture, and RemoveFrameSink
    // takes out both entries.
    if (sink) sinks_.push_back(std::move(sink));
}

void RenderSystem::RemoveFrameSink(const std::shared_ptr<FrameSink>& sink) { std::erase(sinks_, sink); }

void RenderSystem::OnRender(World& world) { DrawFrame(world); }

// Binds no framebuffer itself: glReadPixels takes from whichever is bound, so this must directly
// follow the pass into target.
void RenderSystem::ReadBack(const std::shared_ptr<Texture>& target) {
    auto rt = std::dynamic_pointer_cast<RenderTexture>(target);
    if (!rt || !rt->IsCreated() || rt->Pixels().empty()) return;
    // A created render texture keeps a copy of its pixels for code that reads them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Writes width × height × 4 bytes without row padding, so Pixels() must hold at least that: 24
    // bytes for a 3 × 2 texture.
    glReadPixels(0, 0, rt->Width(), rt->Height(), GL_RGBA, GL_UNSIGNED_BYTE, rt->Pixels().data());
}

// Draws at most once per frameCount, whether OnRender or Paint asks first; the later caller gets
// the finished picture. drawnFrame_ is set only once the device is ready and current, so a failed
// attempt does not count as drawn.
bool RenderSystem::DrawFrame(World& world) {
    const std::int64_t frame = world.GetTime().frameCount;
    if (drawnFrame_ == frame) return device_ != nullptr;
    if (!Ready() || !device_->MakeCurrent()) return false;
    drawnFrame_ = frame;
    device_->Textures().Sweep();
    device_->Meshes().Sweep();
    scene_->Sweep();
    // Ages particles by the frame's deltaTime, so it must run once per frame; the drawnFrame_
    // check above ensures that.
    particles_.Update(world);
    scene_->BeginFrame(world);

    const Settings& s = world.GetSettings();
    screenWidth_ = std::clamp(s.screenWidth, 1, kMaxTextureSide);
    screenHeight_ = std::clamp(s.screenHeight, 1, kMaxTextureSide);
    const DrawTarget screen = device_->Screen(screenWidth_, screenHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    glViewport(0, 0, screen.width, screen.height);
    // glClear obeys the colour and depth masks, so both are opened first; a mask left closed would
    // keep old contents.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<const GameObject*> onScreen;
    std::vector<Camera*> cameras;
    if (const RenderList* list = world.FindSystem<RenderList>()) cameras = list->Cameras();
    std::erase_if(cameras, [](const Camera* c) { return c->GetGameObject()->AwaitsFirstFrame(); });
    // Lower depth draws first and so lies underneath; the stable sort keeps cameras of equal depth
    // in the render list's order.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* camera : cameras) {
        if (camera->targetTexture) {
            auto rt = std::dynamic_pointer_cast<RenderTexture>(camera->targetTexture);
            // A destroyed target sends the camera back to the screen; a texture that
            // is no render texture takes no drawing.
            if (IsAlive(camera->targetTexture)) {
                if (!rt || rt->Width() <= 0 || rt->Height() <= 0) continue;
                // A picture that nothing drawn this frame shows, and whose pixels
                // nobody keeps, would cost a whole view of the scene for nothing.
                if (!rt->IsCreated() && !scene_->Sampled(rt.get()) && rt != background_) continue;
                // Between BeginDrawing and EndDrawing the texture is not Readable, so the pass
                // cannot sample its own target. Cameras later in the order can show the new
                // picture in this same frame.
                const GpuRenderTarget t = device_->Textures().Target(rt);
                device_->Textures().BeginDrawing(rt);
                scene_->Draw(*camera, {t.framebuffer, t.width, t.height, 1.0f});
                device_->Textures().EndDrawing(rt);
                ReadBack(camera->targetTexture);
                continue;
            }
        }
        scene_->Draw(*camera, screen, IsAlive(background_) ? background_ : nullptr);
        // Collected for screen cameras only: objects seen just inside a render texture do not
        // count as on screen.
        scene_->AppendDrawn(onScreen);
    }
    overlay_->Draw(world, screen);
    onScreen.insert(onScreen.end(), overlay_->Drawn().begin(), overlay_->Drawn().end());
    screenObjects_.clear();
    std::unordered_set<const GameObject*> seen;
    // Keeps the first occurrence, in draw order: A, B from one camera and B, C from the next give
    // A, B, C.
    for (const GameObject* go : onScreen)
        if (seen.insert(go).second) screenObjects_.emplace_back(const_cast<GameObject*>(go));
    // The screen is opaque whatever the cameras and the GUI left in alpha.
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    // With only alpha writable, the clear sets it to 1 and leaves the colours alone. The mask is
    // lasting GL state, so it is opened again afterwards.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ++framesDrawn_;
    return true;
}

bool RenderSystem::Paint(World& world, RgbaImage& image) {
    if (!DrawFrame(world)) return false;
    // Sizes are clamped to at least 1, so a width setting of 0 draws 1 pixel and an image 0 wide
    // is refused here, before ReadScreen writes into it.
    if (image.width != screenWidth_ || image.height != screenHeight_) return false;  // a screen of 0 pixels
    // DrawFrame returns early for a frame already drawn, without making the context current.
    device_->MakeCurrent();
    device_->ReadScreen(image.pixels.data());
    // Iterates over a copy, so a sink may add or remove sinks from within OnFrame; one removed
    // meanwhile is kept alive and still gets this picture.
    for (const auto& sink : std::vector<std::shared_ptr<FrameSink>>(sinks_))
        sink->OnFrame(image, world.GetTime().frameCount, static_cast<double>(world.GetTime().time));
    return true;
}

std::vector<GameObject*> RenderSystem::ScreenObjects() const {
    std::vector<GameObject*> out;
    for (const auto& r : screenObjects_)
        if (GameObject* go = r.Get()) out.push_back(go);
    return out;
}

RenderStats RenderSystem::Stats() const {
    RenderStats s;
    s.framesDrawn = framesDrawn_;
    // The passes exist only along with the device, so without it all but framesDrawn keep their
    // defaults.
    if (!device_) return s;
    s.drawCalls = scene_->DrawCalls() + overlay_->DrawCalls();
    s.unreadableSkipped = scene_->UnreadableSkipped();
    s.glObjectsCreated = device_->ObjectsCreated();
    s.textureUploads = device_->Textures().Stats().uploads;
    s.compressedTextureUploads = device_->Textures().Stats().compressedUploads;
    s.planarTextureUploads = device_->Textures().Stats().planeUploads;
    s.meshUploads = device_->Meshes().Stats().uploads;
    s.meshBytesUploaded = device_->Meshes().Stats().bytesUploaded;
    s.meshLevelsMade = device_->Meshes().Stats().levelsMade;
    return s;
}

}  // namespace engine
