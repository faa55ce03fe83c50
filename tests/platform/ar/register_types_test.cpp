// Scene files create image targets by name, and the session then tracks them.
#include <gtest/gtest.h>

#include "platform/ar/image_target.h"
#include "platform/ar/register_types.h"
#include "platform/ar/tracking_session.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/testing/world_fixture.h"

namespace ar {
namespace {

class ArRegisterTypesTest : public engine::testing::WorldFixture {};

TEST_F(ArRegisterTypesTest, AnImageTargetFromItsFieldsIsSwitchedByTheSession) {
    RegisterTypes(*world);
    engine::GameObject* go = Make("Lake card");
    const engine::FieldContext ctx{*world, go, {}};
    auto* target = dynamic_cast<ImageTarget*>(
        world->Types().Create("ImageTarget", *go, engine::Json::parse(R"({"imageName": "lake", "widthMeters": 0.21})"), ctx));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->imageName, "lake");
    EXPECT_FLOAT_EQ(target->widthMeters, 0.21f) << "the printed width scales the camera pose";
    EXPECT_EQ(world->Types().FindFor(*target)->name, "ImageTarget");
    EXPECT_THROW(world->Types().Create("ImageTarget", *go, engine::Json::parse(R"({"imageName": 3})"), ctx),
                 engine::FieldError);
    EXPECT_THROW(world->Types().Create("ImageTarget", *go, engine::Json::parse(R"({"tracked": true})"), ctx),
                 engine::FieldError)
        << "whether it is tracked is the session's, not the file's";

    auto& session = world->GetSystem<TrackingSession>();
    Step();
    EXPECT_FALSE(go->ActiveSelf());
    session.SetTracked("lake", true);
    Step();
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_TRUE(target->IsTracked());
}

}  // namespace
}  // namespace ar
