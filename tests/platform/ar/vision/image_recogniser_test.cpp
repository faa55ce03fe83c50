// The recogniser on short synthetic sequences: found after two agreeing frames, held
// by optical flow, lost after five frames without, the right card among several, and
// nothing found in clutter or on a card it never learnt.
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/vision/image_recogniser.h"
#include "platform/ar/vision/testing/synthetic_images.h"
#include "platform/ar/vision/testing/synthetic_view.h"

namespace ar {
namespace {

using testing::PlacedCard;

class ImageRecogniserTest : public ::testing::Test {
protected:
    ImageRecogniserTest() {
        for (std::uint32_t seed : {11u, 12u}) {
            pictures.push_back(testing::MakeCardPicture(seed));
            EXPECT_EQ(recogniser.AddTarget("card" + std::to_string(seed), pictures.back(), 0.15),
                      static_cast<int>(pictures.size()) - 1);
        }
        background = testing::MakeClutter(7);
    }
    PlacedCard Card(int index, std::uint64_t seed, double maxTilt = 40) {
        PlacedCard c{pictures[static_cast<std::size_t>(index)], 0.15};
        cv::RNG rng(seed);
        testing::RandomPose(rng, c, k, maxTilt, 0.15, 0.35);
        return c;
    }
    cv::Mat View(const std::vector<PlacedCard>& cards, std::uint32_t seed) {
        testing::ViewConditions c;
        c.noiseSigma = 2;
        c.blurSigma = 0.5;
        c.seed = seed;
        return testing::RenderView(background, cards, k, c);
    }

    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480);
    ImageRecogniser recogniser{k};
    std::vector<cv::Mat> pictures;
    cv::Mat background;
};

TEST_F(ImageRecogniserTest, ACardIsFoundOnItsSecondFrameAndLostOnItsFifthFrameAway) {
    const PlacedCard card = Card(0, 1);
    const auto& first = recogniser.ProcessFrame(View({card}, 1));
    EXPECT_TRUE(first.searched);
    EXPECT_TRUE(first.events.empty()) << "one sighting is not yet a recognition";
    ASSERT_EQ(first.sightings.size(), 1u);
    EXPECT_FALSE(recogniser.IsTracked(0));

    const auto& second = recogniser.ProcessFrame(View({card}, 2));
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0].target, 0);
    EXPECT_TRUE(second.events[0].found);
    EXPECT_TRUE(recogniser.IsTracked(0));
    EXPECT_FALSE(recogniser.IsTracked(1));
    const auto seen = recogniser.LastSighting(0);
    ASSERT_TRUE(seen);
    EXPECT_LT(testing::RotationErrorDegrees(seen->rvec, card.rvec), 2.0);
    EXPECT_LT(testing::RelativePositionError(seen->rvec, seen->tvec, card.rvec, card.tvec), 0.02);

    // Gone: still tracked through four frames without it, lost on the fifth.
    for (int f = 1; f <= 5; ++f) {
        const auto& r = recogniser.ProcessFrame(View({}, 10 + f));
        EXPECT_TRUE(r.sightings.empty());
        if (f < 5) {
            EXPECT_TRUE(r.events.empty()) << "frame " << f;
            EXPECT_TRUE(recogniser.IsTracked(0)) << "frame " << f;
        } else {
            ASSERT_EQ(r.events.size(), 1u);
            EXPECT_FALSE(r.events[0].found);
            EXPECT_FALSE(recogniser.IsTracked(0));
            EXPECT_FALSE(recogniser.LastSighting(0));
        }
    }
}

TEST_F(ImageRecogniserTest, AFoundCardIsHeldByFlowAsTheCameraMovesAndThePoseFollows) {
    const PlacedCard start = Card(1, 5, 30);
    PlacedCard end = start;
    end.rvec += cv::Vec3d(0.1, -0.08, 0.2);
    end.tvec += cv::Vec3d(0.01, -0.01, 0.02);
    int flowFrames = 0;
    const int frames = 16;
    for (int f = 0; f < frames; ++f) {
        PlacedCard card = start;
        const double t = static_cast<double>(f) / (frames - 1);
        card.rvec = start.rvec * (1 - t) + end.rvec * t;
        card.tvec = start.tvec * (1 - t) + end.tvec * t;
        const auto& r = recogniser.ProcessFrame(View({card}, static_cast<std::uint32_t>(f)));
        if (f < 1) continue;
        ASSERT_TRUE(recogniser.IsTracked(1)) << "frame " << f;
        ASSERT_EQ(r.sightings.size(), 1u) << "frame " << f;
        const CardSighting& s = r.sightings[0];
        if (f >= 2) {
            EXPECT_TRUE(s.fromFlow) << "frame " << f;
            EXPECT_FALSE(r.searched) << "a held card needs no search (frame " << f << ")";
            flowFrames += s.fromFlow ? 1 : 0;
        }
        EXPECT_LT(testing::RotationErrorDegrees(s.rvec, card.rvec), 2.0) << "frame " << f;
        EXPECT_LT(testing::RelativePositionError(s.rvec, s.tvec, card.rvec, card.tvec), 0.02) << "frame " << f;
    }
    EXPECT_EQ(flowFrames, frames - 2);
}

