// Loads scene content by name in the background, places a copy of it on its
// anchor, and frees it again when the content is cleared.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/game_object.h"
#include "platform/engine/core/instance_slot.h"

namespace ardeno::tracking {

class ARResourceLoader : public engine::Component {
public:
    // The instance published at creation; the one created last wins.
    static inline engine::InstanceSlot<ARResourceLoader> Instance;

    // Slot i: resourceNames[i] is placed under anchors[i].
    std::vector<engine::Ref<engine::Transform>> anchors;
    std::vector<std::string> resourceNames;
    // The template slot i loaded (kept so it is not released) and its placed copy.
    std::vector<std::shared_ptr<engine::GameObject>> _resourcesData;
    std::vector<engine::Ref<engine::GameObject>> _resourceInstance;

    void Awake() override;

    // Starts loading the named slot's resource; a name not in the list is an error.
    void LoadResource(std::string resourceName);
    // Destroys the named slot's copy, empties the slot and asks the engine to
    // release what nothing references any more. An unknown name does nothing.
    void ClearResource(std::string resourceName);

private:
    int GetResourceIndex(const std::string& targetName) const;
    engine::Routine LoadAndSpawn(std::string resourceName, int resourceIndex);
};

}  // namespace ardeno::tracking
