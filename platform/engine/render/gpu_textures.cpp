// Texture uploads and render targets.
#include "platform/engine/render/gpu_textures.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/core/log.h"
#include "platform/engine/media/render_texture.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/texture/texture_decoder.h"

namespace engine {

namespace {

// The GL's name for a block format it takes as it is; 0 when it must be decoded.
GLenum CompressedFormat(TextureFormat f, const GlFormatSupport& s) {
    switch (f) {
        case TextureFormat::DXT1: return s.dxt1 ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : 0;
        case TextureFormat::ETC_RGB4: return s.etc1 ? GL_ETC1_RGB8_OES : 0;
        case TextureFormat::ASTC_RGBA_8x8: return s.astc ? GL_COMPRESSED_RGBA_ASTC_8x8_KHR : 0;
        default: return 0;
    }
}

GLint WrapOf(TextureWrapMode m) {
    switch (m) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
    }
}

}  // namespace

GpuTextures::~GpuTextures() {
    for (auto& [key, e] : entries_) Release(e);
}

void GpuTextures::Release(Entry& e) {
    if (e.framebuffer) glDeleteFramebuffers(1, &e.framebuffer);
    if (e.depth) glDeleteRenderbuffers(1, &e.depth);
    if (e.texture) glDeleteTextures(1, &e.texture);
    for (GLuint& c : e.chroma)
        if (c) glDeleteTextures(1, &c);
    e.framebuffer = e.depth = e.texture = e.chroma[0] = e.chroma[1] = 0;
}

GpuTextures::Entry& GpuTextures::EntryFor(const std::shared_ptr<engine::Texture>& t) {
    Entry& e = entries_[t.get()];
    // Another texture at the address of a freed one starts afresh.
    if (e.owner.lock() != t) {
        Release(e);
        e = Entry{};
        e.owner = t;
    }
    if (!e.texture) {
        glGenTextures(1, &e.texture);
        ++stats_.objectsCreated;
    }
    return e;
}

void GpuTextures::SetSampling(const engine::Texture& t, bool nearest, bool mipmapped) {
    const GLint filter = nearest || t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint minFilter = filter == GL_LINEAR && mipmapped ? GL_LINEAR_MIPMAP_LINEAR : filter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(t.wrapMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(t.wrapMode));
}

// Each level halves the one above (a side of 1 stays 1), each texel the mean of the
// two by two above it (one or two at an odd side's end), down to 1 x 1.
void GpuTextures::UploadMipLevels(const std::uint8_t* level0, int width, int height) {
    if (!level0) return;
    std::vector<std::uint8_t> above(level0, level0 + static_cast<std::size_t>(width) * height * 4), below;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 1; width > 1 || height > 1; ++level) {
        const int w = std::max(1, width / 2), h = std::max(1, height / 2);
        below.assign(static_cast<std::size_t>(w) * h * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
                const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int px, int py) {
                        return static_cast<unsigned>(above[(static_cast<std::size_t>(py) * width + px) * 4 + c]);
                    };
                    const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                    below[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
        above.swap(below);
        width = w;
        height = h;
    }
}

