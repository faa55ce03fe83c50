// References, deferred and immediate destruction, and copying object trees.
#include <gtest/gtest.h>

#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using testing::HookRecorder;
using Calls = std::vector<std::string>;

class DestroyCopyTest : public testing::RecordingFixture {};

// Holds references into its own tree and outside it.
struct Linker : Component {
    // Each field is one case for copying: an object inside the tree, a component inside it, an
    // object outside it, and a plain value.
    Ref<GameObject> child;
    Ref<HookRecorder> childRecorder;
    Ref<GameObject> outside;
    int value = 0;
};

TEST_F(DestroyCopyTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsThenReadEmpty) {
    GameObject* root = Make("root");
    GameObject* child = Make("child", root);
    Rec(root, "root");
    Rec(child, "child");
    Ref<GameObject> rootRef(root);
    Ref<HookRecorder> childRec(child->GetComponent<HookRecorder>());
    // Runs one whole frame and drops its log, so that the creation and Start hooks do not show up
    // in the list checked below.
    Step();
    Take();

    struct Killer : Component {
        GameObject* victim = nullptr;
        bool sawAlive = false;
        void Update() override {
            GetWorld()->Destroy(victim);
            // Read straight after the call to Destroy, in the same Update, to show that the call
            // only marks the object for later.
            sawAlive = engine::IsAlive(victim);
        }
    };
    auto* k = Make("killer")->AddComponentWith<Killer>([&](Killer& c) { c.victim = root; });
    Step();
    EXPECT_TRUE(k->sawAlive) << "still alive for the rest of the frame";
    // The LateUpdate and OnGUI entries come after the call to Destroy and prove the delay. The end
    // of the frame then sends OnDisable to the whole tree before the first OnDestroy, parent
    // before child each time.
    EXPECT_EQ(Take(), (Calls{"root.Update", "child.Update", "root.LateUpdate", "child.LateUpdate", "root.OnGUI",
                             "child.OnGUI", "root.OnDisable", "child.OnDisable", "root.OnDestroy",
                             "child.OnDestroy"}));
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRec);
    EXPECT_EQ(world->Find("root", true), nullptr);
    // The killer holds a plain pointer, which does not empty itself as a Ref does, so it is
    // cleared before another Update could pass it on.
    k->victim = nullptr;
}

TEST_F(DestroyCopyTest, DelayedAndImmediateDestroy) {
    GameObject* later = Make("later");
    Ref<GameObject> laterRef(later);
    // With frames of 0.1 s, two steps reach 0.2 s, short of the 0.25 s delay. The third reaches
    // 0.3 s and the object goes.
    world->Destroy(later, 0.25f);
    frameTime = 0.1f;
    Step(2);
    EXPECT_TRUE(laterRef);
    Step();
    EXPECT_FALSE(laterRef);

    GameObject* now = Make("now");
    Rec(now, "now");
    Take();
    Ref<GameObject> nowRef(now);
    // No step follows: the hooks run and the reference empties inside this call. OnDisable still
    // comes before OnDestroy, even for a component that never started.
    world->DestroyImmediate(now);
    EXPECT_FALSE(nowRef);
    EXPECT_EQ(Take(), (Calls{"now.OnDisable", "now.OnDestroy"}));
}

TEST_F(DestroyCopyTest, CopyOfTemplateRunsCreationHooksInTheCallAndStartsNextFrame) {
    std::shared_ptr<GameObject> tmpl = world->CreateTemplate("Tmpl");
    GameObject* tchild = world->CreateGameObject("Child", &tmpl->GetTransform());
    // The id is copied along with the component, so the copy logs under this same name. The empty
    // logs checked before the copy is made are what show that the template itself stays silent.
    HookRecorder* childRec = Rec(tchild, "copy-child");
    GameObject* outside = Make("outside");
    auto* link = tmpl->AddComponent<Linker>();
    link->child = Ref<GameObject>(tchild);
    link->childRecorder = Ref<HookRecorder>(childRec);
    link->outside = Ref<GameObject>(outside);
    link->value = 7;
    tmpl->GetTransform().SetLocalPosition({1, 2, 3});
    EXPECT_TRUE(Take().empty()) << "templates get no hooks";
    Step();
    EXPECT_TRUE(Take().empty());

    GameObject* anchor = Make("anchor");
    anchor->GetTransform().SetPosition({10, 0, 0});
    // The template's local position is kept under the new parent: 10 + 1 = 11 on x, while y and z
    // stay 2 and 3.
    GameObject* copy = world->Instantiate(*tmpl, &anchor->GetTransform());
    EXPECT_EQ(Take(), (Calls{"copy-child.Awake", "copy-child.OnEnable"}));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Tmpl");
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(11, 2, 3));
    auto* copiedLink = copy->GetComponent<Linker>();
    ASSERT_NE(copiedLink, nullptr);
    EXPECT_EQ(copiedLink->value, 7);
    // Looked up by name below the copy, so the expected pointer does not come from the reference
    // being tested.
    GameObject* copiedChild = copy->GetTransform().Find("Child")->GetGameObject();
    EXPECT_EQ(copiedLink->child.Get(), copiedChild) << "references into the copied tree point at the copies";
    EXPECT_EQ(copiedLink->childRecorder.Get(), copiedChild->GetComponent<HookRecorder>());
    EXPECT_EQ(copiedLink->outside.Get(), outside) << "references outside the tree are kept";
    EXPECT_EQ(link->child.Get(), tchild) << "the template is unchanged";

    Step();
    // One set of hooks only: the copied child starts and runs, while the template's child still
    // gets nothing.
    EXPECT_EQ(Take(), (Calls{"copy-child.Start", "copy-child.Update", "copy-child.LateUpdate", "copy-child.OnGUI"}));

    // A live object copies too, with the same hooks.
    GameObject* second = world->Instantiate(*copy);
    // The source has already started, but its copy begins its own life with Awake and OnEnable.
    EXPECT_EQ(Take(), (Calls{"copy-child.Awake", "copy-child.OnEnable"}));
    // The source sits under the anchor. With no parent passed, the copy goes to the top level and
    // does not join it there.
    EXPECT_EQ(second->GetTransform().Parent(), nullptr);
}

TEST_F(DestroyCopyTest, DestroyedAssetReadsEmptyAndDestroyedObjectIsNotCopied) {
    // The test keeps its own shared pointer throughout, so the reference empties because the
    // object was destroyed, not because its memory was freed.
    auto asset = std::make_shared<Object>("mesh");
    Ref<Object> ref(asset);
    EXPECT_TRUE(ref);
    world->DestroyImmediate(asset.get());
    EXPECT_FALSE(ref);

    std::shared_ptr<GameObject> go = Make("gone")->SharedFromThis();  // keeps the memory for the check
    world->DestroyImmediate(go.get());
    EXPECT_EQ(world->Instantiate(*go), nullptr);
    // Comparing the whole list also shows that the refused copy logs exactly one error.
    EXPECT_EQ(LogTexts(LogLevel::Error), (Calls{"Instantiate: the object to copy was destroyed"}));
}

}  // namespace
}  // namespace engine
