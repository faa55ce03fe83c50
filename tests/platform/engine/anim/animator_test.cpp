// Animators: playing states by name on layers, restart rules, normalized time
// and speed, and animation events calling operations by name.
#include <gtest/gtest.h>

#include "platform/engine/anim/animator.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

AnimatorState State(const std::string& name, float length, bool loop = false,
                    std::vector<AnimationEvent> events = {}) {
    return AnimatorState{name, length, loop, std::move(events)};
}

// Receives animation events; registered with two operations.
class Receiver : public Component {
public:
    std::vector<std::string> calls;
    void SendFSMEvent(std::string eventName) { calls.push_back(eventName); }
    void Ping() { calls.push_back("ping"); }
    void Fail(std::string) { throw std::runtime_error("receiver broke"); }
    std::shared_ptr<std::vector<std::string>> shared;
    void Vanish() {
        if (shared) shared->push_back("vanish");
        GetWorld()->DestroyImmediate(GetGameObject());
    }
    void Note(std::string text) {
        if (shared) shared->push_back(text);
    }
};

class AnimatorTest : public testing::WorldFixture {
protected:
    AnimatorTest() {
        frameTime = 0.1f;
        world->Types()
            .Register<Receiver>("Receiver")
            .Operation("SendFSMEvent", &Receiver::SendFSMEvent)
            .Operation("Ping", &Receiver::Ping)
            .Operation("Fail", &Receiver::Fail)
            .Operation("Vanish", &Receiver::Vanish)
            .Operation("Note", &Receiver::Note);
    }
    Animator* MakeAnimator(std::vector<AnimatorLayer> layers, GameObject* go = nullptr) {
        if (!go) go = Make("animated");
        return go->AddComponentWith<Animator>([&](Animator& a) { a.layers = std::move(layers); });
    }
    static std::string Current(const Animator& a, int layer = 0) { return a.GetCurrentAnimatorStateInfo(layer).name; }
    static float Normalized(const Animator& a, int layer = 0) {
        return a.GetCurrentAnimatorStateInfo(layer).normalizedTime;
    }
};

TEST_F(AnimatorTest, DefaultTimeKeepsTheCurrentStateAndAnExplicitTimeRestartsIt) {
    Animator* a = MakeAnimator({{"Base", {State("idle", 1), State("play-on", 1), State("play-off", 1)}, "idle"}});
    EXPECT_EQ(Current(*a), "idle") << "enabling enters the default state";
    Step(3);
    a->Play("play-on");
    EXPECT_EQ(Current(*a), "play-on");
    EXPECT_FLOAT_EQ(Normalized(*a), 0);
    Step(3);
    a->Play("play-on");
    EXPECT_NEAR(Normalized(*a), 0.3f, 1e-5) << "the default time does not restart the current state";
    a->Play("play-on", -1, 0);
    EXPECT_FLOAT_EQ(Normalized(*a), 0) << "an explicit time restarts it";
    Step(2);
    a->Play("", -1, 0.75f);
    EXPECT_EQ(Current(*a), "play-on") << "the empty name is the current state";
    EXPECT_FLOAT_EQ(Normalized(*a), 0.75f);
    a->Play("play-off");
    EXPECT_FLOAT_EQ(Normalized(*a), 0) << "another state starts at its beginning";

    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("play-off"));
    EXPECT_FALSE(info.IsName("play-on"));
    EXPECT_EQ(info.nameHash, Animator::StringToHash("play-off"));
    EXPECT_NE(info.nameHash, Animator::StringToHash("play-on"));
    EXPECT_FLOAT_EQ(info.length, 1);
}

TEST_F(AnimatorTest, LayerLookupAndUnknownStatesWarnAndChangeNothing) {
    Animator* a = MakeAnimator({{"Base", {State("a", 1), State("shared", 1)}, ""},
                                {"Top", {State("b", 2), State("shared", 1)}, ""}});
    Step(2);
    a->Play("b");
    EXPECT_EQ(Current(*a, 1), "b") << "layer -1 finds the first layer with the state";
    EXPECT_EQ(Current(*a, 0), "a");
    EXPECT_NEAR(Normalized(*a, 0), 0.2f, 1e-5);
    a->Play("shared");
    EXPECT_EQ(Current(*a, 0), "shared");
    EXPECT_EQ(Current(*a, 1), "b");
    a->Play("shared", 1);
    EXPECT_EQ(Current(*a, 1), "shared");
    EXPECT_TRUE(LogTexts(LogLevel::Warning).empty());

    Step();
    const float before = Normalized(*a, 0);
    a->Play("b", 0);
    a->Play("missing");
    a->Play("", 7, 0);
    EXPECT_EQ(Current(*a, 0), "shared");
    EXPECT_EQ(Normalized(*a, 0), before);
    const auto warnings = LogTexts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[1].find("'missing' could not be found"), std::string::npos) << warnings[1];
}

// Plays a state from its start in Update, as a key press does.
class PressPlayer : public Component {
public:
    bool press = false;
    void Update() override {
        if (press) GetComponent<Animator>()->Play("hit", -1, 0);
        press = false;
    }
};

