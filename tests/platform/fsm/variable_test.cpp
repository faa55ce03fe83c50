// Variables: lookup by name and type, object types, arrays, text forms.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/media/texture.h"
#include "platform/fsm/state_machine.h"

namespace fsm {
namespace {

// Checks variables both as a state machine hands them out and as free-standing objects. Values go
// in through Set, SetAt or an array copy and come back through GetAs, At or ToText, so a test can
// tell a refused write from one that changed something. The fixture supplies the world that scene
// objects live in and die in. The empty subclass declared here gives the type checks a class that
// differs from its base in identity alone.
struct RenderTarget : engine::Texture {};

class VariableTest : public engine::testing::WorldFixture {
protected:
    // googletest builds a new fixture for each test, so variables added in one test are not
    // visible in another.
    StateMachine* m = Make("Store")->AddComponent<StateMachine>();
};

TEST_F(VariableTest, TypedLookupSeesOnlyItsTypeAndUntypedTakesTheFirstOfTheName) {
    // The references are kept while more variables are added and their addresses are compared
    // below, so AddVariable must not move earlier variables.
    Variable& countInt = m->AddVariable("count", VariableType::Int);
    Variable& countFloat = m->AddVariable("count", VariableType::Float);
    Variable& speed = m->AddVariable("speed", VariableType::Float);
    struct Case {
        const char* name;
        std::optional<VariableType> type;
        Variable* expected;
    } cases[] = {
        {"count", std::nullopt, &countInt},
        {"count", VariableType::Int, &countInt},
        {"count", VariableType::Float, &countFloat},
        {"speed", VariableType::Float, &speed},
        {"speed", VariableType::Int, nullptr},  // exists, but only with another type
        {"Speed", std::nullopt, nullptr},       // names are case-sensitive
        {"spee", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        // An empty type picks the overload that searches by name alone; for "count" that must give
        // the Int variable, which was added first.
        Variable* found = c.type ? m->FindVariable(c.name, *c.type) : m->FindVariable(c.name);
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST_F(VariableTest, ObjectTypesCompareExactly) {
    const ObjectType texture = ObjectType::Of<engine::Texture>();
    EXPECT_EQ(texture, ObjectType::Of<engine::Texture>());
    EXPECT_NE(texture, ObjectType::Of<RenderTarget>());
    EXPECT_NE(texture, ObjectType::Of<engine::Object>());
    EXPECT_TRUE(ObjectType().IsNone());
    EXPECT_EQ(texture.Name(), "engine::Texture");

    auto plain = std::make_shared<engine::Texture>();
    auto derived = std::make_shared<RenderTarget>();
    EXPECT_TRUE(texture.IsTypeOf(plain.get()));
    EXPECT_FALSE(texture.IsTypeOf(derived.get()));  // a subclass is another type
    EXPECT_FALSE(texture.IsTypeOf(nullptr));

    Variable& v = m->AddVariable("tex", VariableType::Object, texture);
    EXPECT_EQ(v.GetObjectType(), texture);
    // The reference is built from a shared_ptr and so can share ownership, unlike the raw pointer
    // used for scene objects in the next test.
    EXPECT_TRUE(v.Set(ObjectRef(std::static_pointer_cast<engine::Object>(plain))));
    plain.reset();  // the variable keeps an asset it holds
    EXPECT_NE(v.GetAs<ObjectRef>().Get(), nullptr);
    EXPECT_FALSE(v.Set(1.0f));  // no change on a value of another type
    EXPECT_NE(v.GetAs<ObjectRef>().Get(), nullptr);
}

TEST_F(VariableTest, SceneObjectsReadEmptyOnceDestroyed) {
    Variable& v = m->AddVariable("target", VariableType::GameObject);
    engine::GameObject* go = Make("Target");
    v.Set(ObjectRef(go));
    EXPECT_EQ(v.GetAs<ObjectRef>().Get(), go);
    world->Destroy(go);
    // The reference is read after a step, so the test does not pin down what it gives between
    // Destroy and that step.
    Step();
    EXPECT_EQ(v.GetAs<ObjectRef>().Get(), nullptr);
    EXPECT_EQ(v.ToText(), "null");
}

TEST_F(VariableTest, ArraysCopyByElementTypeAndGuardTheirIndices) {
    Variable& names = m->AddVariable("names", VariableType::Array, {}, VariableType::String);
    Variable given("given", VariableType::Array, {}, VariableType::String);
    // Element 1 is left unset and keeps its empty string, which is the gap in "[a, , c]".
    given.Resize(3);
    given.SetAt(0, std::string("a"));
    given.SetAt(2, std::string("c"));
    // Starting longer than the source shows that a copy also shrinks the target, here from 5 to 3.
    names.Resize(5);
    ASSERT_TRUE(names.CopyArrayFrom(given));
    EXPECT_EQ(names.Length(), 3);
    EXPECT_EQ(names.ToText(), "[a, , c]");

    Variable ints("ints", VariableType::Array, {}, VariableType::Int);
    ints.Resize(1);
    EXPECT_FALSE(names.CopyArrayFrom(ints));
    EXPECT_EQ(names.Length(), 3);

    // Object arrays: only the element type counts, not the object class.
    Variable textures("t", VariableType::Array, ObjectType::Of<engine::Texture>(), VariableType::Object);
    Variable objects("o", VariableType::Array, ObjectType::Of<engine::Object>(), VariableType::Object);
    objects.Resize(2);
    EXPECT_TRUE(textures.CopyArrayFrom(objects));
    EXPECT_EQ(textures.Length(), 2);

    // With length 3 the valid indices are 0 to 2, so these are the nearest ones outside at each
    // end.
    for (int bad : {-1, 3}) {
        EXPECT_EQ(names.At(bad), nullptr) << bad;
        EXPECT_FALSE(names.SetAt(bad, std::string("x"))) << bad;
    }
    // Index 0 is valid, so the refusal can come only from the type.
    EXPECT_FALSE(names.SetAt(0, 5));  // not the element type
    EXPECT_EQ(names.Length(), 3);
    // A negative length empties the array instead of leaving its three elements.
    names.Resize(-4);
    EXPECT_EQ(names.Length(), 0);
}

TEST_F(VariableTest, EveryTypeHasATextForm) {
    engine::GameObject* go = Make("Hero");
    struct Case {
        VariableType type;
        Data value;
        const char* text;
    } cases[] = {
        {VariableType::Float, 0.1f, "0.1"},
        {VariableType::Int, -7, "-7"},
        {VariableType::Bool, true, "True"},
        {VariableType::String, std::string("hi"), "hi"},
        {VariableType::Vector2, engine::Vector2(1, 0.5f), "(1, 0.5)"},
        {VariableType::Vector3, engine::Vector3(1, 2, 3), "(1, 2, 3)"},
        {VariableType::Color, engine::Color(1, 0, 0.5f, 1), "RGBA(1, 0, 0.5, 1)"},
        {VariableType::Rect, engine::Rect{0, 1, 2, 3}, "(x:0, y:1, width:2, height:3)"},
        {VariableType::Quaternion, engine::Quaternion(1, 0, 0, 0), "(0, 0, 0, 1)"},
        {VariableType::GameObject, ObjectRef(go), "Hero"},
        {VariableType::Material, ObjectRef(), "null"},
        {VariableType::Texture, ObjectRef(), "null"},
        {VariableType::Object, ObjectRef(go), "Hero"},
        {VariableType::Enum, 2, "2"},
    };
    for (const auto& c : cases) {
        Variable v("v", c.type);
        // Enum takes a plain int, and object types take an empty reference. Stopping here keeps a
        // refused value from showing up as a misleading text mismatch.
        ASSERT_TRUE(v.Set(c.value)) << VariableTypeName(c.type);
        // The quaternion is constructed with 1 as its first argument but prints it last.
        EXPECT_EQ(v.ToText(), c.text) << VariableTypeName(c.type);
    }
    Variable empty("e", VariableType::Array, {}, VariableType::Float);
    EXPECT_EQ(empty.ToText(), "[]");
}

}  // namespace
}  // namespace fsm