void GpuTextures::UploadPlanes(Entry& e, const Texture2D& t) {
    const int w = t.Width(), h = t.Height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
    const auto bytes = t.GetRawTextureData();
    const std::size_t lumaBytes = std::size_t(w) * std::size_t(h), chromaBytes = std::size_t(cw) * std::size_t(ch);
    if (bytes.size() != lumaBytes + 2 * chromaBytes) {
        LogError("Renderer: the YUV420 texture '" + t.Name() + "' holds " + std::to_string(bytes.size()) +
                 " bytes, not its planes' " + std::to_string(lumaBytes + 2 * chromaBytes));
        return;
    }
    for (GLuint& c : e.chroma)
        if (!c) {
            glGenTextures(1, &c);
            ++stats_.objectsCreated;
        }
    // The same textures take every new picture: sub-image writes once their sizes are set.
    const bool inPlace = e.uploaded && e.planes && e.width == w && e.height == h;
    const GLuint ids[3] = {e.texture, e.chroma[0], e.chroma[1]};
    const int widths[3] = {w, cw, cw}, heights[3] = {h, ch, ch};
    const std::uint8_t* at = bytes.data();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
        glBindTexture(GL_TEXTURE_2D, ids[i]);
        if (inPlace)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, widths[i], heights[i], GL_RED, GL_UNSIGNED_BYTE, at);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, widths[i], heights[i], 0, GL_RED, GL_UNSIGNED_BYTE, at);
        // One level: a video picture is drawn near its own size, and a chain per plane
        // each frame would cost more than the picture's upload.
        SetSampling(t);
        at += std::size_t(widths[i]) * std::size_t(heights[i]);
    }
    glBindTexture(GL_TEXTURE_2D, e.texture);
    ++stats_.uploads;
    ++stats_.planeUploads;
    e.planes = true;
    e.etcBlocks = false;
    e.mipmapped = false;
    e.width = w;
    e.height = h;
    e.version = t.AppliedVersion();
    e.uploaded = true;
}