TEST_F(AnimatorTest, NormalizedTimeAdvancesWithGameTimeAndSpeed) {
    Animator* a = MakeAnimator({{"Base", {State("walk", 2)}, ""}});
    Step(5);
    EXPECT_NEAR(Normalized(*a), 0.25f, 1e-5) << "0.5 s into a 2 s state";
    a->speed = 0;
    Step(5);
    EXPECT_NEAR(Normalized(*a), 0.25f, 1e-5) << "speed 0 freezes";
    a->Play("", -1, 0.8f);
    Step(3);
    EXPECT_FLOAT_EQ(Normalized(*a), 0.8f) << "a frozen state stays where it is put";
    a->speed = 2;
    Step(10);
    EXPECT_NEAR(Normalized(*a), 1.8f, 1e-5) << "normalized time goes on past the end";
    world->SetTimeScale(0.5f);
    Step(2);
    EXPECT_NEAR(Normalized(*a), 1.9f, 1e-5) << "game time, not real time";

    // A state played during a frame's Update starts at that frame's time.
    Animator* keyAnim = MakeAnimator({{"Base", {State("rest", 1), State("hit", 1)}, ""}});
    auto* press = keyAnim->GetGameObject()->AddComponent<PressPlayer>();
    world->SetTimeScale(1);
    Step(2);
    press->press = true;
    Step();
    EXPECT_EQ(Current(*keyAnim), "hit");
    EXPECT_FLOAT_EQ(Normalized(*keyAnim), 0);
    Step();
    EXPECT_NEAR(Normalized(*keyAnim), 0.1f, 1e-5);
}

TEST_F(AnimatorTest, AnimationEventsCallOperationsOncePerPassOfTheirKey) {
    GameObject* go = Make("fairy");
    auto* receiver = go->AddComponent<Receiver>();
    Animator* a = MakeAnimator(
        {{"Base",
          {State("idle", 1),
           State("cast", 1, /*loop=*/true, {{0.5f, "SendFSMEvent", "spell"}, {0.0f, "Ping", ""}}),
           State("once", 0.5f, false, {{0.25f, "SendFSMEvent", "half"}})},
          ""}},
        go);
    a->Play("cast");
    Step();
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ping"})) << "a key at the start fires on the first pass";
    Step(4);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ping", "spell"}));
    Step(5);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ping", "spell", "ping"})) << "again after the loop wraps";

    receiver->calls.clear();
    frameTime = 2.5f;  // one long frame wraps twice: 1.0 -> 3.5
    Step();
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"spell", "ping", "spell", "ping", "spell"}));

    receiver->calls.clear();
    frameTime = 0.1f;
    a->Play("once");
    Step(12);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"half"})) << "a non-looping state fires its key once";
    a->Play("once", -1, 0);
    Step(3);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"half", "half"})) << "a restart passes the key again";
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(AnimatorTest, EventsWithoutReceiverOrWithAFailingOneAreErrorLines) {
    GameObject* go = Make("prop");
    go->AddComponent<Receiver>();
    Animator* a = MakeAnimator({{"Base",
                                 {State("s", 1, false, {{0.1f, "Nobody", "x"}, {0.2f, "Fail", "x"}}),
                                  State("t", 1)},
                                 ""}},
                               go);
    Step(3);
    const auto errors = LogTexts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Nobody has no receiver"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("receiver broke"), std::string::npos) << errors[1];
    EXPECT_NEAR(Normalized(*a), 0.3f, 1e-5) << "the animator goes on";
}

TEST_F(AnimatorTest, EventThatDestroysTheObjectEndsTheFrameEventsThere) {
    auto shared = std::make_shared<std::vector<std::string>>();
    GameObject* go = Make("spark");
    go->AddComponentWith<Receiver>([&](Receiver& r) { r.shared = shared; });
    MakeAnimator(
        {{"Base", {State("s", 1, false, {{0.1f, "Note", "a"}, {0.15f, "Vanish", ""}, {0.18f, "Note", "b"}})}, ""}}, go);
    frameTime = 0.2f;
    Step(2);
    EXPECT_EQ(*shared, (std::vector<std::string>{"a", "vanish"}));
    EXPECT_TRUE(world->Objects().empty());
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillRefusesPlayAndRestartsWhenEnabled) {
    Animator* a = MakeAnimator({{"Base", {State("idle", 1), State("run", 1)}, "idle"}});
    a->Play("run");
    Step(3);
    a->SetEnabled(false);
    Step(3);
    EXPECT_NEAR(Normalized(*a), 0.3f, 1e-5);
    a->Play("idle");
    EXPECT_EQ(Current(*a), "run");
    EXPECT_EQ(LogTexts(LogLevel::Warning).size(), 1u);
    a->SetEnabled(true);
    EXPECT_EQ(Current(*a), "idle");
    EXPECT_FLOAT_EQ(Normalized(*a), 0);
}

}  // namespace
}  // namespace engine
