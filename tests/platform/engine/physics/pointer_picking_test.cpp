// 3D ray casts and pointer picking: presses reach the nearest collider's object, the
// release goes to the pressed object.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/media/camera.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/media/mesh.h"
#include "platform/engine/physics/mesh_collider.h"
#include "platform/engine/physics/physics.h"
#include "platform/engine/physics/pointer_input.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using testing::HookRecorder;
using Calls = std::vector<std::string>;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class PointerPickingTest : public testing::WorldFixture {
protected:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    Camera* camera = nullptr;
    // The screen centre: the main camera's view axis, +z from the origin.
    const Vector2 centre{540, 1170};

    void SetUp() override {
        GameObject* go = Make("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<Camera>();
    }
    template <class C>
    C* Pickable(const std::string& name, Vector3 position) {
        GameObject* go = Make(name);
        go->GetTransform().SetPosition(position);
        go->AddComponentWith<HookRecorder>([&](HookRecorder& r) {
            r.calls = calls;
            r.id = name;
        });
        return go->AddComponent<C>();
    }
    // Only the pointer hooks, in order.
    Calls Pointer() {
        Calls out;
        for (const auto& c : *calls)
            if (c.find(".OnPointer") != std::string::npos) out.push_back(c);
        calls->clear();
        return out;
    }
};

TEST_F(PointerPickingTest, PressGoesToTheNearestAndReleaseToThePressedObjectWherever) {
    Pickable<BoxCollider>("far", {0, 0, 10});
    Pickable<SphereCollider>("near", {0, 0, 5});
    Pickable<BoxCollider>("aside", {3, 0, 5})->size = {1, 1, 1};
    Step();
    calls->clear();

    Press(centre);
    EXPECT_EQ(Pointer(), (Calls{"near.OnPointerDown"}));
    EXPECT_EQ(world->GetSystem<PointerInput>().PressedObject(), world->Find("near"));
    // Held over another object: nothing more; released over it: the pressed object.
    world->GetInput().SetMousePosition(camera->WorldToScreenPoint({3, 0, 5}));
    Step(2);
    EXPECT_EQ(Pointer(), Calls{});
    Release(camera->WorldToScreenPoint({3, 0, 5}));
    EXPECT_EQ(Pointer(), (Calls{"near.OnPointerUp"}));

    // The object beside the axis, pressed and released over nothing.
    Press(camera->WorldToScreenPoint({3, 0, 5}));
    Release({5, 5});
    EXPECT_EQ(Pointer(), (Calls{"aside.OnPointerDown", "aside.OnPointerUp"}));

    // Over nothing: no press, and its release goes nowhere.
    Press({5, 5});
    Release(centre);
    EXPECT_EQ(Pointer(), Calls{});
}

TEST_F(PointerPickingTest, FirstTouchPressesAndAClickInOneFrameIsPressThenRelease) {
    Pickable<BoxCollider>("key", {0, 0, 4});
    Step();
    calls->clear();
    world->GetInput().FeedTouch(0, TouchPhase::Began, centre);
    Step();
    world->GetInput().FeedTouch(0, TouchPhase::Stationary, centre);
    Step();
    world->GetInput().FeedTouch(0, TouchPhase::Ended, {1, 1});
    Step();
    EXPECT_EQ(Pointer(), (Calls{"key.OnPointerDown", "key.OnPointerUp"}));

    world->GetInput().SetMousePosition(centre);
    world->GetInput().PressMouse(0);
    world->GetInput().ReleaseMouse(0);
    Step();
    EXPECT_EQ(Pointer(), (Calls{"key.OnPointerDown", "key.OnPointerUp"}));
}

TEST_F(PointerPickingTest, WhatAPressSkips) {
    auto* front = Pickable<BoxCollider>("front", {0, 0, 3});
    auto* ignored = Pickable<BoxCollider>("ignored", {0, 0, 4});
    ignored->GetGameObject()->layer = LayerMask::kIgnoreRaycastLayer;
    Pickable<BoxCollider>("back", {0, 0, 6});
    Pickable<BoxCollider>("beyondFar", {0, 0, 2000})->size = {100, 100, 1};
    Step();
    calls->clear();

    front->SetEnabled(false);
    Press(centre);
    Release(centre);
    EXPECT_EQ(Pointer(), (Calls{"back.OnPointerDown", "back.OnPointerUp"}))
        << "disabled colliders and the Ignore Raycast layer are skipped";

    world->Find("back")->SetActive(false);
    Press(centre);
    Release(centre);
    EXPECT_EQ(Pointer(), Calls{}) << "nothing within the camera's far plane";

    // Only enabled components of the picked object hear the press.
    front->SetEnabled(true);
    world->Find("front")->GetComponent<HookRecorder>()->SetEnabled(false);
    Press(centre);
    Release(centre);
    EXPECT_EQ(Pointer(), Calls{});

    // Without a main camera a press picks nothing.
    world->Find("front")->GetComponent<HookRecorder>()->SetEnabled(true);
    camera->GetGameObject()->tag = "Untagged";
    Press(centre);
    Release(centre);
    EXPECT_EQ(Pointer(), Calls{});
}

TEST_F(PointerPickingTest, TwoDimensionalCollidersTakePressesByTheSameNearestRule) {
    Pickable<BoxCollider>("box3d", {0, 0, 5});
    Pickable<BoxCollider2D>("card2d", {0, 0, 3});
    Pickable<CircleCollider2D>("behind2d", {0, 0, 8});
    Step();
    calls->clear();
    Press(centre);
    Release(centre);
    EXPECT_EQ(Pointer(), (Calls{"card2d.OnPointerDown", "card2d.OnPointerUp"}));
    world->Find("card2d")->SetActive(false);
    Press(centre);
    Release(centre);
    EXPECT_EQ(Pointer(), (Calls{"box3d.OnPointerDown", "box3d.OnPointerUp"}));
}

TEST_F(PointerPickingTest, PressedObjectDestroyedBeforeReleaseGetsNothing) {
    Pickable<BoxCollider>("note", {0, 0, 5});
    Step();
    Press(centre);
    world->Destroy(world->Find("note"));
    Step();
    calls->clear();
    Release(centre);
    EXPECT_EQ(Pointer(), Calls{});
}

TEST_F(PointerPickingTest, RaycastsGiveDistancePointAndNormal) {
    auto* box = Pickable<BoxCollider>("box", {0, 0, 10});
    box->center = {0, 0, 1};
    box->size = {2, 2, 2};
    // Scaled by 2 and turned 90 degrees about y: it spans z 8..12 in the world.
    box->GetTransform()->SetLocalScale({2, 2, 2});
    box->GetTransform()->SetEulerAngles({0, 90, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(*world, Ray{{1, 0, 0}, {0, 0, 2}}, hit));
    EXPECT_EQ(hit.collider, box);
    // The centre (0, 0, 1) turns to (2, 0, 0) after scaling: x 0..4, z 8..12.
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    ExpectNear(hit.point, {1, 0, 8});
    ExpectNear(hit.normal, {0, 0, -1});
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{-0.5f, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{1, 0, 0}, {0, 0, 1}}, hit, 7.5f)) << "beyond maxDistance";
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{1, 0, 10}, {0, 0, 1}}, hit)) << "starting inside";
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{1, 0, 0}, {0, 0, -1}}, hit)) << "behind the origin";
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{1, 0, 0}, {0, 0, 1}}, hit, Physics::kInfinity, 0)) << "empty mask";
    EXPECT_FALSE(hit);

    auto* ball = Pickable<SphereCollider>("ball", {0, 5, 0});
    ball->radius = 1;
    ball->GetTransform()->SetLocalScale({1, 3, 1});  // the largest scale sizes the radius
    ASSERT_TRUE(Physics::Raycast(*world, Ray{{0, -10, 0}, {0, 1, 0}}, hit));
    EXPECT_EQ(hit.collider, ball);
    EXPECT_NEAR(hit.distance, 12, 1e-4f);
    ExpectNear(hit.normal, {0, -1, 0});
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{0, 5, 0}, {0, 1, 0}}, hit)) << "starting inside";
}

