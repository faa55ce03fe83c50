// FreeType rasterising into the glyph atlas, and text layout.
#include "platform/engine/render/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/engine/core/log.h"

namespace engine {

namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 1;
constexpr int kWhiteSide = 4;

FT_Face FaceOf(void* p) { return static_cast<FT_Face>(p); }

// Decodes one UTF-8 sequence at text[i], advancing i; U+FFFD for a malformed one.
char32_t NextCode(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t code = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (byte(i++) & 0x3F);
    }
    return code;
}

}  // namespace

GlyphAtlas::~GlyphAtlas() {
    for (void* f : faces_)
        if (f) FT_Done_Face(FaceOf(f));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlyphAtlas::Open(const std::string& regularFile, const std::string& boldFile, std::string* error) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        *error = "FreeType cannot start";
        return false;
    }
    library_ = lib;
    const std::string files[2] = {regularFile, boldFile};
    for (int i = 0; i < 2; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, files[i].c_str(), 0, &face) != 0) {
            if (i == 1 && faces_[0]) {
                faces_[1] = nullptr;  // bold falls back to the regular face
                break;
            }
            *error = "the font '" + files[i] + "' cannot be opened (fonts-dejavu-core)";
            return false;
        }
        faces_[i] = face;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Clear();
    return true;
}

void GlyphAtlas::Clear() {
    glyphs_.clear();
    penX_ = penY_ = rowHeight_ = 0;
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    // A small white block at the corner: solid quads sample it, so boxes and
    // glyphs share one texture and keep their draw order in one batch.
    const std::vector<std::uint8_t> white(static_cast<std::size_t>(kWhiteSide) * kWhiteSide, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteSide, kWhiteSide, GL_RED, GL_UNSIGNED_BYTE, white.data());
    penX_ = kWhiteSide + kPadding;
    rowHeight_ = kWhiteSide;
}

bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    if (width + kPadding > kAtlasSize || height + kPadding > kAtlasSize) return false;
    if (penX_ + width + kPadding > kAtlasSize) {
        penX_ = 0;
        penY_ += rowHeight_ + kPadding;
        rowHeight_ = 0;
    }
    if (penY_ + height + kPadding > kAtlasSize) return false;
    x = penX_;
    y = penY_;
    penX_ += width + kPadding;
    rowHeight_ = std::max(rowHeight_, height);
    return true;
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(char32_t code, int pixelSize, bool bold) {
    const Key key{code, pixelSize, bold};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    FT_Face face = FaceOf(bold && faces_[1] ? faces_[1] : faces_[0]);
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return nullptr;
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) index = FT_Get_Char_Index(face, 0xFFFD);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph g;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (g.width > 0 && g.height > 0) {
        if (!Place(g.width, g.height, g.x, g.y)) {
            if (!loggedFull_) LogInfo("Renderer: the glyph atlas is full; it starts afresh");
            loggedFull_ = true;
            cleared_ = true;
            Clear();
            if (!Place(g.width, g.height, g.x, g.y)) return nullptr;
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap.pitch > 0 ? bitmap.pitch : 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.width, g.height, GL_RED, GL_UNSIGNED_BYTE, bitmap.buffer);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    return &glyphs_.emplace(key, g).first->second;
}

Vector2 GlyphAtlas::WhiteUv() const {
    return {kWhiteSide * 0.5f / kAtlasSize, kWhiteSide * 0.5f / kAtlasSize};
}

TextLayout GlyphAtlas::Layout(const std::string& text, int pixelSize, bool bold) {
    TextLayout out;
    pixelSize = std::clamp(pixelSize, 1, 256);
    FT_Face face = FaceOf(bold && faces_[1] ? faces_[1] : faces_[0]);
    if (!face || !texture_) return out;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    const float ascent = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    const float lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    // A glyph rasterised while the atlas restarts would leave earlier ones of this
    // text pointing at cleared space: lay out again once if that happened.
    for (int attempt = 0; attempt < 2; ++attempt) {
        out = {};
        cleared_ = false;
        float x = 0, y = ascent;
        int lines = 1;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t code = NextCode(text, i);
            if (code == '\n') {
                out.width = std::max(out.width, x);
                x = 0;
                y += lineHeight;
                ++lines;
                continue;
            }
            if (code == '\r') continue;
            const Glyph* g = Find(code, pixelSize, bold);
            if (!g) continue;
            if (g->width > 0 && g->height > 0) {
                PlacedGlyph p;
                p.box = {x + static_cast<float>(g->left), y - static_cast<float>(g->top), static_cast<float>(g->width),
                         static_cast<float>(g->height)};
                const float s = 1.0f / kAtlasSize;
                p.u0 = static_cast<float>(g->x) * s;
                p.v0 = static_cast<float>(g->y) * s;
                p.u1 = static_cast<float>(g->x + g->width) * s;
                p.v1 = static_cast<float>(g->y + g->height) * s;
                out.glyphs.push_back(p);
            }
            x += g->advance;
        }
        out.width = std::max(out.width, x);
        out.height = static_cast<float>(lines) * lineHeight;
        out.lineHeight = lineHeight;
        if (!cleared_) break;
    }
    return out;
}

}  // namespace engine
