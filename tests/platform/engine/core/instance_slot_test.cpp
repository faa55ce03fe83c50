// Class-wide instance slots: who holds the slot after several claims, and that a
// destroyed holder leaves it empty rather than handing it back to an earlier one.
#include <gtest/gtest.h>

#include "platform/engine/core/instance_slot.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

struct Latest : Component {
    // Static, so there is one slot for the class and not one for each world. It outlives every
    // world a test creates.
    static inline InstanceSlot<Latest> Instance;
    void Awake() override { Instance.Claim(this); }
};
struct Earliest : Component {
    static inline InstanceSlot<Earliest, SlotRule::FirstWins> Instance;
    // Keeps the answer of the claim made in Awake, so the test can see which component was
    // refused.
    bool claimed = false;
    void Awake() override { claimed = Instance.Claim(this); }
};

class InstanceSlotTest : public testing::WorldFixture {};

TEST_F(InstanceSlotTest, LastCreatedWinsAndADestroyedHolderLeavesTheSlotEmpty) {
    auto* a = Make("A")->AddComponent<Latest>();
    EXPECT_EQ(Latest::Instance.Get(), a);
    GameObject* bObject = Make("B");
    // Awake runs inside AddComponent, so the slot has changed hands by the next line without a
    // step.
    auto* b = bObject->AddComponent<Latest>();
    EXPECT_EQ(Latest::Instance.Get(), b);
    EXPECT_TRUE(Latest::Instance.Holds(b));
    EXPECT_FALSE(Latest::Instance.Holds(a));

    world->Destroy(bObject);
    EXPECT_EQ(Latest::Instance.Get(), b) << "destruction waits for the end of the frame";
    Step();
    EXPECT_EQ(Latest::Instance.Get(), nullptr) << "no fall back to the earlier holder";
    EXPECT_FALSE(Latest::Instance);
    // The operator is called by name to read the pointer itself; a plain arrow would go on to
    // dereference null.
    EXPECT_EQ(Latest::Instance.operator->(), nullptr);
}

TEST_F(InstanceSlotTest, FirstCreatedWinsUntilItIsDestroyed) {
    GameObject* aObject = Make("A");
    auto* a = aObject->AddComponent<Earliest>();
    auto* b = Make("B")->AddComponent<Earliest>();
    EXPECT_TRUE(a->claimed);
    EXPECT_FALSE(b->claimed);
    EXPECT_EQ(Earliest::Instance.Get(), a);
    EXPECT_TRUE(Earliest::Instance.Claim(a)) << "the holder claiming again keeps it";

    world->DestroyImmediate(aObject);
    // b is still alive, but its refused claim was not remembered, so the slot stays empty until
    // somebody claims it again.
    EXPECT_EQ(Earliest::Instance.Get(), nullptr);
    auto* c = Make("C")->AddComponent<Earliest>();
    EXPECT_TRUE(c->claimed) << "an emptied slot goes to the next claimant";
    EXPECT_EQ(Earliest::Instance.Get(), c);
}

// A plain TEST without the fixture's world, so only the lifetime of the local world decides the
// outcome.
TEST(InstanceSlotWorldTest, TheSlotIsEmptyOnceItsWorldIsGone) {
    {
        World w;
        GameObject* go = w.CreateGameObject("A");
        go->AddComponent<Latest>();
        // Without this check the test would also pass if the slot had never been claimed.
        ASSERT_TRUE(Latest::Instance);
    }
    EXPECT_FALSE(Latest::Instance);
}

}  // namespace
}  // namespace engine
