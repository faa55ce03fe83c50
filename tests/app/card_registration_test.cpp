// The camera run's measure of the drawn card: the corners a scene draws, carried into
// the camera frame's pixels, agree with the camera's own projection of the card; the
// truth file is outside input and refused when malformed; the figures count what they say.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <opencv2/calib3d.hpp>

#include "app/card_registration.h"
#include "platform/ar/card_picture.h"
#include "platform/ar/image_target.h"
#include "platform/ar/vision/camera_intrinsics.h"
#include "platform/ar/vision/card_pose.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/render/scene_pass.h"
#include "platform/engine/testing/world_fixture.h"

namespace ardeno::app {
namespace {

namespace fs = std::filesystem;

class CardRegistrationTest : public engine::testing::WorldFixture {
protected:
    static constexpr int kVideoWidth = 480, kVideoHeight = 640;

    void SetUp() override {
        engine::testing::WorldFixture::SetUp();
        world->GetSettings().screenWidth = 270;
        world->GetSettings().screenHeight = 585;
        engine::GameObject* card = Make("LakeCard");
        card->AddComponentWith<ar::ImageTarget>([](ar::ImageTarget& t) {
            t.imageName = "lake";
            t.widthMeters = 0.15f;
        });
        // Off the origin and turned, as a card of the scene may be.
        card->GetTransform().SetPosition({2, 0, 0});
        card->GetTransform().SetRotation(engine::math::Euler({0, 30, 0}));
        engine::GameObject* picture = Make("Picture", card);
        picture->GetTransform().SetLocalRotation(engine::math::Euler({90, 0, 0}));  // lying face up
        picture->AddComponent<engine::SpriteRenderer>()->sprite = std::make_shared<engine::Sprite>(
            "lake", std::make_shared<engine::Texture2D>(512, 384), engine::Rect{0, 0, 512, 384},
            engine::Vector2(0.5f, 0.5f), 512);
        picture->AddComponent<ar::CardPicture>();
        camera = Make("ARCamera")->AddComponent<engine::Camera>();
        camera->nearClipPlane = 0.01f;
        camera->farClipPlane = 20;
        cardObject = card;
    }

    // Poses the camera as the recogniser would (relative to the card) and gives it
    // the projection of intrinsics k over the screen; the card's corners as k sees them.
    Corners PoseAndProject(const ar::CameraIntrinsics& k, const ar::CameraPose& relative) {
        const engine::Transform& t = cardObject->GetTransform();
        camera->GetTransform()->SetPosition(t.Position() + t.Rotation() * relative.position);
        camera->GetTransform()->SetRotation(t.Rotation() * relative.rotation);
        const engine::CoverCrop crop = engine::CoverCropOf(kVideoWidth, kVideoHeight, 270, 585);
        camera->SetProjectionMatrix(k.ScreenProjection(crop.u0, crop.v0, crop.u1, crop.v1, 0.01f, 20));
        cv::Vec3d rvec, tvec;
        ar::CardPoseInCamera(relative, rvec, tvec);
        const float hw = 0.075f, hh = 0.075f * 384 / 512;
        const std::vector<cv::Point3f> object = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
        std::vector<cv::Point2f> image;
        cv::projectPoints(object, rvec, tvec, cv::Mat(k.Matrix()), cv::noArray(), image);
        Corners out{};
        for (std::size_t i = 0; i < 4; ++i) out[i] = engine::Vector2(image[i].x, image[i].y);
        return out;
    }

    fs::path WriteTruth(const std::string& text) {
        const fs::path p = fs::path(::testing::TempDir()) / ("truth_" + std::to_string(::getpid()) + ".json");
        std::ofstream(p) << text;
        return p;
    }

