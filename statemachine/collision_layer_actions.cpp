// The layer collision actions.
#include "statemachine/collision_layer_actions.h"

#include "platform/engine/core/layer_mask.h"
#include "platform/engine/core/world.h"
#include "platform/engine/physics/physics_2d.h"
#include "platform/fsm/action_builder.h"

namespace ardeno::statemachine {

namespace {

bool ValidLayer(int layer) { return layer >= 0 && layer < engine::LayerNames::kLayerCount; }

// Applies target x others when every layer is valid; otherwise one report naming
// what was refused.
void IgnorePairs(const fsm::StateAction& action, int target, const std::vector<int>& others,
                 const std::string& refused) {
    engine::World* world = action.GetWorld();
    if (!refused.empty()) {
        action.ReportError("no such layer: " + refused + "; no collision changed");
        return;
    }
    if (!world) return;
    engine::Physics2D& physics = world->GetSystem<engine::Physics2D>();
    for (int other : others) physics.IgnoreLayerCollision(target, other, true);
}

void AddRefused(std::string& refused, const std::string& what) {
    if (!refused.empty()) refused += ", ";
    refused += what;
}

}  // namespace

void SetPhysics2DCollisionLayermaskById::OnEnter() {
    std::string refused;
    const int target = targetLayerId.Value();
    if (!ValidLayer(target)) AddRefused(refused, std::to_string(target));
    std::vector<int> others;
    for (const fsm::IntParam& p : layersNotToCollide) {
        others.push_back(p.Value());
        if (!ValidLayer(p.Value())) AddRefused(refused, std::to_string(p.Value()));
    }
    IgnorePairs(*this, target, others, refused);
    Finish();
}

void SetPhysics2DCollisionLayermaskById::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetPhysics2DCollisionLayermaskById>("SetPhysics2DCollisionLayermaskById")
        .Param("targetLayerId", &SetPhysics2DCollisionLayermaskById::targetLayerId)
        .Param("layersNotToCollide", &SetPhysics2DCollisionLayermaskById::layersNotToCollide);
}

void SetPhysics2DCollisionLayermaskByName::OnEnter() {
    engine::World* world = GetWorld();
    std::string refused;
    auto layerOf = [&](const std::string& name) {
        const int layer = world ? engine::LayerMask::NameToLayer(*world, name) : -1;
        if (layer < 0) AddRefused(refused, "'" + name + "'");
        return layer;
    };
    const int target = layerOf(targetLayerName.Value());
    std::vector<int> others;
    for (const fsm::StringParam& p : layersNotToCollide) others.push_back(layerOf(p.Value()));
    IgnorePairs(*this, target, others, refused);
    Finish();
}

void SetPhysics2DCollisionLayermaskByName::Register(fsm::ActionRegistry& registry) {
    registry.Register<SetPhysics2DCollisionLayermaskByName>("SetPhysics2DCollisionLayermaskByName")
        .Param("targetLayerName", &SetPhysics2DCollisionLayermaskByName::targetLayerName)
        .Param("layersNotToCollide", &SetPhysics2DCollisionLayermaskByName::layersNotToCollide);
}

}  // namespace ardeno::statemachine
