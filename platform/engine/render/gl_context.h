// The GL ES 3 context the renderer draws with: headless on an EGL surfaceless
// display (Mesa's llvmpipe on a machine without a GPU), entry points through libepoxy.
#pragma once

#include <memory>
#include <string>

namespace engine {

// Which compressed texture formats the context takes as they are.
struct GlFormatSupport {
    bool dxt1 = false;   // GL_EXT_texture_compression_s3tc (or _dxt1)
    bool etc1 = false;   // GL_OES_compressed_ETC1_RGB8_texture
    bool astc = false;   // GL_KHR_texture_compression_astc_ldr
    // Keep ETC1 blocks as they are in an integer texture and decode them in the
    // shaders: software rasterisers (llvmpipe) take ETC1 but sample it texel by texel
    // through a slow path that costs far more per frame than decoding in the shader.
    bool etc1Blocks = false;
};

// One context; MakeCurrent before any GL call (several may live in one process).
// Create never crashes where EGL or GLES is missing or unusable: it returns null
// and puts one sentence naming what is missing into *error. Main thread only.
class GlContext {
public:
    static std::unique_ptr<GlContext> Create(std::string* error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool MakeCurrent();
    const GlFormatSupport& Formats() const { return formats_; }
    // "OpenGL ES 3.2 Mesa ..." and the renderer's name, for log lines.
    const std::string& Description() const { return description_; }

private:
    GlContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    GlFormatSupport formats_;
    std::string description_;
};

}  // namespace engine
