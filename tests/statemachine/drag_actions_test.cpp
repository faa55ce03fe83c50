// Dragging by mouse and by touch, under an orthographic main camera looking along +z.
#include <gtest/gtest.h>

#include "platform/engine/core/layer_mask.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider_2d.h"
#include "statemachine/mouse_drag_target_2d.h"
#include "statemachine/touch_drag_target_2d.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// The tests place box colliders in front of the camera, feed pointer or touch input one frame at a
// time and check where the target ends up. Positions are written in world units and turned into
// pixels by the camera, so the drag actions have to do the reverse conversion themselves. The
// helpers for mouse and touch build the machine, step once to enter the drag state and hand back
// the action for later inspection. What an action takes on entering must therefore be set in the
// init callback, while later changes go through the returned pointer.
class DragActionsTest : public testing::ActionFixture {
protected:
    // The tag is what makes this the main camera. It stands at z = -10, so objects near z = 0 are
    // in front of it, and a size of 5 shows five world units above and below the centre.
    DragActionsTest() {
        engine::GameObject* cam = Make("Camera");
        cam->tag = "MainCamera";
        cam->GetTransform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5;
    }
    // An object with a unit box collider at p.
    engine::GameObject* Box(const std::string& name, Vector3 p, int layer = 0) {
        engine::GameObject* go = Make(name);
        go->layer = layer;
        go->GetTransform().SetPosition(p);
        go->AddComponent<engine::BoxCollider2D>();
        return go;
    }
    // The conversion to Vector2 drops the depth, so points that differ just in z land on the same
    // pixel under this camera.
    Vector2 Screen(Vector3 world) const { return Vector2(camera->WorldToScreenPoint(world)); }
    // One mouse frame: move to the world point's pixel, optionally pressing or releasing.
    void Mouse(Vector3 at, bool press = false, bool release = false) {
        engine::Input& in = world->GetInput();
        // Position and buttons are all set before the step, so the action sees the press or
        // release together with the new position in one frame.
        in.SetMousePosition(Screen(at));
        if (press) in.PressMouse(0);
        if (release) in.ReleaseMouse(0);
        Step();
    }
    // Builds the drag state plus two states outside it. "dropped" is sent by the action when a
    // drag ends, while "away" and "back" let a test leave and re-enter the state by hand.
    MouseDragTarget2D* MouseDrag(engine::GameObject* target, const std::function<void(MouseDragTarget2D&)>& init = {}) {
        MouseDragTarget2D* drag = nullptr;
        userMachine = Machine(Make("Dragger"), "Drag", [&](fsm::StateMachine& m) {
            fsm::State& s = m.AddState("Drag");
            drag = s.AddAction<MouseDragTarget2D>();
            drag->dragTarget.Specify(target);
            drag->draggingEndEvent.name = "dropped";
            // Runs while the machine is still being built, before the state is entered.
            if (init) init(*drag);
            s.AddTransition("dropped", "Dropped");
            s.AddTransition("away", "Away");
            m.AddState("Dropped").AddTransition("again", "Drag");
            m.AddState("Away").AddTransition("back", "Drag");
        });
        // Enters the state before there is any input, so the first Mouse call is already an
        // ordinary update frame.
        Step();
        return drag;
    }
    // The touch counterpart has a single state and no transitions, so the action stays active for
    // the whole test.
    TouchDragTarget2D* TouchDrag(engine::GameObject* target, const std::function<void(TouchDragTarget2D&)>& init = {}) {
        TouchDragTarget2D* drag = nullptr;
        userMachine = Machine(Make("Dragger"), "Drag", [&](fsm::StateMachine& m) {
            drag = m.AddState("Drag").AddAction<TouchDragTarget2D>();
            drag->dragTarget.Specify(target);
            if (init) init(*drag);
        });
        // Stops touches from also acting as mouse input, which leaves the touches themselves as
        // the sole pointer source here.
        world->GetInput().simulateMouseWithTouches = false;
        Step();
        return drag;
    }
    // Feeds all listed touches before one step, in list order. They count as simultaneous, and
    // their order matters when two fingers begin on the target together.
    void Touches(std::initializer_list<std::tuple<int, TouchPhase, Vector3>> touches) {
        for (const auto& [finger, phase, at] : touches) world->GetInput().FeedTouch(finger, phase, Screen(at));
        Step();
    }
    // The tolerance is wider than for a plain assignment because each position has gone to pixels
    // and back.
    static void ExpectNear(Vector3 actual, Vector3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }

    engine::Camera* camera = nullptr;
    fsm::StateMachine* userMachine = nullptr;
};

