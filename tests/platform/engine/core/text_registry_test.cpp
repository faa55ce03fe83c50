// Number texts, the log sinks and the type registry on a toy type.
#include <gtest/gtest.h>

#include "platform/engine/core/number_format.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

TEST(NumberTextTest, ShortestRoundTripFloat) {
    const std::pair<float, const char*> cases[] = {
        {0.5f, "0.5"},   {1.0f, "1"},         {0.1f, "0.1"},          {-2.25f, "-2.25"},
        {0.0f, "0"},     {0.33333334f, "0.33333334"}, {100.0f, "100"}, {1e-5f, "1E-05"},
        {1e-6f, "1E-06"}, {123456.7f, "123456.7"},   {1e15f, "1E+15"}, {3.4028235e38f, "3.4028235E+38"},
        {0.0001f, "0.0001"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(FloatToText(v), text) << v;
}

TEST(NumberTextTest, FixedPatterns) {
    struct Case {
        double v;
        const char* pattern;
        const char* text;
    } cases[] = {
        {3.14159, "00.00", "03.14"}, {123.456, "00.00", "123.46"}, {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.67"},  // the binary value lies below 2.675
        {-1.5, "00", "-02"},      {9.995, "00.00", "09.99"}, {9.9951, "00.00", "10.00"},
        {7, "00", "07"},          {-0.001, "00.00", "00.00"}, {59.5, "00", "60"},
        {0.5f, "0.0", "0.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
}

struct Toy : Component {
    float speed = 1;
    int count = 0;
    std::string label;
    Color tint;
    Vector3 offset{0};
    Ref<GameObject> target;
    std::vector<Ref<Transform>> anchors;
    int validated = 0;
    std::string said;
    void OnValidate() override { ++validated; }
    void Say(std::string what, int times) {
        said.clear();
        for (int i = 0; i < times; ++i) said += what;
    }
    float Twice(float v) { return v * 2; }
};

class RegistryTest : public testing::WorldFixture {
protected:
    void SetUp() override {
        world->Types()
            .Register<Toy>("Toy")
            .Field("speed", &Toy::speed)
            .Field("count", &Toy::count)
            .Field("label", &Toy::label)
            .Field("tint", &Toy::tint)
            .Field("offset", &Toy::offset)
            .Field("target", &Toy::target)
            .Field("anchors", &Toy::anchors)
            .Operation("Say", &Toy::Say)
            .Operation("Twice", &Toy::Twice);
    }
    FieldContext Ctx(GameObject* self) { return FieldContext{*world, self, {}}; }
};

TEST_F(RegistryTest, CreatesFromFieldsBeforeCreationHooks) {
    GameObject* host = Make("host");
    GameObject* a = Make("Anchors");
    GameObject* a1 = Make("One", a);
    a1->SetActive(false);  // references reach inactive objects too
    const Json fields = Json::parse(R"({"speed": 2.5, "count": 3, "label": "hi", "tint": [1, 0, 0],
        "offset": {"x": 1, "y": 2, "z": 3}, "target": "Anchors", "anchors": ["Anchors/One", "Anchors"]})");
    auto* toy = static_cast<Toy*>(world->Types().Create("Toy", *host, fields, Ctx(host)));
    EXPECT_EQ(toy->speed, 2.5f);
    EXPECT_EQ(toy->count, 3);
    EXPECT_EQ(toy->label, "hi");
    EXPECT_EQ(toy->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(toy->offset, Vector3(1, 2, 3));
    EXPECT_EQ(toy->target.Get(), a);
    ASSERT_EQ(toy->anchors.size(), 2u);
    EXPECT_EQ(toy->anchors[0].Get(), &a1->GetTransform());
    EXPECT_EQ(toy->validated, 0) << "values set at creation are not changes";

    world->Types().SetField(*toy, "speed", 4, Ctx(host));
    EXPECT_EQ(toy->speed, 4.0f);
    EXPECT_EQ(toy->validated, 1);
}

TEST_F(RegistryTest, InvokesOperationsByNameAndRejectsBadCalls) {
    GameObject* host = Make("host");
    auto* toy = host->AddComponent<Toy>();
    auto& types = world->Types();
    types.Invoke(*toy, "Say", Json::array({"ab", 2}), Ctx(host));
    EXPECT_EQ(toy->said, "abab");
    EXPECT_EQ(types.Invoke(*toy, "Twice", Json::array({1.5}), Ctx(host)).get<float>(), 3.0f);

    const std::pair<std::string, Json> bad[] = {
        {"Nope", Json::array()},           {"Say", Json::array({"x"})},
        {"Say", Json::array({1, 2})},      {"Twice", Json::object()},
    };
    for (const auto& [op, args] : bad) {
        SCOPED_TRACE(op + " " + args.dump());
        EXPECT_THROW(types.Invoke(*toy, op, args, Ctx(host)), FieldError);
    }
    EXPECT_THROW(types.Create("Missing", *host, Json::object(), Ctx(host)), FieldError);
    EXPECT_THROW(types.Create("Toy", *host, Json::parse(R"({"target": "nowhere"})"), Ctx(host)), FieldError);
    EXPECT_THROW(types.Create("Toy", *host, Json::parse(R"({"colour": 1})"), Ctx(host)), FieldError);
    EXPECT_EQ(host->GetComponents<Toy>().size(), 1u) << "a failed creation adds nothing";
}

TEST(LogTest, CurrentLogFollowsTheWorldAndSinksSeeLevels) {
    auto sink = std::make_shared<MemorySink>();
    {
        World w;
        w.GetLog().ClearSinks();
        w.GetLog().AddSink(sink);
        LogInfo("hello");
        LogError("bad");
        LogWarning("hmm");
    }
    EXPECT_EQ(sink->Texts(), (std::vector<std::string>{"hello", "bad", "hmm"}));
    EXPECT_EQ(sink->Texts(LogLevel::Error), (std::vector<std::string>{"bad"}));
    EXPECT_TRUE(sink->Contains(LogLevel::Warning, "hmm"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(WorldTest, CurrentWorldAndReplaceableClock) {
    EXPECT_EQ(World::Current(), nullptr);
    {
        World outer;
        EXPECT_EQ(World::Current(), &outer);
        {
            World inner;
            EXPECT_EQ(World::Current(), &inner);
            const auto fixed = World::WallClock::time_point(std::chrono::seconds(42));
            inner.SetClock([fixed] { return fixed; });
            EXPECT_EQ(inner.Now(), fixed);
        }
        EXPECT_EQ(World::Current(), &outer);
    }
    EXPECT_EQ(World::Current(), nullptr);
}

}  // namespace
}  // namespace engine
