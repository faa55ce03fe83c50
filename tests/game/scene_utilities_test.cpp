// The scene utilities: opening the information page, the Q-key screenshot that
// replaces its file, and blend-shape weights from driver positions.
#include <gtest/gtest.h>

#include "game/blend_shape_overrider.h"
#include "game/information_page.h"
#include "game/open_url.h"
#include "game/screenshots_script.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/services/application.h"
#include "tests/game/game_fixture.h"

namespace ardeno::game {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

class SceneUtilitiesTest : public testing::GameFixture {
protected:
    std::vector<std::string> Opened() {
        std::vector<std::string> out;
        for (const auto& r : world->GetSystem<engine::Application>().OpenUrlRequests()) out.push_back(r.url);
        return out;
    }
};

TEST_F(SceneUtilitiesTest, OpenUrlOpensTheInformationPageSetForTheAppOrTheScenesAddress) {
    InformationPage& page = world->GetSystem<InformationPage>();
    page.host = "client.example.org";
    page.uid = "u 1&pid=x";  // encoded: no value can add a key
    page.pid = "42";
    auto* byDefault = Make("Info")->AddComponent<OpenUrl>();
    EXPECT_EQ(byDefault->toUrl, "https://client.example.org/information?uid=u%201%26pid%3Dx&pid=42");
    byDefault->DoOpenUrl();

    auto* chosen = Make("Other")->AddComponentWith<OpenUrl>([](OpenUrl& o) { o.toUrl = "https://example.com/x"; });
    chosen->DoOpenUrl();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://client.example.org/information?uid=u%201%26pid%3Dx&pid=42",
                                                   "https://example.com/x"}));
    EXPECT_TRUE(world->GetSystem<engine::Application>().OpenUrlRequests()[0].accepted);
}

TEST_F(SceneUtilitiesTest, OpenUrlsDefaultIsASecureInformationPageAddress) {
    auto* o = Make("Info")->AddComponent<OpenUrl>();
    EXPECT_EQ(o->toUrl.rfind("https://", 0), 0u);
    EXPECT_NE(o->toUrl.find("/information?uid="), std::string::npos);
    EXPECT_NE(o->toUrl.find("&pid="), std::string::npos);
    o->DoOpenUrl();
    EXPECT_TRUE(world->GetSystem<engine::Application>().OpenUrlRequests().at(0).accepted);
}

TEST_F(SceneUtilitiesTest, OpenUrlRefusesAnAddressThatIsNoWebAddress) {
    auto* o = Make("Bad")->AddComponentWith<OpenUrl>([](OpenUrl& u) { u.toUrl = "file:///etc/passwd"; });
    o->DoOpenUrl();
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_FALSE(world->GetSystem<engine::Application>().OpenUrlRequests()[0].accepted);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
}

TEST_F(SceneUtilitiesTest, EachQPressReplacesTheOneScreenshotFile) {
    world->GetSettings().screenWidth = 4;
    world->GetSettings().screenHeight = 2;
    engine::GameObject* camObject = Make("Main Camera");
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<engine::Camera>();
    Make("Shooter")->AddComponent<ScreenshotsScript>();
    Step();
    const fs::path shot = dir / "ScreenShots" / "qqaz.png";
    for (const engine::Color& c : {engine::Color{1, 0, 0, 1}, engine::Color{0, 1, 0, 1}}) {
        cam->backgroundColor = c;
        world->GetInput().PressKey(engine::KeyCode::Q);
        Step();
        world->GetInput().ReleaseKey(engine::KeyCode::Q);
        Step();
    }
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "ScreenShots")) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"qqaz.png"}));
    engine::RgbaImage image;
    ASSERT_TRUE(engine::ReadPng(shot.string(), image));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ((std::vector<int>{image.pixels[0], image.pixels[1], image.pixels[2]}), (std::vector<int>{0, 255, 0}))
        << "the second picture";
}

class BlendShapeTest : public testing::GameFixture {
protected:
    engine::SkinnedMeshRenderer* skin = nullptr;
    engine::GameObject* rig = nullptr;
    engine::GameObject* face = nullptr;

    void SetUp() override {
        face = Make("Face");
        auto mesh = std::make_shared<engine::Mesh>("face");
        for (int i = 0; i < 12; ++i) mesh->AddBlendShape("shape" + std::to_string(i));
        skin = face->AddComponent<engine::SkinnedMeshRenderer>();
        skin->SetSharedMesh(mesh);
        rig = Make("Rig");
        rig->GetTransform().SetPosition({5, 5, 5});  // local positions count, not world ones
    }
    engine::Transform* Driver(const std::string& name, engine::Vector3 local) {
        engine::GameObject* d = Make(name, rig);
        d->GetTransform().SetLocalPosition(local);
        return &d->GetTransform();
    }
    BlendShapeOverrider* Overrider(BlenshapeDriverChannel channel, std::vector<OverrideTarget> targets,
                                   bool debugNames = false) {
        return face->AddComponentWith<BlendShapeOverrider>([&](BlendShapeOverrider& b) {
            b.driverChannel = channel;
            b.overriders = std::move(targets);
            b.debugNames = debugNames;
        });
    }
};