// An empty list means the default raycast layers, or every layer when inverted. Layer numbers wrap
// at 32: 35 selects bit 3 like layer 3, and -1 selects bit 31.
TEST_F(DragActionsTest, TheLayerMaskFollowsTheListTheInversionAndTheDefault) {
    struct Case {
        std::vector<int> layers;
        bool invert;
        int expected;
    } cases[] = {
        {{}, false, engine::LayerMask::kDefaultRaycastLayers},
        {{}, true, ~0},
        {{3}, false, 1 << 3},
        {{3, 35}, false, 1 << 3},
        {{3}, true, ~(1 << 3)},
        {{2}, false, 1 << 2},
        {{-1}, false, static_cast<int>(1u << 31)},
    };
    for (const Case& c : cases) {
        // No machine is needed here, since the mask is computed from the action's own fields.
        MouseDragTarget2D drag;
        for (int layer : c.layers) drag.layerMask.emplace_back(layer);
        drag.invertMask = c.invert;
        EXPECT_EQ(drag.LayerMaskBits(), c.expected);
    }
}

// The default layers leave out the ignore-raycast layer, so the press misses the target. Inverting
// an empty list gives a mask with all bits set, which includes it.
TEST_F(DragActionsTest, AnIgnoreRaycastTargetIsPickedOnlyWithTheInvertedEmptyMask) {
    for (bool invert : {false, true}) {
        engine::GameObject* target = Box("Target", {0, 0, 0}, engine::LayerMask::kIgnoreRaycastLayer);
        MouseDragTarget2D* drag = MouseDrag(target, [&](MouseDragTarget2D& d) { d.invertMask = invert; });
        Mouse({0, 0, 0}, true);
        EXPECT_EQ(drag->IsDragging(), invert);
        // The button has to go up and both objects have to go before the next round; otherwise its
        // press would not be a new one, or it could hit the old target. The step lets these
        // changes take effect.
        world->GetInput().ReleaseMouse(0);
        world->Destroy(target);
        world->Destroy(userMachine->GetGameObject());
        Step();
    }
}

// Grabbing at x = 1.25 on a target centred at 1 gives an offset of 0.25, so moving the pointer to
// (2.25, 3) puts the centre at (2, 3).
TEST_F(DragActionsTest, APressBehindANearerColliderStillPicksTheTargetAndTheDragKeepsTheGrabOffset) {
    engine::GameObject* target = Box("Target", {1, 1, 0});
    Box("Cover", {1, 1, -2});  // nearer to the camera, same place on screen
    MouseDragTarget2D* drag = MouseDrag(target);
    drag->calculateBias = true;
    Mouse({1.25f, 1.0f, 0}, true);
    ASSERT_TRUE(drag->IsDragging());
    Mouse({2.25f, 3.0f, 0});
    ExpectNear(target->GetTransform().LocalPosition(), {2, 3, 0});
    Mouse({0.25f, -1.0f, 0}, false, true);  // moved on the release frame too
    // The last movement is applied before the drag ends, so the target does not stop one frame
    // behind the pointer.
    ExpectNear(target->GetTransform().LocalPosition(), {0, -1, 0});
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_EQ(userMachine->ActiveStateName(), "Dropped");
}

// The press point is (0.4, -0.2) away from the centre and still inside the unit box. With no
// offset kept, the centre itself moves to the pointer.
TEST_F(DragActionsTest, WithoutBiasTheTargetJumpsToThePointer) {
    engine::GameObject* target = Box("Target", {1, 1, 0});
    MouseDragTarget2D* drag = MouseDrag(target, [](MouseDragTarget2D& d) { d.freezeZ = true; });
    drag->calculateBias = false;
    Mouse({1.4f, 0.8f, 0}, true);
    Mouse({1.4f, 0.8f, 0});
    ExpectNear(target->GetTransform().LocalPosition(), {1.4f, 0.8f, 0});
}

// The frozen x is first put back to 3 and then clamped to the range -1 to 1, which gives 1. For y,
// the pointer's 4 is cut to 2, while -1 lies inside the range and passes unchanged.
TEST_F(DragActionsTest, FreezesComeFirstAndLimitsStillClampAFrozenAxis) {
    engine::GameObject* target = Box("Target", {3, 0, 0});
    MouseDragTarget2D* drag = MouseDrag(target, [](MouseDragTarget2D& d) {
        d.freezeX = true;
        d.limitXRange = true;
        d.xLimitRange = Vector2(-1, 1);
        d.limitYRange = true;
        d.yLimitRange = Vector2(-2, 2);
    });
    drag->calculateBias = true;
    Mouse({3, 0, 0}, true);
    Mouse({5, 4, 0});
    ExpectNear(target->GetTransform().LocalPosition(), {1, 2, 0});
    Mouse({5, -1, 0});
    ExpectNear(target->GetTransform().LocalPosition(), {1, -1, 0});
}

// The release goes unseen because the drag state is not active in that frame, so the action still
// believes it is dragging when the state is entered again.
TEST_F(DragActionsTest, AClickInOneFrameEndsTheOldDragBeforeANewOneStarts) {
    engine::GameObject* target = Box("Target", {0, 0, 0});
    MouseDragTarget2D* drag = MouseDrag(target);
    Mouse({0, 0, 0}, true);
    userMachine->SendEvent("away");
    Mouse({0, 0, 0}, false, true);  // released while the state was not active
    ASSERT_TRUE(drag->IsDragging());
    userMachine->SendEvent("back");
    Mouse({0, 0, 0}, true, true);  // pressed and released within one frame
    // Within one update the release is handled ahead of the press. The reverse order would end the
    // new drag at once and leave nothing dragging.
    EXPECT_EQ(userMachine->ActiveStateName(), "Dropped") << "the old drag ended with its event";
    EXPECT_TRUE(drag->IsDragging()) << "and the press of the same frame started a new one";
}

