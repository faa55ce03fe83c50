// Text, sprites and the GUI on top of the scene, read back from the screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/core/pointer_router.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/gui.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text_mesh.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine {
namespace {

using testing::Near;
using testing::Rgba;

class GuiScript : public Component {
public:
    std::function<void(Gui&)> draw;
    void OnGUI() override {
        if (draw) draw(GetWorld()->GetSystem<Gui>());
    }
};

class RenderOverlayTest : public testing::RenderFixture {
protected:
    // Pixels brighter than half in the rows [row0, row1) and columns [col0, col1).
    int Bright(int col0, int row0, int col1, int row1) {
        int n = 0;
        for (int r = row0; r < row1; ++r)
            for (int c = col0; c < col1; ++c) n += At(c, r)[0] > 128 ? 1 : 0;
        return n;
    }
    GuiScript* gui = nullptr;
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        gui = Make("GUI")->AddComponent<GuiScript>();
    }
};

TEST_F(RenderOverlayTest, GuiLabelTextShowsGlyphPixelsWhereTheTextIsAndLinesBreakAtNewlines) {
    GuiStyle style;
    style.fontSize = 12;
    gui->draw = [&](Gui& g) { g.Label({2, 2, 60, 30}, "HH\nHH", style); };
    Step();
    // Two lines of 12-pixel "HH" from (2, 2): ink in both line bands, left of x 20;
    // nothing right of the text or below the second line.
    EXPECT_GT(Bright(2, 2, 20, 15), 15);
    EXPECT_GT(Bright(2, 16, 20, 29), 15);
    EXPECT_EQ(Bright(24, 0, 64, 64), 0);
    EXPECT_EQ(Bright(0, 32, 64, 64), 0);
    // The same text in black on a white box: the box shows with dark glyphs in it.
    GuiStyle boxed;
    boxed.backgroundColor = Color(1, 1, 1, 1);
    boxed.textColor = Color(0, 0, 0, 1);
    boxed.fontSize = 12;
    gui->draw = [&](Gui& g) { g.Button({0, 32, 64, 32}, "HH", boxed); };
    Step();
    EXPECT_TRUE(Near(At(1, 33), {255, 255, 255, 255}));
    int dark = 0;
    for (int r = 32; r < 64; ++r)
        for (int c = 0; c < 64; ++c) dark += At(c, r)[0] < 100 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the button's text, centred in it";
    EXPECT_TRUE(Near(At(10, 10), {0, 0, 0, 255})) << "nothing above the button";
}

TEST_F(RenderOverlayTest, SpritesTextMeshesAndUiRectanglesAreDrawn) {
    auto texture = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32);
    std::vector<Color32> px(16, Color32{255, 255, 255, 255});
    texture->SetPixels32(px);
    texture->Apply();
    // A 100-pixels-per-unit sprite of 4 x 4 pixels, scaled to cover the lower left
    // quarter, tinted green.
    GameObject* sprite = Make("sprite");
    sprite->GetTransform().SetPosition({-0.5f, -0.5f, 5});
    sprite->GetTransform().SetLocalScale({25, 25, 1});
    auto* sr = sprite->AddComponent<SpriteRenderer>();
    sr->sprite = std::make_shared<Sprite>("white", texture, Rect{0, 0, 4, 4});
    sr->color = Color(0, 1, 0, 1);
    // 3D text at the top left: one line 0.5 units tall.
    GameObject* text = Make("text");
    text->GetTransform().SetPosition({-1, 1, 5});
    auto* tm = text->AddComponent<TextMesh>();
    tm->text = "MM";
    tm->characterSize = 0.5f;
    // A UI rectangle at the right: a red sprite filling 16 x 16 pixels from (40, 8)
    // on a canvas whose origin is the screen's lower left.
    GameObject* canvas = Make("canvas");
    canvas->AddComponent<RectTransform>()->pivot = {0, 0};
    canvas->AddComponent<Canvas>();
    GameObject* ui = Make("ui", canvas);
    auto* rect = ui->AddComponent<RectTransform>();
    rect->sizeDelta = {16, 16};
    rect->pivot = {0, 0};
    ui->GetTransform().SetLocalPosition({40, 8, 0});
    auto* uiSprite = ui->AddComponent<SpriteRenderer>();
    uiSprite->sprite = std::make_shared<Sprite>("white", texture, Rect{0, 0, 4, 4});
    uiSprite->color = Color(1, 0, 0, 1);
    // The same rectangle outside any canvas has no place on the screen: not drawn.
    GameObject* loose = Make("loose");
    loose->AddComponent<RectTransform>()->pivot = {0, 0};
    loose->GetTransform().SetPosition({8, 40, 0});
    loose->AddComponent<SpriteRenderer>()->sprite = uiSprite->sprite;
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, -0.5f), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(0.5f, 0.5f), {0, 0, 0, 255}));
    EXPECT_GT(Bright(0, 0, 32, 16), 20) << "the 3D text's glyphs at the top left";
    // UI pixels count from the bottom left: rows 40..55 from the top.
    EXPECT_TRUE(Near(At(48, 63 - 16), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(36, 63 - 16), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(60, 63 - 44), {0, 0, 0, 255})) << "the loose rectangle";
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

