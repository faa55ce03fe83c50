// The change of axes between OpenCV's camera and the engine's, and which corner
// quadrilaterals count as a card seen from the front.
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>

#include "platform/ar/vision/card_pose.h"
#include "platform/engine/math/math.h"

namespace ar {
namespace {

TEST(CardPoseTest, ACameraStraightAboveTheCardLooksDownWithThePictureUpright) {
    // OpenCV: the card faces the camera squarely, 0.4 m ahead, picture upright.
    const CameraPose pose = EngineCameraPose({0, 0, 0}, {0, 0, 0.4});
    EXPECT_NEAR(glm::length(pose.position - engine::Vector3(0, 0.4f, 0)), 0, 1e-6);
    EXPECT_LT(engine::math::Angle(pose.rotation, engine::math::Euler(90, 0, 0)), 1e-3f)
        << "the card lies face up in the target's x-z plane, its top towards +z";
    // The camera's up is the picture's top; its right the picture's right.
    EXPECT_NEAR(glm::length(pose.rotation * engine::math::Up() - engine::Vector3(0, 0, 1)), 0, 1e-5);
    EXPECT_NEAR(glm::length(pose.rotation * engine::math::Right() - engine::Vector3(1, 0, 0)), 0, 1e-5);
}

TEST(CardPoseTest, ACameraToTheRightSeesTheCardLeftOfCentre) {
    // The card 0.1 m to the camera's left in OpenCV axes.
    const CameraPose pose = EngineCameraPose({0, 0, 0}, {-0.1, 0, 0.5});
    EXPECT_NEAR(pose.position.x, 0.1f, 1e-6);
    EXPECT_NEAR(pose.position.y, 0.5f, 1e-6);
}

TEST(CardPoseTest, EnginePosesAndCardPosesConvertBothWays) {
    cv::RNG rng(3);
    for (int i = 0; i < 50; ++i) {
        CameraPose pose;
        pose.position = {static_cast<float>(rng.uniform(-1.0, 1.0)), static_cast<float>(rng.uniform(0.1, 1.0)),
                         static_cast<float>(rng.uniform(-1.0, 1.0))};
        pose.rotation = engine::math::Euler(static_cast<float>(rng.uniform(0.0, 360.0)),
                                            static_cast<float>(rng.uniform(0.0, 360.0)),
                                            static_cast<float>(rng.uniform(0.0, 360.0)));
        cv::Vec3d rvec, tvec;
        CardPoseInCamera(pose, rvec, tvec);
        const CameraPose back = EngineCameraPose(rvec, tvec);
        EXPECT_NEAR(glm::length(back.position - pose.position), 0, 1e-5);
        EXPECT_LT(engine::math::Angle(back.rotation, pose.rotation), 0.01f);
    }
}

TEST(CardPoseTest, OnlyFrontViewsOfACardArePlausible) {
    const cv::Size frame(640, 480);
    using Q = std::array<cv::Point2f, 4>;
    const struct {
        const char* name;
        Q corners;
        bool plausible;
    } cases[] = {
        {"square", Q{{{100, 100}, {300, 100}, {300, 250}, {100, 250}}}, true},
        {"tilted trapezoid", Q{{{150, 100}, {250, 100}, {320, 250}, {80, 250}}}, true},
        {"mirrored", Q{{{300, 100}, {100, 100}, {100, 250}, {300, 250}}}, false},
        {"bow tie", Q{{{100, 100}, {300, 250}, {300, 100}, {100, 250}}}, false},
        {"needle corner", Q{{{100, 100}, {500, 100}, {520, 105}, {100, 110}}}, false},
        {"tiny", Q{{{100, 100}, {104, 100}, {104, 104}, {100, 104}}}, false},
        {"not finite", Q{{{100, 100}, {NAN, 100}, {300, 250}, {100, 250}}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(PlausibleCorners(c.corners, frame, 400), c.plausible) << c.name;
}

}  // namespace
}  // namespace ar