TEST_F(BlendShapeTest, WeightsComeFromTheChosenAxisOfEachDriversLocalPosition) {
    struct Case {
        BlenshapeDriverChannel channel;
        engine::Vector3 local;
        float weight;
    };
    const Case cases[] = {
        {BlenshapeDriverChannel::x, {0.1f, 0.7f, 0.9f}, 100},
        {BlenshapeDriverChannel::x, {-0.2f, 0, 0}, 200},  // either side of the origin alike
        {BlenshapeDriverChannel::y, {0.3f, -0.05f, 0}, 50},
        {BlenshapeDriverChannel::z, {0.3f, 0.4f, 1.5f}, 1500},  // not clamped
        {BlenshapeDriverChannel::z, {0.3f, 0.4f, 0}, 0},
    };
    for (const Case& c : cases) {
        engine::Transform* d = Driver("d", c.local);
        BlendShapeOverrider* o = Overrider(c.channel, {{4, engine::Ref<engine::Transform>(d)}});
        Step();
        EXPECT_NEAR(skin->GetBlendShapeWeight(4), c.weight, 1e-3f) << static_cast<int>(c.channel);
        world->Destroy(o);
        world->Destroy(d->GetGameObject());
        Step();
    }
}

TEST_F(BlendShapeTest, EntriesAreAppliedInOrderAfterTheFramesOwnUpdates) {
    engine::Transform* a = Driver("a", {0.01f, 0, 0});
    engine::Transform* b = Driver("b", {0.02f, 0, 0});
    BlendShapeOverrider* o = Overrider(BlenshapeDriverChannel::x,
                                       {{1, engine::Ref<engine::Transform>(a)}, {2, engine::Ref<engine::Transform>(b)},
                                        {1, engine::Ref<engine::Transform>(b)}});
    o->valueMultiplier = 10;
    Step();
    EXPECT_NEAR(skin->GetBlendShapeWeight(1), 0.2f, 1e-5f) << "the later entry for the same shape wins";
    EXPECT_NEAR(skin->GetBlendShapeWeight(2), 0.2f, 1e-5f);
    EXPECT_NEAR(o->ToValue(), 0.02f, 1e-6f);
    // Something else sets a weight during the frame: the override has the last word.
    skin->SetBlendShapeWeight(2, 77);
    b->SetLocalPosition({0.05f, 0, 0});
    Step();
    EXPECT_NEAR(skin->GetBlendShapeWeight(2), 0.5f, 1e-5f);
}

TEST_F(BlendShapeTest, DebugNamesLogsEveryBlendShapeWithATwoDigitIndex) {
    Overrider(BlenshapeDriverChannel::x, {}, /*debugNames=*/true);
    Step(3);
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(std::string("[") + (i < 10 ? "0" : "") + std::to_string(i) + "]: shape" + std::to_string(i));
    EXPECT_EQ(LogTexts(LogLevel::Info), expected);
}

TEST_F(BlendShapeTest, MissingRendererOrDriverIsOneErrorLineNotOnePerFrame) {
    engine::GameObject* bare = Make("Bare");
    bare->AddComponentWith<BlendShapeOverrider>([&](BlendShapeOverrider& b) {
        b.overriders = {{0, engine::Ref<engine::Transform>(Driver("d", {1, 0, 0}))}};
    });
    Overrider(BlenshapeDriverChannel::x, {{0, {}}});
    Step(5);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 2u);
}

TEST_F(BlendShapeTest, ScenesGiveTheChannelByNameAndTheEntriesAsRecords) {
    Driver("jaw", {0, 0.25f, 0});
    engine::FieldContext ctx{*world, face, {}};
    auto* o = static_cast<BlendShapeOverrider*>(world->Types().Create(
        "BlendShapeOverrider", *face,
        engine::Json::parse(R"({"driverChannel": "y", "valueMultiplier": 4,
                                "overriders": [{"shapeIndex": 7, "driverTransform": "Rig/jaw"}]})"),
        ctx));
    Step();
    EXPECT_EQ(o->driverChannel, BlenshapeDriverChannel::y);
    EXPECT_NEAR(skin->GetBlendShapeWeight(7), 1.0f, 1e-6f);
    for (const char* bad : {R"({"driverChannel": "w"})", R"({"driverChannel": 3})",
                            R"({"overriders": [{"shapeIndex": 1, "driver": "Rig/jaw"}]})"}) {
        EXPECT_THROW(world->Types().Create("BlendShapeOverrider", *Make("x"), engine::Json::parse(bad), ctx),
                     engine::FieldError)
            << bad;
    }
}

}  // namespace
}  // namespace ardeno::game
