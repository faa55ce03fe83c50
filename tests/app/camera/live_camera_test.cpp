// The live camera on a generated video: the card seen in the frames shows
// its target, the picture for the window's corner, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "app/camera/live_camera.h"
#include "platform/ar/image_target.h"
#include "platform/ar/vision/testing/synthetic_images.h"
#include "platform/ar/vision/testing/synthetic_video.h"
#include "platform/ar/vision/testing/synthetic_view.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/render/render_system.h"
#include "platform/engine/testing/world_fixture.h"

namespace ardeno::camera {
namespace {

namespace fs = std::filesystem;

class LiveCameraTest : public engine::testing::WorldFixture {
protected:
    void SetUp() override {
        folder = fs::current_path() / "live_camera_data" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder / "cards");
        picture = ar::testing::MakeCardPicture(41);
        cv::Mat rgba;
        cv::cvtColor(picture, rgba, cv::COLOR_BGR2RGBA);
        ASSERT_TRUE(engine::WritePng((folder / "cards" / "lake.png").string(),
                                     {rgba.cols, rgba.rows, std::vector<std::uint8_t>(rgba.datastart, rgba.dataend)}));
        camera = Make("ARCamera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        card = Make("LakeCard");
        card->AddComponentWith<ar::ImageTarget>([](ar::ImageTarget& t) {
            t.imageName = "lake";
            t.widthMeters = 0.12f;
        });
        card->SetActive(false);
        Step();
    }
    // Frames of clutter, then the card held in front of the camera.
    std::string Video(int empty, int withCard) {
        const auto k = ar::CameraIntrinsics::FromFieldOfView(640, 480);
        const cv::Mat background = ar::testing::MakeClutter(43);
        ar::testing::PlacedCard placed{picture, 0.12, {0.3, 0.1, 0.05}, {0.01, -0.005, 0.3}};
        std::vector<cv::Mat> frames;
        for (int i = 0; i < empty + withCard; ++i) {
            std::vector<ar::testing::PlacedCard> cards;
            if (i >= empty) cards.push_back(placed);
            ar::testing::ViewConditions c;
            c.seed = static_cast<std::uint32_t>(i + 1);
            frames.push_back(ar::testing::RenderView(background, cards, k, c));
        }
        const std::string path = (folder / "camera.avi").string();
        EXPECT_TRUE(ar::testing::WriteMjpgVideo(path, frames));
        return path;
    }

    LiveCameraOptions Cards(const std::string& name) const {
        LiveCameraOptions o;
        o.cardFolder = (folder / name).string();
        return o;
    }

    fs::path folder;
    cv::Mat picture;
    engine::GameObject* camera = nullptr;
    engine::GameObject* card = nullptr;
};

TEST_F(LiveCameraTest, TheCardInTheCamerasFramesShowsItsTarget) {
    const std::string video = Video(3, 10);
    std::string error;
    auto live = LiveCamera::Open(*world, video, Cards("cards"), &error);
    ASSERT_TRUE(live) << error;
    EXPECT_EQ(live->CardsKnown(), 1);
    int frames = 0;
    while (live->NextFrame()) {
        Step();
        ++frames;
        if (frames == 3) {
            EXPECT_FALSE(card->ActiveSelf()) << "no card in the first frames";
        }
    }
    EXPECT_EQ(frames, 13);
    EXPECT_TRUE(card->ActiveSelf()) << "the card held in view is tracked";
    // The corner picture: the frame scaled to 320 wide, RGBA.
    EXPECT_EQ(live->Picture().width, 320);
    EXPECT_EQ(live->Picture().height, 240);
    EXPECT_EQ(live->Picture().pixels.size(), 320u * 240u * 4u);
    EXPECT_FALSE(live->NextFrame()) << "the video has ended";
}

TEST_F(LiveCameraTest, ACameraThatDoesNotOpenOrNoCardsToFindIsRefusedInOneLine) {
    std::string error;
    EXPECT_FALSE(LiveCamera::Open(*world, (folder / "missing.avi").string(), Cards("cards"), &error));
    EXPECT_EQ(error.rfind("the camera '", 0), 0u) << error;
    const std::string video = Video(1, 0);
    EXPECT_FALSE(LiveCamera::Open(*world, video, Cards("no-such-cards"), &error));
    EXPECT_EQ(error.rfind("no card to look for", 0), 0u) << error;
    LiveCameraOptions elsewhere = Cards("cards");
    elsewhere.trackedCamera = "NoSuchCamera";
    EXPECT_FALSE(LiveCamera::Open(*world, video, elsewhere, &error));
    EXPECT_EQ(error, "no tracked camera at path 'NoSuchCamera'");
    LiveCameraOptions badCalibration = Cards("cards");
    badCalibration.calibrationPath = (folder / "missing.yml").string();
    EXPECT_FALSE(LiveCamera::Open(*world, video, badCalibration, &error));
    EXPECT_EQ(error.rfind("the camera '", 0), 0u) << error;
}

TEST_F(LiveCameraTest, TheFrameIsTheBackgroundAndTheCameraSeesWhatTheScreenShowsOfIt) {
    const std::string video = Video(2, 0);
    // A screen twice as wide for its height as the 640x480 frames: the frame's
    // middle half of its height shows, and the engine camera sees just that.
    world->GetSettings().screenWidth = 128;
    world->GetSettings().screenHeight = 48;
    LiveCameraOptions o = Cards("cards");
    o.verticalFovDegrees = 50;
    auto live = LiveCamera::Open(*world, video, o, nullptr);
    ASSERT_TRUE(live);
    const float expected = static_cast<float>(2 * std::atan(std::tan(25 * CV_PI / 180) * 0.5) * 180 / CV_PI);
    EXPECT_NEAR(camera->GetComponent<engine::Camera>()->fieldOfView, expected, 1e-3);
    {
        // A calibration (made at twice the frames' size) wins over the field of view.
        const auto calibrated = ar::CameraIntrinsics::FromFieldOfView(1280, 960, 40);
        ASSERT_TRUE(calibrated.Save((folder / "camera.yml").string()));
        LiveCameraOptions c = o;
        c.calibrationPath = (folder / "camera.yml").string();
        world->GetSettings().screenWidth = 48;  // now the frame's sides are cut: all its height shows
        ASSERT_TRUE(LiveCamera::Open(*world, video, c, nullptr));
        EXPECT_NEAR(camera->GetComponent<engine::Camera>()->fieldOfView, 40, 1e-3);
        world->GetSettings().screenWidth = 128;
    }

    // Without a renderer nothing is copied for it; with one, the frame is its
    // background, its first row at the top (a texture's last row).
    ASSERT_TRUE(live->NextFrame());
    auto& renderer = world->GetSystem<engine::RenderSystem>();
    EXPECT_FALSE(renderer.Background());
    ASSERT_TRUE(live->NextFrame());
    auto* picture = dynamic_cast<engine::Texture2D*>(renderer.Background().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 640);
    EXPECT_EQ(picture->Height(), 480);
    cv::VideoCapture again(video);
    cv::Mat first, second;
    ASSERT_TRUE(again.read(first) && again.read(second));
    const cv::Vec3b topLeft = second.at<cv::Vec3b>(0, 0);
    const engine::Color32 got = picture->GetPixel32(0, 479);
    EXPECT_EQ(got.r, topLeft[2]);
    EXPECT_EQ(got.g, topLeft[1]);
    EXPECT_EQ(got.b, topLeft[0]);
}

}  // namespace
}  // namespace ardeno::camera
