// The immediate-mode GUI pass: the per-frame draw list and button presses.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/ui/gui.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// Runs a function in its GUI pass.
class GuiScript : public Component {
public:
    std::function<void(Gui&)> draw;
    void OnGUI() override {
        if (draw) draw(GetWorld()->GetSystem<Gui>());
    }
};

class GuiTest : public testing::WorldFixture {
protected:
    void SetUp() override {
        world->GetSettings().screenWidth = 200;
        world->GetSettings().screenHeight = 100;
        script = Make("Panel")->AddComponent<GuiScript>();
    }
    Gui& gui() { return world->GetSystem<Gui>(); }
    GuiScript* script = nullptr;
};

TEST_F(GuiTest, DrawListHoldsThisFramesControlsInCallOrder) {
    GuiStyle header;
    header.bold = true;
    int frame = 0;
    script->draw = [&](Gui& g) {
        ++frame;
        g.Button({10, 10, 200, 330}, "");
        g.Label({20, 20, 190, 20}, "Sequence ", header);
        g.Label({20, 35, 190, 20}, "Frame " + std::to_string(frame));
    };
    Step(2);
    const auto& list = gui().DrawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].element, GuiElement::Button);
    EXPECT_EQ(list[0].rect, (Rect{10, 10, 200, 330}));
    EXPECT_EQ(list[0].style, GuiStyle::Button());
    EXPECT_EQ(list[1].element, GuiElement::Label);
    EXPECT_TRUE(list[1].style.bold);
    EXPECT_EQ(list[1].style.textColor, Color::White());
    EXPECT_EQ(list[2].text, "Frame 2");  // only the second frame's controls

    script->SetEnabled(false);
    Step();
    EXPECT_TRUE(gui().DrawList().empty());
}

TEST_F(GuiTest, ButtonIsClickedOnTheFrameOfAPressInsideItsTopLeftRectangle) {
    std::vector<bool> clicks;
    script->draw = [&](Gui& g) { clicks.push_back(g.Button({10, 10, 50, 20}, "Go")); };
    Input& input = world->GetInput();

    // Inside: GUI y 20 from the top is screen y 80 from the bottom.
    input.SetMousePosition({20, 80});
    input.PressMouse(0);
    Step(2);  // held on the second frame: no second click
    input.ReleaseMouse(0);
    Step();
    // The same numbers read bottom-up lie outside.
    input.SetMousePosition({20, 20});
    input.PressMouse(0);
    Step();
    input.ReleaseMouse(0);
    // A first touch inside, through the mouse emulation.
    input.FeedTouch(0, TouchPhase::Began, {59, 71});
    Step();
    EXPECT_EQ(clicks, (std::vector<bool>{true, false, false, false, true}));
}

TEST_F(GuiTest, PointsConvertBetweenScreenAndGuiCoordinates) {
    EXPECT_EQ(gui().ToGuiPoint({5, 0}), Vector2(5, 100));
    EXPECT_EQ(gui().ToScreenPoint({5, 30}), Vector2(5, 70));
    EXPECT_EQ(gui().ToScreenPoint(gui().ToGuiPoint({7, 13})), Vector2(7, 13));
}

}  // namespace
}  // namespace engine
