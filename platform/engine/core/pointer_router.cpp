// Pointer routing.
#include "platform/engine/core/pointer_router.h"

#include <algorithm>

#include "platform/engine/core/world.h"

namespace engine {

void PointerRouter::AddPicker(const PointerPicker& picker, PickLayer layer) {
    const auto at = std::upper_bound(pickers_.begin(), pickers_.end(), layer,
                                     [](PickLayer l, const Entry& e) { return l < e.layer; });
    pickers_.insert(at, Entry{&picker, layer});
}

GameObject* PointerRouter::Pick(const Vector2& screenPoint) const {
    for (const Entry& e : pickers_)
        if (GameObject* go = e.picker->PickAt(screenPoint)) return go;
    return nullptr;
}

void PointerRouter::Send(GameObject& target, bool down) {
    auto keep = target.SharedFromThis();
    const auto components = target.Components();  // hooks may add or remove components
    for (const auto& c : components) {
        if (!c->IsAlive() || !c->HasEnabledFlag() || !c->Enabled()) continue;
        CallHook(world_, *c, down ? Hook::OnPointerDown : Hook::OnPointerUp);
    }
}

void PointerRouter::OnFrameBegin(World& world) {
    Input& input = world.GetInput();
    if (input.GetMouseButtonDown(0)) {
        GameObject* target = Pick(input.MousePosition());
        pressed_ = target;
        if (target) Send(*target, true);
    }
    if (input.GetMouseButtonUp(0)) {
        GameObject* target = pressed_.Get();
        pressed_.Reset();
        if (target) Send(*target, false);
    }
}

}  // namespace engine