// A picture of one-pixel black and white checks drawn twenty times smaller: sampled
// trilinearly (from mip levels) every pixel is the checks' grey; sampled bilinearly
// from the full picture, as a texture without levels is, the checks alias into
// pixels far from it (which shows the picture does test the levels).
TEST_F(RenderOverlayTest, AMinifiedTrilinearPictureAveragesItsTexels) {
    constexpr int kChecks = 256;
    std::vector<Color32> px(kChecks * kChecks);
    for (int y = 0; y < kChecks; ++y)
        for (int x = 0; x < kChecks; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            px[static_cast<size_t>(y) * kChecks + x] = Color32{v, v, v, 255};
        }
    GameObject* canvas = Make("canvas");
    canvas->AddComponent<RectTransform>()->pivot = {0, 0};
    canvas->AddComponent<Canvas>();
    GameObject* ui = Make("ui", canvas);
    auto* rect = ui->AddComponent<RectTransform>();
    rect->sizeDelta = {13, 13};
    rect->pivot = {0, 0};
    ui->GetTransform().SetLocalPosition({5, 5, 0});
    auto* sr = ui->AddComponent<SpriteRenderer>();
    struct Case {
        FilterMode filter;
        bool averaged;
    } cases[] = {{FilterMode::Trilinear, true}, {FilterMode::Bilinear, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.averaged ? "trilinear" : "bilinear");
        auto texture = std::make_shared<Texture2D>(kChecks, kChecks, TextureFormat::RGBA32);
        texture->SetPixels32(px);
        texture->filterMode = c.filter;
        texture->Apply();
        sr->sprite = std::make_shared<Sprite>("checks", texture, Rect{0, 0, kChecks, kChecks});
        Step();
        int far = 0;  // pixels of the picture more than a quarter from mid grey
        for (int r = 64 - 5 - 13; r < 64 - 5; ++r)
            for (int col = 5; col < 5 + 13; ++col) far += std::abs(At(col, r)[0] - 128) > 64 ? 1 : 0;
        if (c.averaged) EXPECT_EQ(far, 0);
        else EXPECT_GT(far, 10);
    }
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

// A button on a canvas, off the screen's centre. Wherever the canvas object itself
// lies in the world, at each screen size the button is drawn where presses find
// it: the press at the centre of its rectangle reaches it, the pixel there is the
// button's, and its rectangle's edges are where its pixels end.
TEST_F(RenderOverlayTest, AButtonIsDrawnWherePressesFindItAtEveryScreenSize) {
    auto texture = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32);
    texture->SetPixels32(std::vector<Color32>(4, Color32{255, 255, 255, 255}));
    texture->Apply();
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    // Placed, as a scene once had to, for some screen; the canvas's own transform
    // has no say.
    canvas->GetTransform().SetPosition({270, 585, 0});
    canvas->GetTransform().SetLocalScale({3, 3, 3});
    GameObject* go = Make("Button", canvas);
    auto* rt = go->AddComponentWith<RectTransform>([](RectTransform& r) { r.sizeDelta = {12, 10}; });
    rt->SetAnchoredPosition({10, -12});
    auto* image = go->AddComponent<SpriteRenderer>();
    image->sprite = std::make_shared<Sprite>("white", texture, Rect{0, 0, 2, 2});
    image->color = Color(0, 1, 0, 1);
    int presses = 0;
    struct Counter : Component {
        int* n = nullptr;
        void OnPointerDown() override { ++*n; }
    };
    go->AddComponent<Counter>()->n = &presses;

    struct Case {
        int width, height;
        Rect screen;
    } cases[] = {{64, 64, {36, 15, 12, 10}}, {40, 96, {24, 31, 12, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        world->GetSettings().screenWidth = c.width;
        world->GetSettings().screenHeight = c.height;
        ASSERT_EQ(rt->ScreenRect(), c.screen);
        const Vector2 at{c.screen.x + c.screen.width / 2, c.screen.y + c.screen.height / 2};
        presses = 0;
        Click(at);
        EXPECT_EQ(presses, 1);
        ASSERT_EQ(screen().Width(), c.width);
        // Rows count from the top; the press point counts from the bottom.
        const int row = c.height - 1 - static_cast<int>(at.y);
        EXPECT_TRUE(Near(At(static_cast<int>(at.x), row), {0, 255, 0, 255}));
        // Its corners are in, the pixels just outside are not.
        EXPECT_TRUE(Near(At(static_cast<int>(c.screen.x), c.height - static_cast<int>(c.screen.y + c.screen.height)),
                         {0, 255, 0, 255}));
        EXPECT_TRUE(Near(At(static_cast<int>(c.screen.x) - 1, row), {0, 0, 0, 255}));
        EXPECT_TRUE(Near(At(static_cast<int>(c.screen.x + c.screen.width), row), {0, 0, 0, 255}));
    }
}

// A text under a canvas with no rectangle of its own is UI: placed at its origin in
// the canvas's space at its font size (scaled with its parent), not 3D text at
// those numbers in the world. Canvases drawn in sorting order: the one sorted
// higher lies on top, as presses take it.
TEST_F(RenderOverlayTest, TextsUnderACanvasAreLaidOutInItsSpaceAndCanvasesDrawInSortingOrder) {
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<RectTransform>();  // origin at the screen's centre, (32, 32)
    canvas->AddComponent<Canvas>();
    GameObject* group = Make("Group", canvas);
    group->GetTransform().SetLocalPosition({-28, 20, 0});
    group->GetTransform().SetLocalScale({2, 2, 1});
    GameObject* label = Make("Label", group);
    label->GetTransform().SetLocalPosition({0, 0, 0});
    auto* tm = label->AddComponent<TextMesh>();
    tm->text = "HH";
    tm->fontSize = 6;  // 12 pixels at the group's scale of 2
    Step();
    // The text's top left at (4, 52) from the bottom left: rows 12 on from the top.
    EXPECT_GT(Bright(4, 12, 28, 26), 20);
    EXPECT_EQ(Bright(0, 28, 64, 64), 0) << "nothing below the line, nothing drawn in the world";
    EXPECT_EQ(Bright(32, 0, 64, 64), 0);

    // Two canvases over the same spot: the one sorted higher is drawn over the other
    // although it was made first.
    auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32);
    texture->SetPixels32(std::vector<Color32>(1, Color32{255, 255, 255, 255}));
    texture->Apply();
    auto panel = [&](const std::string& name, int order, const Color& color) {
        GameObject* c = Make(name);
        c->AddComponent<RectTransform>();
        c->AddComponent<Canvas>()->sortingOrder = order;
        GameObject* p = Make(name + " panel", c);
        p->AddComponent<RectTransform>()->sizeDelta = {10, 10};
        auto* sr = p->AddComponent<SpriteRenderer>();
        sr->sprite = std::make_shared<Sprite>("white", texture, Rect{0, 0, 1, 1});
        sr->color = color;
        return p;
    };
    GameObject* top = panel("Top", 1, Color(0, 0, 1, 1));
    panel("Bottom", 0, Color(1, 0, 0, 1));
    Step();
    EXPECT_TRUE(Near(At(32, 32), {0, 0, 255, 255}));
    EXPECT_EQ(world->GetSystem<PointerRouter>().Pick({32, 32}), top);
}

// A text too long for its rectangle (40 × 40 at the 64 × 64 screen's centre) runs
// past its right edge as it is; asked to wrap and shrink, or to end with an
// ellipsis, its glyphs stay inside the rectangle.
TEST_F(RenderOverlayTest, ATextAskedToFitStaysInsideItsRectangle) {
    struct Case {
        const char* what;
        bool wrap;
        int minFontSize;
        bool ellipsis;
        bool inside;
    } cases[] = {{"as it is", false, 0, false, false},
                 {"wrapped", true, 0, false, true},
                 {"shrunk", false, 3, false, true},
                 {"ended with an ellipsis", false, 0, true, true}};
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* label = Make("Label", canvas);
    label->AddComponentWith<RectTransform>([](RectTransform& r) { r.sizeDelta = {40, 40}; });
    auto* tm = label->AddComponent<TextMesh>();
    tm->text = "HHH HHH HHH";
    tm->fontSize = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tm->wrap = c.wrap;
        tm->minFontSize = c.minFontSize;
        tm->ellipsis = c.ellipsis;
        Step();
        EXPECT_GT(Bright(12, 12, 52, 52), 20) << "the text is drawn";
        const int outside = Bright(53, 0, 64, 64) + Bright(0, 53, 64, 64);
        if (c.inside)
            EXPECT_EQ(outside, 0);
        else
            EXPECT_GT(outside, 0);
    }
}

}  // namespace
}  // namespace engine
