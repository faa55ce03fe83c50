// Render textures: size, depth and colour format, and the pixel store's life.
#include <gtest/gtest.h>

#include "platform/engine/media/render_texture.h"
#include "platform/engine/media/texture_format.h"
#include "platform/engine/testing/world_fixture.h"
#include "tests/platform/engine/media/texture_test_support.h"

namespace engine {
namespace {

// Follows the pixel store of a render texture through its life. Constructing one only records the
// description; Create allocates cleared pixels, and Release or destruction through the world
// empties them again. Pixels can therefore be indexed only after Create has returned true.
class RenderTextureTest : public testing::WorldFixture {};

TEST_F(RenderTextureTest, KeepsItsDescriptionAndMakesAPixelStoreOnCreate) {
    RenderTexture rt(540, 1170, 16);
    EXPECT_EQ(rt.Width(), 540);
    EXPECT_EQ(rt.Height(), 1170);
    EXPECT_EQ(rt.Depth(), 16);
    EXPECT_EQ(rt.Format(), RenderTextureFormat::Default);
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_TRUE(rt.Pixels().empty());

    ASSERT_TRUE(rt.Create());
    EXPECT_TRUE(rt.IsCreated());
    ASSERT_EQ(rt.Pixels().size(), 540u * 1170u);
    EXPECT_EQ(rt.Pixels()[0], Color32{});

    // A renderer's pixels survive a second Create; Release drops them and a new Create
    // starts clear.
    rt.Pixels()[7] = {1, 2, 3, 4};
    ASSERT_TRUE(rt.Create());
    EXPECT_EQ(rt.Pixels()[7], (Color32{1, 2, 3, 4}));
    rt.Release();
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_TRUE(rt.Pixels().empty());
    ASSERT_TRUE(rt.Create());
    EXPECT_EQ(rt.Pixels()[7], Color32{});
}

TEST_F(RenderTextureTest, DestroyFreesThePixelStore) {
    auto rt = std::make_shared<RenderTexture>(4, 4);
    // The constructor was given no depth, so this is the default.
    EXPECT_EQ(rt->Depth(), 24);
    ASSERT_TRUE(rt->Create());
    // The shared_ptr keeps the object itself alive, so it can still be asked whether its pixels
    // are gone.
    world->DestroyImmediate(rt.get());
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_TRUE(rt->Pixels().empty());
}

TEST_F(RenderTextureTest, ImpossibleSizesCannotBeCreated) {
    // A zero side is refused like a negative or oversized one. The log is cleared before
    // construction, so an error from either the constructor or Create satisfies the last check.
    for (auto [w, h] : {std::pair{-2, 4}, std::pair{4, kMaxTextureSide + 1}, std::pair{0, 8}}) {
        log->Clear();
        RenderTexture rt(w, h);
        EXPECT_FALSE(rt.Create()) << w << "x" << h;
        EXPECT_FALSE(rt.IsCreated());
        EXPECT_FALSE(LogTexts(LogLevel::Error).empty());
    }
}

}  // namespace
}  // namespace engine
