// The number keys' cards: shown and hidden through the tracking session, the camera
// in front of the card and moved around it.
#include <gtest/gtest.h>

#include "app/window/card_stand_in.h"
#include "platform/ar/image_target.h"
#include "platform/ar/tracking_session.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/testing/world_fixture.h"

namespace ardeno::window {
namespace {

class CardStandInTest : public engine::testing::WorldFixture {
protected:
    void SetUp() override {
        camera = Make("ARCamera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        lake = Card("Lake", "lake", {0, 0, 5}, {0, 90, 0});
        forest = Card("Forest", "forest", {3, 0, 0}, {0, 0, 0});
        Step();
    }
    engine::GameObject* Card(const std::string& name, const std::string& image, engine::Vector3 at,
                             engine::Vector3 euler) {
        engine::GameObject* go = Make(name);
        go->GetTransform().SetPosition(at);
        go->GetTransform().SetRotation(engine::math::Euler(euler));
        go->AddComponentWith<ar::ImageTarget>([&](ar::ImageTarget& t) {
            t.imageName = image;
            t.widthMeters = 0.2f;
        });
        go->SetActive(false);
        return go;
    }
    engine::Vector3 CameraAt() const { return camera->GetTransform().Position(); }
    engine::Vector3 CameraForward() const { return camera->GetTransform().Rotation() * engine::Vector3(0, 0, 1); }

    engine::GameObject* camera = nullptr;
    engine::GameObject* lake = nullptr;
    engine::GameObject* forest = nullptr;
};

void ExpectNear(engine::Vector3 a, engine::Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

TEST_F(CardStandInTest, KeysShowAndHideTheCardsInSceneOrderWithTheCameraInFront) {
    CardStandIn cards(*world);
    EXPECT_EQ(cards.Images(), (std::vector<std::string>{"lake", "forest"}));
    EXPECT_FALSE(cards.Toggle(3));
    EXPECT_FALSE(cards.Toggle(0));

    ASSERT_TRUE(cards.Toggle(1));
    Step();
    EXPECT_TRUE(lake->ActiveSelf());
    EXPECT_FALSE(forest->ActiveSelf());
    // A card turned 90 degrees about y has its -z side at -x: the camera stands
    // there, 35 degrees up, 10/3 card widths (0.667) from the card's centre, looking
    // down at it: (-0.667 cos 35, 0.667 sin 35, 0) from the centre.
    ExpectNear(CameraAt(), {-0.5461f, 0.3824f, 5}, "camera position");
    ExpectNear(CameraForward(), {0.8192f, -0.5736f, 0}, "camera forward");

    ASSERT_TRUE(cards.Toggle(2));
    Step();
    EXPECT_TRUE(lake->ActiveSelf());
    EXPECT_TRUE(forest->ActiveSelf());
    ExpectNear(CameraAt(), {3, 0.3824f, -0.5461f}, "over the card shown last");

    ASSERT_TRUE(cards.Toggle(2));
    Step();
    EXPECT_FALSE(forest->ActiveSelf());
    ExpectNear(CameraAt(), {-0.5461f, 0.3824f, 5}, "back over the card still shown");
    ASSERT_TRUE(cards.Toggle(1));
    Step();
    EXPECT_FALSE(lake->ActiveSelf());
    EXPECT_FALSE(world->GetSystem<ar::TrackingSession>().IsTracked("lake"));
}

TEST_F(CardStandInTest, TheCameraTurnsAroundTheCardsCentreAndZooms) {
    CardStandIn cards(*world);
    cards.Orbit(30, 0);  // no card shown: nothing to turn around
    EXPECT_FLOAT_EQ(cards.Yaw(), 0);
    ASSERT_TRUE(cards.Toggle(2));  // the forest card at (3, 0, 0), not turned
    EXPECT_FLOAT_EQ(cards.Pitch(), 35);
    cards.Orbit(90, -35);  // level with the card, a quarter turn about its up axis
    Step();
    ExpectNear(CameraAt(), {3 - 0.6667f, 0, 0}, "a quarter turn round to the card's -x side");
    ExpectNear(CameraForward(), {1, 0, 0}, "still looking at the card");
    cards.Orbit(-90, 200);
    EXPECT_FLOAT_EQ(cards.Pitch(), 80) << "the pitch stops short of straight down";
    cards.Orbit(0, -80);
    cards.Zoom(2);
    Step();
    ExpectNear(CameraAt(), {3, 0, -1.3333f}, "twice as far");
    cards.Zoom(1e-6f);
    EXPECT_NEAR(cards.Distance(), 0.02f * 0.2f, 1e-6);
}

TEST_F(CardStandInTest, ACardDestroyedSinceIsNotShown) {
    CardStandIn cards(*world);
    world->Destroy(lake);
    Step();
    EXPECT_FALSE(cards.Toggle(1));
    EXPECT_TRUE(cards.Toggle(2));
}

}  // namespace
}  // namespace ardeno::window
