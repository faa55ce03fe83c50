// Making and releasing the renderer's GL resources.
#include "platform/engine/render/gl_resources.h"

namespace engine {

#ifndef ARDENO_FONT_FILE
#define ARDENO_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef ARDENO_BOLD_FONT_FILE
#define ARDENO_BOLD_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

// The constructor is private, so make_unique cannot reach it. The context comes first because the
// steps after it need a GL, and the texture cache also needs its format list. An early return
// destroys the partly built object.
std::unique_ptr<GlResources> GlResources::Create(std::string* error) {
    std::unique_ptr<GlResources> d(new GlResources());
    d->context_ = GlContext::Create(error);
    if (!d->context_) return nullptr;
    if (!BuildPrograms(d->programs_, error)) {
        *error = "the renderer's shaders do not build: " + *error;
        return nullptr;
    }
    if (!d->atlas_.Open(ARDENO_FONT_FILE, ARDENO_BOLD_FONT_FILE, error)) return nullptr;
    d->textures_ = std::make_unique<GpuTextures>(d->context_->Formats());
    d->batch_.Init();
    return d;
}

GlResources::~GlResources() {
    // Without a context, creation stopped at its first step and there is nothing in the GL to
    // delete.
    if (!context_) return;
    context_->MakeCurrent();
    DeletePrograms(programs_);
    if (screenFramebuffer_) glDeleteFramebuffers(1, &screenFramebuffer_);
    if (screenColor_) glDeleteRenderbuffers(1, &screenColor_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
    // Released here while the context has just been made current; the meshes, atlas and batch
    // follow after this body, before context_.
    textures_.reset();
}

DrawTarget GlResources::Screen(int width, int height) {
    if (!screenFramebuffer_) {
        glGenFramebuffers(1, &screenFramebuffer_);
        glGenRenderbuffers(1, &screenColor_);
        glGenRenderbuffers(1, &screenDepth_);
        screenObjects_ += 3;
    }
    // The stored size starts at 0 x 0, so the first call with a real size allocates the storage. A
    // repeated size makes no GL call and does not bind the framebuffer.
    if (width != screenWidth_ || height != screenHeight_) {
        glBindRenderbuffer(GL_RENDERBUFFER, screenColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
        screenWidth_ = width;
        screenHeight_ = height;
    }
    return {screenFramebuffer_, width, height, -1.0f};
}

void GlResources::ReadScreen(std::uint8_t* out) {
    // The size is that of the last Screen call, and out must hold that many pixels.
    glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenWidth_, screenHeight_, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

// Counts creations, not live objects: releasing a texture or mesh entry does not lower the sum.
std::uint64_t GlResources::ObjectsCreated() const {
    return (textures_ ? textures_->Stats().objectsCreated : 0) + meshes_.Stats().objectsCreated +
           batch_.ObjectsCreated() + screenObjects_;
}

}  // namespace engine
