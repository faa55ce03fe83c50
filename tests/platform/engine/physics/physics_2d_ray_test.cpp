// 2D ray intersection: hit order along the ray, layer masks, shapes in their planes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/core/layer_mask.h"
#include "platform/engine/physics/physics_2d.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// Casts rays along z through 2D colliders in a fixture world and compares the hits by object name,
// distance and point. The helpers make one collider object per call and turn a hit list back into
// names without sorting, so one comparison checks both which objects were hit and in what order.
// The usual ray starts at z = -10 and points to +z, so a collider in plane z is met at distance z
// + 10. No test steps the world before it queries, so a query has to see transforms, layers and
// enabled flags as they stand at that moment.
class Physics2DRayTest : public testing::WorldFixture {
protected:
    Physics2D& physics() { return world->GetSystem<Physics2D>(); }

    BoxCollider2D* Box(const std::string& name, Vector3 position, Vector2 size = {1, 1}, int layer = 0) {
        GameObject* go = Make(name);
        go->layer = layer;
        go->GetTransform().SetPosition(position);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->size = size;
        return box;
    }
    // Names of the hit objects, in the order returned.
    std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> out;
        // The collider is followed without a null check, so each hit in a returned list must carry
        // one.
        for (const auto& h : hits) out.push_back(h.collider->GetGameObject()->Name());
        return out;
    }
    static Ray Along(float x, float y, float z = -10) { return Ray{{x, y, z}, {0, 0, 1}}; }
};

TEST_F(Physics2DRayTest, AllHitsComeNearestFirstWithPointsAndDistances) {
    // Made far-to-near so that creation order cannot pass for distance order.
    Box("far", {0, 0, 6}, {4, 4});
    Box("middle", {0, 0, 2}, {4, 4});
    GameObject* nearGo = Make("near");
    nearGo->GetTransform().SetPosition({0, 0, -1});
    nearGo->AddComponent<CircleCollider2D>()->radius = 1;
    auto* body = nearGo->AddComponent<Rigidbody2D>();
    // Taking the body out of the simulation must not hide its collider from rays: the object is
    // still expected as the first hit, with this body reported.
    body->simulated = false;
    Box("aside", {5, 0, 0});

    // A slanted ray: distances are measured along it, points lie in each plane.
    const Vector3 dir = glm::normalize(Vector3{0.1f, 0, 1});
    // The ray drifts 0.1 in x per unit of z, so from z = -2 it crosses the planes -1, 2 and 6 at x
    // = -0.4, -0.1 and 0.3, inside all three shapes, and never comes near "aside" at x = 5.
    const Ray ray{{-0.5f, 0.25f, -2}, dir * 3.0f};  // direction need not be unit length
    const auto hits = physics().GetRayIntersectionAll(ray);
    // Stops the test unless there are exactly three hits, since the loop below indexes zs by hit.
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"near", "middle", "far"}));
    const float zs[] = {-1, 2, 6};
    for (size_t i = 0; i < hits.size(); ++i) {
        // For z = 2 this is 4 / 0.995, about 4.02, and for z = 6 about 8.04, so the limit of 5
        // used below falls between them. The factor 3 on the direction must not show in the
        // distances.
        const float t = (zs[i] + 2) / dir.z;
        EXPECT_NEAR(hits[i].distance, t, 1e-4f);
        EXPECT_NEAR(hits[i].point.x, -0.5f + dir.x * t, 1e-4f);
        EXPECT_NEAR(hits[i].point.y, 0.25f, 1e-5f);
    }
    EXPECT_EQ(hits[0].rigidbody, body);
    EXPECT_EQ(hits[1].rigidbody, nullptr);
    EXPECT_EQ(hits[1].transform, &world->Find("middle")->GetTransform());

    RaycastHit2D nearest = physics().GetRayIntersection(ray);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest.collider->GetGameObject(), nearGo);

    // The distance limit cuts the farther ones; planes behind the origin are not met.
    EXPECT_EQ(Names(physics().GetRayIntersectionAll(ray, 5)), (std::vector<std::string>{"near", "middle"}));
    EXPECT_EQ(Names(physics().GetRayIntersectionAll(Ray{{0, 0, 3}, {0, 0, 1}})), (std::vector<std::string>{"far"}));
    EXPECT_TRUE(physics().GetRayIntersectionAll(Ray{{0, 0, 0}, {1, 0, 0}}).empty()) << "parallel to the planes";
    // A zero vector has no length to divide by, so normalising it would give NaN; the query has to
    // report a miss.
    EXPECT_FALSE(physics().GetRayIntersection(Ray{{0, 0, 0}, {0, 0, 0}})) << "no direction";
    EXPECT_FALSE(physics().GetRayIntersection(Along(20, 0)));
}

TEST_F(Physics2DRayTest, DisabledCollidersAndInactiveObjectsAreNotHit) {
    auto* front = Box("front", {0, 0, 0});
    Box("back", {0, 0, 5});
    // The component's own flag is tried here and the object's active flag further down; either one
    // alone must take a collider out of the query.
    front->SetEnabled(false);
    EXPECT_EQ(Names(physics().GetRayIntersectionAll(Along(0, 0))), (std::vector<std::string>{"back"}));
    front->SetEnabled(true);
    world->Find("back")->SetActive(false);
    EXPECT_EQ(Names(physics().GetRayIntersectionAll(Along(0, 0))), (std::vector<std::string>{"front"}));
}

