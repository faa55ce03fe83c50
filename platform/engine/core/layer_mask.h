// Layers: the 32 numbered layers a scene object can be on, their names, and the
// bit masks that ray queries take (bit n set = layer n included).
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "platform/engine/core/engine_system.h"

namespace engine {

class GameObject;
class World;

// The layer names of one world. Layers 0, 1, 2, 4 and 5 carry fixed built-in names
// ("Default", "TransparentFX", "Ignore Raycast", "Water", "UI"); every other layer is
// a user layer, unnamed until SetLayerName names it.
class LayerNames : public EngineSystem {
public:
    static constexpr int kLayerCount = 32;

    explicit LayerNames(World& world);

    // The number of the first layer (lowest number) with exactly this name
    // (case-sensitive); -1 for an unknown or empty name.
    int NameToLayer(const std::string& name) const;
    // The layer's name; empty for an unnamed layer or a number outside 0..31.
    std::string LayerToName(int layer) const;
    // Names a user layer; false (with an error line) for a built-in layer or a
    // number outside 0..31. The empty name unnames it.
    bool SetLayerName(int layer, const std::string& name);

private:
    World& world_;
    std::array<std::string, kLayerCount> names_;
};

// Layer masks as the ray queries take them, and the name look-ups of the world's
// LayerNames.
struct LayerMask {
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);  // every layer but "Ignore Raycast": -5
    static constexpr int kAllLayers = ~0;
    static constexpr int kIgnoreRaycastLayer = 2;

    static int NameToLayer(World& world, const std::string& name);
    static std::string LayerToName(World& world, int layer);
    // The mask of the named layers; unknown names add nothing (0 when none is known).
    static int GetMask(World& world, std::initializer_list<std::string> names);
    template <class... Names>
    static int GetMask(World& world, const Names&... names) {
        return GetMask(world, std::initializer_list<std::string>{std::string(names)...});
    }
    // Whether the mask includes the layer; false for a layer outside 0..31.
    static constexpr bool Contains(int mask, int layer) {
        return layer >= 0 && layer < LayerNames::kLayerCount &&
               ((static_cast<unsigned>(mask) >> layer) & 1u) != 0;
    }
    // Whether the object's layer is in the mask; an object on a layer outside 0..31
    // is in no mask, and that is logged as an error.
    static bool ObjectInMask(const GameObject& object, int mask);
};

}  // namespace engine