// A 2 x 2 square in the local z = 0 plane, and a small triangle 1 behind it.
std::shared_ptr<Mesh> SquareAndTriangle() {
    auto mesh = std::make_shared<Mesh>("square");
    const Vector3 vertices[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0},
                                {-0.5f, -0.5f, 1}, {0, 0.5f, 1}, {0.5f, -0.5f, 1}};
    const std::uint32_t triangles[] = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles);
    return mesh;
}

TEST_F(PointerPickingTest, MeshCollidersAreHitOnTheirNearestTriangle) {
    auto* collider = Pickable<MeshCollider>("performer", {0, 0, 10});
    collider->sharedMesh = SquareAndTriangle();
    RaycastHit hit;
    // Through the square, in front of the triangle behind it.
    ASSERT_TRUE(Physics::Raycast(*world, Ray{{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.collider, collider);
    EXPECT_NEAR(hit.distance, 10, 1e-4f);
    ExpectNear(hit.normal, {0, 0, -1});
    // From behind, the triangle is nearer; either face is hit, the normal faces the ray.
    ASSERT_TRUE(Physics::Raycast(*world, Ray{{0, 0, 20}, {0, 0, -1}}, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    ExpectNear(hit.normal, {0, 0, 1});
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{1.5f, 0, 0}, {0, 0, 1}}, hit)) << "beside the square";
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{0, 0, 0}, {0, 0, 1}}, hit, 9.5f));

    // The shape follows the transform: scaled by 3 and turned 90 degrees about y, the
    // square stands in the x = 0 plane, 3 units each way.
    collider->GetTransform()->SetLocalScale({3, 3, 3});
    collider->GetTransform()->SetEulerAngles({0, 90, 0});
    ASSERT_TRUE(Physics::Raycast(*world, Ray{{-5, 2.5f, 12.5f}, {1, 0, 0}}, hit));
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    ExpectNear(hit.point, {0, 2.5f, 12.5f});
    ExpectNear(hit.normal, {-1, 0, 0});

    // A refilled mesh is followed at once; a destroyed or missing one is hit by nothing.
    const Vector3 moved[] = {{-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}, {1, -1, 5}, {0, 0, 5}, {0, 0, 5}, {0, 0, 5}};
    collider->sharedMesh->SetVertices(moved);
    ASSERT_TRUE(Physics::Raycast(*world, Ray{{-20, 0, 10}, {1, 0, 0}}, hit));
    EXPECT_NEAR(hit.distance, 35, 1e-4f) << "the local z = 5 square stands at world x = 15";
    world->DestroyImmediate(collider->sharedMesh.get());
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{-20, 0, 10}, {1, 0, 0}}, hit));
    collider->sharedMesh = nullptr;
    EXPECT_FALSE(Physics::Raycast(*world, Ray{{-20, 0, 10}, {1, 0, 0}}, hit));
}

TEST_F(PointerPickingTest, MeshColliderTakesPressesLikeTheOtherShapes) {
    Pickable<MeshCollider>("performer", {0, 0, 6})->sharedMesh = SquareAndTriangle();
    Pickable<SphereCollider>("behind", {0, 0, 9});
    Step();
    calls->clear();
    Press(centre);
    Release({0, 0});
    EXPECT_EQ(Pointer(), (Calls{"performer.OnPointerDown", "performer.OnPointerUp"}));
}

}  // namespace
}  // namespace engine
