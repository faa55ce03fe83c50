// Named content slots: asynchronous load, placement on the anchor, release.
#include "tracking/ar_resource_loader.h"

#include "platform/engine/core/number_format.h"
#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"

namespace ardeno::tracking {

// Turns a resource name into a slot number and uses that number for four parallel lists: names,
// anchors, kept templates and placed copies. Awake must run first, as it gives the last two their
// size. LoadResource then starts a routine that waits over frames for the load and fills the slot
// only after every check has passed. ClearResource empties the same slot and lets the engine
// release the template.
void ARResourceLoader::Awake() {
    Instance.Claim(this);
    _resourcesData.assign(resourceNames.size(), nullptr);
    _resourceInstance.assign(resourceNames.size(), {});
}

// The first match wins: with "Lake", "Hill", "Lake" the name "Lake" gives slot 0, and slot 2
// cannot be reached by name.
int ARResourceLoader::GetResourceIndex(const std::string& targetName) const {
    for (size_t i = 0; i < resourceNames.size(); ++i)
        if (resourceNames[i] == targetName) return static_cast<int>(i);
    return -1;
}

void ARResourceLoader::LoadResource(std::string resourceName) {
    const int i = GetResourceIndex(resourceName);
    if (i == -1) {
        engine::LogError("Target Resource Name not in list : " + resourceName);
        return;
    }
    StartRoutine(LoadAndSpawn(resourceName, i));
}

// The name is taken by value because the routine outlives its caller; a reference could dangle
// after the first wait.
engine::Routine ARResourceLoader::LoadAndSpawn(std::string resourceName, int resourceIndex) {
    std::shared_ptr<engine::ResourceRequest> request = GetWorld()->GetResources().LoadAsync(resourceName);
    // A request that is already done skips the loop, and the copy is placed without waiting for a
    // frame.
    while (!request->IsDone()) {
        engine::LogInfo("loading: " + engine::FloatToText(request->Progress()));
        co_await engine::NextFrame();
    }
    // A slot whose resource cannot be placed stays empty; say which and why.
    const auto slot = static_cast<size_t>(resourceIndex);
    std::shared_ptr<engine::Object> asset = request->Asset();
    auto tmpl = std::dynamic_pointer_cast<engine::GameObject>(asset);
    // Looked up after the wait, so an anchor destroyed during the load counts as missing, as does
    // a list shorter than the names.
    engine::Transform* anchor = slot < anchors.size() ? anchors[slot].Get() : nullptr;
    if (!asset) {
        engine::LogError("Resource " + resourceName + " not placed: no resource of that name");
        co_return;
    }
    if (!tmpl) {
        engine::LogError("Resource " + resourceName + " not placed: it is not an object template");
        co_return;
    }
    if (!anchor) {
        engine::LogError("Resource " + resourceName + " not placed: slot " + std::to_string(resourceIndex) +
                         " has no anchor");
        co_return;
    }
    engine::GameObject* copy = GetWorld()->Instantiate(*tmpl);
    if (!copy) co_return;
    engine::Transform& t = copy->GetTransform();
    // The parent comes first, so the local values below are relative to the anchor.
    t.SetParent(anchor);
    t.SetLocalScale({1, 1, 1});
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    // The slot arrays were sized at creation; a list edited later is not indexed past.
    if (slot < _resourceInstance.size()) _resourceInstance[slot] = engine::Ref<engine::GameObject>(copy);
    if (slot < _resourcesData.size()) _resourcesData[slot] = tmpl;
}

void ARResourceLoader::ClearResource(std::string resourceName) {
    const int i = GetResourceIndex(resourceName);
    if (i == -1) return;
    const auto slot = static_cast<size_t>(i);
    if (slot < _resourceInstance.size()) {
        if (engine::GameObject* copy = _resourceInstance[slot].Get()) GetWorld()->Destroy(copy);
        _resourceInstance[slot].Reset();
    }
    // The template must be let go before the unload, or this slot would still count as a user of
    // it.
    if (slot < _resourcesData.size()) _resourcesData[slot].reset();
    GetWorld()->GetResources().UnloadUnusedAssets();
}

}  // namespace ardeno::tracking
