// Intrinsics from a field of view, from calibration files (good and malformed), and
// scaled to another frame size.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/ar/vision/camera_intrinsics.h"

namespace ar {
namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("ar_intrinsics_" + std::to_string(::getpid()) + "_" + name)).string();
}

TEST(CameraIntrinsicsTest, FieldOfViewGivesTheFocalLengthAndBack) {
    const CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    ASSERT_TRUE(k.IsValid());
    EXPECT_NEAR(k.fy, 240 / std::tan(30 * CV_PI / 180), 1e-9);
    EXPECT_EQ(k.fx, k.fy);
    EXPECT_DOUBLE_EQ(k.cx, 319.5);
    EXPECT_DOUBLE_EQ(k.cy, 239.5);
    EXPECT_NEAR(k.VerticalFieldOfView(), 60, 1e-9);
    EXPECT_FALSE(k.HasDistortion());
    EXPECT_FALSE(CameraIntrinsics::FromFieldOfView(640, 480, 0).IsValid());
    EXPECT_FALSE(CameraIntrinsics::FromFieldOfView(640, 480, 180).IsValid());
    EXPECT_FALSE(CameraIntrinsics::FromFieldOfView(0, 480).IsValid());
}

TEST(CameraIntrinsicsTest, ScalingKeepsTheFieldOfViewAndTheCentre) {
    const CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(1280, 960, 50);
    const CameraIntrinsics s = k.ScaledTo(640, 480);
    EXPECT_EQ(s.width, 640);
    EXPECT_NEAR(s.VerticalFieldOfView(), 50, 1e-9);
    EXPECT_NEAR(s.cx, 319.5, 1e-9) << "a centred principal point stays centred";
    EXPECT_NEAR(s.cy, 239.5, 1e-9);
}

TEST(CameraIntrinsicsTest, CalibrationFilesRoundTripInYamlAndJson) {
    CameraIntrinsics k;
    k.width = 1280;
    k.height = 720;
    k.fx = 910.5;
    k.fy = 912.25;
    k.cx = 641.0;
    k.cy = 356.5;
    k.distortion = {0.1, -0.2, 0.001, 0.002, 0.05};
    for (const std::string ext : {".yaml", ".json", ".xml"}) {
        const std::string path = TempPath("roundtrip" + ext);
        ASSERT_TRUE(k.Save(path)) << ext;
        std::string error;
        const auto back = CameraIntrinsics::Load(path, &error);
        ASSERT_TRUE(back) << ext << ": " << error;
        EXPECT_EQ(back->width, 1280);
        EXPECT_EQ(back->height, 720);
        EXPECT_DOUBLE_EQ(back->fx, k.fx);
        EXPECT_DOUBLE_EQ(back->cy, k.cy);
        EXPECT_EQ(back->distortion, k.distortion);
        EXPECT_TRUE(back->HasDistortion());
        std::filesystem::remove(path);
    }
}

TEST(CameraIntrinsicsTest, AFileWithoutImageSizeTakesItFromThePrincipalPoint) {
    const std::string path = TempPath("nosize.yaml");
    std::ofstream(path) << "%YAML:1.0\n---\ncamera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n"
                           "   data: [ 500., 0., 319.5, 0., 500., 239.5, 0., 0., 1. ]\n";
    const auto k = CameraIntrinsics::Load(path);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->width, 640);
    EXPECT_EQ(k->height, 480);
    EXPECT_FALSE(k->HasDistortion());
    std::filesystem::remove(path);
}

TEST(CameraIntrinsicsTest, TheInteractiveCalibrationToolsFileReads) {
    // As opencv_interactive-calibration writes it (XML, its own key names).
    const std::string path = TempPath("interactive.xml");
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<opencv_storage>\n<cameraResolution>\n  1280 720</cameraResolution>\n"
                           "<cameraMatrix type_id=\"opencv-matrix\">\n  <rows>3</rows>\n  <cols>3</cols>\n  <dt>d</dt>\n"
                           "  <data>\n    912.5 0. 650.2 0. 910.1 355.7 0. 0. 1.</data></cameraMatrix>\n"
                           "<dist_coeffs type_id=\"opencv-matrix\">\n  <rows>1</rows>\n  <cols>5</cols>\n  <dt>d</dt>\n"
                           "  <data>\n    0.11 -0.25 0.001 -0.002 0.09</data></dist_coeffs>\n</opencv_storage>\n";
    const auto k = CameraIntrinsics::Load(path);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->width, 1280);
    EXPECT_EQ(k->height, 720);
    EXPECT_DOUBLE_EQ(k->cx, 650.2);
    EXPECT_DOUBLE_EQ(k->fy, 910.1);
    ASSERT_EQ(k->distortion.size(), 5u);
    EXPECT_DOUBLE_EQ(k->distortion[1], -0.25);
    std::filesystem::remove(path);
}

// Outside input: every malformed file is refused with a reason, never thrown.
TEST(CameraIntrinsicsTest, MalformedCalibrationFilesAreRefused) {
    const std::string matrix = "camera_matrix: !!opencv-matrix\n   rows: 3\n   cols: 3\n   dt: d\n   data: ";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not yaml", "this is { not a calibration"},
        {"no matrix", "%YAML:1.0\n---\nimage_width: 640\n"},
        {"2x3 matrix", "%YAML:1.0\n---\ncamera_matrix: !!opencv-matrix\n   rows: 2\n   cols: 3\n   dt: d\n"
                       "   data: [ 1., 0., 1., 0., 1., 1. ]\n"},
        {"negative focal", "%YAML:1.0\n---\n" + matrix + "[ -500., 0., 320., 0., 500., 240., 0., 0., 1. ]\n"},
        {"centre outside", "%YAML:1.0\n---\nimage_width: 640\nimage_height: 480\n" + matrix +
                               "[ 500., 0., 900., 0., 500., 240., 0., 0., 1. ]\n"},
        {"three distortion values", "%YAML:1.0\n---\n" + matrix + "[ 500., 0., 320., 0., 500., 240., 0., 0., 1. ]\n" +
                                        "distortion_coefficients: [ 0.1, 0.2, 0.3 ]\n"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath(std::string("bad.yaml"));
        std::ofstream(path) << c.text;
        std::string error;
        std::optional<CameraIntrinsics> k;
        EXPECT_NO_THROW(k = CameraIntrinsics::Load(path, &error)) << c.name;
        EXPECT_FALSE(k) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        std::filesystem::remove(path);
    }
    std::string error;
    EXPECT_FALSE(CameraIntrinsics::Load(TempPath("missing.yaml"), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace ar
