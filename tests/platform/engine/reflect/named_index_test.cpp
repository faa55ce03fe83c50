// Registrations by name: repeated and unknown names, lookups by type, and what the
// type registry makes of a name registered again for another type.
#include <gtest/gtest.h>

#include "platform/engine/reflect/named_index.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// Checks an index whose entries can be found by name or by C++ type, first on its own with a plain
// record, then through a world's type registry. The plain cases fix what lookups give for unknown,
// repeated and shared keys. The registry case gives one name to two component types in turn and
// follows a component that was made before the second registration.
struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    int value = 0;
};

TEST(NamedIndexTest, FindsByNameAndTypeAndNamesTheUnknown) {
    NamedIndex<Entry> index("widget");
    // B goes in before A so that the sorted order expected from Names below differs from the order
    // of insertion.
    index.Add({"B", typeid(int), 1});
    index.Add({"A", typeid(float), 2});
    EXPECT_EQ(index.Find("B")->value, 1);
    EXPECT_EQ(index.Find(std::type_index(typeid(float)))->value, 2);
    EXPECT_EQ(index.Find("C"), nullptr);
    EXPECT_EQ(index.Find(std::type_index(typeid(double))), nullptr);
    EXPECT_EQ(index.Names(), (std::vector<std::string>{"A", "B"}));
    // Find answers an unknown name with null, Need with an exception whose text joins the index's
    // own word and the name: "widget" and "C" give "unknown widget C".
    try {
        index.Need("C");
        FAIL() << "an unknown name must throw";
    } catch (const FieldError& e) {
        EXPECT_STREQ(e.what(), "unknown widget C");
    }
}

TEST(NamedIndexTest, ARepeatedNameReplacesInPlaceAndItsOldTypeFindsNothing) {
    NamedIndex<Entry> index("widget");
    Entry& first = index.Add({"A", typeid(int), 1});
    Entry& again = index.Add({"A", typeid(float), 2});
    EXPECT_EQ(&first, &again) << "references handed out earlier stay valid";
    // Read through the first reference, so 2 shows that the new entry was written over the old
    // one.
    EXPECT_EQ(first.value, 2);
    EXPECT_EQ(index.Find(std::type_index(typeid(int))), nullptr) << "the old type must not reach the new entry";
    EXPECT_EQ(index.Find(std::type_index(typeid(float)))->value, 2);
    EXPECT_EQ(index.Names().size(), 1u);
}

TEST(NamedIndexTest, ATypeUnderTwoNamesFindsTheLatestAndKeepsItWhenTheFirstIsReplaced) {
    NamedIndex<Entry> index("widget");
    index.Add({"A", typeid(int), 1});
    index.Add({"B", typeid(int), 2});
    EXPECT_EQ(index.Find(std::type_index(typeid(int)))->value, 2);
    // A gives up int here, but the int lookup already leads to B, so dropping A's old type must
    // leave that lookup alone.
    index.Add({"A", typeid(float), 3});
    EXPECT_EQ(index.Find(std::type_index(typeid(int)))->value, 2) << "B still stands for int";
    EXPECT_EQ(index.Find("A")->value, 3);
}

struct First : Component {
    int count = 0;
};
struct Second : Component {
    std::string label;
};

class NamedTypeTest : public testing::WorldFixture {};

TEST_F(NamedTypeTest, ANameTakenByAnotherTypeLeavesTheOldComponentsUnregistered) {
    world->Types().Register<First>("Thing").Field("count", &First::count);
    auto* first = Make("host")->AddComponent<First>();
    world->Types().Register<Second>("Thing").Field("label", &Second::label);
    const FieldContext ctx{*world, first->GetGameObject(), {}};
    // Before, the old type still reached "Thing" and its field setter wrote a string
    // into a First as if it were a Second.
    EXPECT_THROW(world->Types().SetField(*first, "label", "x", ctx), FieldError);
    EXPECT_THROW(world->Types().SetField(*first, "count", 3, ctx), FieldError);
    // Still the initial 0, so the refused calls wrote nothing before they threw.
    EXPECT_EQ(first->count, 0);
    auto* second = static_cast<Second*>(world->Types().Create("Thing", *Make("other"), Json::parse(R"({"label": "y"})"), ctx));
    EXPECT_EQ(second->label, "y");
}

}  // namespace
}  // namespace engine
