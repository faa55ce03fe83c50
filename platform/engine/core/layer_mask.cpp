// Layer names and masks.
#include "platform/engine/core/layer_mask.h"

#include "platform/engine/core/world.h"

namespace engine {

namespace {
bool IsBuiltIn(int layer) { return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5; }
}  // namespace

LayerNames::LayerNames(World& world) : world_(world) {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int LayerNames::NameToLayer(const std::string& name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerNames::LayerToName(int layer) const {
    if (layer < 0 || layer >= kLayerCount) return {};
    return names_[static_cast<size_t>(layer)];
}

bool LayerNames::SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= kLayerCount) {
        world_.GetLog().Error("SetLayerName: layer " + std::to_string(layer) + " is outside 0..31");
        return false;
    }
    if (IsBuiltIn(layer)) {
        world_.GetLog().Error("SetLayerName: layer " + std::to_string(layer) + " is a built-in layer");
        return false;
    }
    names_[static_cast<size_t>(layer)] = name;
    return true;
}

int LayerMask::NameToLayer(World& world, const std::string& name) {
    return world.GetSystem<LayerNames>().NameToLayer(name);
}

std::string LayerMask::LayerToName(World& world, int layer) {
    return world.GetSystem<LayerNames>().LayerToName(layer);
}

int LayerMask::GetMask(World& world, std::initializer_list<std::string> names) {
    const LayerNames& layers = world.GetSystem<LayerNames>();
    unsigned mask = 0;
    for (const std::string& n : names) {
        const int layer = layers.NameToLayer(n);
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

bool LayerMask::ObjectInMask(const GameObject& object, int mask) {
    if (object.layer < 0 || object.layer >= LayerNames::kLayerCount) {
        LogError("object '" + object.Name() + "' is on layer " + std::to_string(object.layer) +
                 ", outside 0..31; ray queries skip it");
        return false;
    }
    return Contains(mask, object.layer);
}

}  // namespace engine
