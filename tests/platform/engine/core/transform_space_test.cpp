// Transform operations in a chosen space: world coordinates, or the object's own
// (local values, own axes), as a follow or a move by a state machine asks for them.
#include <gtest/gtest.h>

#include "platform/engine/core/space.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/register_types.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Two objects under differently placed parents, as a follow meets them.
class TransformSpaceTest : public testing::WorldFixture {
protected:
    TransformSpaceTest() {
        GameObject* pa = Make("ParentA");
        pa->GetTransform().SetPosition({10, 0, 0});
        pa->GetTransform().SetRotation(math::Euler(0, 90, 0));  // its +z is world +x
        GameObject* pb = Make("ParentB");
        pb->GetTransform().SetPosition({0, 5, 0});
        pb->GetTransform().SetLocalScale({2, 2, 2});
        a = &Make("A", pa)->GetTransform();
        b = &Make("B", pb)->GetTransform();
        a->SetLocalPosition({0, 1, 2});
        a->SetLocalEulerAngles({0, 30, 0});
        b->SetLocalPosition({3, 1, 0});
    }
    Transform* a = nullptr;
    Transform* b = nullptr;
};

TEST_F(TransformSpaceTest, ReadsAndWritesInEitherSpace) {
    ExpectNear(a->PositionIn(Space::World), {12, 1, 0});
    ExpectNear(a->PositionIn(Space::Self), {0, 1, 2});
    ExpectNear(a->EulerAnglesIn(Space::World), {0, 120, 0}, 1e-3f);
    ExpectNear(a->EulerAnglesIn(Space::Self), {0, 30, 0}, 1e-3f);

    // Copying Y in world space puts the two at one height; in self space the local
    // numbers are copied, and the parents decide where that lands.
    Vector3 p = b->PositionIn(Space::World);
    p.y = a->PositionIn(Space::World).y;
    b->SetPositionIn(p, Space::World);
    ExpectNear(b->Position(), {6, 1, 0});
    ExpectNear(b->LocalPosition(), {3, -2, 0});
    b->SetPositionIn({3, a->PositionIn(Space::Self).y, 0}, Space::Self);
    ExpectNear(b->LocalPosition(), {3, 1, 0});
    ExpectNear(b->Position(), {6, 7, 0});

    b->SetEulerAnglesIn({0, 120, 0}, Space::World);
    EXPECT_LT(math::Angle(b->Rotation(), a->Rotation()), 1e-2f);
    a->SetEulerAnglesIn({0, 120, 0}, Space::Self);
    ExpectNear(a->EulerAngles(), {0, 210, 0}, 1e-3f);
}

TEST_F(TransformSpaceTest, TranslateAndRotateAlongOwnOrWorldAxes) {
    // A's world rotation is 120 degrees about y: its forward is (sin 120, 0, cos 120).
    const Vector3 forward(std::sin(glm::radians(120.0f)), 0, std::cos(glm::radians(120.0f)));
    a->Translate({0, 0, 2}, Space::Self);
    ExpectNear(a->Position(), Vector3(12, 1, 0) + forward * 2.0f);
    a->SetPosition({12, 1, 0});
    a->Translate({0, 0, 2}, Space::World);
    ExpectNear(a->Position(), {12, 1, 2});
    a->Translate({0, 1, 0});  // Self unless told
    ExpectNear(a->Position(), {12, 2, 2});

    // A turn about the object's own x after its yaw, or about the world's x before it.
    Transform* c = &Make("C")->GetTransform();
    c->SetEulerAngles({0, 90, 0});
    c->Rotate({90, 0, 0}, Space::Self);
    ExpectNear(c->Forward(), {0, -1, 0});  // pitched down about its own right (world -z)
    c->SetEulerAngles({0, 90, 0});
    c->Rotate({90, 0, 0}, Space::World);
    ExpectNear(c->Forward(), {1, 0, 0});  // forward lies on the world x axis: unchanged
    ExpectNear(c->Up(), {0, 0, 1});
    // Self under a turned parent: the local rotation takes the turn.
    a->SetLocalEulerAngles({0, 0, 0});
    a->Rotate({0, 45, 0}, Space::Self);
    ExpectNear(a->LocalEulerAngles(), {0, 45, 0}, 1e-3f);
    ExpectNear(a->EulerAngles(), {0, 135, 0}, 1e-3f);
}

TEST_F(TransformSpaceTest, ScenesAndMachinesNameTheSpace) {
    RegisterTypes(*world);
    const FieldContext ctx{*world, nullptr, {}};
    struct Case {
        Json value;
        bool ok;
        Space space;
    } cases[] = {
        {"World", true, Space::World}, {"Self", true, Space::Self}, {0, true, Space::World},
        {1, true, Space::Self},        {"world", false, {}},         {2, false, {}},
        {nullptr, false, {}},          {1.5, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        if (c.ok) {
            EXPECT_EQ(FieldReader<Space>::Read(c.value, ctx), c.space);
        } else {
            EXPECT_THROW(FieldReader<Space>::Read(c.value, ctx), FieldError);
        }
    }
    EXPECT_STREQ(SpaceName(Space::Self), "Self");

    world->Types().Invoke(*b, "Translate", Json::array({Json::array({1, 0, 0}), "Self"}), ctx);
    ExpectNear(b->LocalPosition(), {3.5f, 1, 0});  // one unit along its own x, under a parent scaled 2
    world->Types().Invoke(*b, "SetPositionIn", Json::array({Json::array({0, 0, 0}), "World"}), ctx);
    ExpectNear(b->Position(), {0, 0, 0});
    world->Types().Invoke(*b, "SetEulerAnglesIn", Json::array({Json::array({0, 90, 0}), 1}), ctx);
    ExpectNear(b->LocalEulerAngles(), {0, 90, 0}, 1e-3f);
    world->Types().Invoke(*b, "Rotate", Json::array({Json::array({0, 90, 0}), "World"}), ctx);
    ExpectNear(b->EulerAngles(), {0, 180, 0}, 1e-3f);
}

}  // namespace
}  // namespace engine
