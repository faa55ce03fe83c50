// Layer names and numbers, masks by name, and the 2D layer collision matrix.
#include <gtest/gtest.h>

#include "platform/engine/core/layer_mask.h"
#include "platform/engine/physics/physics_2d.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using LayersTest = testing::WorldFixture;

// Names belong to a world, so each lookup takes one. Matching is case-sensitive: "water" does not
// find "Water". A name that is not found gives -1, and a layer number without a name, in range or
// not, gives an empty string.
TEST_F(LayersTest, BuiltInNamesUserLayersAndUnknownNames) {
    const std::pair<const char*, int> builtIn[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
    for (auto [name, layer] : builtIn) {
        EXPECT_EQ(LayerMask::NameToLayer(*world, name), layer) << name;
        EXPECT_EQ(LayerMask::LayerToName(*world, layer), name);
    }
    for (const char* unknown : {"", "water", "Nope"}) EXPECT_EQ(LayerMask::NameToLayer(*world, unknown), -1) << unknown;
    EXPECT_EQ(LayerMask::LayerToName(*world, 3), "");
    EXPECT_EQ(LayerMask::LayerToName(*world, 32), "");
    EXPECT_EQ(LayerMask::LayerToName(*world, -1), "");

    LayerNames& names = world->GetSystem<LayerNames>();
    EXPECT_TRUE(names.SetLayerName(8, "Instruments"));
    EXPECT_TRUE(names.SetLayerName(31, "Last"));
    EXPECT_EQ(LayerMask::NameToLayer(*world, "Instruments"), 8);
    // Names that are not found add no bit instead of spoiling the mask: 256 | 32 = 288.
    EXPECT_EQ(LayerMask::GetMask(*world, "Instruments", "UI", "Nope"), (1 << 8) | (1 << 5));
    // Layer 31 is the sign bit of an int, so the bit is shifted as unsigned and then cast; the
    // mask comes out negative but still has just that one bit.
    EXPECT_EQ(LayerMask::GetMask(*world, "Last"), static_cast<int>(1u << 31));
    EXPECT_EQ(LayerMask::GetMask(*world, "Nope"), 0);

    // Built-in names are fixed: the call returns false, logs the reason and leaves layer 4 as it
    // was.
    EXPECT_FALSE(names.SetLayerName(4, "Lake"));
    EXPECT_TRUE(Logged(LogLevel::Error, "SetLayerName: layer 4 is a built-in layer"));
    EXPECT_EQ(LayerMask::NameToLayer(*world, "Water"), 4);
    EXPECT_FALSE(names.SetLayerName(32, "Beyond"));
    EXPECT_TRUE(Logged(LogLevel::Error, "SetLayerName: layer 32 is outside 0..31"));
    EXPECT_TRUE(names.SetLayerName(8, ""));
    EXPECT_EQ(LayerMask::NameToLayer(*world, "Instruments"), -1);
}

TEST_F(LayersTest, IgnoredLayerPairsAreSymmetricAndCanBeRestored) {
    Physics2D& physics = world->GetSystem<Physics2D>();
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 9)) << "every pair collides at first";
    // A mask has one bit for each layer that this one collides with, so ~0 means all 32.
    EXPECT_EQ(physics.GetLayerCollisionMask(8), ~0);

    physics.IgnoreLayerCollision(8, 9);
    // A layer can also be paired with itself, which stops collisions between its own members.
    physics.IgnoreLayerCollision(8, 8);
    physics.IgnoreLayerCollision(8, 31);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(9, 8));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 8));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(31, 8));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 10));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(9, 9));
    // Row 8 loses a bit for each of its three ignored partners. Row 9 loses only bit 8, because
    // ignoring a pair clears a bit in the rows of both layers.
    EXPECT_EQ(physics.GetLayerCollisionMask(8), static_cast<int>(~((1u << 8) | (1u << 9) | (1u << 31))));
    EXPECT_EQ(physics.GetLayerCollisionMask(9), static_cast<int>(~(1u << 8)));

    // Passing false restores the pair, here named in the opposite order from before; the entry for
    // layer 8 with itself stays ignored.
    physics.IgnoreLayerCollision(9, 8, false);
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 8));

    // Layers by name, as scenes give them.
    physics.IgnoreLayerCollision(LayerMask::NameToLayer(*world, "Water"), LayerMask::NameToLayer(*world, "UI"));
    // Water is 4 and UI is 5, so this asks for the pair in reverse order.
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(5, 4));
}

TEST_F(LayersTest, LayersOutsideTheRangeChangeNothingAndAreLogged) {
    Physics2D& physics = world->GetSystem<Physics2D>();
    physics.IgnoreLayerCollision(-1, 3);
    EXPECT_TRUE(Logged(LogLevel::Error, "IgnoreLayerCollision: layer -1 is outside 0..31"));
    physics.IgnoreLayerCollision(3, 32);
    EXPECT_TRUE(Logged(LogLevel::Error, "IgnoreLayerCollision: layer 32 is outside 0..31"));
    // Both calls above had one valid layer, 3. Going through all the rows shows that its row was
    // not changed either, so a bad pair is refused as a whole.
    for (int layer = 0; layer < 32; ++layer) EXPECT_EQ(physics.GetLayerCollisionMask(layer), ~0) << layer;
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(3, 40));
    EXPECT_TRUE(Logged(LogLevel::Error, "GetIgnoreLayerCollision: layer 40 is outside 0..31"));
    // The two answers for layer 40 differ in sense: the pair is reported as not ignored, yet the
    // mask is empty, as if the layer collided with nothing.
    EXPECT_EQ(physics.GetLayerCollisionMask(40), 0);
}

}  // namespace
}  // namespace engine
