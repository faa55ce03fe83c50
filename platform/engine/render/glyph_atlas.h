// Text: glyphs rasterised with FreeType from the packaged font into one atlas
// texture, and the layout of a text into glyph quads ("\n" breaks lines).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {

// One glyph placed by a layout: its box in pixels from the text's origin (x right,
// y down from the top of the first line) and its corners in the atlas.
struct PlacedGlyph {
    Rect box;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;   // the widest line's advance
    float height = 0;  // lines × line height
    float lineHeight = 0;
};

// The atlas is a single-channel GL texture made once; glyphs are added to it when
// first used. When it is full it is cleared and refilled with the glyphs in use
// (a log line says so). Text is UTF-8; bytes that are not UTF-8 show as U+FFFD.
// The GL context must be current.
class GlyphAtlas {
public:
    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Opens the regular and bold faces of the font; false with the reason.
    bool Open(const std::string& regularFile, const std::string& boldFile, std::string* error);
    // Lays out text at a pixel size (clamped to 1..256).
    TextLayout Layout(const std::string& text, int pixelSize, bool bold);
    GLuint Texture() const { return texture_; }
    // A texture coordinate inside a white block of the atlas, for solid quads.
    Vector2 WhiteUv() const;

private:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the atlas
        int left = 0, top = 0;                    // bearing from the pen position
        float advance = 0;
    };
    using Key = std::tuple<char32_t, int, bool>;
    const Glyph* Find(char32_t code, int pixelSize, bool bold);
    bool Place(int width, int height, int& x, int& y);
    void Clear();

    void* library_ = nullptr;
    void* faces_[2] = {nullptr, nullptr};
    GLuint texture_ = 0;
    std::map<Key, Glyph> glyphs_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    bool cleared_ = false;  // during the current layout
    bool loggedFull_ = false;
};

}  // namespace engine
