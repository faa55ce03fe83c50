// Visit scripts are read strictly: every action of the format reads into its step,
// and each malformed step is named by file and JSON path.
#include <gtest/gtest.h>

#include "app/visit_script.h"

namespace ardeno::app {
namespace {

std::optional<VisitScript> Parse(const std::string& text, std::vector<engine::FileProblem>& problems) {
    auto doc = engine::JsonDocument::Parse(text, "visit.json", ".", problems);
    if (!doc) return std::nullopt;
    return ParseVisitScript(*doc, problems);
}

TEST(VisitScriptTest, ReadsEveryAction) {
    std::vector<engine::FileProblem> problems;
    auto script = Parse(R"({"trackedCamera": "Rig/ARCamera", "steps": [
        {"at": 0.5, "track": "lake", "camera": {"position": [0, 0, -1], "rotation": [10, 0, 0]}},
        {"at": {"frame": 3}, "camera": {"image": "lake", "position": [0, 1, -1]}},
        {"at": 1, "touch": {"phase": "press", "finger": 1, "position": [10, 20]}},
        {"at": 1.1, "touch": {"phase": "move", "finger": 1, "object": "Lake/Drum"}},
        {"at": 1.2, "touch": {"phase": "release", "finger": 1}},
        {"at": 2, "tap": "Lake/Option3"},
        {"at": 2, "mouse": {"position": [5, 5], "click": 0}},
        {"at": 3, "key": "Q"},
        {"at": 3, "screenshot": "lake-found"},
        {"at": 4, "expect": {"event": "OnQuorraFinish", "machine": "Lake"}},
        {"at": 4, "expect": {"answer": "lakeAnswer", "equals": 3}},
        {"at": 4, "expect": {"log": "Playing", "level": "info"}},
        {"at": 4, "expect": {"noErrors": true}},
        {"at": 5, "lose": "lake"},
        {"at": 6, "end": true}]})", problems);
    ASSERT_TRUE(script) << (problems.empty() ? "" : problems[0].Text());
    EXPECT_EQ(script->trackedCamera, "Rig/ARCamera");
    const auto& s = script->steps;
    ASSERT_EQ(s.size(), 15u);
    EXPECT_EQ(s[0].action, VisitAction::Track);
    EXPECT_EQ(s[0].image, "lake");
    ASSERT_TRUE(s[0].camera);
    EXPECT_FLOAT_EQ(s[0].camera->rotation.x, 10);
    EXPECT_EQ(s[1].action, VisitAction::Camera);
    EXPECT_EQ(*s[1].at.frame, 3);
    EXPECT_EQ(s[1].image, "lake");
    EXPECT_EQ(s[2].touch, TouchStep::Press);
    EXPECT_EQ(s[2].finger, 1);
    EXPECT_FLOAT_EQ(s[2].position->y, 20);
    EXPECT_EQ(s[3].objectPath, "Lake/Drum");
    EXPECT_EQ(s[4].touch, TouchStep::Release);
    EXPECT_EQ(s[5].action, VisitAction::Tap);
    EXPECT_EQ(s[5].objectPath, "Lake/Option3");
    EXPECT_TRUE(s[6].press && s[6].release);
    EXPECT_EQ(s[7].key, "Q");
    EXPECT_EQ(s[8].name, "lake-found");
    EXPECT_EQ(s[9].expect, ExpectKind::Event);
    EXPECT_EQ(s[10].expect, ExpectKind::Answer);
    EXPECT_EQ(s[10].equals, 3);
    EXPECT_EQ(s[11].level, "info");
    EXPECT_EQ(s[12].expect, ExpectKind::NoErrors);
    EXPECT_EQ(s[13].action, VisitAction::Lose);
    EXPECT_EQ(s[14].action, VisitAction::End);
}

