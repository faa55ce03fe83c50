// The tracking session switching targets and posing the camera.
#include <gtest/gtest.h>

#include "platform/ar/image_target.h"
#include "platform/ar/tracking_session.h"
#include "platform/engine/testing/world_fixture.h"

namespace ar {
namespace {

using engine::testing::HookRecorder;

class TrackingSessionTest : public engine::testing::WorldFixture {
protected:
    engine::GameObject* Target(const std::string& image) {
        engine::GameObject* go = Make("Target-" + image);
        go->AddComponentWith<ImageTarget>([&](ImageTarget& t) { t.imageName = image; });
        return go;
    }
};

TEST_F(TrackingSessionTest, TargetsAreActiveExactlyWhileTracked) {
    engine::GameObject* lake = Target("lake");
    engine::GameObject* forest = Target("forest");
    auto calls = std::make_shared<std::vector<std::string>>();
    engine::GameObject* content = Make("content", lake);
    content->AddComponentWith<HookRecorder>([&](HookRecorder& r) {
        r.calls = calls;
        r.id = "content";
    });
    auto& session = world->GetSystem<TrackingSession>();
    session.Schedule(3, {"lake", true, std::nullopt});
    session.Schedule(5, {"lake", false, std::nullopt});
    Step();
    EXPECT_FALSE(lake->ActiveSelf()) << "untracked targets are switched off on the first frame";
    EXPECT_FALSE(forest->ActiveSelf());
    Step();
    EXPECT_FALSE(lake->ActiveInHierarchy());
    Step();
    EXPECT_TRUE(lake->ActiveInHierarchy()) << "tracked from frame 3";
    EXPECT_TRUE(lake->GetComponent<ImageTarget>()->IsTracked());
    Step(2);
    EXPECT_FALSE(lake->ActiveInHierarchy());
    EXPECT_EQ(std::count(calls->begin(), calls->end(), "content.OnEnable"), 2);
    EXPECT_EQ(std::count(calls->begin(), calls->end(), "content.OnDisable"), 2);

    // Reports without a schedule take effect on the next frame.
    session.SetTracked("forest", true);
    EXPECT_FALSE(forest->ActiveSelf());
    Step();
    EXPECT_TRUE(forest->ActiveSelf());
}

TEST_F(TrackingSessionTest, CameraPoseIsWrittenToTheTrackedCamera) {
    engine::GameObject* cam = Make("ARCamera");
    auto& session = world->GetSystem<TrackingSession>();
    session.SetCameraTransform(&cam->GetTransform());
    session.Schedule(2, {"", false, CameraPose{{1, 2, 3}, engine::math::Euler(0, 90, 0)}});
    Step();
    EXPECT_EQ(cam->GetTransform().Position(), engine::Vector3(0, 0, 0));
    Step();
    EXPECT_EQ(cam->GetTransform().Position(), engine::Vector3(1, 2, 3));
    EXPECT_LT(engine::math::Angle(cam->GetTransform().Rotation(), engine::math::Euler(0, 90, 0)), 1e-3f);
}

TEST_F(TrackingSessionTest, OnlyANewObservationMovesTheCameraSoAParkedCameraStaysParked) {
    engine::GameObject* cam = Make("ARCamera");
    auto& session = world->GetSystem<TrackingSession>();
    session.SetCameraTransform(&cam->GetTransform());
    session.Report({"lake", true, CameraPose{{1, 2, 3}, {}}});
    Step();
    ASSERT_EQ(cam->GetTransform().Position(), engine::Vector3(1, 2, 3));
    session.SetTracked("lake", false);
    Step();
    cam->GetTransform().SetPosition({100, 0, 100});  // the app parks the lost card's camera
    Step(3);
    EXPECT_EQ(cam->GetTransform().Position(), engine::Vector3(100, 0, 100)) << "parking holds";
    session.Report({"lake", true, CameraPose{{4, 5, 6}, {}}});
    Step();
    EXPECT_EQ(cam->GetTransform().Position(), engine::Vector3(4, 5, 6)) << "the card seen again poses it";
    ASSERT_TRUE(session.LastCameraPose());
    EXPECT_EQ(session.LastCameraPose()->position, engine::Vector3(4, 5, 6));
}

}  // namespace
}  // namespace ar
