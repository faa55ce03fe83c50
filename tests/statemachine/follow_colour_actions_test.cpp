// FollowTarget and the colour fades.
#include <gtest/gtest.h>

#include "platform/engine/media/renderer.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "statemachine/follow_target.h"
#include "statemachine/lazy_color_actions.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using engine::Color;
using engine::Vector3;
using Lines = std::vector<std::string>;

// The tests run follow and fade actions for a few frames of fixed length and compare transforms
// and colours with values worked out by hand. Steps in the middle of a fade are compared with a
// small tolerance, while end colours are compared exactly, because the action has to land on the
// given colour. Fades work on a renderer's own material instance, so the tests hold on to the
// shared material or a second renderer to show what must stay unchanged. Missing targets and
// renderers are checked by log line and by the machine reaching "Done".
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
// Colours get a tighter tolerance than positions, since their channels lie between 0 and 1 here.
void ExpectNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

class FollowColourActionsTest : public testing::ActionFixture {};

// Just the y parts are followed: the height becomes 6 while x and z stay 1 and 3, and the yaw
// becomes 45 while the object's own pitch of 10 remains.
TEST_F(FollowColourActionsTest, FollowingOneWorldAxisKeepsTheOthersEveryFrame) {
    engine::GameObject* target = Make("Target");
    target->GetTransform().SetPosition({5, 6, 7});
    target->GetTransform().SetEulerAngles({0, 45, 0});
    engine::GameObject* self = Make("Self");
    self->GetTransform().SetPosition({1, 2, 3});
    self->GetTransform().SetEulerAngles({10, 0, 0});
    OneAction<FollowTarget>(self, [&](FollowTarget& f) {
        f.targetToFollow = target;
        f.followPositionY = true;
        f.followRotationY = true;
    });
    Step();
    ExpectNear(self->GetTransform().Position(), {1, 6, 3});
    // Compares the rotations as one angle between them, because different Euler triples can
    // describe the same rotation.
    const float angle = engine::math::Angle(self->GetTransform().Rotation(), engine::math::Euler(10, 45, 0));
    EXPECT_LT(angle, 0.01f);
    // A second position shows that the action goes on following and does not copy once.
    target->GetTransform().SetPosition({-4, -8, 9});
    Step();
    ExpectNear(self->GetTransform().Position(), {1, -8, 3});
}

// In Self space the local numbers (1, 1, 1) are copied as they are, and the parent at x = 10 turns
// them into world (11, 1, 1). In World space the target's world position (1, 11, 1) is matched,
// whatever the follower's parent is.
TEST_F(FollowColourActionsTest, SelfSpaceCopiesLocalValuesAsNumbers) {
    for (engine::Space space : {engine::Space::Self, engine::Space::World}) {
        SCOPED_TRACE(engine::SpaceName(space));
        engine::GameObject* targetParent = Make("TargetParent");
        targetParent->GetTransform().SetPosition({0, 10, 0});
        engine::GameObject* target = Make("Target", targetParent);
        target->GetTransform().SetLocalPosition({1, 1, 1});
        engine::GameObject* selfParent = Make("SelfParent");
        selfParent->GetTransform().SetPosition({10, 0, 0});
        engine::GameObject* self = Make("Self", selfParent);
        OneAction<FollowTarget>(self, [&](FollowTarget& f) {
            f.targetToFollow = target;
            f.followPositionX = f.followPositionY = f.followPositionZ = true;
            f.space = space;
        });
        Step();
        if (space == engine::Space::Self) {
            ExpectNear(self->GetTransform().LocalPosition(), {1, 1, 1});
            ExpectNear(self->GetTransform().Position(), {11, 1, 1});
        } else {
            ExpectNear(self->GetTransform().Position(), {1, 11, 1});
        }
    }
}

// The action is asked to follow x but has no target. It warns and finishes, which keeps a machine
// from waiting on something that cannot happen.
TEST_F(FollowColourActionsTest, NothingToFollowWarnsAndFinishes) {
    fsm::StateMachine* m = OneAction<FollowTarget>(Make("Self"), [](FollowTarget& f) { f.followPositionX = true; })->Fsm();
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{"warning: User : Run : FollowTarget : no object to follow"});
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

class ColourFadeTest : public testing::ActionFixture {
protected:
    // Makes a material for several objects to share. The colour is stored under "_Color", the
    // property the fade is expected to change.
    std::shared_ptr<engine::Material> Shared(Color c) {
        auto m = std::make_shared<engine::Material>();
        m->SetName("Shared");
        m->SetColor("_Color", c);
        return m;
    }
};

// With four frames of 0.25 s the colour runs from opaque black to the target. After two frames it
// is (0.5, 0.25, 0, 0.5), so alpha falls while red and green rise.
TEST_F(ColourFadeTest, TheMaterialInstanceFadesFrameByFrameAndTheSharedOneStays) {
    frameTime = 0.25f;
    engine::GameObject* go = Make("Body");
    auto shared = Shared(Color(0, 0, 0, 1));
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
    auto* renderer = go->GetComponent<engine::MeshRenderer>();
    fsm::StateMachine* m = OneAction<LazyMaterialColorTo>(go, [](LazyMaterialColorTo& a) {
        a.toColor = Color(1, 0.5f, 0, 0);
        a.time = 1.0f;
    })->Fsm();
    // The last quarter is left out of the loop, because that frame writes the end colour and
    // finishes the action.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        Step();
        ExpectNear(renderer->GetMaterial()->GetColor("_Color"), Color(t, 0.5f * t, 0, 1 - t));
        EXPECT_EQ(m->ActiveStateName(), "Run");
    }
    Step();
    // Exact comparison: the final frame must give the requested colour without any rounding left
    // over from blending.
    EXPECT_EQ(renderer->GetMaterial()->GetColor("_Color"), Color(1, 0.5f, 0, 0));
    EXPECT_EQ(m->ActiveStateName(), "Done");
    // The shared material is still black, so other objects that use it would not change colour
    // with this one.
    EXPECT_EQ(shared->GetColor("_Color"), Color(0, 0, 0, 1));
}