TEST(VisitScriptTest, EachMalformedStepIsNamed) {
    struct Case {
        const char* step;
        const char* problem;
    };
    for (const Case& c : {
             Case{R"({"track": "lake"})", "visit.json: /steps/0: a step needs \"at\": seconds, or {\"frame\": n}"},
             Case{R"({"at": -1, "end": true})", "visit.json: /steps/0/at: a time cannot be negative"},
             Case{R"({"at": {"frame": 0}, "end": true})", "visit.json: /steps/0/at/frame: expected a whole number from 1"},
             Case{R"({"at": 1})", "visit.json: /steps/0: a step needs one action (track, lose, camera, touch, tap, "
                                  "mouse, key, screenshot, expect or end)"},
             Case{R"({"at": 1, "key": "Q", "end": true})", "visit.json: /steps/0: a step holds one action, not 2"},
             Case{R"({"at": 1, "jump": true})", "visit.json: /steps/0/jump: unknown key 'jump' in a step"},
             Case{R"({"at": 1, "touch": {"phase": "hover", "position": [1, 2]}})",
                  "visit.json: /steps/0/touch/phase: expected \"press\", \"move\" or \"release\""},
             Case{R"({"at": 1, "touch": {"phase": "press"}})",
                  "visit.json: /steps/0/touch: needs a \"position\" or an \"object\""},
             Case{R"({"at": 1, "tap": {"position": [1]}})", "visit.json: /steps/0/tap/position: expected 2 numbers"},
             Case{R"({"at": 1, "screenshot": "../../etc/x"})",
                  "visit.json: /steps/0/screenshot: a screenshot name holds letters, digits, '-' and '_' only"},
             Case{R"({"at": 1, "expect": {"answer": "lakeAnswer"}})",
                  "visit.json: /steps/0/expect: an answer expectation needs \"equals\""},
             Case{R"({"at": 1, "expect": {"log": "x", "level": "loud"}})",
                  "visit.json: /steps/0/expect/level: expected \"info\", \"warning\" or \"error\""},
             Case{R"({"at": 1, "expect": {}})",
                  "visit.json: /steps/0/expect: expected an \"event\", \"answer\", \"log\" or \"noErrors\" expectation"},
             Case{R"({"at": 1, "camera": {"position": [0, 0]}})", "visit.json: /steps/0/camera/position: expected 3 numbers"},
             Case{R"({"at": 1, "end": 1})", "visit.json: /steps/0/end: expected true"},
             // Times the runner could not count to (it never ended, or a cast overflowed).
             Case{R"({"at": 1e19, "end": true})", "visit.json: /steps/0/at: a time after 86400 s (a day)"},
             Case{R"({"at": 1e308, "end": true})", "visit.json: /steps/0/at: a time after 86400 s (a day)"},
             Case{R"({"at": {"frame": 20736001}, "end": true})",
                  "visit.json: /steps/0/at/frame: a frame after 20736000 (a day at 240 a second)"},
             Case{R"({"at": {"frame": 10000000000000000000}, "end": true})",
                  "visit.json: /steps/0/at/frame: expected a whole number from 1"},
             Case{R"({"at": 1, "at": 2, "end": true})", "visit.json: /steps/0/at: the key 'at' appears twice"},
         }) {
        std::vector<engine::FileProblem> problems;
        auto script = Parse(std::string(R"({"steps": [)") + c.step + "]}", problems);
        EXPECT_FALSE(script) << c.step;
        ASSERT_FALSE(problems.empty()) << c.step;
        EXPECT_EQ(problems[0].Text(), c.problem);
    }
}

TEST(VisitScriptTest, TheLastTimeAndTheNumberOfStepsAreBounded) {
    std::vector<engine::FileProblem> problems;
    auto script = Parse(R"({"steps": [{"at": 86400, "end": true}, {"at": {"frame": 20736000}, "end": true}]})", problems);
    ASSERT_TRUE(script) << problems[0].Text();
    EXPECT_EQ(script->steps.size(), 2u);
    std::string many = R"({"steps": [)";
    for (std::size_t i = 0; i <= VisitScript::kMaxSteps; ++i) many += std::string(i ? "," : "") + R"({"at": 1, "end": true})";
    many += "]}";
    script = Parse(many, problems);
    EXPECT_FALSE(script);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.back().Text(), "visit.json: /steps: 100001 steps, more than the 100000 a visit may hold");
}

}  // namespace
}  // namespace ardeno::app
