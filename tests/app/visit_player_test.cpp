// Visit steps reach the world the way a visitor would: images tracked through the
// tracking session with the camera posed relative to the card, fingers and keys
// through the engine's input, expectations that end the run when they fail.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "app/run_log.h"
#include "app/visit_player.h"
#include "platform/ar/tracking_session.h"
#include "platform/engine/core/input.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/testing/world_fixture.h"

namespace ardeno::app {
namespace {

// Records what the input says during each frame.
class InputProbe : public engine::Component {
public:
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    void Update() override {
        const engine::Input& in = GetWorld()->GetInput();
        const std::string frame = std::to_string(GetWorld()->GetTime().frameCount) + ":";
        for (const auto& t : in.Touches()) {
            const char* phase = t.phase == engine::TouchPhase::Began   ? "began"
                                : t.phase == engine::TouchPhase::Moved ? "moved"
                                : t.phase == engine::TouchPhase::Ended ? "ended"
                                                                       : "still";
            Seen().push_back(frame + "touch " + std::to_string(t.fingerId) + " " + phase + " " +
                             std::to_string(static_cast<int>(t.position.x)) + "," +
                             std::to_string(static_cast<int>(t.position.y)));
        }
        if (in.GetKeyDown(engine::KeyCode::Q)) Seen().push_back(frame + "Q down");
        if (in.GetKeyUp(engine::KeyCode::Q)) Seen().push_back(frame + "Q up");
    }
};

class VisitPlayerTest : public engine::testing::WorldFixture {
protected:
    VisitPlayerTest() {
        RegisterAll(*world);
        world->Types().Register<InputProbe>("InputProbe");
        InputProbe::Seen().clear();
        world->GetSettings().screenWidth = 200;
        world->GetSettings().screenHeight = 400;
        runLog = std::make_shared<RunLog>(*world, "", nullptr);
        world->GetLog().AddSink(runLog);
        const auto r = engine::SceneLoader(*world).LoadText(R"({"objects": [
            {"name": "ARCamera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "InputProbe"}]},
            {"name": "Card", "position": [0, 0, 5], "rotation": [0, 90, 0], "active": false,
             "components": [{"type": "ImageTarget", "imageName": "lake"}],
             "children": [{"name": "Drum"}]}]})",
                                                            "scene.json", ".");
        EXPECT_TRUE(r.Ok()) << (r.problems.empty() ? "" : r.problems[0].Text());
    }
    VisitPlayer Player(const std::string& steps) {
        std::vector<engine::FileProblem> problems;
        auto doc = engine::JsonDocument::Parse(R"({"steps": )" + steps + "}", "visit.json", ".", problems);
        auto script = ParseVisitScript(*doc, problems);
        EXPECT_TRUE(script) << (problems.empty() ? "" : problems[0].Text());
        return VisitPlayer(*world, *script, *runLog, ::testing::TempDir());
    }
    void Play(VisitPlayer& p, int frames) {
        for (int i = 0; i < frames && !p.Ended(); ++i) {
            p.BeforeFrame(frameTime);
            if (p.Ended()) return;  // as the runner: the frame of a failure is not run
            world->Step(frameTime);
        }
    }
    std::shared_ptr<RunLog> runLog;
};

TEST_F(VisitPlayerTest, TrackingShowsTheCardAndPosesTheCameraRelativeToIt) {
    VisitPlayer p = Player(R"([{"at": {"frame": 2}, "track": "lake", "camera": {"position": [0, 0, -2]}},
                               {"at": {"frame": 4}, "lose": "lake"}])");
    EXPECT_TRUE(p.CheckAgainstScene().empty());
    engine::GameObject* card = world->Find("Card", true);
    Play(p, 1);
    EXPECT_FALSE(card->ActiveSelf());
    Play(p, 1);
    EXPECT_TRUE(card->ActiveSelf());
    // Two units in front of a card turned 90 degrees about y: the camera stands at -x of it.
    const engine::Vector3 at = world->Find("ARCamera")->GetTransform().Position();
    EXPECT_NEAR(at.x, -2, 1e-4);
    EXPECT_NEAR(at.z, 5, 1e-4);
    Play(p, 2);
    EXPECT_FALSE(card->ActiveSelf());
}

