// The 3D text component: what one component sets, another reads.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {
namespace {

class TextMeshTest : public testing::WorldFixture {};

TEST_F(TextMeshTest, TextSetByOneComponentIsReadByAnotherAndSurvivesCopies) {
    GameObject* go = Make("Caption");
    auto* text = go->AddComponent<TextMesh>();
    EXPECT_EQ(text->Text(), "");
    go->GetComponent<TextMesh>()->SetText("<b>Hi</b> there");
    EXPECT_EQ(text->text, "<b>Hi</b> there");  // markup is kept as stored
    GameObject* copy = world->Instantiate(*go);
    EXPECT_EQ(copy->GetComponent<TextMesh>()->Text(), "<b>Hi</b> there");
}

}  // namespace
}  // namespace engine
