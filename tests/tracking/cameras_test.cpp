// The camera smoother, target follower and the field-of-view copiers.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"
#include "tracking/camera_smooth_follow.h"
#include "tracking/copy_camera_data.h"
#include "tracking/copy_target_camera_fov.h"
#include "tracking/follow_target.h"

namespace ardeno::tracking {
namespace {

using engine::Vector3;

class CamerasTest : public engine::testing::WorldFixture {
protected:
    engine::Camera* target = nullptr;
    void SetUp() override {
        engine::GameObject* t = Make("ARCamera");
        t->GetTransform().SetPosition({0, 1, 0});
        target = t->AddComponent<engine::Camera>();
        target->fieldOfView = 50;
    }
};

TEST_F(CamerasTest, SmootherClosesAFractionOfTheGapPerFrameAndSnaps) {
    engine::GameObject* go = Make("Smoothed");
    auto* s = go->AddComponentWith<CameraSmoothFollow>([&](CameraSmoothFollow& c) {
        c.targetCam = engine::Ref<engine::Transform>(target->GetTransform());
    });
    EXPECT_EQ(CameraSmoothFollow::Instance.Get(), s);
    target->GetTransform()->SetPosition({10, 0, 0});
    target->GetTransform()->SetRotation(engine::math::Euler(0, 90, 0));
    Step();
    EXPECT_NEAR(go->GetTransform().Position().x, 1.0f, 1e-5f);
    Step();
    EXPECT_NEAR(go->GetTransform().Position().x, 1.9f, 1e-5f) << "per frame, whatever the frame time";
    EXPECT_GT(engine::math::Angle(go->GetTransform().Rotation(), engine::Quaternion(1, 0, 0, 0)), 1.0f);

    s->InstantFollow();
    Step();
    EXPECT_EQ(go->GetTransform().Position(), Vector3(10, 0, 0));
    EXPECT_LT(engine::math::Angle(go->GetTransform().Rotation(), engine::math::Euler(0, 90, 0)), 1e-3f);

    s->lerpValue = 0;
    target->GetTransform()->SetPosition({20, 0, 0});
    Step(3);
    EXPECT_EQ(go->GetTransform().Position(), Vector3(10, 0, 0));
    s->lerpValue = 1;
    Step();
    EXPECT_EQ(go->GetTransform().Position(), Vector3(20, 0, 0));
}

TEST_F(CamerasTest, FollowTargetTakesWorldPositionAndLocalRotation) {
    engine::GameObject* parent = Make("Parent");
    parent->GetTransform().SetRotation(engine::math::Euler(0, 90, 0));
    engine::GameObject* t = Make("Target", parent);
    t->GetTransform().SetLocalPosition({0, 0, 1});
    t->GetTransform().SetLocalRotation(engine::math::Euler(30, 0, 0));
    engine::GameObject* go = Make("Follower");
    go->AddComponentWith<FollowTarget>([&](FollowTarget& f) { f.target = engine::Ref<engine::Transform>(&t->GetTransform()); });
    Step();
    EXPECT_NEAR(go->GetTransform().Position().x, 1.0f, 1e-5f);
    EXPECT_LT(engine::math::Angle(go->GetTransform().LocalRotation(), engine::math::Euler(30, 0, 0)), 1e-3f);
}

TEST_F(CamerasTest, FieldOfViewFormulaFromTheCopiersPosition) {
    engine::GameObject* go = Make("Copier");
    go->AddComponent<engine::Camera>();
    auto* c = go->AddComponentWith<CopyCameraData>([&](CopyCameraData& d) { d.targetCamera = engine::Ref<engine::Camera>(target); });
    go->GetTransform().SetPosition({0, 1, 0});
    EXPECT_NEAR(c->calculateCameraFOV(), 50.0f, 1e-3f) << "at the target's position: its vertical field of view";
    go->GetTransform().SetPosition({0, 1, 0.5f});
    const float forward = c->calculateCameraFOV();
    go->GetTransform().SetPosition({0, 1, -1});
    const float backward = c->calculateCameraFOV();
    EXPECT_GT(forward, 50.0f);
    EXPECT_LT(backward, 50.0f);
    // Hand-computed: from 1 behind, the top point at height tan(25°) and depth 2.
    EXPECT_NEAR(backward, 2.0f * glm::degrees(std::atan(std::tan(glm::radians(25.0f)) / 2.0f)), 1e-3f);
    go->GetTransform().SetPosition({0, 1, 1});  // on the point under the screen centre
    EXPECT_EQ(c->calculateCameraFOV(), 0.0f);

    // An off-centre projection: what the projection maps counts, not the stored value.
    glm::mat4 p = target->ProjectionMatrix();
    p[2][1] = 0.2f;  // shifts the image vertically
    target->SetProjectionMatrix(p);
    go->GetTransform().SetPosition({0, 1, 0});
    const float shifted = c->calculateCameraFOV();
    EXPECT_GT(std::fabs(shifted - 50.0f), 1.0f);
    EXPECT_EQ(target->fieldOfView, 50.0f);
}

TEST_F(CamerasTest, CopierSchedules) {
    target->SetAspect(0.75f);
    engine::GameObject* a = Make("EveryFrame");
    auto* camA = a->AddComponent<engine::Camera>();
    a->AddComponentWith<CopyCameraData>([&](CopyCameraData& d) { d.targetCamera = engine::Ref<engine::Camera>(target); });
    a->GetTransform().SetPosition({0, 1, 0});
    engine::GameObject* b = Make("FirstFrames");
    auto* camB = b->AddComponent<engine::Camera>();
    b->AddComponentWith<CopyTargetCameraFOV>([&](CopyTargetCameraFOV& d) { d.targetCamera = engine::Ref<engine::Camera>(target); });
    b->GetTransform().SetPosition({0, 1, 0});

    Step();
    EXPECT_NEAR(camA->fieldOfView, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camA->Aspect(), 0.75f);
    EXPECT_NEAR(camB->fieldOfView, 50.0f, 1e-3f);
    EXPECT_NE(camB->Aspect(), 0.75f) << "the aspect is not copied";

    target->fieldOfView = 40;
    Step(98);  // frames 2..99 still copy
    EXPECT_NEAR(camB->fieldOfView, 40.0f, 1e-3f);
    target->fieldOfView = 30;
    Step();  // frame 100: the last copy of the routine
    EXPECT_NEAR(camB->fieldOfView, 30.0f, 1e-3f);
    target->fieldOfView = 20;
    Step(5);
    EXPECT_NEAR(camB->fieldOfView, 30.0f, 1e-3f) << "after 100 frames only Q copies";
    EXPECT_NEAR(camA->fieldOfView, 20.0f, 1e-3f);
    world->GetInput().PressKey(engine::KeyCode::Q);
    Step();
    EXPECT_NEAR(camB->fieldOfView, 20.0f, 1e-3f);
}

TEST_F(CamerasTest, MissingTargetIsALoggedErrorNotACrash) {
    Make("Follower")->AddComponent<FollowTarget>();
    Step();
    EXPECT_TRUE(Logged(engine::LogLevel::Error,
                       "Exception in FollowTarget.Update on 'Follower': target is not set (or was destroyed)"));
}

}  // namespace
}  // namespace ardeno::tracking

