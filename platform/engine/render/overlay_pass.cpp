// UI rectangles and the immediate-mode GUI, drawn in screen pixels.
#include "platform/engine/render/overlay_pass.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "platform/engine/core/world.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/gui.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text_fit.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {

namespace {

constexpr int kUiTextPixels = 14;

// A text's glyphs, placed from (x, y) in pixels growing downwards, into the batch.
void AddText(QuadBatch& batch, const TextLayout& layout, float x, float y, const Color& color, bool yUp) {
    for (const PlacedGlyph& g : layout.glyphs) {
        Rect r{x + g.box.x, y + g.box.y, g.box.width, g.box.height};
        float v0 = g.v0, v1 = g.v1;
        if (yUp) {
            // y counts up from the bottom: the glyph's top edge is at y - box.y.
            r.y = y - g.box.y - g.box.height;
            std::swap(v0, v1);
        }
        batch.AddRect(r, 0, g.u0, v0, g.u1, v1, color);
    }
}

}  // namespace

void OverlayPass::Draw(World& world, const DrawTarget& screen) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
    glViewport(0, 0, screen.width, screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawn_.clear();
    DrawUi(world, screen);
    DrawGui(world, screen);
    glDisable(GL_BLEND);
}

void OverlayPass::DrawUi(World& world, const DrawTarget& screen) {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // Pixels from the bottom left onto the target.
    const glm::mat4 pixels = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
    QuadBatch& batch = device_.Batch();
    // The places come from the same frames the UI raycaster presses in, in the same
    // order, so what is drawn under a press is what the press reaches.
    Canvas::ForEachUiObject(world, [&](GameObject& go) {
        if (go.AwaitsFirstFrame()) return;  // its state is not set yet
        const std::optional<UiScreenFrame> frame = ScreenFrameOf(go.GetTransform());
        if (!frame) return;
        const auto* rt = go.GetComponent<RectTransform>();
        if (rt && !rt->Enabled()) return;
        const std::optional<Rect> rect = rt ? rt->ScreenRect() : std::nullopt;
        if (rt && !rect) return;
        if (auto* sr = go.GetComponent<SpriteRenderer>();
            rect && sr && sr->Enabled() && sr->sprite && IsAlive(sr->sprite->texture)) {
            const Sprite& s = *sr->sprite;
            const float tw = static_cast<float>(std::max(1, s.texture->Width()));
            const float th = static_cast<float>(std::max(1, s.texture->Height()));
            float u0 = s.rect.x / tw, v0 = s.rect.y / th;
            float u1 = (s.rect.x + s.rect.width) / tw, v1 = (s.rect.y + s.rect.height) / th;
            // The rectangle is upright; a negative scale mirrors the picture in it.
            if (frame->scale.x < 0) std::swap(u0, u1);
            if (frame->scale.y < 0) std::swap(v0, v1);
            batch.AddRect(*rect, 0, u0, v0, u1, v1, sr->color);
            glActiveTexture(GL_TEXTURE0);
            batch.Draw(device_.Quad(), pixels, screen.flipY, QuadShading::Texture, device_.Textures().View(s.texture));
            ++drawCalls_;
            drawn_.push_back(&go);
        }
        if (auto* tm = go.GetComponent<TextMesh>(); tm && tm->Enabled() && !tm->text.empty()) {
            // The font size in canvas units, made pixels by the frame's scale; the
            // atlas takes whole sizes of 1 to 256 pixels.
            const float size = static_cast<float>(tm->fontSize > 0 ? tm->fontSize : kUiTextPixels) *
                               std::abs(frame->scale.y);
            if (!(size >= 0.5f)) return;  // too small to see, or no number
            const int pixelSize = static_cast<int>(std::lround(std::min(size, 256.0f)));
            GlyphAtlas& atlas = device_.Atlas();
            TextLayout layout;
            if (rect && (tm->wrap || tm->minFontSize > 0 || tm->ellipsis)) {
                const float scale = std::abs(frame->scale.y);
                const TextFitRules rules{tm->wrap,
                                         static_cast<int>(std::lround(std::min(
                                             static_cast<float>(std::max(0, tm->minFontSize)) * scale, 256.0f))),
                                         tm->ellipsis};
                const TextMetrics metrics{
                    [&](std::string_view line, int px) { return atlas.Layout(std::string(line), px, false).width; },
                    [&](int px) { return atlas.Layout(std::string(), px, false).lineHeight; }};
                const FittedText fitted = FitText(tm->text, rect->width, rect->height, pixelSize, rules, metrics);
                layout = atlas.Layout(fitted.text, fitted.pixelSize, false);
            } else {
                layout = atlas.Layout(tm->text, pixelSize, false);
            }
            // From the rectangle's top left; a text without a rectangle from its origin.
            const Vector2 topLeft = rect ? Vector2(rect->x, rect->y + rect->height) : frame->origin;
            AddText(batch, layout, topLeft.x, topLeft.y, tm->color, true);
            batch.Draw(device_.Quad(), pixels, screen.flipY, QuadShading::GlyphAlpha, {device_.Atlas().Texture()});
            ++drawCalls_;
            drawn_.push_back(&go);
        }
    });
}

void OverlayPass::DrawGui(World& world, const DrawTarget& screen) {
    const Gui* gui = world.FindSystem<Gui>();
    if (!gui || gui->DrawList().empty()) return;
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // GUI pixels from the top left onto the target.
    const glm::mat4 pixels = glm::ortho(0.0f, w, h, 0.0f, -1.0f, 1.0f);
    QuadBatch& batch = device_.Batch();
    GlyphAtlas& atlas = device_.Atlas();
    const Vector2 white = atlas.WhiteUv();
    // Boxes sample the atlas's white block, so one draw keeps the call order.
    for (const GuiDrawItem& item : gui->DrawList()) {
        if (item.element != GuiElement::Label && item.style.backgroundColor.a > 0)
            batch.AddRect(item.rect, 0, white.x, white.y, white.x, white.y, item.style.backgroundColor);
        if (item.text.empty()) continue;
        const TextLayout layout = atlas.Layout(item.text, item.style.fontSize, item.style.bold);
        float x = item.rect.x, y = item.rect.y;
        if (item.element == GuiElement::Button) {
            x += (item.rect.width - layout.width) * 0.5f;
            y += (item.rect.height - layout.height) * 0.5f;
        } else if (item.element == GuiElement::Box) {
            x += (item.rect.width - layout.width) * 0.5f;
        }
        AddText(batch, layout, x, y, item.style.textColor, false);
    }
    batch.Draw(device_.Quad(), pixels, screen.flipY, QuadShading::GlyphAlpha, {atlas.Texture()});
    ++drawCalls_;
}

}  // namespace engine
