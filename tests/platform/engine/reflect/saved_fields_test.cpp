// One list of saved fields drives both the scene registration and the copy.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// Checks that one list of name and member pairs serves two uses: registering a component's fields
// for scene files and copying them in its copy constructor. The component also has a counter
// outside the list, so the test can load fields from JSON, run frames and see which values a copy
// takes.
struct Dial : Component {
    float speed = 1;
    std::string label;
    int runtimeTicks = 0;  // run-time state: neither saved nor copied

    static constexpr auto SavedFields() {
        return std::tuple{Saved("speed", &Dial::speed), Saved("label", &Dial::label)};
    }

    Dial() = default;
    // The body copies the listed fields; a member outside the list starts from its own
    // initialiser, so runtimeTicks is 0 in a copy.
    Dial(const Dial& o) : Component(o) { CopySavedFields(*this, o, SavedFields()); }
    void Update() override { ++runtimeTicks; }
};

class SavedFieldsTest : public testing::WorldFixture {};

TEST_F(SavedFieldsTest, FieldsSetFromASceneAreTheFieldsACopyTakes) {
    RegisterSavedFields(world->Types().Register<Dial>("Dial"), Dial::SavedFields());
    const TypeInfo* info = world->Types().Find("Dial");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->fields.size(), 2u);
    EXPECT_EQ(info->fields[0].name, "speed") << "registered in list order";

    GameObject* go = Make("Dial");
    auto* d = static_cast<Dial*>(
        world->Types().Create("Dial", *go, Json::parse(R"({"speed": 2.5, "label": "lake"})"), {*world, go, {}}));
    // The updates move the counter away from 0; without them the copy's 0 below would prove
    // nothing.
    Step(3);
    ASSERT_EQ(d->runtimeTicks, 3);

    GameObject* copy = world->Instantiate(*go);
    const auto* c = copy->GetComponent<Dial>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->speed, 2.5f);
    EXPECT_EQ(c->label, "lake");
    EXPECT_EQ(c->runtimeTicks, 0) << "run-time state stays with the original";
}

}  // namespace
}  // namespace engine
