// Text, sprites and the GUI on top of the scene, read back from the screen.
#include <gtest/gtest.h>

#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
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
    // A UI rectangle at the right: a red sprite filling 16 x 16 pixels from (40, 8).
    GameObject* ui = Make("ui");
    auto* rect = ui->AddComponent<RectTransform>();
    rect->sizeDelta = {16, 16};
    rect->pivot = {0, 0};
    ui->GetTransform().SetPosition({40, 8, 0});
    auto* uiSprite = ui->AddComponent<SpriteRenderer>();
    uiSprite->sprite = std::make_shared<Sprite>("white", texture, Rect{0, 0, 4, 4});
    uiSprite->color = Color(1, 0, 0, 1);
    Step();
    EXPECT_TRUE(Near(AtPoint(-0.5f, -0.5f), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(AtPoint(0.5f, 0.5f), {0, 0, 0, 255}));
    EXPECT_GT(Bright(0, 0, 32, 16), 20) << "the 3D text's glyphs at the top left";
    // UI pixels count from the bottom left: rows 40..55 from the top.
    EXPECT_TRUE(Near(At(48, 63 - 16), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(36, 63 - 16), {0, 0, 0, 255}));
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty()) << ::testing::PrintToString(LogTexts());
}

}  // namespace
}  // namespace engine
