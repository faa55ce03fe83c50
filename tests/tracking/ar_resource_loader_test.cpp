// Content slots: loading over frames, placement on the anchor, clearing, and faults.
#include <gtest/gtest.h>

#include "platform/engine/core/resources.h"
#include "platform/engine/testing/world_fixture.h"
#include "tracking/ar_resource_loader.h"

namespace ardeno::tracking {
namespace {

using engine::LogLevel;
using engine::Vector3;

class ResourceLoaderTest : public engine::testing::WorldFixture {
protected:
    engine::GameObject* anchorA = nullptr;
    engine::GameObject* anchorB = nullptr;
    int made = 0;

    void SetUp() override {
        anchorA = Make("AnchorA");
        anchorA->GetTransform().SetPosition({5, 0, 0});
        anchorA->GetTransform().SetRotation(engine::math::Euler(0, 90, 0));
        anchorA->GetTransform().SetLocalScale({2, 2, 2});
        anchorB = Make("AnchorB");
        // Each template sits somewhere odd, to show the copy ignores its own placement.
        RegisterTemplate("Lake", 3);
        RegisterTemplate("Forest", 0);
    }
    void RegisterTemplate(const std::string& name, int frames) {
        world->GetResources().Register(
            name,
            [this, name] {
                ++made;
                auto t = world->CreateTemplate(name);
                t->GetTransform().SetLocalPosition({7, 8, 9});
                t->GetTransform().SetLocalScale({3, 3, 3});
                t->GetTransform().SetLocalRotation(engine::math::Euler(10, 20, 30));
                return std::static_pointer_cast<engine::Object>(t);
            },
            frames);
    }
    ARResourceLoader* Loader(std::vector<std::string> names, std::vector<engine::GameObject*> anchors) {
        return Make("Loader")->AddComponentWith<ARResourceLoader>([&](ARResourceLoader& l) {
            l.resourceNames = names;
            for (auto* a : anchors) l.anchors.emplace_back(&a->GetTransform());
        });
    }
    std::vector<std::string> Loading() const {
        std::vector<std::string> out;
        for (const auto& t : LogTexts(LogLevel::Info))
            if (t.rfind("loading: ", 0) == 0) out.push_back(t);
        return out;
    }
};

TEST_F(ResourceLoaderTest, LoadsOverFramesAndPlacesTheCopyExactlyOnTheAnchor) {
    ARResourceLoader* l = Loader({"Lake", "Forest"}, {anchorA, anchorB});
    EXPECT_EQ(ARResourceLoader::Instance.Get(), l);
    ASSERT_EQ(l->_resourceInstance.size(), 2u);
    l->LoadResource("Lake");
    EXPECT_EQ(Loading(), (std::vector<std::string>{"loading: 0"})) << "the first step runs inside the call";
    EXPECT_FALSE(l->_resourceInstance[0]) << "the slot stays empty while loading";
    Step(3);
    EXPECT_EQ(Loading(), (std::vector<std::string>{"loading: 0", "loading: 0.33333334", "loading: 0.6666667"}));
    engine::GameObject* copy = l->_resourceInstance[0].Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(l->_resourcesData[0]->Name(), "Lake");
    EXPECT_EQ(copy->GetTransform().Parent(), &anchorA->GetTransform());
    EXPECT_EQ(copy->GetTransform().LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(copy->GetTransform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(copy->GetTransform().LocalRotation(), engine::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(5, 0, 0));
    EXPECT_NEAR(copy->GetTransform().LossyScale().x, 2.0f, 1e-5f);

    // A load that is done at once is placed in the same call, without a progress line.
    log->Clear();
    l->LoadResource("Forest");
    EXPECT_TRUE(l->_resourceInstance[1]);
    EXPECT_TRUE(Loading().empty());
}

TEST_F(ResourceLoaderTest, ClearDestroysTheCopyAndReleasesTheTemplate) {
    ARResourceLoader* l = Loader({"Forest"}, {anchorB});
    l->LoadResource("Forest");
    engine::Ref<engine::GameObject> copy = l->_resourceInstance[0];
    l->ClearResource("Forest");
    EXPECT_FALSE(l->_resourceInstance[0]);
    EXPECT_EQ(l->_resourcesData[0], nullptr);
    EXPECT_EQ(world->GetResources().UnloadRequestCount(), 1);
    EXPECT_TRUE(world->GetResources().LoadedNames().empty()) << "the template is released";
    EXPECT_TRUE(copy) << "destroyed at the end of the frame";
    Step();
    EXPECT_FALSE(copy);

    // Clearing an empty slot destroys nothing and still asks for the release;
    // an unknown name does nothing at all.
    l->ClearResource("Forest");
    EXPECT_EQ(world->GetResources().UnloadRequestCount(), 2);
    l->ClearResource("Nope");
    EXPECT_EQ(world->GetResources().UnloadRequestCount(), 2);
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());
}

TEST_F(ResourceLoaderTest, ClearDuringLoadAndSecondLoadStillPlaceCopies) {
    ARResourceLoader* l = Loader({"Lake"}, {anchorA});
    l->LoadResource("Lake");
    l->ClearResource("Lake");
    Step(3);
    engine::Ref<engine::GameObject> first = l->_resourceInstance[0];
    EXPECT_TRUE(first) << "the routine places its copy although the slot was cleared";

    l->LoadResource("Lake");
    Step(3);
    EXPECT_TRUE(l->_resourceInstance[0]);
    EXPECT_NE(l->_resourceInstance[0].Get(), first.Get()) << "the slot holds the copy placed last";
    EXPECT_TRUE(first) << "the earlier copy stays in the scene";
    EXPECT_EQ(anchorA->GetTransform().ChildCount(), 2);
}

TEST_F(ResourceLoaderTest, NamesAreExactAndTheFirstSlotWins) {
    ARResourceLoader* l = Loader({"Forest", "Forest"}, {anchorA, anchorB});
    l->LoadResource("forest");
    EXPECT_EQ(LogTexts(LogLevel::Error), (std::vector<std::string>{"Target Resource Name not in list : forest"}));
    l->LoadResource("Forest");
    EXPECT_TRUE(l->_resourceInstance[0]);
    EXPECT_FALSE(l->_resourceInstance[1]);
    l->ClearResource("Forest");
    EXPECT_FALSE(l->_resourceInstance[0]);
}

TEST_F(ResourceLoaderTest, SlotsThatCannotBePlacedStayEmptyWithOneErrorLine) {
    world->GetResources().Register("Sound", std::make_shared<engine::Object>("Sound"), 0);
    ARResourceLoader* l = Loader({"Missing", "Sound", "Forest"}, {anchorA, anchorB});
    const std::pair<const char*, const char*> cases[] = {
        {"Missing", "Resource Missing not placed: no resource of that name"},
        {"Sound", "Resource Sound not placed: it is not an object template"},
        {"Forest", "Resource Forest not placed: slot 2 has no anchor"},
    };
    for (const auto& [name, error] : cases) {
        log->Clear();
        l->LoadResource(name);
        Step();
        EXPECT_EQ(LogTexts(LogLevel::Error), (std::vector<std::string>{error}));
    }
    for (const auto& slot : l->_resourceInstance) EXPECT_FALSE(slot);
}

}  // namespace
}  // namespace ardeno::tracking