    engine::Camera* camera = nullptr;
    engine::GameObject* cardObject = nullptr;
};

TEST_F(CardRegistrationTest, TheDrawnCornersAreWhereTheCameraSeesTheCard) {
    Step();  // the picture takes its printed size before its first frame
    struct Case {
        const char* what;
        ar::CameraIntrinsics k;
        ar::CameraPose pose;
    };
    ar::CameraIntrinsics offCentre = ar::CameraIntrinsics::FromFieldOfView(kVideoWidth, kVideoHeight, 50);
    offCentre.cx += 17;
    offCentre.cy -= 11;
    offCentre.fx *= 1.03;
    const Case cases[] = {
        {"the visit's pose, 45 degrees", ar::CameraIntrinsics::FromFieldOfView(kVideoWidth, kVideoHeight, 45),
         {{0, 0.3f, -0.4f}, engine::math::Euler({35, 0, 0})}},
        {"turned and rolled, a calibrated camera off centre", offCentre,
         {{0.05f, 0.25f, -0.35f}, engine::math::Euler({40, -6, 4})}},
    };
    for (const Case& c : cases) {
        const Corners truth = PoseAndProject(c.k, c.pose);
        const auto drawn = DrawnCardCorners(*world, *camera, "lake", kVideoWidth, kVideoHeight);
        ASSERT_TRUE(drawn) << c.what;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR((*drawn)[i].x, truth[i].x, 0.05) << c.what << ", corner " << i;
            EXPECT_NEAR((*drawn)[i].y, truth[i].y, 0.05) << c.what << ", corner " << i;
        }
    }
    EXPECT_FALSE(DrawnCardCorners(*world, *camera, "forest", kVideoWidth, kVideoHeight)) << "no such target";
    cardObject->SetActive(false);
    EXPECT_FALSE(DrawnCardCorners(*world, *camera, "lake", kVideoWidth, kVideoHeight)) << "an untracked card is not drawn";
}

TEST_F(CardRegistrationTest, TheFiguresCountEveryCornerOfTheFramesMeasured) {
    Step();
    const ar::CameraIntrinsics k = ar::CameraIntrinsics::FromFieldOfView(kVideoWidth, kVideoHeight, 45);
    const Corners truth = PoseAndProject(k, {{0, 0.3f, -0.4f}, engine::math::Euler({35, 0, 0})});
    // Frame 0: the card 3 px right and 4 px down of where it is drawn (5 px at each
    // corner); frame 1: no card; frame 2: the card exactly where it is drawn.
    std::string frames = "[{\"card\": \"lake\", \"corners\": [";
    for (std::size_t i = 0; i < 4; ++i)
        frames += (i ? "," : "") + std::string("[") + std::to_string(truth[i].x + 3) + "," +
                  std::to_string(truth[i].y + 4) + "]";
    frames += "]}, {\"card\": null}, {\"card\": \"lake\", \"corners\": [";
    for (std::size_t i = 0; i < 4; ++i)
        frames += (i ? "," : "") + std::string("[") + std::to_string(truth[i].x) + "," + std::to_string(truth[i].y) + "]";
    frames += "]}]";
    std::string error;
    auto r = CardRegistration::Load(WriteTruth("{\"width\": 480, \"height\": 640, \"frames\": " + frames + "}"), &error);
    ASSERT_TRUE(r) << error;
    for (long long f : {0, 1, 2, 3, -1}) r->Measure(*world, *camera, camera, f);
    const PixelFigures d = r->Drawn();
    EXPECT_EQ(d.frames, 2);
    EXPECT_NEAR(d.meanPx, 2.5, 1e-3);  // four corners at 5 px, four at 0
    EXPECT_NEAR(d.p95Px, 5, 1e-3);
    EXPECT_NEAR(d.maxPx, 5, 1e-3);
    EXPECT_EQ(r->FramesWithoutCard(), 1);
    EXPECT_EQ(r->FramesNotDrawn(), 0);
    // The same camera as its own follower lags by nothing; frame 2 follows a frame
    // without the card, so no motion is known for it.
    EXPECT_EQ(r->SmoothedLag().frames, 2);
    EXPECT_NEAR(r->SmoothedLag().maxPx, 0, 1e-4);
    EXPECT_EQ(r->FrameMotion().frames, 0);
}

TEST_F(CardRegistrationTest, AMalformedTruthFileIsRefusedWithItsReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"not json", "is not JSON"},
        {R"({"height": 640, "frames": []})", "width and height"},
        {R"({"width": 0, "height": 640, "frames": []})", "width and height"},
        {R"({"width": 480, "height": 640})", "no frames array"},
        {R"({"width": 480, "height": 640, "frames": [{}]})", "without a card entry"},
        {R"({"width": 480, "height": 640, "frames": [{"card": 3}]})", "neither a name nor null"},
        {R"({"width": 480, "height": 640, "frames": [{"card": "lake", "corners": [[1, 2]]}]})", "four corners"},
        {R"({"width": 480, "height": 640, "frames": [{"card": "lake", "corners": [[1, 2], [3], [5, 6], [7, 8]]}]})",
         "two numbers"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CardRegistration::Load(WriteTruth(c.text), &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(CardRegistration::Load("/nonexistent/truth.json", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

}  // namespace
}  // namespace ardeno::app
