// An option panel as the scenes build it: nine UI buttons on a canvas, each with a
// state machine; a click stores its instrument through SetInstrumentAnswer, and a
// panel that starts marks the buttons of the stored answers.
#include <gtest/gtest.h>

#include "game/set_instrument_answer.h"
#include "game/setup_option_instrument_on_start.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/register_types.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

class OptionPanelUiTest : public testing::GameFixture {
protected:
    OptionPanelUiTest() { engine::RegisterTypes(*world); }

    // A canvas with the nine option buttons (images) in a row along the bottom,
    // 100 px each, button i at x from 100 i; each click sets the forest answer to i + 1.
    void MakePanel() {
        engine::World::LoadScope scope(*world);
        engine::GameObject* canvas = Make("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        Make("Choice", canvas)->AddComponentWith<SetInstrumentAnswer>([](SetInstrumentAnswer& s) { s.isForest = true; });
        std::vector<engine::Ref<engine::GameObject>> buttons;
        for (int i = 0; i < 9; ++i) {
            engine::GameObject* b = Make("b" + std::to_string(i), canvas);
            auto* rt = b->AddComponentWith<engine::RectTransform>([](engine::RectTransform& r) {
                r.anchorMin = r.anchorMax = {0, 0};
                r.pivot = {0, 0};
                r.sizeDelta = {100, 100};
            });
            rt->SetAnchoredPosition({100.0f * static_cast<float>(i), 0});
            b->AddComponent<engine::SpriteRenderer>();  // the button's image takes the press
            Recorder(b);
            world->Types().Create("Button",
                                  *b,
                                  engine::Json::parse(R"({"onClick": [{"target": "Canvas/Choice",
                                      "component": "SetInstrumentAnswer", "operation": "SetAnswer", "args": [)" +
                                                      std::to_string(i + 1) + "]}]}"),
                                  engine::FieldContext{*world, b, {}});
            buttons.emplace_back(b);
        }
        Make("Panel", canvas)->AddComponentWith<SetupOptionInstrumentOnStart>(
            [&](SetupOptionInstrumentOnStart& s) { s.optionButtons = buttons; });
    }
};

TEST_F(OptionPanelUiTest, ClickingAnOptionStoresItAndTheNextPanelMarksIt) {
    MakeStore();
    MakePanel();
    Step(2);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"b0:clicked", "b3:clicked", "b6:clicked"}));

    Click({550, 50});  // the Oboe's button
    EXPECT_EQ(ReadFile(AnswerFile()), R"({"lakeAnswer":1,"forestAnswer":6,"desertAnswer":7})");

    // The app started again: a new store reads the file, a new panel marks the Oboe.
    world->Destroy(world->Find("Canvas"));
    world->Destroy(world->Find("Store"));
    Step();
    TakeEvents();
    MakeStore();
    MakePanel();
    Step(2);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"b0:clicked", "b5:clicked", "b6:clicked"}));
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace ardeno::game