TEST_F(Physics2DRayTest, LayerMasksSelectTheLayersHit) {
    Box("default", {0, 0, 0}, {1, 1}, 0);
    Box("ignoreRaycast", {0, 0, 1}, {1, 1}, 2);
    Box("water", {0, 0, 2}, {1, 1}, 4);
    // The four boxes stand one behind another on the same axis, so a single ray meets them all and
    // only the mask decides which are returned.
    Box("user31", {0, 0, 3}, {1, 1}, 31);
    using Names_ = std::vector<std::string>;
    struct Case {
        const char* what;
        int mask;
        Names_ expected;
    };
    // Bit n of a mask admits layer n. -5 equals ~4, every bit but bit 2; Water and Default are
    // bits 4 and 0, giving 17. Bit 31 is shifted as unsigned and then cast, as it does not fit a
    // positive int.
    const Case cases[] = {
        {"default mask -5: all but layer 2", -5, {"default", "water", "user31"}},
        {"inverted empty mask ~0: every layer", ~0, {"default", "ignoreRaycast", "water", "user31"}},
        {"empty mask: nothing", 0, {}},
        {"only layer 2", 1 << 2, {"ignoreRaycast"}},
        {"by name", LayerMask::GetMask(*world, "Water", "Default"), {"default", "water"}},
        {"layer 31 (the sign bit)", static_cast<int>(1u << 31), {"user31"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(physics().GetRayIntersectionAll(Along(0, 0), Physics2D::kInfinity, c.mask)), c.expected)
            << c.what;
    EXPECT_EQ(Names(physics().GetRayIntersectionAll(Along(0, 0))), (Names_{"default", "water", "user31"}))
        << "the default argument is -5";
    // The query above would also pass for a mask that differs only on layers without a box; this
    // pins all the bits.
    EXPECT_EQ(LayerMask::kDefaultRaycastLayers, -5);
}

TEST_F(Physics2DRayTest, ObjectOnALayerOutsideTheRangeIsSkippedWithAnError) {
    // A 32-bit mask has no bit for layer 40, and shifting an int by 40 is undefined, so even ~0
    // must not admit this object.
    Box("odd", {0, 0, 0}, {1, 1}, 40);
    Box("fine", {0, 0, 1});
    EXPECT_EQ(Names(physics().GetRayIntersectionAll(Along(0, 0), Physics2D::kInfinity, ~0)),
              (std::vector<std::string>{"fine"}));
    EXPECT_TRUE(Logged(LogLevel::Error, "object 'odd' is on layer 40, outside 0..31; ray queries skip it"));
}

TEST_F(Physics2DRayTest, ShapesFollowPositionRotationAboutZScaleAndOffset) {
    // A 2 x 1 box at (10, 0), turned 90 degrees about z: it spans x 9.5..10.5, y -1..1.
    auto* box = Box("box", {10, 0, 0}, {2, 1});
    box->GetTransform()->SetEulerAngles({0, 0, 90});
    // A circle of radius 0.5 on a parent scaled by 2 with an offset of (1, 0): the
    // offset is scaled too, so the centre is at (22, 0) and the radius 1.
    GameObject* parent = Make("parent");
    parent->GetTransform().SetPosition({20, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    GameObject* ball = Make("ball", parent);
    auto* circle = ball->AddComponent<CircleCollider2D>();
    circle->offset = {1, 0};
    // A box tilted about x still lies flat in its z plane.
    auto* tilted = Box("tilted", {30, 0, 4});
    // Projected onto its plane, the half height would shrink to 0.5 * cos 60 = 0.25; the hit at y
    // = 0.45 and the miss at 0.55 show that it stays 0.5.
    tilted->GetTransform()->SetEulerAngles({60, 0, 0});

    struct Case {
        float x, y;
        const char* expected;  // null: no hit
    };
    // The points lie just inside and outside each edge. (10, 0.9) is hit only if the box is
    // turned, and (20.5, 0) would be hit if the circle's radius were scaled but its offset were
    // not.
    const Case cases[] = {
        {10, 0.9f, "box"},     {10.4f, -0.9f, "box"}, {10.6f, 0, nullptr}, {10, 1.1f, nullptr},
        {21.1f, 0, "ball"},    {22.9f, 0, "ball"},    {22, 0.95f, "ball"}, {20.5f, 0, nullptr},
        {23.1f, 0, nullptr},   {30.45f, 0.45f, "tilted"}, {30, 0.55f, nullptr},
    };
    for (const Case& c : cases) {
        const RaycastHit2D hit = physics().GetRayIntersection(Along(c.x, c.y));
        // A miss becomes a string too, so that hits and misses share one comparison and a failure
        // prints what was found.
        const std::string got = hit ? hit.collider->GetGameObject()->Name() : "(none)";
        EXPECT_EQ(got, c.expected ? c.expected : "(none)") << "at " << c.x << ", " << c.y;
    }
    const RaycastHit2D onTilted = physics().GetRayIntersection(Along(30, 0));
    ASSERT_TRUE(onTilted);
    EXPECT_NEAR(onTilted.distance, 14, 1e-4f) << "the plane is the transform's z";
}

}  // namespace
}  // namespace engine