// Leaving the state pauses the drag without cancelling it. The target stays put while away, then
// catches up with the pointer because the grab at its centre is still remembered.
TEST_F(DragActionsTest, ADragStillOnWhenTheStateIsLeftResumesOnReentry) {
    engine::GameObject* target = Box("Target", {0, 0, 0});
    MouseDragTarget2D* drag = MouseDrag(target);
    drag->calculateBias = true;
    Mouse({0, 0, 0}, true);
    userMachine->SendEvent("away");
    Mouse({2, 0, 0});
    ExpectNear(target->GetTransform().LocalPosition(), {0, 0, 0});
    userMachine->SendEvent("back");
    Mouse({2, 1, 0});
    ExpectNear(target->GetTransform().LocalPosition(), {2, 1, 0});
    EXPECT_TRUE(drag->IsDragging());
}

// Finger 2 begins well outside the box and moves about, which must not affect the target. Finger 1
// grabs 0.2 to the right of the centre, so its move to (1.2, 2) puts the centre at (1, 2).
TEST_F(DragActionsTest, OnlyTheFingerThatGrabbedMovesTheTarget) {
    engine::GameObject* target = Box("Target", {0, 0, 0});
    TouchDragTarget2D* drag = TouchDrag(target);
    drag->calculateBias = true;
    Touches({{1, TouchPhase::Began, {0.2f, 0, 0}}, {2, TouchPhase::Began, {-3, -3, 0}}});
    ASSERT_TRUE(drag->IsDragging());
    EXPECT_EQ(drag->FingerId(), 1);
    ExpectNear(target->GetTransform().Position(), {0, 0, 0});  // the grab does not jump
    Touches({{1, TouchPhase::Stationary, {0.2f, 0, 0}}, {2, TouchPhase::Moved, {-4, 3, 0}}});
    ExpectNear(target->GetTransform().Position(), {0, 0, 0});
    Touches({{1, TouchPhase::Moved, {1.2f, 2, 0}}, {2, TouchPhase::Moved, {-4, 2, 0}}});
    ExpectNear(target->GetTransform().Position(), {1, 2, 0});
}

// Finger 2 slides onto the target in the same frame that finger 1 lifts. It still gets no drag,
// because a drag starts from a touch that begins on the target, not from one that moves there.
TEST_F(DragActionsTest, LiftingTheDraggingFingerEndsTheDragAndNoEarlierTouchTakesOver) {
    engine::GameObject* target = Box("Target", {0, 0, 0});
    TouchDragTarget2D* drag = TouchDrag(target);
    Touches({{1, TouchPhase::Began, {0, 0, 0}}});
    Touches({{1, TouchPhase::Stationary, {0, 0, 0}}, {2, TouchPhase::Began, {3, 3, 0}}});
    Touches({{1, TouchPhase::Ended, {0, 0, 0}}, {2, TouchPhase::Moved, {0, 0, 0}}});
    EXPECT_FALSE(drag->IsDragging());
    // -1 stands for no finger holding the target.
    EXPECT_EQ(drag->FingerId(), -1);
    Touches({{2, TouchPhase::Moved, {1, 1, 0}}});
    EXPECT_FALSE(drag->IsDragging());
    ExpectNear(target->GetTransform().Position(), {0, 0, 0});
}

// Both fingers begin inside the box in the same frame. The later one in feed order replaces the
// first, so 7 wins over 4.
TEST_F(DragActionsTest, TheLastFingerToBeginOnTheTargetOwnsTheDrag) {
    engine::GameObject* target = Box("Target", {0, 0, 0});
    TouchDragTarget2D* drag = TouchDrag(target);
    Touches({{4, TouchPhase::Began, {0.1f, 0, 0}}, {7, TouchPhase::Began, {-0.1f, 0, 0}}});
    EXPECT_EQ(drag->FingerId(), 7);
}

TEST_F(DragActionsTest, TouchHoldsZAndFreezesTakenOnEntering) {
    engine::GameObject* target = Box("Target", {2, 1, 3});
    TouchDragTarget2D* drag = TouchDrag(target);  // freezeX off while entering
    drag->calculateBias = true;
    // Both flags change after the state was entered, so the action has had no chance to take the
    // original x for this freeze.
    drag->freezeX = true;
    drag->freezeZ = false;
    Touches({{1, TouchPhase::Began, {2, 1, 3}}});
    // The frame of the grab leaves the target where it is; the frozen x shows its effect from the
    // first move onwards.
    ExpectNear(target->GetTransform().Position(), {2, 1, 3});
    Touches({{1, TouchPhase::Moved, {3, 2, 3}}});
    // originalX was never taken, so X snaps to 0; Z stays whatever the freeze says.
    ExpectNear(target->GetTransform().Position(), {0, 2, 3});
}

}  // namespace
}  // namespace ardeno::statemachine
