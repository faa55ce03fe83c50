// Euler and axis conventions, interpolations, and camera mappings.
#include <gtest/gtest.h>

#include "platform/engine/media/camera.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAxesAndOrder) {
    struct Case {
        Vector3 euler;
        Vector3 forward;
        Vector3 up;
    } cases[] = {
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // looks straight down
        {{-90, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // looks up
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // turns right
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // rolls
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},  // x before y: down, with up turned to +x
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},   // z first, then y
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.euler.x, c.euler.y, c.euler.z}));
        const Quaternion q = math::Euler(c.euler);
        ExpectNear(q * math::Forward(), c.forward);
        ExpectNear(q * math::Up(), c.up);
    }
}

TEST(MathTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 120, 5}, {45, 270, 180}, {0, 0, 0}, {89, 10, 0}};
    for (const Vector3& e : cases) {
        const Quaternion q = math::Euler(e);
        const Vector3 back = math::EulerAngles(q);
        EXPECT_LT(math::Angle(math::Euler(back), q), 1e-2f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Straight down (gimbal lock) still round-trips as a rotation.
    EXPECT_LT(math::Angle(math::Euler(math::EulerAngles(math::Euler(90, 30, 0))), math::Euler(90, 30, 0)), 1e-2f);
}

TEST(MathTest, InterpolationsClampAndNormalise) {
    EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    ExpectNear(math::Lerp(Vector3(0), Vector3(2, 4, 6), 0.5f), {1, 2, 3});
    const Quaternion a = math::Euler(0, 0, 0), b = math::Euler(0, 90, 0);
    const Quaternion mid = math::Lerp(a, b, 0.5f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
    EXPECT_NEAR(math::Angle(a, mid), 45.0f, 1e-3f);
    EXPECT_LT(math::Angle(math::Lerp(a, b, 2.0f), b), 1e-3f);
    // The nearer hemisphere is taken: -b is the same rotation as b.
    EXPECT_NEAR(math::Angle(a, math::Lerp(a, -b, 0.5f)), 45.0f, 1e-3f);
}

class CameraTest : public testing::WorldFixture {
protected:
    Camera* cam = nullptr;
    void SetUp() override {
        GameObject* go = Make("Main Camera");
        go->tag = "MainCamera";
        cam = go->AddComponent<Camera>();
        go->GetTransform().SetPosition({1, 2, 3});
    }
};

TEST_F(CameraTest, ScreenToWorldAndBack) {
    world->GetSettings().screenWidth = 1000;
    world->GetSettings().screenHeight = 2000;
    cam->fieldOfView = 90;
    EXPECT_FLOAT_EQ(cam->Aspect(), 0.5f);
    // The screen centre at depth 5 lies 5 ahead along the view axis.
    ExpectNear(cam->ScreenToWorldPoint({500, 1000, 5}), {1, 2, 8});
    // fov 90: the top edge at depth d is d above the axis; the right edge aspect*d.
    ExpectNear(cam->ScreenToWorldPoint({500, 2000, 4}), {1, 6, 7});
    ExpectNear(cam->ScreenToWorldPoint({1000, 1000, 4}), {3, 2, 7});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 2}), {0, 0, 5});
    ExpectNear(cam->WorldToScreenPoint({3, 2, 7}), {1000, 1000, 4}, 1e-2f);

    // Turned to look down, screen up is world +z.
    cam->GetTransform()->SetRotation(math::Euler(90, 0, 0));
    ExpectNear(cam->ScreenToWorldPoint({500, 2000, 1}), {1, 1, 4});
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughThePoint) {
    const Ray centre = cam->ScreenPointToRay({540, 1170});
    ExpectNear(centre.origin, {1, 2, 3 + cam->nearClipPlane});
    ExpectNear(centre.direction, {0, 0, 1});
    const Ray corner = cam->ScreenPointToRay({0, 0});
    const Vector3 target = cam->ScreenToWorldPoint({0, 0, 10});
    const Vector3 toTarget = glm::normalize(target - corner.origin);
    ExpectNear(corner.direction, toTarget);
}

TEST_F(CameraTest, OrthographicMapsThePointerToTheSameXYAtEveryDepth) {
    world->GetSettings().screenWidth = 1000;
    world->GetSettings().screenHeight = 2000;
    cam->orthographic = true;
    cam->orthographicSize = 5;  // 10 units high, 5 wide at aspect 0.5
    struct Case {
        Vector3 screen;
        Vector3 world;
    } cases[] = {
        {{500, 1000, 0}, {1, 2, 3}},   // depth 0: the camera's own plane
        {{500, 2000, 0}, {1, 7, 3}},   // top edge
        {{1000, 0, 0}, {3.5f, -3, 3}}, // bottom right
        {{0, 1000, 20}, {-1.5f, 2, 23}},
        {{250, 1500, -2}, {-0.25f, 4.5f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.screen.x, c.screen.y, c.screen.z}));
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-2f);
    }
    // Rays are parallel to the view axis and start on the near plane under the pixel.
    const Ray r = cam->ScreenPointToRay({1000, 0});
    ExpectNear(r.origin, {3.5f, -3, 3 + cam->nearClipPlane});
    ExpectNear(r.direction, {0, 0, 1});

    // Turned to look down: screen up is world +z, and depth runs along -y.
    cam->GetTransform()->SetRotation(math::Euler(90, 0, 0));
    ExpectNear(cam->ScreenToWorldPoint({500, 2000, 0}), {1, 2, 8});
    ExpectNear(cam->ScreenPointToRay({500, 1000}).direction, {0, -1, 0});

    // Back to perspective: depth 0 collapses every pixel onto the camera position.
    cam->orthographic = false;
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), {1, 2, 3});
}

TEST_F(CameraTest, MainCameraByTagAndTargetTextureSize) {
    EXPECT_EQ(Camera::Main(*world), cam);
    cam->GetGameObject()->tag = "Untagged";
    EXPECT_EQ(Camera::Main(*world), nullptr);
    cam->GetGameObject()->tag = "MainCamera";
    EXPECT_EQ(cam->PixelWidth(), 1080);
    EXPECT_EQ(cam->PixelHeight(), 2340);
    cam->targetTexture = std::make_shared<Texture>(256, 128);
    EXPECT_EQ(cam->PixelWidth(), 256);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    cam->SetAspect(1.5f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.5f);
}

TEST(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    World world;
    world.GetLog().ClearSinks();
    GameObject* parent = world.CreateGameObject("parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetRotation(math::Euler(0, 90, 0));
    parent->GetTransform().SetLocalScale({2, 2, 2});
    GameObject* a = world.CreateGameObject("a");
    a->GetTransform().SetPosition({10, 0, 5});
    a->GetTransform().SetParent(&parent->GetTransform());
    ExpectNear(a->GetTransform().Position(), {10, 0, 5});
    ExpectNear(a->GetTransform().LossyScale(), {1, 1, 1});
    ExpectNear(a->GetTransform().LocalPosition(), {-2.5f, 0, 0});

    GameObject* b = world.CreateGameObject("b");
    b->GetTransform().SetLocalPosition({0, 0, 1});
    b->GetTransform().SetParent(&parent->GetTransform(), false);
    ExpectNear(b->GetTransform().LocalPosition(), {0, 0, 1});
    ExpectNear(b->GetTransform().Position(), {12, 0, 0});  // parent's +z is world +x, scaled 2
    EXPECT_EQ(world.Find("parent/b"), b);
    EXPECT_EQ(parent->GetTransform().GetChild(5), nullptr);
}

}  // namespace
}  // namespace engine
