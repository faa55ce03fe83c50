// A synthetic camera video through the feed into a world: the target objects switch
// exactly as the same visit scripted in the session switches them, and the tracked
// camera is posed where the video's camera was.
#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "platform/ar/image_target.h"
#include "platform/ar/tracking_session.h"
#include "platform/ar/vision/camera_frame_source.h"
#include "platform/ar/vision/card_pose.h"
#include "platform/ar/vision/recognition_feed.h"
#include "platform/ar/vision/testing/synthetic_images.h"
#include "platform/ar/vision/testing/synthetic_video.h"
#include "platform/ar/vision/testing/synthetic_view.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/testing/world_fixture.h"

namespace ar {
namespace {

using engine::testing::HookRecorder;
using testing::PlacedCard;

struct Segment {
    int card;  // -1: no card in view
    int frames;
};

class RecognitionFeedTest : public engine::testing::WorldFixture {
protected:
    void SetUp() override {
        folder = std::filesystem::current_path() / "feed_data" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        pictures = {testing::MakeCardPicture(21), testing::MakeCardPicture(22)};
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            cv::Mat rgba;
            cv::cvtColor(pictures[i], rgba, cv::COLOR_BGR2RGBA);
            engine::RgbaImage image{rgba.cols, rgba.rows, std::vector<std::uint8_t>(rgba.datastart, rgba.dataend)};
            ASSERT_TRUE(engine::WritePng((folder / (kNames[i] + ".png")).string(), image));
        }
    }

    // A scene like the orchestra's: one target object per card with content under it.
    void MakeScene(engine::World& w, std::shared_ptr<std::vector<std::string>> calls) {
        for (std::size_t i = 0; i < 2; ++i) {
            engine::GameObject* go = w.CreateGameObject("Target-" + kNames[i]);
            go->AddComponentWith<ImageTarget>([&](ImageTarget& t) {
                t.imageName = kNames[i];
                t.widthMeters = 0.12f;
            });
            engine::GameObject* content = w.CreateGameObject("content-" + kNames[i], &go->GetTransform());
            content->AddComponentWith<HookRecorder>([&](HookRecorder& r) {
                r.calls = calls;
                r.id = kNames[i];
            });
        }
    }

    // Renders the visit: the camera drifts slowly over each card in turn.
    std::vector<cv::Mat> Render(const std::vector<Segment>& visit, std::vector<PlacedCard>* truth) {
        const cv::Mat background = testing::MakeClutter(31);
        std::vector<cv::Mat> frames;
        std::uint32_t seed = 0;
        for (const Segment& s : visit) {
            PlacedCard card{s.card >= 0 ? pictures[static_cast<std::size_t>(s.card)] : cv::Mat(), 0.12};
            if (s.card >= 0) {
                cv::RNG rng(static_cast<std::uint64_t>(s.card) + 3);
                testing::RandomPose(rng, card, k, 35, 0.2, 0.35);
            }
            for (int f = 0; f < s.frames; ++f) {
                testing::ViewConditions c;
                c.noiseSigma = 2;
                c.seed = ++seed;
                std::vector<PlacedCard> cards;
                if (s.card >= 0) {
                    card.tvec += cv::Vec3d(0.0008, 0.0004, 0);
                    card.rvec += cv::Vec3d(0.002, 0, 0.004);
                    cards.push_back(card);
                }
                frames.push_back(testing::RenderView(background, cards, k, c));
                truth->push_back(card);
            }
        }
        return frames;
    }

    static inline const std::string kNames[2] = {"lake", "forest"};
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480);
    std::filesystem::path folder;
    std::vector<cv::Mat> pictures;
};

