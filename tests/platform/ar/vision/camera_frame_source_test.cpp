// Opening camera sources: which names are devices, synthetic videos and PNG
// sequences read back frame by frame, the intrinsics they come with, and refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "platform/ar/vision/camera_frame_source.h"
#include "platform/ar/vision/testing/synthetic_images.h"
#include "platform/ar/vision/testing/synthetic_video.h"

namespace ar {
namespace {

class CameraFrameSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::current_path() / "camera_source_data" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (std::uint32_t i = 0; i < 6; ++i) {
            cv::Mat f = testing::MakeClutter(i, {320, 240});
            cv::putText(f, std::to_string(i), {20, 200}, cv::FONT_HERSHEY_SIMPLEX, 5, cv::Scalar(255, 255, 255), 12);
            frames.push_back(f);
        }
    }
    // The written frame nearest to a frame read back (MJPG is lossy).
    int Nearest(const cv::Mat& frame) const {
        int best = -1;
        double bestDistance = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const double d = cv::norm(frame, frames[i], cv::NORM_L1);
            if (best < 0 || d < bestDistance) {
                best = static_cast<int>(i);
                bestDistance = d;
            }
        }
        return best;
    }
    std::filesystem::path folder;
    std::vector<cv::Mat> frames;
};

TEST(CameraFrameSourceSpecTest, DevicesAreNumbersOrVideoNodes) {
    const struct {
        const char* spec;
        bool device;
    } cases[] = {{"0", true},           {"2", true},         {"/dev/video0", true}, {"/dev/video12", true},
                 {"/dev/video", false}, {"/dev/videox", false}, {"video.avi", false}, {"0.avi", false},
                 {"", false},           {"-1", false},       {"12345", false}};
    for (const auto& c : cases) EXPECT_EQ(CameraFrameSource::IsDeviceSpec(c.spec), c.device) << c.spec;
}

TEST_F(CameraFrameSourceTest, AVideoFileIsReadFrameByFrameWithDefaultIntrinsics) {
    const std::string path = (folder / "clip.avi").string();
    ASSERT_TRUE(testing::WriteMjpgVideo(path, frames, 25));
    CameraFrameSource source;
    std::string error;
    ASSERT_TRUE(source.Open(path, &error)) << error;
    EXPECT_FALSE(source.IsDevice());
    EXPECT_EQ(source.Width(), 320);
    EXPECT_EQ(source.Height(), 240);
    EXPECT_NEAR(source.FramesPerSecond(), 25, 0.01);
    EXPECT_NEAR(source.Intrinsics().VerticalFieldOfView(), CameraIntrinsics::kDefaultVerticalFov, 1e-9);
    cv::Mat frame;
    int n = 0;
    while (source.Read(frame)) {
        ASSERT_EQ(frame.type(), CV_8UC3);
        ASSERT_EQ(frame.size(), cv::Size(320, 240));
        EXPECT_EQ(Nearest(frame), n);
        ++n;
    }
    EXPECT_EQ(n, 6);
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(source.FramesRead(), 6);
}

TEST_F(CameraFrameSourceTest, ALoopingFileStartsAgainAndACalibrationIsScaledToTheFrames) {
    const std::string path = (folder / "clip.avi").string();
    ASSERT_TRUE(testing::WriteMjpgVideo(path, frames));
    CameraIntrinsics calibration = CameraIntrinsics::FromFieldOfView(640, 480, 52);
    calibration.distortion = {0.05, -0.01, 0, 0};
    const std::string calibrationPath = (folder / "camera.yaml").string();
    ASSERT_TRUE(calibration.Save(calibrationPath));

    CameraFrameSource::Options options;
    options.loop = true;
    options.calibrationPath = calibrationPath;
    CameraFrameSource source;
    std::string error;
    ASSERT_TRUE(source.Open(path, options, &error)) << error;
    EXPECT_NEAR(source.Intrinsics().VerticalFieldOfView(), 52, 1e-6);
    EXPECT_EQ(source.Intrinsics().width, 320);
    EXPECT_NEAR(source.Intrinsics().cx, 159.5, 1e-9);
    EXPECT_EQ(source.Intrinsics().distortion, calibration.distortion);
    cv::Mat frame;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(source.Read(frame)) << i;
        EXPECT_EQ(Nearest(frame), i % 6) << "read " << i;
    }
    EXPECT_EQ(source.FramesRead(), 16);
}

TEST_F(CameraFrameSourceTest, ANumberedPngSequenceIsAFileSourceToo) {
    const std::string pattern = testing::WritePngSequence((folder / "seq").string(), frames);
    ASSERT_FALSE(pattern.empty());
    CameraFrameSource source;
    std::string error;
    ASSERT_TRUE(source.Open(pattern, &error)) << error;
    cv::Mat frame;
    int n = 0;
    while (source.Read(frame)) {
        EXPECT_EQ(cv::norm(frame, frames[static_cast<std::size_t>(n)], cv::NORM_INF), 0) << "PNG is lossless";
        ++n;
    }
    EXPECT_EQ(n, 6);
}

TEST_F(CameraFrameSourceTest, UnusableSourcesAreRefusedWithAReason) {
    const std::string video = (folder / "clip.avi").string();
    ASSERT_TRUE(testing::WriteMjpgVideo(video, frames));
    const std::string garbage = (folder / "garbage.avi").string();
    {
        FILE* f = std::fopen(garbage.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a video at all", f);
        std::fclose(f);
    }
    CameraFrameSource::Options badFov;
    badFov.verticalFovDegrees = 0;
    CameraFrameSource::Options badCalibration;
    badCalibration.calibrationPath = (folder / "missing.yaml").string();
    const struct {
        const char* name;
        std::string spec;
        CameraFrameSource::Options options;
    } cases[] = {
        {"nothing", "", {}},
        {"missing file", (folder / "missing.avi").string(), {}},
        {"not a video", garbage, {}},
        {"a folder", folder.string(), {}},
        {"a network address", "http://127.0.0.1:9/clip.avi", {}},
        {"field of view", video, badFov},
        {"missing calibration", video, badCalibration},
    };
    for (const auto& c : cases) {
        CameraFrameSource source;
        std::string error;
        EXPECT_FALSE(source.Open(c.spec, c.options, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(source.IsOpen()) << c.name;
        cv::Mat frame;
        EXPECT_FALSE(source.Read(frame)) << c.name;
    }
}

}  // namespace
}  // namespace ar
