// The spell: reset on enabling, the 0.6 s watch for its cue, the first flight
// frame at t = 0, the arc along the curves, arrival after flyTime, a moving target.
#include <gtest/gtest.h>

#include "game/fairy_spell_flying_curve.h"
#include "platform/engine/anim/animator.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

using engine::Vector3;

class FairySpellTest : public testing::GameFixture {
protected:
    engine::GameObject* from = nullptr;
    engine::GameObject* target = nullptr;
    engine::GameObject* cue = nullptr;
    engine::GameObject* spellObject = nullptr;
    engine::GameObject* particles = nullptr;
    engine::Animator* animator = nullptr;
    FairySpellFlyingCurve* spell = nullptr;

    FairySpellTest() { frameTime = 0.125f; }  // exact in binary: times add up without drift
    void SetUp() override {
        from = Make("From");
        from->GetTransform().SetPosition({0, 0, 0});
        target = Make("Target");
        target->GetTransform().SetPosition({8, 0, 4});
        cue = Make("Cue");
    }
    // The spell with its particle child; enabled (and so watching) as it is made.
    void MakeSpell(bool cueActive, float flyTime = 2, float height = 2) {
        cue->SetActive(cueActive);
        spellObject = Make("Spell");
        spellObject->SetActive(false);
        particles = Make("Particles", spellObject);
        animator = spellObject->AddComponentWith<engine::Animator>([](engine::Animator& a) {
            a.layers = {{"Base", {{"idle", 1, false, {}}, {"particle-on", 1, true, {}}, {"particle-off", 1, false, {}}},
                         "idle"}};
        });
        spell = spellObject->AddComponentWith<FairySpellFlyingCurve>([&](FairySpellFlyingCurve& s) {
            s.fireMonitor = engine::Ref<engine::Transform>(&cue->GetTransform());
            s.fromTransform = engine::Ref<engine::Transform>(&from->GetTransform());
            s.toTransform = engine::Ref<engine::Transform>(&target->GetTransform());
            s.flyXZCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
            s.flyYCurve = engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
            s.flyTime = flyTime;
            s.flyHeightAddValue = height;
        });
        spellObject->GetTransform().SetPosition({-5, -5, -5});
        spellObject->SetActive(true);
    }
    Vector3 At() const { return spellObject->GetTransform().Position(); }
    std::string State() const { return animator->GetCurrentAnimatorStateInfo(0).name; }
    bool Fired() const { return particles->ActiveSelf(); }
    static void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
        EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    }
};

TEST_F(FairySpellTest, EnablingHidesParticleAndTargetAndPlacesTheSpellAtTheStart) {
    MakeSpell(false);
    EXPECT_FALSE(particles->ActiveSelf());
    EXPECT_FALSE(target->ActiveSelf());
    EXPECT_TRUE(spell->CanFire());
    ExpectNear(At(), {0, 0, 0}, "at the start point");
}

TEST_F(FairySpellTest, ACueAlreadyActiveFiresOnTheFirstFrameSixTenthsOfASecondOn) {
    MakeSpell(true);
    Step(4);  // 0.5 s
    EXPECT_FALSE(Fired());
    EXPECT_EQ(State(), "idle");
    Step();  // 0.625 s: the wait is over
    EXPECT_TRUE(Fired());
    EXPECT_FALSE(spell->CanFire());
    EXPECT_EQ(State(), "particle-on");
    ExpectNear(At(), {0, 0, 0}, "the first flight frame places the spell at t = 0");
    EXPECT_FALSE(target->ActiveSelf());
}

TEST_F(FairySpellTest, ACueActivatedLaterFiresOnTheFirstFrameItIsSeen) {
    MakeSpell(false);
    StepSeconds(3);
    EXPECT_FALSE(Fired());
    cue->SetActive(true);
    Step();
    EXPECT_TRUE(Fired());
    EXPECT_EQ(State(), "particle-on");
}

TEST_F(FairySpellTest, ACueUnderAnInactiveParentIsNotActiveInTheHierarchy) {
    engine::GameObject* parent = Make("CueParent");
    cue->GetTransform().SetParent(&parent->GetTransform());
    parent->SetActive(false);
    MakeSpell(true);
    StepSeconds(2);
    EXPECT_FALSE(Fired());
    parent->SetActive(true);
    Step();
    EXPECT_TRUE(Fired());
}