void GpuTextures::Upload(Entry& e, const Texture2D& t) {
    if (t.Format() == TextureFormat::YUV420) {
        UploadPlanes(e, t);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, e.texture);
    SetSampling(t);
    const GLenum compressed = CompressedFormat(t.Format(), formats_);
    const auto bytes = t.GetRawTextureData();
    const bool etcBlocks = t.Format() == TextureFormat::ETC_RGB4 && formats_.etc1Blocks;
    const void* pixelsUploaded = nullptr;  // the RGBA8 image of an uncompressed upload
    if (etcBlocks) {
        // One RG32UI texel per 8-byte block, the bytes as they are; the shaders decode.
        SetSampling(t, true);
        const int bw = (t.Width() + 3) / 4, bh = (t.Height() + 3) / 4;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (e.uploaded && e.etcBlocks && e.width == t.Width() && e.height == t.Height())
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bw, bh, GL_RG_INTEGER, GL_UNSIGNED_INT, bytes.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32UI, bw, bh, 0, GL_RG_INTEGER, GL_UNSIGNED_INT, bytes.data());
        ++stats_.compressedUploads;
    } else if (compressed) {
        // The same texture object takes the new image: no GL object per frame.
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, compressed, t.Width(), t.Height(), 0,
                               static_cast<GLsizei>(bytes.size()), bytes.data());
        ++stats_.compressedUploads;
    } else {
        const void* pixels = bytes.data();
        pixelsUploaded = pixels;
        if (t.Format() != TextureFormat::RGBA32) {
            // Formats the GL lacks (PVRTC here) go up as RGBA from the shared decoders.
            scratch_.resize(static_cast<std::size_t>(t.Width()) * static_cast<std::size_t>(t.Height()) * 4);
            if (const texture::Result r = texture::Decode(t.Format(), t.Width(), t.Height(), bytes, scratch_); !r) {
                LogError("Renderer: the " + std::string(TextureFormatName(t.Format())) + " texture '" + t.Name() +
                         "' cannot be decoded: " + r.message);
                std::fill(scratch_.begin(), scratch_.end(), std::uint8_t{0});
            } else if (!TextureFormatHasAlpha(t.Format())) {
                for (std::size_t i = 3; i < scratch_.size(); i += 4) scratch_[i] = 255;
            }
            pixels = scratch_.data();
            pixelsUploaded = pixels;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (e.uploaded && e.width == t.Width() && e.height == t.Height())
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.Width(), t.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    // A trilinear texture is a picture drawn at many sizes (a card, a button's face):
    // its mip levels are made from the new image, so that a smaller draw averages its
    // texels instead of skipping them. They are made here, not by glGenerateMipmap,
    // whose result on the software rasteriser changes with its thread count (a run
    // must draw the same frames on any machine). Block formats keep one level, and so
    // bilinear sampling.
    const bool mipmapped = t.filterMode == FilterMode::Trilinear && !etcBlocks && !compressed;
    if (mipmapped) UploadMipLevels(static_cast<const std::uint8_t*>(pixelsUploaded), t.Width(), t.Height());
    SetSampling(t, etcBlocks, mipmapped);
    ++stats_.uploads;
    e.etcBlocks = etcBlocks;
    e.mipmapped = mipmapped;
    e.width = t.Width();
    e.height = t.Height();
    e.version = t.AppliedVersion();
    e.uploaded = true;
}

GpuTextureView GpuTextures::ViewOf(const Entry& e, const engine::Texture& t) {
    return {e.texture,  e.etcBlocks, e.planes, e.chroma[0], e.chroma[1], e.width, e.height,
            t.wrapMode == TextureWrapMode::Clamp, t.filterMode == FilterMode::Point};
}

GpuTextureView GpuTextures::View(const std::shared_ptr<engine::Texture>& t) {
    if (!IsAlive(t) || t->Width() <= 0 || t->Height() <= 0) return {};
    if (auto rt = std::dynamic_pointer_cast<RenderTexture>(t)) {
        Target(rt);
        return ViewOf(entries_[t.get()], *t);
    }
    auto t2d = std::dynamic_pointer_cast<Texture2D>(t);
    if (!t2d) return {};  // a texture kind without pixels
    Entry& e = EntryFor(t);
    if (!e.uploaded || e.version != t2d->AppliedVersion()) {
        Upload(e, *t2d);
    } else {
        for (GLuint c : e.chroma) {
            if (!e.planes || !c) continue;
            glBindTexture(GL_TEXTURE_2D, c);
            SetSampling(*t2d);
        }
        glBindTexture(GL_TEXTURE_2D, e.texture);
        SetSampling(*t2d, e.etcBlocks, e.mipmapped);
    }
    return ViewOf(e, *t);
}

GpuRenderTarget GpuTextures::Target(const std::shared_ptr<RenderTexture>& rt) {
    Entry& e = EntryFor(rt);
    const int depthBits = rt->Depth();
    if (!e.framebuffer || e.width != rt->Width() || e.height != rt->Height() || e.depthBits != depthBits) {
        // Made on first use, which may be a draw sampling it: that draw's target stays bound.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt->Width(), rt->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (!e.framebuffer) {
            glGenFramebuffers(1, &e.framebuffer);
            ++stats_.objectsCreated;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
        if (depthBits > 0) {
            if (!e.depth) {
                glGenRenderbuffers(1, &e.depth);
                ++stats_.objectsCreated;
            }
            glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                                  rt->Width(), rt->Height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.depth);
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            LogError("Renderer: the render texture '" + rt->Name() + "' cannot be drawn into");
        e.width = rt->Width();
        e.height = rt->Height();
        e.depthBits = depthBits;
        e.uploaded = true;
        e.drawn = false;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
    glBindTexture(GL_TEXTURE_2D, e.texture);
    SetSampling(*rt);
    return {e.framebuffer, e.width, e.height};
}

void GpuTextures::BeginDrawing(const std::shared_ptr<RenderTexture>& rt) { EntryFor(rt).drawing = true; }

void GpuTextures::EndDrawing(const std::shared_ptr<RenderTexture>& rt) {
    Entry& e = EntryFor(rt);
    e.drawing = false;
    e.drawn = true;
}

bool GpuTextures::Readable(const std::shared_ptr<engine::Texture>& t) const {
    if (!std::dynamic_pointer_cast<RenderTexture>(t)) return true;
    const auto it = entries_.find(t.get());
    return it != entries_.end() && it->second.owner.lock() == t && it->second.drawn && !it->second.drawing;
}

void GpuTextures::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto owner = it->second.owner.lock();
        if (!owner || !owner->IsAlive()) {
            Release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
