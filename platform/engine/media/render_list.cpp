// The render list, and the media components joining it as they go live.
#include "platform/engine/media/render_list.h"

#include <tuple>

#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/particle_system.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/engine/media/sprite_renderer.h"

namespace engine {

namespace {

// Keeps list sorted by creation order (instance ids only grow).
template <class T>
void SetMember(std::vector<T*>& list, T& c, bool live) {
    // The search finds either c itself or the place where it belongs, so one lookup serves joining
    // and leaving, and inserting at that place keeps the list sorted without a sort.
    auto at = std::lower_bound(list.begin(), list.end(), c.InstanceId(),
                               [](const T* m, std::uint64_t id) { return m->InstanceId() < id; });
    const bool there = at != list.end() && *at == &c;
    if (live && !there) list.insert(at, &c);
    if (!live && there) list.erase(at);
}

// Tuples compare from left to right, so the object decides first, then the kind, then the
// component. A Particles drawable on object 7 comes before a Mesh on object 9, but after a Mesh on
// object 7.
auto Key(const RenderList::Drawable& d) { return std::tuple(d.object, d.kind, d.self); }

}  // namespace

// GetSystem makes the list when the world has none, while FindSystem only looks for it. A
// component without a world gets null either way, so callers must check the result.
RenderList* RenderList::Of(const Component& c, bool make) {
    World* world = c.GetWorld();
    if (!world) return nullptr;
    return make ? &world->GetSystem<RenderList>() : world->FindSystem<RenderList>();
}

void RenderList::SetDrawable(Component& c, DrawKind kind, bool live) {
    // Leaving rebuilds the same key as joining and finds the entry by it. The component must
    // therefore still have its game object when it leaves, and must pass the kind it joined with,
    // or its entry would not be found and its pointer would stay behind.
    const Drawable d{&c, kind, c.GetGameObject()->InstanceId(), c.InstanceId()};
    auto at = std::lower_bound(drawables_.begin(), drawables_.end(), d,
                               [](const Drawable& a, const Drawable& b) { return Key(a) < Key(b); });
    const bool there = at != drawables_.end() && at->component == &c;
    if (live && !there) drawables_.insert(at, d);
    if (!live && there) drawables_.erase(at);
}

void RenderList::SetCamera(Camera& c, bool live) { SetMember(cameras_, c, live); }

void RenderList::SetProjector(Projector& p, bool live) { SetMember(projectors_, p, live); }

// A system that is enabled again is already listed and keeps its first place. Entries are Ref
// rather than plain pointers because nothing removes them when a system goes;
// ForEachParticleSystem drops the dead ones before it walks the list.
void RenderList::AddParticleSystem(ParticleSystem& p) {
    for (const Ref<ParticleSystem>& r : particleSystems_)
        if (r.Get() == &p) return;
    particleSystems_.emplace_back(&p);
}

// ---------------------------------------------------------------- joining

namespace {

// live doubles as the make flag: joining may create the list, but leaving never does, since
// without a list there is nothing to leave.
void SetDrawableOf(Component& c, DrawKind kind, bool live) {
    if (RenderList* list = RenderList::Of(c, live)) list->SetDrawable(c, kind, live);
}

}  // namespace

void MeshRenderer::LiveChanged(bool live) { SetDrawableOf(*this, DrawKind::Mesh, live); }
void SkinnedMeshRenderer::LiveChanged(bool live) { SetDrawableOf(*this, DrawKind::SkinnedMesh, live); }
void SpriteRenderer::LiveChanged(bool live) { SetDrawableOf(*this, DrawKind::Sprite, live); }

void ParticleSystem::LiveChanged(bool live) {
    RenderList* list = RenderList::Of(*this, live);
    if (!list) return;
    list->SetDrawable(*this, DrawKind::Particles, live);
    // Going live enters both lists, but going off leaves only the drawables, so particles already
    // in flight can still be aged through ForEachParticleSystem.
    if (live) list->AddParticleSystem(*this);
}

void Camera::LiveChanged(bool live) {
    if (RenderList* list = RenderList::Of(*this, live)) list->SetCamera(*this, live);
}

void Projector::LiveChanged(bool live) {
    if (RenderList* list = RenderList::Of(*this, live)) list->SetProjector(*this, live);
}

}  // namespace engine
