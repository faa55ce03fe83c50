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
    // 2.5 card widths in front of a card turned 90 degrees about y: at -x of it,
    // looking at it along +x.
    ExpectNear(CameraAt(), {-0.5f, 0, 5}, "camera position");
    ExpectNear(CameraForward(), {1, 0, 0}, "camera forward");

    ASSERT_TRUE(cards.Toggle(2));
    Step();
    EXPECT_TRUE(lake->ActiveSelf());
    EXPECT_TRUE(forest->ActiveSelf());
    ExpectNear(CameraAt(), {3, 0, -0.5f}, "in front of the card shown last");

    ASSERT_TRUE(cards.Toggle(2));
    Step();
    EXPECT_FALSE(forest->ActiveSelf());
    ExpectNear(CameraAt(), {-0.5f, 0, 5}, "back in front of the card still shown");
    ASSERT_TRUE(cards.Toggle(1));
    Step();
    EXPECT_FALSE(lake->ActiveSelf());
    EXPECT_FALSE(world->GetSystem<ar::TrackingSession>().IsTracked("lake"));
}

TEST_F(CardStandInTest, TheCameraTurnsAroundTheCardsCentreAndZooms) {
    CardStandIn cards(*world);
    cards.Orbit(30, 0);  // no card shown: nothing to turn around
    EXPECT_FLOAT_EQ(cards.Yaw(), 0);
    ASSERT_TRUE(cards.Toggle(2));  // the forest card faces +z at (3, 0, 0)
    cards.Orbit(90, 0);
    Step();
    ExpectNear(CameraAt(), {2.5f, 0, 0}, "a quarter turn to the card's left");
    ExpectNear(CameraForward(), {1, 0, 0}, "still looking at the card");
    cards.Orbit(-90, 200);
    EXPECT_FLOAT_EQ(cards.Pitch(), 80) << "the pitch stops short of straight down";
    cards.Orbit(0, -80);
    cards.Zoom(2);
    Step();
    ExpectNear(CameraAt(), {3, 0, -1.0f}, "twice as far");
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
