// Keyed curves: Hermite values between keys, clamping outside them, and reading
// curves from scene values.
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/anim/animation_curve.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// Keys (0, 0, out 2), (2, 4, in -1, out -1), (3, 1, in 0); values worked out by
// hand from h00 = 2s³-3s²+1, h10 = s³-2s²+s, h01 = -2s³+3s², h11 = s³-s².
AnimationCurve ThreeKeys() {
    return AnimationCurve({Keyframe{3, 1, 0, 0}, Keyframe{0, 0, 0, 2}, Keyframe{2, 4, -1, -1}});
}

TEST(AnimationCurveTest, EvaluatesCubicHermiteBetweenKeysAndClampsOutside) {
    const AnimationCurve c = ThreeKeys();
    ASSERT_EQ(c.Length(), 3);
    EXPECT_FLOAT_EQ(c.Keys()[0].time, 0) << "keys are kept in time order";
    struct Case { float t; float expected; };
    const Case cases[] = {
        {-1.0f, 0.0f},     // before the first key: its value
        {0.0f, 0.0f},      // on a key: its value
        {0.5f, 1.28125f},  // s = 0.25: 0.140625·2·2 + 0.15625·4 + (-0.046875)·2·(-1)
        {1.0f, 2.75f},     // s = 0.5: 0.125·2·2 + 0.5·4 + (-0.125)·2·(-1)
        {2.0f, 4.0f},
        {2.5f, 2.375f},    // s = 0.5 on the second segment: 0.5·4 + 0.125·1·(-1) + 0.5·1
        {3.0f, 1.0f},
        {10.0f, 1.0f},     // after the last key: its value
    };
    for (const Case& k : cases) EXPECT_FLOAT_EQ(c.Evaluate(k.t), k.expected) << "t = " << k.t;
}

TEST(AnimationCurveTest, EmptyOneKeyLinearAndStepCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
    const AnimationCurve one({Keyframe{1, 7, 5, 5}});
    for (float t : {-3.0f, 1.0f, 8.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f);

    const AnimationCurve line = AnimationCurve::Linear(0, 1, 2, 3);
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 2.0f);

    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({Keyframe{0, 1, 0, inf}, Keyframe{1, 5, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f) << "an infinite tangent holds the left value";
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);

    AnimationCurve added;
    added.AddKey(2, 4);
    EXPECT_EQ(added.AddKey(1, 0), 0) << "AddKey inserts at its place in time";
    EXPECT_FLOAT_EQ(added.Evaluate(1.5f), 2.0f) << "flat tangents meet in the middle";
}

class AnimationCurveReadTest : public testing::WorldFixture {};

TEST_F(AnimationCurveReadTest, ReadsKeysFromSceneValues) {
    FieldContext ctx{*world, nullptr, {}};
    const AnimationCurve c = FieldReader<AnimationCurve>::Read(
        Json::parse(R"([[2, 4, -1, -1], {"time": 0, "value": 0, "outTangent": 2}, [3, 1]])"), ctx);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.28125f);
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 2.375f);
    const AnimationCurve wrapped = FieldReader<AnimationCurve>::Read(Json::parse(R"({"keys": [[0, 3]]})"), ctx);
    EXPECT_EQ(wrapped.Evaluate(1), 3.0f);
    for (const char* bad : {R"(5)", R"([[1, 2, 3]])", R"(["x"])"})
        EXPECT_THROW(FieldReader<AnimationCurve>::Read(Json::parse(bad), ctx), FieldError) << bad;
}

}  // namespace
}  // namespace engine