TEST_F(RecognitionFeedTest, AVideoVisitSwitchesTargetsAsTheScriptedVisitDoes) {
    const std::vector<Segment> visit = {{-1, 3}, {0, 8}, {-1, 7}, {1, 8}, {-1, 6}};
    std::vector<PlacedCard> truth;
    const std::string video = (folder / "visit.avi").string();
    ASSERT_TRUE(testing::WriteMjpgVideo(video, Render(visit, &truth)));

    // The video through the camera source and the feed.
    auto calls = std::make_shared<std::vector<std::string>>();
    MakeScene(*world, calls);
    engine::GameObject* cam = Make("ARCamera");
    auto& session = world->GetSystem<TrackingSession>();
    session.SetCameraTransform(&cam->GetTransform());
    CameraFrameSource source;
    std::string error;
    ASSERT_TRUE(source.Open(video, &error)) << error;
    RecognitionFeed feed(*world, source.Intrinsics());
    ASSERT_EQ(feed.LearnTargets(folder.string()), 2);
    std::vector<std::pair<long long, std::string>> seen;  // (frame, hook)
    cv::Mat frame;
    std::size_t index = 0;
    double worstPositionError = 0;
    while (source.Read(frame)) {
        feed.ProcessFrame(frame);
        const std::size_t before = calls->size();
        Step();
        for (std::size_t i = before; i < calls->size(); ++i) seen.emplace_back(index, (*calls)[i]);
        const PlacedCard& t = truth[index];
        if (!t.picture.empty() && session.IsTracked(t.picture.data == pictures[0].data ? "lake" : "forest")) {
            const CameraPose expected = EngineCameraPose(t.rvec, t.tvec);
            const float distance = glm::length(expected.position);
            worstPositionError = std::max<double>(
                worstPositionError, glm::length(cam->GetTransform().Position() - expected.position) / distance);
        }
        ++index;
    }
    ASSERT_EQ(index, 32u);

    // Found on the second frame of a card, lost on the fifth frame without it.
    const std::vector<std::pair<long long, std::string>> expected = {
        {0, "lake.OnDisable"}, {0, "forest.OnDisable"}, {4, "lake.OnEnable"},
        {15, "lake.OnDisable"}, {19, "forest.OnEnable"}, {30, "forest.OnDisable"}};
    std::vector<std::pair<long long, std::string>> switches;
    for (const auto& s : seen)
        if (s.second.find("OnEnable") != std::string::npos || s.second.find("OnDisable") != std::string::npos)
            switches.push_back(s);
    EXPECT_EQ(switches, expected);
    EXPECT_LT(worstPositionError, 0.02) << "the tracked camera follows the video's camera";

    // The same visit scripted: the hooks the content sees are the same, in the same order.
    engine::World scripted;
    auto scriptedCalls = std::make_shared<std::vector<std::string>>();
    MakeScene(scripted, scriptedCalls);
    auto& script = scripted.GetSystem<TrackingSession>();
    const long long firstFrame = 1;  // the frame number of a fresh world's first step
    script.Schedule(firstFrame + 4, {"lake", true, std::nullopt});
    script.Schedule(firstFrame + 15, {"lake", false, std::nullopt});
    script.Schedule(firstFrame + 19, {"forest", true, std::nullopt});
    script.Schedule(firstFrame + 30, {"forest", false, std::nullopt});
    for (int i = 0; i < 32; ++i) scripted.Step(frameTime);
    EXPECT_EQ(*scriptedCalls, *calls);
}

TEST_F(RecognitionFeedTest, TheCameraIsPosedInTheWorldThroughTheTargetsTransform) {
    auto calls = std::make_shared<std::vector<std::string>>();
    MakeScene(*world, calls);
    engine::GameObject* lake = world->Find("Target-lake", true);
    lake->GetTransform().SetPosition({1, 0, 2});
    lake->GetTransform().SetRotation(engine::math::Euler(0, 90, 0));
    engine::GameObject* cam = Make("ARCamera");
    auto& session = world->GetSystem<TrackingSession>();
    session.SetCameraTransform(&cam->GetTransform());
    RecognitionFeed feed(*world, k);
    ASSERT_EQ(feed.LearnTargets(folder.string()), 2);

    std::vector<PlacedCard> truth;
    const std::vector<cv::Mat> frames = Render({{0, 3}}, &truth);
    for (const cv::Mat& f : frames) {
        feed.ProcessFrame(f);
        Step();
    }
    ASSERT_TRUE(session.IsTracked("lake"));
    CameraPose local = EngineCameraPose(truth.back().rvec, truth.back().tvec);
    const engine::Vector3 expected = engine::Vector3(1, 0, 2) + engine::math::Euler(0, 90, 0) * local.position;
    EXPECT_LT(glm::length(cam->GetTransform().Position() - expected) / glm::length(local.position), 0.02);
    EXPECT_LT(engine::math::Angle(cam->GetTransform().Rotation(), engine::math::Euler(0, 90, 0) * local.rotation), 2.0f);
}

TEST_F(RecognitionFeedTest, TargetsWithoutAUsablePictureAreLoggedAndLeftOut) {
    auto calls = std::make_shared<std::vector<std::string>>();
    MakeScene(*world, calls);
    Make("Target-desert")->AddComponentWith<ImageTarget>([](ImageTarget& t) { t.imageName = "desert"; });
    Make("Target-thin")->AddComponentWith<ImageTarget>([](ImageTarget& t) {
        t.imageName = "lake";  // a second target of a known card: learnt once
    });
    std::filesystem::copy_file(folder / "lake.png", folder / "narrow.png");
    Make("Target-narrow")->AddComponentWith<ImageTarget>([](ImageTarget& t) {
        t.imageName = "narrow";
        t.widthMeters = 0;
    });
    RecognitionFeed feed(*world, k);
    EXPECT_EQ(feed.LearnTargets(folder.string()), 2);
    bool desert = false, narrow = false;
    for (const std::string& line : LogTexts(engine::LogLevel::Error)) {
        desert = desert || line.find("desert") != std::string::npos;
        narrow = narrow || (line.find("narrow") != std::string::npos && line.find("width") != std::string::npos);
    }
    EXPECT_TRUE(desert) << "a missing picture is named in the log";
    EXPECT_TRUE(narrow) << "a card without a width is named in the log";

    // Frames of the wrong size: logged once, nothing reported.
    log->Clear();
    for (int i = 0; i < 3; ++i) {
        feed.ProcessFrame(cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, 0, 0)));
        Step();
    }
    EXPECT_EQ(LogTexts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(Logged(engine::LogLevel::Error,
                       "Camera frame of 320x240 does not match the camera intrinsics of 640x480; frames are not recognised"));
}

}  // namespace
}  // namespace ar