TEST_F(ImageRecogniserTest, EachCardIsRecognisedAsItselfEvenBesideAnother) {
    for (int target = 0; target < 2; ++target) {
        recogniser.Reset();
        const PlacedCard card = Card(target, 20 + static_cast<std::uint64_t>(target));
        for (std::uint32_t f = 0; f < 2; ++f) recogniser.ProcessFrame(View({card}, f));
        EXPECT_TRUE(recogniser.IsTracked(target)) << target;
        EXPECT_FALSE(recogniser.IsTracked(1 - target)) << target;
    }
    // Both in one frame, side by side: both found.
    recogniser.Reset();
    PlacedCard left{pictures[0], 0.15}, right{pictures[1], 0.15};
    left.tvec = {-0.09, 0, 0.45};
    right.tvec = {0.09, 0, 0.45};
    right.rvec = {0, 0, 0.3};
    for (std::uint32_t f = 0; f < 2; ++f) recogniser.ProcessFrame(View({left, right}, 40 + f));
    EXPECT_TRUE(recogniser.IsTracked(0));
    EXPECT_TRUE(recogniser.IsTracked(1));
}

TEST_F(ImageRecogniserTest, ClutterAndUnknownCardsAreNeverRecognised) {
    const cv::Mat stranger = testing::MakeCardPicture(999);
    for (int scene = 0; scene < 4; ++scene) {
        recogniser.Reset();
        background = testing::MakeClutter(100 + static_cast<std::uint32_t>(scene));
        std::vector<PlacedCard> cards;
        if (scene % 2 == 1) {
            cards.push_back(PlacedCard{stranger, 0.15});
            cv::RNG rng(static_cast<std::uint64_t>(scene));
            testing::RandomPose(rng, cards.back(), k, 45, 0.15, 0.4);
        }
        for (std::uint32_t f = 0; f < 5; ++f) {
            const auto& r = recogniser.ProcessFrame(View(cards, f));
            EXPECT_TRUE(r.events.empty()) << "scene " << scene << " frame " << f;
            EXPECT_TRUE(r.searched);
        }
    }
}

// A camera with lens distortion: the frame bent as its lens bends it, the intrinsics
// carrying the distortion, and the pose still right.
TEST_F(ImageRecogniserTest, LensDistortionIsTakenOutOfThePose) {
    CameraIntrinsics bent = k;
    bent.distortion = {-0.25, 0.08, 0, 0, 0};
    ImageRecogniser r(bent);
    ASSERT_EQ(r.AddTarget("card11", pictures[0], 0.15), 0);
    // Off-centre, where the lens bends most.
    PlacedCard card{pictures[0], 0.15};
    card.rvec = {0.3, -0.2, 0.4};
    card.tvec = {0.1, 0.07, 0.45};
    ASSERT_TRUE(testing::InsideFrame(card, k, 20));
    // For every pixel of the bent frame, the ideal pixel it shows.
    std::vector<cv::Point2f> grid;
    for (int y = 0; y < k.height; ++y)
        for (int x = 0; x < k.width; ++x) grid.emplace_back(static_cast<float>(x), static_cast<float>(y));
    std::vector<cv::Point2f> ideal;
    const cv::Mat m(k.Matrix());
    cv::undistortPoints(grid, ideal, m, bent.DistortionMat(), cv::noArray(), m);
    const cv::Mat map = cv::Mat(ideal).reshape(2, k.height);
    bool found = false;
    for (std::uint32_t f = 0; f < 3; ++f) {
        cv::Mat frame;
        cv::remap(View({card}, f), frame, map, cv::noArray(), cv::INTER_LINEAR);
        r.ProcessFrame(frame);
        if (!r.IsTracked(0)) continue;
        found = true;
        const auto s = r.LastSighting(0);
        // Taken for an ideal camera, this view is off by about 4 degrees and 6 %.
        EXPECT_LT(testing::RotationErrorDegrees(s->rvec, card.rvec), 2.0) << "frame " << f;
        EXPECT_LT(testing::RelativePositionError(s->rvec, s->tvec, card.rvec, card.tvec), 0.02) << "frame " << f;
    }
    EXPECT_TRUE(found);
}

TEST_F(ImageRecogniserTest, UnusableCardsAndFramesAreRefused) {
    std::string error;
    EXPECT_EQ(recogniser.AddTarget("card11", pictures[0], 0.15, &error), -1) << "names are unique";
    EXPECT_NE(error.find("already"), std::string::npos);
    const struct {
        const char* name;
        cv::Mat picture;
        double width;
    } bad[] = {
        {"empty", cv::Mat(), 0.15},
        {"plain grey", cv::Mat(300, 400, CV_8UC3, cv::Scalar(128, 128, 128)), 0.15},
        {"zero width", testing::MakeCardPicture(3), 0.0},
        {"negative width", testing::MakeCardPicture(3), -1.0},
        {"two channels", cv::Mat(300, 400, CV_8UC2, cv::Scalar(1, 2)), 0.15},
    };
    for (const auto& b : bad) {
        error.clear();
        EXPECT_EQ(recogniser.AddTarget(b.name, b.picture, b.width, &error), -1) << b.name;
        EXPECT_FALSE(error.empty()) << b.name;
    }
    EXPECT_EQ(recogniser.TargetCount(), 2);

    // A frame of another size than the intrinsics' is not looked at.
    const auto& r = recogniser.ProcessFrame(cv::Mat(240, 320, CV_8UC3, cv::Scalar(0, 0, 0)));
    EXPECT_FALSE(r.searched);
    EXPECT_EQ(recogniser.FramesProcessed(), 0);
    EXPECT_FALSE(recogniser.ProcessFrame(cv::Mat()).searched);
}

}  // namespace
}  // namespace ar