TEST_F(VisitPlayerTest, TapsTouchesAndKeysArriveAsInput) {
    VisitPlayer p = Player(R"([{"at": {"frame": 1}, "tap": "Card/Drum"},
                               {"at": {"frame": 3}, "touch": {"phase": "press", "finger": 2, "position": [10, 20]}},
                               {"at": {"frame": 5}, "touch": {"phase": "move", "finger": 2, "position": [30, 40]}},
                               {"at": {"frame": 6}, "touch": {"phase": "release", "finger": 2}},
                               {"at": {"frame": 7}, "key": "Q"}])");
    Play(p, 8);
    // The drum stands straight ahead of the camera: the middle of the 200 x 400 screen.
    EXPECT_EQ(InputProbe::Seen(), (std::vector<std::string>{"1:touch 0 began 100,200", "2:touch 0 ended 100,200",
                                                            "3:touch 2 began 10,20", "4:touch 2 still 10,20",
                                                            "5:touch 2 moved 30,40", "6:touch 2 ended 30,40",
                                                            "7:Q down", "8:Q up"}));
}

TEST_F(VisitPlayerTest, AFailedExpectationIsAnErrorAndEndsTheRun) {
    VisitPlayer p = Player(R"([{"at": {"frame": 2}, "expect": {"log": "never said"}},
                               {"at": {"frame": 3}, "key": "Q"}])");
    Play(p, 10);
    EXPECT_TRUE(p.Ended());
    EXPECT_EQ(p.Failures(), 1);
    EXPECT_EQ(world->GetTime().frameCount, 1);
    EXPECT_TRUE(runLog->Contains("visit: visit.json: /steps/0: expected a line with 'never said'", "error"));
}

TEST_F(VisitPlayerTest, AnObjectThatIsNotThereWhenItsStepComesIsAnError) {
    VisitPlayer p = Player(R"([{"at": {"frame": 2}, "tap": "Nowhere"}])");
    EXPECT_TRUE(p.CheckAgainstScene().empty());
    Play(p, 3);
    EXPECT_EQ(p.Failures(), 1);
    EXPECT_TRUE(runLog->Contains("visit: visit.json: /steps/0: no object at path 'Nowhere'", "error"));
}

TEST_F(VisitPlayerTest, StepsTheSceneCannotServeAreNamedBeforeTheRun) {
    VisitPlayer p = Player(R"([{"at": 1, "track": "desert"}, {"at": 1, "tap": "Nowhere"}, {"at": 1, "key": "F13"}])");
    EXPECT_EQ(p.CheckAgainstScene(),
              (std::vector<std::string>{
                  "visit.json: /steps/0: no image target stands for the image 'desert' (the scene's images: lake)",
                  "visit.json: /steps/2: unknown key 'F13'"}));
}

