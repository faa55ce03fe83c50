// Renderers: material instances against shared materials, mesh filters, blend
// shapes, sprites and projectors.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

// Checks who owns the material or mesh behind a component. Assigning a shared asset stores a
// reference to it, while the first GetMaterial or GetMesh swaps in a private copy that both the
// own and the shared getter return from then on, so edits stay with one object. The tests assign
// shared assets, edit the copies and compare them with the originals; the remaining ones cover
// component lookup, blend shape weights and starting values.
class RendererTest : public testing::WorldFixture {};

TEST_F(RendererTest, OwnMaterialIsMadeOnFirstAccessAndLeavesOtherUsersAlone) {
    auto shared = std::make_shared<Material>(nullptr, "Paint");
    shared->SetColor("_Color", Color::White());
    auto* a = Make("A")->AddComponent<MeshRenderer>();
    auto* b = Make("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    auto mine = a->GetMaterial();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, shared);
    EXPECT_EQ(mine->Name(), "Paint (Instance)");
    EXPECT_EQ(a->GetMaterial(), mine);  // made once
    // The instance takes over the slot, so this renderer no longer reports the original, while b
    // still does.
    EXPECT_EQ(a->SharedMaterial(), mine);
    mine->SetColor("_Color", Color(1, 0, 0, 1));
    EXPECT_EQ(shared->GetColor("_Color"), Color::White());
    EXPECT_EQ(b->SharedMaterial()->GetColor("_Color"), Color::White());

    // A new shared material ends the instance; the next access copies the new one.
    auto other = std::make_shared<Material>(nullptr, "Other");
    a->SetSharedMaterial(other);
    auto second = a->GetMaterial();
    EXPECT_NE(second, other);
    EXPECT_EQ(second->Name(), "Other (Instance)");
}

TEST_F(RendererTest, NoMaterialGivesNoneAndBadSlotsAreLogged) {
    auto* r = Make("A")->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->GetMaterial(), nullptr);
    EXPECT_EQ(r->GetMaterial(0), nullptr);
    // Two reads of a renderer without materials log one error between them.
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    r->SetSharedMaterials({std::make_shared<Material>(), nullptr});
    EXPECT_NE(r->GetMaterial(0), nullptr);
    EXPECT_EQ(r->GetMaterial(1), nullptr);
    EXPECT_EQ(r->GetMaterial(2), nullptr);
    // Three more reads add a single error: slot 0 holds a material, slot 1 exists but is null, and
    // slot 2 lies past the end of the list.
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 2u);
}

TEST_F(RendererTest, CopiedRendererMakesItsOwnInstance) {
    auto shared = std::make_shared<Material>(nullptr, "Paint");
    GameObject* go = Make("A");
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(shared);
    auto mine = r->GetMaterial();
    GameObject* copy = world->Instantiate(*go);
    auto* rc = copy->GetComponent<MeshRenderer>();
    // Instantiate carries over the reference to the source's instance but not the ownership, so
    // the copy's first GetMaterial has to make another instance.
    EXPECT_EQ(rc->SharedMaterial(), mine);
    auto theirs = rc->GetMaterial();
    EXPECT_NE(theirs, mine);
    theirs->SetFloat("_Glow", 1);
    EXPECT_FALSE(mine->HasProperty("_Glow"));
}

TEST_F(RendererTest, SkinnedAndPlainMeshRenderersAreDistinctComponents) {
    GameObject* go = Make("A");
    go->AddComponent<SkinnedMeshRenderer>();
    // Lookup accepts base types: the skinned renderer is found as a Renderer, but a search for
    // MeshRenderer passes it by.
    EXPECT_EQ(go->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(go->GetComponent<Renderer>(), nullptr);
}

TEST_F(RendererTest, MeshFilterOwnMeshIsACopyUnlessGiven) {
    auto shared = std::make_shared<Mesh>("Body");
    shared->SetVertices(std::vector<Vector3>{{1, 2, 3}});
    auto* f = Make("A")->AddComponent<MeshFilter>();
    f->SetSharedMesh(shared);
    auto mine = f->GetMesh();
    EXPECT_NE(mine, shared);
    EXPECT_EQ(mine->Vertices(), shared->Vertices());
    mine->Clear();
    EXPECT_EQ(shared->VertexCount(), 1u);
    EXPECT_EQ(f->SharedMesh(), mine);

    // Unlike SetSharedMesh, SetMesh makes the given mesh the filter's own, so GetMesh returns the
    // same pointer without copying.
    f->SetMesh(shared);
    EXPECT_EQ(f->GetMesh(), shared);
    // The local shared_ptr still keeps the C++ object alive here, so the filter has to report null
    // because the mesh was destroyed, not because its memory is gone.
    world->DestroyImmediate(shared.get());
    EXPECT_EQ(f->SharedMesh(), nullptr);

    // Without a mesh the filter makes an empty one of its own.
    auto* empty = Make("B")->AddComponent<MeshFilter>();
    auto made = empty->GetMesh();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(empty->GetMesh(), made);
}

TEST_F(RendererTest, BlendShapeWeightsAreNotClampedAndBadIndicesAreIgnored) {
    auto mesh = std::make_shared<Mesh>("Face");
    for (const char* name : {"smile", "blink", "jaw"}) mesh->AddBlendShape(name);
    // A name already in use gets -1 and adds no shape, which is why the count below stays at 3.
    EXPECT_EQ(mesh->AddBlendShape("jaw"), -1);
    auto* skin = Make("Face")->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh);
    // Starts the log afresh so that the error count further down covers only the calls from here
    // on.
    log->Clear();

    EXPECT_EQ(skin->BlendShapeCount(), 3);
    EXPECT_EQ(skin->GetBlendShapeName(1), "blink");
    EXPECT_EQ(skin->GetBlendShapeIndex("jaw"), 2);
    EXPECT_EQ(skin->GetBlendShapeIndex("frown"), -1);
    // The last value, -50, stays in index 2 and is looked for again at the end of the test.
    for (float w : {0.0f, 100.0f, 200.0f, 1000.0f, -50.0f}) {
        skin->SetBlendShapeWeight(2, w);
        EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(2), w);
    }
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 0);

    skin->SetBlendShapeWeight(3, 50);
    skin->SetBlendShapeWeight(-1, 50);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(3), 0);
    // Three errors for three calls out of range: two writes and one read, which still returns 0.
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 3u);
    EXPECT_EQ(LogTexts(LogLevel::Error)[0],
              "SkinnedMeshRenderer on 'Face': blend shape index 3 out of range of 3 blend shapes");

    // Blend shapes added to the mesh later take weights too.
    mesh->AddBlendShape("brow");
    skin->SetBlendShapeWeight(3, 75);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(3), 75);
    // Making room for the fourth weight keeps the earlier ones: index 2 still has the loop's final
    // value.
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(2), -50);
}

TEST_F(RendererTest, SpriteRendererAndProjectorDefaults) {
    auto* sr = Make("S")->AddComponent<SpriteRenderer>();
    EXPECT_EQ(sr->sprite, nullptr);
    EXPECT_EQ(sr->color, Color::White());
    auto* p = Make("P")->AddComponent<Projector>();
    EXPECT_FLOAT_EQ(p->aspectRatio, 1);
    EXPECT_FLOAT_EQ(p->fieldOfView, 60);
    EXPECT_EQ(p->material, nullptr);
}

}  // namespace
}  // namespace engine