TEST_F(FairySpellTest, TheFlightFollowsTheCurvesAndSnapsToTheTargetOnceFlyTimeHasPassed) {
    MakeSpell(true);
    Step(5);
    ASSERT_TRUE(Fired());
    // t = k × 0.125 / 2 on the k-th frame after the one that fired.
    Step(8);
    ExpectNear(At(), {4, 2, 2}, "t = 0.5: halfway, raised by the arc's top × 2");
    Step(8);
    ExpectNear(At(), {8, 0, 4}, "t = 1 exactly is still in flight");
    EXPECT_FALSE(target->ActiveSelf());
    EXPECT_EQ(State(), "particle-on");
    Step();
    ExpectNear(At(), {8, 0, 4}, "more than 2 s: on the target");
    EXPECT_TRUE(target->ActiveSelf());
    EXPECT_EQ(State(), "particle-off");
    EXPECT_TRUE(particles->ActiveSelf()) << "the particle is not hidden on arrival";
    target->GetTransform().SetPosition({20, 0, 0});
    Step(10);
    ExpectNear(At(), {8, 0, 4}, "the flight has ended");
}

TEST_F(FairySpellTest, TheXZFactorIsClampedButTheArcIsNot) {
    MakeSpell(true, 2, 1);
    spell->flyXZCurve = engine::AnimationCurve::Linear(0, -1, 1, 3);  // -1..3
    spell->flyYCurve = engine::AnimationCurve::Linear(0, -2, 1, -2);
    Step(5);
    ExpectNear(At(), {0, -2, 0}, "factor -1 clamped to 0; the arc adds -2");
    Step(12);  // t = 0.75: factor 2 clamped to 1
    ExpectNear(At(), {8, -2, 4}, "factor 2 clamped to 1");
}

TEST_F(FairySpellTest, AMovingTargetIsFollowedAndReachedWhereItIsOnArrival) {
    MakeSpell(true, 1, 0);
    Step(5);
    for (int k = 1; k <= 8; ++k) {
        target->GetTransform().SetPosition({8, static_cast<float>(k), 4});
        Step();
        const float t = static_cast<float>(k) * 0.125f;
        ExpectNear(At(), {8 * t, static_cast<float>(k) * t, 4 * t}, "read anew on frame " + std::to_string(k));
    }
    target->GetTransform().SetPosition({1, 9, 1});
    from->GetTransform().SetPosition({3, 3, 3});
    Step();
    ExpectNear(At(), {1, 9, 1}, "on the target where it stands on the arrival frame");
    EXPECT_TRUE(target->ActiveSelf());
}

TEST_F(FairySpellTest, AFlyTimeOfZeroOrLessArrivesAtOnce) {
    for (float flyTime : {0.0f, -1.0f}) {
        MakeSpell(true, flyTime);
        Step(5);
        ExpectNear(At(), {8, 0, 4}, "flyTime " + std::to_string(flyTime));
        EXPECT_TRUE(target->ActiveSelf());
        EXPECT_EQ(State(), "particle-off");
        world->Destroy(spellObject);
        Step();
    }
}

TEST_F(FairySpellTest, EnablingAgainStartsOverAndFliesOnceMore) {
    MakeSpell(true);
    StepSeconds(4);
    ASSERT_TRUE(target->ActiveSelf());
    spellObject->SetActive(false);
    spellObject->SetActive(true);
    EXPECT_FALSE(particles->ActiveSelf());
    EXPECT_FALSE(target->ActiveSelf());
    ExpectNear(At(), {0, 0, 0}, "back at the start");
    Step(5);
    EXPECT_TRUE(Fired());
    StepSeconds(3);
    EXPECT_TRUE(target->ActiveSelf());
}

TEST_F(FairySpellTest, ReEnablingOnlyTheComponentMidFlightLeavesOneFlight) {
    MakeSpell(true);
    Step(5 + 4);
    spell->SetEnabled(false);
    spell->SetEnabled(true);  // the earlier watch and flight stop
    ExpectNear(At(), {0, 0, 0}, "reset");
    Step(5);
    ExpectNear(At(), {0, 0, 0}, "the new flight's first frame");
    Step(1);
    ExpectNear(At(), Vector3(0.5f, 2 * spell->flyYCurve.Evaluate(0.0625f), 0.25f), "one flight only");
}

TEST_F(FairySpellTest, WithoutACueToWatchTheWatchEndsWithOneErrorLine) {
    MakeSpell(true);
    spell->fireMonitor.Reset();
    StepSeconds(3);
    EXPECT_FALSE(Fired());
    EXPECT_EQ(LogTexts(engine::LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace ardeno::game
