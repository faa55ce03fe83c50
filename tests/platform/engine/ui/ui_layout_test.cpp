// Layout that follows the screen: canvas scale factors, anchors that keep their
// corner when the screen changes size or turns, the safe area, rows and columns
// that shrink or wrap, and the finger's check of the result.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/core/world.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_scaler.h"
#include "platform/engine/ui/gui.h"
#include "platform/engine/ui/layout_group.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/safe_area.h"
#include "platform/engine/ui/ui_audit.h"
#include "platform/engine/ui/ui_layout.h"

namespace engine {
namespace {

using Mode = CanvasScaler::ScaleMode;

// Rectangles equal to a thousandth of a pixel (fractions of the screen round).
::testing::AssertionResult Same(const std::vector<Rect>& got, const std::vector<Rect>& want) {
    // Spells out whole lists, so a failure shows both layouts together and not just the first
    // number that differs.
    auto text = [](const std::vector<Rect>& rs) {
        std::string t;
        for (const Rect& r : rs)
            t += "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
                 std::to_string(r.height) + "} ";
        return t;
    };
    // The sizes are compared first, which keeps the loop from reading past the end of the shorter
    // list. The loop stops at the first rectangle that differs.
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = std::abs(got[i].x - want[i].x) < 1e-3f && std::abs(got[i].y - want[i].y) < 1e-3f &&
               std::abs(got[i].width - want[i].width) < 1e-3f && std::abs(got[i].height - want[i].height) < 1e-3f;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << text(got) << "want " << text(want);
}
::testing::AssertionResult Same(const Rect& got, const Rect& want) { return Same(std::vector{got}, std::vector{want}); }

class UiLayoutTest : public testing::WorldFixture {
protected:
    // Tests start on an upright screen of 540 x 1170, the same size the scaler tests use as
    // reference resolution, so a scale of 1 is the starting point there.
    UiLayoutTest() { Screen(540, 1170); }
    // Changes the settings only. Rectangles are checked through On, which lays out again with the
    // new size.
    void Screen(int w, int h) {
        world->GetSettings().screenWidth = w;
        world->GetSettings().screenHeight = h;
    }
    GameObject* Canvas_() {
        GameObject* go = Make("Canvas");
        go->AddComponent<Canvas>();
        go->AddComponent<RectTransform>();
        return go;
    }
    // A button of that size anchored at one point of its parent, its pivot there too.
    RectTransform* Element(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 position,
                           Vector2 size, bool button = true) {
        // With anchors and pivot at one point, the position is the gap between the element's own
        // corner and the same corner of its parent. Anchor (1, 1), position (-10, -10) and size
        // 100 x 50 on the 540 x 1170 screen give x = 540 - 10 - 100 = 430 and y = 1170 - 10 - 50 =
        // 1110.
        GameObject* go = Make(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->sizeDelta = size;
        rt->SetAnchoredPositionField(position);
        go->AddComponent<SpriteRenderer>();
        // Without a button the element is still a graphic, which lets the audit test place things
        // that cover others but are not themselves pressed.
        if (button) go->AddComponent<Button>();
        return rt;
    }
    // Lays out the whole world before reading, so changes to settings, sizes or active state made
    // since the last call count. An element with no place on the screen gives a rectangle of
    // negative size, which matches no expected one.
    Rect On(const RectTransform* rt) {
        UiLayout::LayOut(*world);
        return rt->ScreenRect().value_or(Rect{-1, -1, -1, -1});
    }
};

// The screen and DPI are passed as arguments, so the cases need no change to the world's settings.
// Match 0 follows the width and 1 the height. At 0.5 the turned screen's ratios 1170 / 540 and 540
// / 1170 must give their geometric mean, 1; a plain average would give about 1.31.
TEST_F(UiLayoutTest, ScaleFactorsByMode) {
    struct Case {
        Mode mode;
        Vector2 screen;
        float dpi;
        float match;
        float expected;
    };
    const Case cases[] = {
        {Mode::ConstantPixelSize, {1080, 2340}, 0, 0, 1.5f},        // scaleFactor 1.5
        {Mode::ScaleWithScreenSize, {1080, 2340}, 0, 0.5f, 2},      // twice the reference
        {Mode::ScaleWithScreenSize, {1170, 540}, 0, 0.5f, 1},       // turned: wider by as much as lower
        {Mode::ScaleWithScreenSize, {1170, 540}, 0, 0, 1170.0f / 540},
        {Mode::ScaleWithScreenSize, {1170, 540}, 0, 1, 540.0f / 1170},
        {Mode::ScaleWithScreenSize, {1170, 540}, 0, 7, 540.0f / 1170},  // match clamps to [0, 1]
        {Mode::ConstantPhysicalSize, {1080, 2340}, 320, 0, 2},      // 320 dpi for 160 units an inch
        {Mode::ConstantPhysicalSize, {1080, 2340}, 0, 0, 0.6f},     // no DPI: the fallback's 96
    };
    GameObject* go = Canvas_();
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 1.5f;
    scaler->referenceResolution = {540, 1170};
    scaler->referencePixelsPerInch = 160;
    for (const Case& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler->ScaleFactorFor(c.screen, c.dpi), c.expected, 1e-4) << static_cast<int>(c.mode);
    }
    // Clamping the match value and falling back for a missing DPI are ordinary cases and must not
    // warn.
    EXPECT_TRUE(LogTexts(LogLevel::Warning).empty());
}

// A reference width of 0 would mean dividing by zero, and a negative factor would turn the canvas
// over. Both fall back to 1. The two failures have different causes but come from one scaler, so
// together they log a single warning.
TEST_F(UiLayoutTest, AScaleFactorThatCannotBeMadeIsOneWithAWarning) {
    auto* scaler = Canvas_()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = Mode::ScaleWithScreenSize;
    scaler->referenceResolution = {0, 1170};
    EXPECT_FLOAT_EQ(scaler->ScaleFactorFor({540, 1170}, 0), 1);
    scaler->uiScaleMode = Mode::ConstantPixelSize;
    scaler->scaleFactor = -2;
    EXPECT_FLOAT_EQ(scaler->ScaleFactorFor({540, 1170}, 0), 1);
    EXPECT_EQ(LogTexts(LogLevel::Warning).size(), 1u);  // once
}

// After the turn the top right element lies at 1170 - 10 - 100 = 1060 and 540 - 10 - 50 = 480. The
// bottom one stays centred: 585 - 100 = 485.
TEST_F(UiLayoutTest, ElementsKeepTheirCornerWhenTheScreenChangesSizeOrTurns) {
    GameObject* canvas = Canvas_();
    RectTransform* topRight = Element("TopRight", canvas, {1, 1}, {-10, -10}, {100, 50});
    RectTransform* bottom = Element("Bottom", canvas, {0.5f, 0}, {0, 20}, {200, 80});
    EXPECT_TRUE(Same(On(topRight), Rect{430, 1110, 100, 50}));
    EXPECT_TRUE(Same(On(bottom), Rect{170, 20, 200, 80}));
    Screen(1170, 540);
    Step();
    EXPECT_TRUE(Same(On(topRight), Rect{1060, 480, 100, 50}));
    EXPECT_TRUE(Same(On(bottom), Rect{485, 20, 200, 80}));
    // Moved by a machine in between, it keeps the new offset from its corner.
    topRight->SetAnchoredPosition({-30, -10});
    Screen(540, 1170);
    Step();
    // The new offset of 30 is measured on the narrower screen: 540 - 30 - 100 = 410. The anchored
    // position itself must come through the change of size untouched.
    EXPECT_TRUE(Same(On(topRight), Rect{410, 1110, 100, 50}));
    EXPECT_EQ(topRight->AnchoredPosition(), Vector2(-30, -10));
}

// The screen is twice the reference in both directions, so the factor is 2. Offsets scale along
// with sizes: x = 1080 - 20 - 200 = 860 and y = 2340 - 20 - 100 = 2220.
TEST_F(UiLayoutTest, AScaledCanvasIsTheScreenInItsUnits) {
    GameObject* canvas = Canvas_();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = Mode::ScaleWithScreenSize;
    scaler->referenceResolution = {540, 1170};
    scaler->matchWidthOrHeight = 0.5f;
    RectTransform* topRight = Element("TopRight", canvas, {1, 1}, {-10, -10}, {100, 50});
    Screen(1080, 2340);
    // Read straight after the screen changed, with no layout call in between: the canvas's width
    // is 1080 / 2 in its own units.
    EXPECT_FLOAT_EQ(canvas->GetComponent<RectTransform>()->Width(), 540);
    EXPECT_TRUE(Same(On(topRight), Rect{860, 2220, 200, 100}));
}

// The insets leave x from 10 to 520 and y from 30 to 1120, with y counted from the bottom. The 40
// x 40 element at the top right therefore starts at 520 - 40 = 480 and 1120 - 40 = 1080.
TEST_F(UiLayoutTest, TheSafeAreaIsWhatARootCanvasOrAChildAnchorsTo) {
    world->GetSettings().safeArea = {10, 20, 50, 30};  // left, right, top, bottom
    GameObject* canvas = Canvas_();
    canvas->AddComponent<SafeArea>();
    RectTransform* corner = Element("Corner", canvas, {0, 0}, {0, 0}, {40, 40});
    RectTransform* top = Element("Top", canvas, {1, 1}, {0, 0}, {40, 40});
    EXPECT_TRUE(Same(On(corner), Rect{10, 30, 40, 40}));
    EXPECT_TRUE(Same(On(top), Rect{480, 1080, 40, 40}));

    GameObject* plain = Make("Plain");
    plain->AddComponent<Canvas>();
    plain->AddComponent<RectTransform>();
    // Here the canvas keeps the full screen and only the elements under this child are held inside
    // the safe area.
    GameObject* area = Make("Area", plain);
    area->AddComponent<RectTransform>();
    area->AddComponent<SafeArea>();
    RectTransform* inside = Element("Inside", area, {1, 0}, {0, 0}, {40, 40});
    EXPECT_TRUE(Same(On(inside), Rect{480, 30, 40, 40}));

    // Insets wider than the screen: an empty rectangle at the centre, and a warning
    // from each safe area, once.
    world->GetSettings().safeArea = {400, 400, 0, 0};
    // Left and right insets add up to 800 on a screen 540 wide, so the width falls to 0 at x =
    // 270. The vertical insets are 0, so y starts at 0.
    EXPECT_TRUE(Same(On(corner), Rect{270, 0, 40, 40}));
    EXPECT_TRUE(Same(On(corner), Rect{270, 0, 40, 40}));
    // Both safe areas are in the world, and two layouts ran with the bad insets: two warnings
    // rather than four show that repeats are held back.
    EXPECT_EQ(LogTexts(LogLevel::Warning).size(), 2u);
}

class LayoutGroupTest : public UiLayoutTest {
protected:
    // A group 400 x 300 at the canvas's centre (270, 585 on the screen) holding three
    // 100 x 80 children.
    void SetUp() override {
        // The group covers x from 70 to 470 and y from 435 to 735 on the screen. The children are
        // anchored at its bottom left corner with no offset, so the places the tests expect come
        // from the group.
        GameObject* canvas = Canvas_();
        GameObject* row = Make("Row", canvas);
        groupRect = row->AddComponent<RectTransform>();
        groupRect->sizeDelta = {400, 300};
        group = row->AddComponent<LayoutGroup>();
        group->spacing = 10;
        for (const char* name : {"A", "B", "C"}) items.push_back(Element(name, row, {0, 0}, {0, 0}, {100, 80}));
    }
    // On runs a layout for each item, so the group is laid out three times here and must give the
    // same result each time.
    std::vector<Rect> Rects() {
        std::vector<Rect> out;
        for (RectTransform* rt : items) out.push_back(On(rt));
        return out;
    }
    RectTransform* groupRect = nullptr;
    LayoutGroup* group = nullptr;
    // In creation order, which is also the order the expected rectangles are listed in.
    std::vector<RectTransform*> items;
};

// The row is 3 * 100 + 2 * 10 = 320 wide and starts at 270 - 160 = 110. With B inactive its
// spacing goes too: 210 wide, starting at 270 - 105 = 165.
TEST_F(LayoutGroupTest, ARowThatFitsIsCentredWithItsSpacing) {
    EXPECT_TRUE(Same(Rects(), std::vector<Rect>{{110, 545, 100, 80}, {220, 545, 100, 80}, {330, 545, 100, 80}}));
    // An inactive child takes no place.
    items[1]->GetGameObject()->SetActive(false);
    EXPECT_TRUE(Same(On(items[0]), Rect{165, 545, 100, 80}));
    EXPECT_TRUE(Same(On(items[2]), Rect{275, 545, 100, 80}));
}

// The spacing keeps its 10 and only the widths shrink: (250 - 20) / 3 is about 76.7 each, filling
// the group from 145 to 395. Heights stay at 80. Growing back to 100 needs the children's own size
// to outlast the shrinking, so the shrunk width must not replace it for good.
TEST_F(LayoutGroupTest, ARowTooLongShrinksToFitAndGrowsBackWhenThereIsRoom) {
    groupRect->sizeDelta = {250, 300};
    const std::vector<Rect> r = Rects();
    EXPECT_NEAR(r[0].width, 230.0f / 3, 1e-3);
    EXPECT_NEAR(r[0].x, 145, 1e-3);
    EXPECT_NEAR(r[2].x + r[2].width, 395, 1e-3);
    EXPECT_FLOAT_EQ(r[1].height, 80);
    groupRect->sizeDelta = {400, 300};
    EXPECT_TRUE(Same(Rects()[0], Rect{110, 545, 100, 80}));
}

// Two children take 210 of the 250, a third would need 320. The block of 170 is centred on 585 and
// so reaches up to 670, which puts the first line at 590 and the second at 500. The lone child is
// centred on its own line at x = 220.
TEST_F(LayoutGroupTest, ARowTooLongWrapsOntoLinesCentredAsABlock) {
    group->fit = LayoutGroup::Fit::Wrap;
    groupRect->sizeDelta = {250, 300};
    // Two on the first line, one on the second; the block is 80 + 10 + 80 high.
    EXPECT_TRUE(Same(Rects(), std::vector<Rect>{{165, 590, 100, 80}, {275, 590, 100, 80}, {220, 500, 100, 80}}));
}

// Screen y grows upwards, so the first child has the largest y. The column is 3 * 80 + 2 * 10 =
// 260 high, its top is 585 + 130 = 715, and the first child starts at 635.
TEST_F(LayoutGroupTest, AColumnRunsTopDown) {
    group->direction = LayoutGroup::Direction::Column;
    EXPECT_TRUE(Same(Rects(), std::vector<Rect>{{220, 635, 100, 80}, {220, 545, 100, 80}, {220, 455, 100, 80}}));
}

// Each faulty element is placed to break one rule and yields one line, in creation order. Out also
// leaves the safe area, yet only its being off the screen is reported.
TEST_F(UiLayoutTest, TheFingersCheckNamesWhatIsOffTheScreenSmallOrCovered) {
    world->GetSettings().safeArea = {0, 0, 40, 0};
    GameObject* canvas = Canvas_();
    Element("Fine", canvas, {0, 0}, {10, 10}, {100, 100});
    Element("Out", canvas, {1, 0}, {30, 200}, {100, 100});
    // Reaches from 1070 to 1170: on the screen, but above the safe area's top edge at 1130.
    Element("Notch", canvas, {0, 1}, {10, 0}, {100, 100});
    Element("Small", canvas, {0.5f, 0.5f}, {0, 0}, {100, 20});
    Element("Covered", canvas, {0, 0}, {10, 300}, {100, 100});
    // Shares a 50 x 50 corner with Covered and comes later among the siblings, so it lies on top.
    Element("Cover", canvas, {0, 0}, {60, 350}, {100, 100}, false);
    Element("Label", world->Find("Fine"), {0.5f, 0.5f}, {0, 0}, {50, 50}, false);  // its own child: no cover
    UiLayout::LayOut(*world);
    // From 0 to 100 below the top is 1070 to 1170 counted from the bottom, the way the report
    // gives it.
    world->GetSystem<Gui>().Button({200, 0, 100, 100}, "Menu");  // GUI coordinates: from the top
    // Spans y from 1020 to 1120, inside the safe area, so the overlap with the menu button is its
    // only fault.
    Element("UnderMenu", canvas, {0, 1}, {250, -50}, {100, 100});
    // UnderMenu was added after the first layout, so a second one runs before the audit reads the
    // rectangles.
    UiLayout::LayOut(*world);
    // The 60 is the smallest side allowed for a button. Label is only 50 x 50 but has no button,
    // so it is not listed.
    const std::vector<std::string> problems = AuditUiLayout(*world, 60);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "Canvas/Out (100x100 at (470, 200)) is not wholly on the screen",
                            "Canvas/Notch (100x100 at (10, 1070)) is not inside the safe area",
                            "Canvas/Small (100x20 at (220, 575)) is smaller than 60 pixels a side",
                            "Canvas/Covered (100x100 at (10, 300)) overlaps Canvas/Cover (100x100 at (60, 350))",
                            "Canvas/UnderMenu (100x100 at (250, 1020)) overlaps the GUI button 'Menu' "
                            "(100x100 at (200, 1070))",
                        }));
}

}  // namespace
}  // namespace engine
