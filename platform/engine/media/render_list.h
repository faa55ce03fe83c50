// The render list: what the renderer draws and looks through, kept as components
// go live (enabled on an active object) and stop (disabled, hidden or destroyed),
// so that a frame walks what can draw instead of every object of the scene.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/engine/core/engine_system.h"
#include "platform/engine/core/object.h"

namespace engine {

class Camera;
class Component;
class ParticleSystem;
class Projector;

// What a drawable is, in the order one object's drawables are drawn.
enum class DrawKind : std::uint8_t { Mesh, SkinnedMesh, Sprite, Text, Particles };

// One per world (World::GetSystem<RenderList>(), made by the first component that
// goes live). The components join and leave through their LiveChanged, each before
// it is destroyed, so the pointers held here never dangle. Main thread only.
class RenderList : public EngineSystem {
public:
    explicit RenderList(World&) {}

    struct Drawable {
        Component* component;
        DrawKind kind;
        std::uint64_t object;  // the owner's instance id: objects in creation order
        std::uint64_t self;    // the component's, between two of a kind on one object
    };
    // The live drawables in scene order: by object in creation order, then by kind,
    // then by component in creation order.
    const std::vector<Drawable>& Drawables() const { return drawables_; }
    // The live cameras and projectors, in creation order.
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Projector*>& Projectors() const { return projectors_; }
    // f(ParticleSystem&) for each particle system that has gone live and is not
    // destroyed, in the order they first did. A disabled system only stops
    // emitting: its particles still fly and age, and show again if it is enabled
    // before they die.
    template <class F> void ForEachParticleSystem(F&& f);

    // The list of c's world: made when missing if make is set, else null then (as
    // while the world is being torn down).
    static RenderList* Of(const Component& c, bool make);
    // Joining twice, or leaving without having joined, changes nothing.
    void SetDrawable(Component& c, DrawKind kind, bool live);
    void SetCamera(Camera& c, bool live);
    void SetProjector(Projector& p, bool live);
    void AddParticleSystem(ParticleSystem& p);

private:
    std::vector<Drawable> drawables_;
    std::vector<Camera*> cameras_;
    std::vector<Projector*> projectors_;
    std::vector<Ref<ParticleSystem>> particleSystems_;
};

template <class F>
void RenderList::ForEachParticleSystem(F&& f) {
    std::erase_if(particleSystems_, [](const Ref<ParticleSystem>& r) { return !r; });
    for (const Ref<ParticleSystem>& r : particleSystems_) f(*r.Get());
}

}  // namespace engine
