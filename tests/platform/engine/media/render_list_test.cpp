// The render list: drawables, cameras and projectors join it as they go live and
// leave as they stop, and it keeps them in scene order whatever order that was in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/media/camera.h"
#include "platform/engine/media/particle_system.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/media/render_list.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {
namespace {

// Builds small scenes in a fixture world, changes them through objects and components, and
// compares what the render list holds with the expected names. Drawables are read back as text
// labels, which KindName helps to form, while cameras, projectors and particle systems are
// compared by object name alone. Many checks run with no Step after the change, so they require
// the list to be current at once. Step matters where destruction is deferred to the frame, or
// where a change has to arrive after a frame has already run.
const char* KindName(DrawKind k) {
    switch (k) {
        case DrawKind::Mesh: return "mesh";
        case DrawKind::SkinnedMesh: return "skinned";
        case DrawKind::Sprite: return "sprite";
        case DrawKind::Text: return "text";
        case DrawKind::Particles: return "particles";
    }
    // Reached only by a value with no case above; it then shows as "name.?" in a failed
    // comparison.
    return "?";
}

// A renderer whose OnEnable does not call its base.
class QuietRenderer : public MeshRenderer {
public:
    // If joining the list depended on the base hook, this renderer would be missing from it.
    void OnEnable() override {}
};

// A renderer that switches itself off as soon as it is on.
class ShyRenderer : public MeshRenderer {
public:
    // The switch-off happens inside the enable hook, so the component is already disabled again
    // when enabling finishes.
    void OnEnable() override { SetEnabled(false); }
};

class RenderListTest : public testing::WorldFixture {
protected:
    // "object.kind" for each drawable of the list, in its order.
    std::vector<std::string> Drawn() const {
        std::vector<std::string> out;
        // With no render list in the world the result is empty, the same as for a list with no
        // drawables.
        if (const RenderList* list = world->FindSystem<RenderList>())
            for (const RenderList::Drawable& d : list->Drawables())
                out.push_back(d.component->GetGameObject()->Name() + "." + KindName(d.kind));
        return out;
    }
    // Keeps order and repeats, so a comparison also fails when an object is listed twice.
    template <class T> std::vector<std::string> NamesOf(const std::vector<T*>& members) const {
        std::vector<std::string> out;
        for (const T* m : members) out.push_back(m->GetGameObject()->Name());
        return out;
    }
    RenderList& List() { return world->GetSystem<RenderList>(); }
};

using Names = std::vector<std::string>;

TEST_F(RenderListTest, DrawablesAreListedByObjectInCreationOrderThenByKind) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    // Added in an order unlike the scene's.
    b->AddComponent<SpriteRenderer>();
    b->AddComponent<MeshRenderer>();
    a->AddComponent<ParticleSystem>();
    a->AddComponent<TextMesh>();
    a->AddComponent<SkinnedMeshRenderer>();
    // a comes first although b received its components first. Within a the order is the reverse of
    // adding: particles, text, skinned went in, and skinned, text, particles come out.
    EXPECT_EQ(Drawn(), (Names{"a.skinned", "a.text", "a.particles", "b.mesh", "b.sprite"}));
}

