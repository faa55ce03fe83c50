// The views a visit's camera has frame by frame, from its tracking steps: what the
// synthetic camera video of a visit is drawn from.
#include <gtest/gtest.h>

#include "app/visit_tracking.h"

namespace ardeno::app {
namespace {

VisitScript Parse(const std::string& text) {
    std::vector<engine::FileProblem> problems;
    auto doc = engine::JsonDocument::Parse(text, "visit.json", ".", problems);
    EXPECT_TRUE(doc);
    auto script = doc ? ParseVisitScript(*doc, problems) : std::nullopt;
    EXPECT_TRUE(script) << (problems.empty() ? "" : problems[0].Text());
    return script ? *script : VisitScript{};
}

TEST(VisitTrackingTest, TheCardInViewAndItsPoseFollowTheStepsFrameByFrame) {
    // At 10 fps: frame f is game time f / 10 s.
    const VisitScript visit = Parse(R"({"steps": [
        {"at": 0.3, "track": "lake", "camera": {"position": [0, 0.3, -0.4], "rotation": [35, 0, 0]}},
        {"at": {"frame": 5}, "tap": {"position": [1, 1]}},
        {"at": 0.6, "camera": {"image": "lake", "position": [0, 0.2, -0.3]}},
        {"at": 0.8, "track": "forest"},
        {"at": 1.0, "lose": "forest"},
        {"at": 1.1, "lose": "lake"},
        {"at": 1.3, "track": "lake"},
        {"at": 1.4, "camera": {"position": [5, 5, 5]}},
        {"at": 1.5, "end": true},
        {"at": 1.6, "track": "desert"}]})");
    const auto views = TrackingTimeline(visit, 10, 18);
    ASSERT_EQ(views.size(), 18u);
    struct Expect {
        int frame;
        const char* image;
        bool hasPose;
        float y;
    };
    const Expect table[] = {
        {1, "", false, 0},       {2, "", false, 0},         // nothing tracked yet
        {3, "lake", true, 0.3f},                             // its step is before frame 3
        {5, "lake", true, 0.3f},                             // a tap changes nothing
        {6, "lake", true, 0.2f},                             // the camera moved relative to the card
        {8, "forest", false, 0},                             // tracked last, never posed
        {10, "lake", true, 0.2f},                            // the forest lost: the lake again
        {11, "", false, 0},      {12, "", false, 0},
        {13, "lake", true, 0.2f},                            // found again where it was left
        {14, "lake", false, 0},                              // the camera moved in the world
        {16, "lake", false, 0},  {18, "lake", false, 0},     // after the end nothing changes
    };
    for (const Expect& e : table) {
        const TrackedView& v = views[static_cast<std::size_t>(e.frame - 1)];
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        EXPECT_EQ(v.image, e.image);
        EXPECT_EQ(v.hasPose, e.hasPose);
        if (e.hasPose) {
            EXPECT_FLOAT_EQ(v.camera.position.y, e.y);
        }
    }
    EXPECT_FLOAT_EQ(views[2].camera.rotation.x, 35);
}

TEST(VisitTrackingTest, NoFramesOrNoRateGiveNoViews) {
    const VisitScript visit = Parse(R"({"steps": [{"at": 0.1, "track": "lake"}]})");
    EXPECT_TRUE(TrackingTimeline(visit, 30, 0).empty());
    EXPECT_TRUE(TrackingTimeline(visit, 0, 10).empty());
    EXPECT_TRUE(TrackingTimeline(visit, -30, 10).empty());
    EXPECT_EQ(TrackingTimeline(VisitScript{}, 30, 4).size(), 4u);
}

}  // namespace
}  // namespace ardeno::app