// An object path is checked before the run as far as the scene reaches: through its
// objects and through the templates whose copies it places during the run. A path
// whose first object the scene does not have is left to the run.
TEST_F(VisitPlayerTest, ObjectPathsAreCheckedThroughTheSceneAndItsTemplates) {
    const auto r = engine::SceneLoader(*world).LoadText(R"({
        "templates": [{"name": "Content", "children": [{"name": "Button"}, {"name": "Keys"}]},
                      {"name": "Note", "children": [{"name": "Glow"}]}],
        "objects": [{"name": "Stage", "children": [{"name": "Anchor"}]}]})",
                                                        "stage.json", ".");
    ASSERT_TRUE(r.Ok()) << r.problems[0].Text();
    ASSERT_EQ(r.templates.size(), 2u);
    const struct {
        const char* path;
        const char* problem;  // empty: taken
    } cases[] = {
        {"Card/Drum", ""},
        {"Stage/Anchor/Content/Button", ""},
        {"Stage/Anchor/Content/Keys/Note/Glow", ""},
        {"Made/Later/Button", ""},
        {"Nowhere", ""},
        {"Card/Drm", "no object at path 'Card/Drm': 'Card' has no child 'Drm' (it has Drum)"},
        {"Stage/Anchor/Content/Buton",
         "no object at path 'Stage/Anchor/Content/Buton': 'Stage/Anchor/Content' has no child 'Buton' (it has "
         "Button, Keys)"},
        {"Stage/Anchor/Button/Content",
         "no object at path 'Stage/Anchor/Button/Content': 'Stage/Anchor' has no child 'Button' (it has none)"},
    };
    for (const auto& c : cases) {
        VisitPlayer p = Player(std::string(R"([{"at": 1, "tap": ")") + c.path + R"("}])");
        const auto problems = p.CheckAgainstScene(r.templates);
        if (!*c.problem) EXPECT_TRUE(problems.empty()) << c.path << ": " << problems[0];
        else EXPECT_EQ(problems, (std::vector<std::string>{std::string("visit.json: /steps/0: ") + c.problem})) << c.path;
    }
}

// A finger can only press what it can reach: a tap on an object off the screen, or
// under a UI element that would take the press, fails and names the object; a tap
// on a button's label reaches the button it is part of.
TEST_F(VisitPlayerTest, ATapOnAnObjectNoFingerCouldReachIsAnErrorNamingIt) {
    const auto r = engine::SceneLoader(*world).LoadText(R"({"objects": [
        {"name": "Behind", "position": [0, 0, -3]},
        {"name": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
          {"name": "Off", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
             "anchoredPosition": [40, 0], "sizeDelta": [40, 40]}, {"type": "SpriteRenderer"}, {"type": "Button"}]},
          {"name": "Under", "components": [{"type": "RectTransform", "sizeDelta": [60, 60]},
             {"type": "SpriteRenderer"}, {"type": "Button"}],
           "children": [{"name": "Label", "components": [{"type": "RectTransform", "raycastTarget": false},
             {"type": "TextMesh", "text": "Go"}]}]},
          {"name": "Cover", "components": [{"type": "RectTransform", "sizeDelta": [20, 20]}, {"type": "SpriteRenderer"}]}]}]})",
                                                        "ui.json", ".");
    ASSERT_TRUE(r.Ok()) << (r.problems.empty() ? "" : r.problems[0].Text());
    struct Case {
        const char* tap;
        const char* error;  // empty: the tap lands
    };
    const Case cases[] = {
        {"UI/Off", "'UI/Off' is off the screen, at (240, 400) on a 200x400 screen"},
        {"UI/Under", "'UI/Under' is under 'UI/Cover' at (100, 200), which would take the press"},
        {"UI/Under/Label", "'UI/Under/Label' is under 'UI/Cover'"},
        {"Card/Drum", "'Card/Drum' is under 'UI/Cover'"},
        {"UI/Cover", ""},
    };
    for (const Case& c : cases) {
        VisitPlayer p = Player(std::string(R"([{"at": {"frame": 1}, "tap": ")") + c.tap + R"("}])");
        Play(p, 2);
        if (*c.error) {
            EXPECT_EQ(p.Failures(), 1) << c.tap;
            EXPECT_TRUE(runLog->Contains(c.error, "error")) << c.tap;
        } else {
            EXPECT_EQ(p.Failures(), 0) << c.tap;
        }
    }
    // Without the cover the button takes the tap, its label's too.
    world->Find("UI/Cover")->SetActive(false);
    for (const char* tap : {"UI/Under", "UI/Under/Label"}) {
        VisitPlayer p = Player(std::string(R"([{"at": {"frame": 1}, "tap": ")") + tap + R"("}])");
        Play(p, 2);
        EXPECT_EQ(p.Failures(), 0) << tap;
    }
}

}  // namespace
}  // namespace ardeno::app