// Both 0 and -2 are replaced by a duration of 1 s, so frames of half a second give one halfway
// colour and then the end.
TEST_F(ColourFadeTest, ATimeOfZeroOrLessBecomesOneSecondInItsVariable) {
    frameTime = 0.5f;
    for (float given : {0.0f, -2.0f}) {
        engine::GameObject* go = Make("Body");
        go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Shared(Color(0, 0, 0, 1)));
        fsm::StateMachine* m = nullptr;
        OneAction<LazyMaterialColorTo>(go, [](LazyMaterialColorTo& a) {
            a.toColor = Color(1, 1, 1, 1);
            // The duration is bound to a variable so that the test can see the replacement value
            // written back, not just its effect on the fade.
            a.time.UseVariable("duration");
        }, [&](fsm::StateMachine& sm) {
            sm.AddVariable("duration", fsm::VariableType::Float).Set(given);
            m = &sm;
        });
        Step();
        EXPECT_EQ(m->FindVariable("duration")->GetAs<float>(), 1.0f);
        ExpectNear(go->GetComponent<engine::MeshRenderer>()->GetMaterial()->GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
        Step();
        EXPECT_EQ(m->ActiveStateName(), "Done");
    }
}

// One frame of 3 s passes a fade of 2 s. The progress must stop at the end, because carrying on to
// 1.5 times the way would overshoot the colour.
TEST_F(ColourFadeTest, ALongFrameWritesTheEndColourAndTheSkinnedRendererWins) {
    frameTime = 3.0f;
    engine::GameObject* go = Make("Body");
    auto skinnedShared = Shared(Color(0, 0, 0, 1));
    auto meshShared = Shared(Color(0, 0, 0, 1));
    auto* skinned = go->AddComponent<engine::SkinnedMeshRenderer>();
    skinned->SetSharedMaterial(skinnedShared);
    // Both kinds of renderer are on the object, each with its own material, so it is visible which
    // one the action picked.
    auto* mesh = go->AddComponent<engine::MeshRenderer>();
    mesh->SetSharedMaterial(meshShared);
    fsm::StateMachine* m = OneAction<LazyMaterialColorTo>(go, [](LazyMaterialColorTo& a) {
        a.toColor = Color(0.2f, 0.4f, 0.6f, 0.8f);
        a.time = 2.0f;
    })->Fsm();
    Step();
    EXPECT_EQ(skinned->GetMaterial()->GetColor("_Color"), Color(0.2f, 0.4f, 0.6f, 0.8f));
    // The plain mesh renderer keeps its black, so the fade goes to one renderer and not to both.
    EXPECT_EQ(mesh->GetMaterial()->GetColor("_Color"), Color(0, 0, 0, 1));
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

// The duration is left at 0, a value that would be replaced by 1 if the fade began. Finding it
// still at 0 shows that the renderer is looked up before the duration is corrected.
TEST_F(ColourFadeTest, WithoutARendererTheFadeEndsAtOnceAndTimeIsUntouched) {
    fsm::StateMachine* m = nullptr;
    OneAction<LazyMaterialColorTo>(Make("Empty"), [](LazyMaterialColorTo& a) { a.time.UseVariable("duration"); },
                                   [&](fsm::StateMachine& sm) {
                                       sm.AddVariable("duration", fsm::VariableType::Float);
                                       m = &sm;
                                   });
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{"error: Doesn't found renderer!!"});
    EXPECT_EQ(m->FindVariable("duration")->GetAs<float>(), 0.0f);
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

// Two machines run in the same frames, one with a sprite renderer and one without. The warning
// names the object that lacks it, and the other fade continues undisturbed.
TEST_F(ColourFadeTest, TheSpriteColourFadesAndAMissingSpriteRendererWarns) {
    frameTime = 0.5f;
    engine::GameObject* go = Make("Sprite");
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->color = Color(1, 1, 1, 1);
    fsm::StateMachine* m = OneAction<LazySpriteColorTo>(go, [](LazySpriteColorTo& a) {
        a.toColor = Color(1, 1, 1, 0);
        a.time = 1.0f;
    })->Fsm();
    // The fields keep their defaults here, since the action ends before any colour or duration
    // matters.
    fsm::StateMachine* none = OneAction<LazySpriteColorTo>(Make("Plain"))->Fsm();
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{"warning: User : Run : LazySpriteColorTo : no sprite renderer on Plain"});
    EXPECT_EQ(none->ActiveStateName(), "Done");
    // Half of the 1 s fade has passed: alpha is halfway from 1 to 0, and the other channels are
    // equal at both ends.
    ExpectNear(sprite->color, Color(1, 1, 1, 0.5f));
    Step();
    EXPECT_EQ(sprite->color, Color(1, 1, 1, 0));
    EXPECT_EQ(m->ActiveStateName(), "Done");
}

}  // namespace
}  // namespace ardeno::statemachine