#include "platform/engine/media/projector.h"
#include "platform/engine/services/quality_settings.h"
#include "tracking/dynamic_shadow_distance.h"
#include "tracking/projector_copy_camera_data.h"

namespace ardeno::tracking {
namespace {

TEST_F(CamerasTest, ProjectorCopiesOnceASecondAfterStart) {
    target->SetAspect(0.5f);
    engine::GameObject* go = Make("Projector");
    auto* projector = go->AddComponent<engine::Projector>();
    go->AddComponentWith<ProjectorCopyCameraData>([&](ProjectorCopyCameraData& p) { p.targetCamera = engine::Ref<engine::Camera>(target); });
    frameTime = 0.25f;
    Step(4);  // the routine began in Start at game time 0.25; at 1.0 it still waits
    EXPECT_EQ(projector->fieldOfView, 60.0f);
    Step();
    EXPECT_EQ(projector->fieldOfView, 50.0f) << "the stored field of view, not the formula";
    EXPECT_EQ(projector->aspectRatio, 0.5f);
    target->fieldOfView = 10;
    Step(8);
    EXPECT_EQ(projector->fieldOfView, 50.0f) << "copied once only";
}

TEST_F(CamerasTest, ShadowDistanceFollowsTheTarget) {
    engine::GameObject* go = Make("Shadows");
    engine::GameObject* obj = Make("Obj");
    obj->GetTransform().SetPosition({6, 8, 0});
    auto* d = go->AddComponentWith<DynamicShadowDistance>([&](DynamicShadowDistance& s) { s.targetObj = engine::Ref<engine::Transform>(&obj->GetTransform()); });
    Step();
    EXPECT_FLOAT_EQ(d->camToObjDist, 10.0f);
    EXPECT_FLOAT_EQ(world->GetSystem<engine::QualitySettings>().shadowDistance, 15.0f);
}

}  // namespace
}  // namespace ardeno::tracking