TEST_F(RenderListTest, ADrawableSwitchedOffLeavesAndComesBackToItsPlace) {
    GameObject* set = Make("set");
    GameObject* hidden = Make("hidden");
    // Hidden before x is ever moved under it, so in the last case the move alone takes x off the
    // list.
    hidden->SetActive(false);
    Make("first")->AddComponent<MeshRenderer>();
    GameObject* x = Make("x", set);
    auto* renderer = x->AddComponent<MeshRenderer>();
    Make("last")->AddComponent<MeshRenderer>();
    // x is a child of set, which was made before "first", yet x is listed after "first": its own
    // creation counts, not its parent's place in the hierarchy.
    const Names all{"first.mesh", "x.mesh", "last.mesh"};
    const Names without{"first.mesh", "last.mesh"};
    ASSERT_EQ(Drawn(), all);

    struct Case {
        const char* what;
        std::function<void()> off, on;
    };
    // The cases share one scene, so each "on" has to undo its "off" completely or the next case
    // starts from a wrong list.
    const std::vector<Case> cases{
        {"renderer disabled", [&] { renderer->SetEnabled(false); }, [&] { renderer->SetEnabled(true); }},
        {"object hidden", [&] { x->SetActive(false); }, [&] { x->SetActive(true); }},
        {"parent hidden", [&] { set->SetActive(false); }, [&] { set->SetActive(true); }},
        {"moved under a hidden object", [&] { x->GetTransform().SetParent(&hidden->GetTransform()); },
         [&] { x->GetTransform().SetParent(&set->GetTransform()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.off();
        EXPECT_EQ(Drawn(), without);
        // Runs a frame with x absent, so its return is tested against a list that has been through
        // a frame without it.
        Step();
        c.on();
        EXPECT_EQ(Drawn(), all);
        Step();
    }
}

TEST_F(RenderListTest, ADrawableAddedLaterToAnEarlierObjectTakesThatObjectsPlace) {
    GameObject* early = Make("early");
    Make("late")->AddComponent<MeshRenderer>();
    Step();
    // The list already holds "late" after a frame, so this drawable must be inserted ahead of it
    // rather than appended.
    early->AddComponent<TextMesh>();
    EXPECT_EQ(Drawn(), (Names{"early.text", "late.mesh"}));
}

TEST_F(RenderListTest, DestroyedDrawablesLeaveWhenTheyAreDestroyed) {
    GameObject* a = Make("a");
    a->AddComponent<MeshRenderer>();
    GameObject* b = Make("b");
    auto* sprite = b->AddComponent<SpriteRenderer>();
    GameObject* c = Make("c");
    c->AddComponent<MeshRenderer>();
    world->Destroy(a);
    // Destroys the component only; object b itself is not marked.
    world->Destroy(sprite);
    // Marked objects still draw the frame they are marked in.
    EXPECT_EQ(Drawn(), (Names{"a.mesh", "b.sprite", "c.mesh"}));
    Step();
    EXPECT_EQ(Drawn(), (Names{"c.mesh"}));
    // Unlike Destroy, this takes effect without a Step.
    world->DestroyImmediate(c);
    EXPECT_EQ(Drawn(), Names{});
}

TEST_F(RenderListTest, MembershipFollowsLiveNotTheDesignerHooks) {
    Make("quiet")->AddComponent<QuietRenderer>();
    Make("shy")->AddComponent<ShyRenderer>();
    // "quiet" is listed without its base hook having run, and "shy" is not, because it ended up
    // disabled.
    EXPECT_EQ(Drawn(), (Names{"quiet.mesh"}));
}

TEST_F(RenderListTest, ASetBeingLoadedJoinsWhenItsLoadEnds) {
    Make("before")->AddComponent<MeshRenderer>();
    {
        // Holds back what is added inside it until the closing brace, where the scope ends.
        World::LoadScope scope(*world);
        Make("loaded")->AddComponent<SpriteRenderer>();
        GameObject* off = Make("loaded off");
        off->AddComponent<MeshRenderer>();
        // Switched off before the scope ends, so it is still missing from the list after the load.
        off->SetActive(false);
        EXPECT_EQ(Drawn(), (Names{"before.mesh"}));
    }
    EXPECT_EQ(Drawn(), (Names{"before.mesh", "loaded.sprite"}));
}

TEST_F(RenderListTest, CamerasAndProjectorsAreListedLiveInCreationOrder) {
    auto* c1 = Make("c1")->AddComponent<Camera>();
    GameObject* c2 = Make("c2");
    Make("c3")->AddComponent<Camera>();
    c2->AddComponent<Camera>();  // its object is older than c3's, its camera newer
    auto* p1 = Make("p1")->AddComponent<Projector>();
    Make("p2")->AddComponent<Projector>();
    // Cameras follow the creation of the component, whereas drawables follow that of their object,
    // so c2 comes last here.
    EXPECT_EQ(NamesOf(List().Cameras()), (Names{"c1", "c3", "c2"}));
    EXPECT_EQ(NamesOf(List().Projectors()), (Names{"p1", "p2"}));

    c1->SetEnabled(false);
    p1->GetGameObject()->SetActive(false);
    EXPECT_EQ(NamesOf(List().Cameras()), (Names{"c3", "c2"}));
    EXPECT_EQ(NamesOf(List().Projectors()), (Names{"p2"}));
    c1->SetEnabled(true);
    p1->GetGameObject()->SetActive(true);
    // c1 returns to the front, so the order does not depend on when a camera was last enabled.
    EXPECT_EQ(NamesOf(List().Cameras()), (Names{"c1", "c3", "c2"}));
    EXPECT_EQ(NamesOf(List().Projectors()), (Names{"p1", "p2"}));
}

TEST_F(RenderListTest, ParticleSystemsStayListedWhileDisabledAndGoWhenDestroyed) {
    auto* spell = Make("spell")->AddComponent<ParticleSystem>();
    auto* star = Make("star")->AddComponent<ParticleSystem>();
    auto systems = [&] {
        Names out;
        List().ForEachParticleSystem([&](ParticleSystem& ps) { out.push_back(ps.GetGameObject()->Name()); });
        return out;
    };
    spell->SetEnabled(false);
    EXPECT_EQ(Drawn(), (Names{"star.particles"}));
    // Disabling took "spell" out of the drawables only; this second listing still visits it.
    EXPECT_EQ(systems(), (Names{"spell", "star"}));
    world->DestroyImmediate(star->GetGameObject());
    EXPECT_EQ(systems(), (Names{"spell"}));
    // "spell" is still disabled here, so its destruction alone must remove it, with no switch-off
    // left to do so.
    world->Destroy(spell);
    Step();
    EXPECT_EQ(systems(), Names{});
}

}  // namespace
}  // namespace engine
